#pragma once

#include <cstdint>

#include "strategy/commands/houbi_command.h"
#include "ui/widget/command_dialog.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}

class CParamView2;
class CQorvuStrNarButton;

constexpr int kHoubiCandidateCap = kOfficerCount;

// The reward dialog: an officer of the force, the store items granted to him and his own items
// taken back. The lists are picked through the selection hook; the order is what the carry-out reads.
class CHoubiCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kOfficerId = 6, kGrantId = 7, kConfiscateId = 8 };
    enum : int { kModeGrant = 0, kModeConfiscate = 1 };
    static constexpr int kPanelCount = 9;

    ~CHoubiCmdDialog() override;
    void Init(int city);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void PickRecipient();
    // The item list of the mode through the pick; the marks follow the pick.
    void PickItems(int mode);
    // The officer's lists built afresh, every entry unmarked.
    void SetRecipient(int person);
    void FillOrder(HoubiOrder* order) const;

    int32_t m_cityIndex = -1;
    int32_t m_force = -1;
    int32_t m_recipient = -1;
    int32_t m_mode = kModeGrant;
    int32_t m_candidates[kHoubiCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_candidateSelected[kHoubiCandidateCap] = {};
    int32_t m_grantItems[kHoubiItemCapacity] = {};
    int32_t m_grantMarked[kHoubiItemCapacity] = {};
    int32_t m_grantCount = 0;
    int32_t m_confiscateItems[kHoubiItemCapacity] = {};
    int32_t m_confiscateMarked[kHoubiItemCapacity] = {};
    int32_t m_confiscateCount = 0;
    HoubiOrder m_order;
    int32_t m_confirmed = 0;
    CQorvuStrNarButton* m_narrowButtons[3] = {};
    CParamView2* m_panels[kPanelCount] = {};
};

// The player's reward command over owner, carried out when confirmed.
void RunHoubi(ovgl::IMemoryAllocator* allocator, CView* owner, int city);
