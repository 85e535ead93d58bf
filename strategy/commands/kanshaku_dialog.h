#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/kanshaku_command.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/scroll_view.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}

class CImageListCtrl;
class CParamView2;
class CQorvuStrNarButton;

constexpr int kRankTableSize = 82;
constexpr int kRankRowColumns = 9;
constexpr int kRankRaisedIcon = 1430;
constexpr int kRankDismissedIcon = 1431;

// A changed officer's row: his values when the dialog opened, against which the row shows his
// values under the edited rank.
struct RankChangeEntry {
    int32_t officer = -1;
    int32_t openingRank = -1;
    int32_t troops = 0;
    int32_t abilities[4] = {};
};
struct RankRowTexts {
    char columns[kRankRowColumns][48] = {};
    int icon = 0; // on the new rank: raised, dismissed or none
};
// The row's nine texts: name, rank at opening, rank now, command troops, loyalty, the four abilities.
void FormatRankChangeRow(const RankChangeEntry& entry, RankRowTexts* out);

class CKanshakuCmdDialog;
// Draws the dialog's change rows.
class CRenderKanshaku : public CRenderScrollSpriteBase {
public:
    explicit CRenderKanshaku(const CKanshakuCmdDialog* dialog) : m_dialog(dialog) {}
    ~CRenderKanshaku() override;
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;

private:
    const CKanshakuCmdDialog* m_dialog;
    bool m_holding = false;
};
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
    // The rank pick of the individual appointment: the chosen index, -1 left; confirmed 1 for its OK.
    int PickRankToAppoint(PickItem* items, int count, int32_t* confirmed);
    void PickHolder(int rank);
    void Dismiss();
    void DismissAll();
    void RestoreRanks();
    void CreateRowList();
    void RefreshRows();
    // Officers whose rank differs from their rank at opening, ordered by rank index now.
    int CollectChanges(int32_t* persons, int32_t* ranks) const;
    int IsFree(int rank) const;
    int CountHolders() const; // list A
    // The rows of the change list, in its order; the scroll view shows them.
    int CollectEntries(RankChangeEntry* entries) const;
    const RankChangeEntry* GetEntry(int row) const
    {
        return row >= 0 && row < m_entryCount ? &m_entries[row] : nullptr;
    }
    int GetEntryCount() const { return m_entryCount; }
    CScrollView* GetRowView() const { return m_rowView; }

    int32_t m_district = -1;
    int32_t m_force = -1;
    bool m_grantable[kRankTableSize] = {};
    bool m_away[kRankTableSize] = {};
    int32_t m_officers[kRankChangeCapacity] = {}; // list B
    int32_t m_openingRanks[kRankChangeCapacity] = {};
    int32_t m_openingTroops[kRankChangeCapacity] = {};
    int32_t m_openingAbilities[kRankChangeCapacity][4] = {};
    RankChangeEntry m_entries[kRankChangeCapacity];
    int32_t m_entryCount = 0;
    ScrollRowRecord m_rowRecords[CScrollView::kMaxRows];
    int32_t m_officerCount = 0;
    int32_t m_promotions = 0;
    int32_t m_demotions = 0;
    RankChangeList m_list;
    int32_t m_confirmed = 0;
    CQorvuStrNarButton* m_narrowButtons[5] = {};
    CParamView2* m_panels[kPanelCount] = {};
    CImageSprite m_listFrame;
    CScrollView* m_rowView = nullptr;
    CRenderKanshaku* m_renderer = nullptr;
};

// The officers to dismiss: the rank holders' faces, several chosen at once, or all through the
// officer list (the narrow button). The caller reads the chosen ids.
class CKanshakuKaininDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kCandidateCap = kPersonCount;
    static constexpr int kItemCap = kOfficerCount;
    enum : int32_t { kListButtonId = 6 };

    ~CKanshakuKaininDialog() override;
    void SetCandidates(const int32_t* ids, int count);
    // The officer list over the candidates, as many chosen as there are; the faces follow.
    void PickFromList();
    // The chosen officers are the selected faces, in order.
    void TakeSelection();
    int GetChosenCount() const { return m_chosenCount; }
    const int32_t* GetChosen() const { return m_chosen; }
    int GetCandidateCount() const { return m_candidateCount; }
    bool CanConfirm() const { return m_chosenCount > 0; }
    void Select(int candidate, bool on);
    CImageListCtrl* GetList() const { return m_list; }

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

private:
    CQorvuStrNarButton* m_listButton = nullptr;
    CParamView2* m_panel = nullptr;
    CImageListCtrl* m_list = nullptr;
    PickItem m_items[kItemCap] = {};
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_chosen[kCandidateCap] = {};
    int32_t m_chosenCount = 0;
};

// The dismissal sub-dialog over the ranks dialog: the number chosen into chosen (0 when cancelled).
int RunKaininDialog(const CQorvuDialog& parent, const int32_t* candidates, int count, int32_t* chosen);

void RunKanshaku(ovgl::IMemoryAllocator* allocator, CView* owner, int district);
