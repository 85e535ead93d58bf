#pragma once

#include <cstdint>

#include "strategy/commands/command_dialog.h"
#include "strategy/commands/kanshaku_command.h"

namespace ovgl {
class IMemoryAllocator;
}

class CParamView2;
class CQorvuStrNarButton;

constexpr int kRankTableSize = 82;

// The ranks dialog. While it is open the officers' rank fields hold the edited ranks, so every
// count follows the edit; the ranks at opening come back whenever it ends. The changes reach the
// world only through IssueKanshaku.
class CKanshakuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kAutoPromoteId = 6, kAutoAppointId, kAppointId, kDismissId, kDismissAllId };
    static constexpr int kPanelCount = 3;

    ~CKanshakuCmdDialog() override;
    void Init(int district);
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void EndCancel() override;

    // One change: the officer takes the rank (-1 none) and a former holder in the cities loses it.
    void SetRankChange(int officer, int rank);
    void AutoPromote();
    void AutoAppoint();
    void AppointOne();
    void Dismiss();
    void DismissAll();
    void RestoreRanks();
    // Officers whose rank differs from their rank at opening, ordered by rank index now.
    int CollectChanges(int32_t* persons, int32_t* ranks) const;
    int IsFree(int rank) const;
    int CountHolders() const; // list A

    int32_t m_district = -1;
    int32_t m_force = -1;
    bool m_grantable[kRankTableSize] = {};
    bool m_away[kRankTableSize] = {};
    int32_t m_officers[kRankChangeCapacity] = {}; // list B
    int32_t m_openingRanks[kRankChangeCapacity] = {};
    int32_t m_officerCount = 0;
    int32_t m_promotions = 0;
    int32_t m_demotions = 0;
    RankChangeList m_list;
    int32_t m_confirmed = 0;
    CQorvuStrNarButton* m_narrowButtons[5] = {};
    CParamView2* m_panels[kPanelCount] = {};
};

void RunKanshaku(ovgl::IMemoryAllocator* allocator, CView* owner, int district);
