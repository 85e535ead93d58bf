#pragma once

#include <cstdint>

#include "strategy/commands/hisaku_kaihatsu.h"
#include "ui/widget/command_dialog.h"
#include "world/person.h"

class CCity;
class CParamView2;
class CPerson;
class CQorvuNarButton;
class CQorvuSurface;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The development of one secret strategy in a city: up to three developer slots, each bound to a
// required skill of the strategy in turn, the cost against the corps' gold and the months the
// average intelligence gives. OK only with every slot filled and the gold at hand.
class CHisakuKaihatsuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kSlotButtons = 3;
    static constexpr int kViewCount = 6;
    static constexpr int kCandidateCap = kPersonCount;
    static constexpr int kSlotStates = 6;
    enum : int32_t { kFirstSlotId = 12 }; // dialog id 11 + 1 to + 3
    enum : int { kViewHisaku, kViewCost, kViewGoldLeft, kViewDevelopers, kViewMonths, kViewAverage };

    CHisakuKaihatsuCmdDialog() = default;
    ~CHisakuKaihatsuCmdDialog() override;

    void Init(int city);
    void SetOrder(const HisakuKaihatsuOrder& order);
    int GetOrder(HisakuKaihatsuOrder* destination) const;

    // The slots from the candidates: each required skill to a distinct holder, then the rest in
    // candidate order. Unchanged when the skills cannot be covered.
    void AutoAssignDevelopers();
    void Recalculate();
    // The candidates slot c may take (its required skill, if any), the slot's officer first.
    int CollectSlotCandidates(int slot, int* out) const;
    // Puts the person into slot c, taking him out of any other slot.
    void AssignToSlot(int slot, int person);
    bool CanConfirm() const;
    // 1 go on, 0 stay in the dialog: with three strategies held one must be chosen to give up.
    int AskHisakuToDiscard();

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    CParamView2* m_markers[kSlotButtons] = {};
    // Each slot a face button: the developer's face with the mark of the facility he works at,
    // his name and his intelligence.
    CQorvuNarButton* m_slotButtons[kSlotButtons] = {};
    CQorvuSurface* m_slotPictures[kSlotButtons][kSlotStates] = {};
    int32_t m_slotShown[kSlotButtons] = {-2, -2, -2}; // the officer each slot's pictures show
    CParamView2* m_views[kViewCount] = {};
    CParamView2* m_hint = nullptr;
    int32_t m_hintMessage = 0; // 10240 while the average lengthens the development, else 10241
    HisakuKaihatsuOrder m_order;
    int32_t m_slots[kHisakuKaihatsuDevelopers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_skills[kHisakuKaihatsuDevelopers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_skillCount = 0;
    int32_t m_slotCount = 0;
    int32_t m_filledCount = 0;
    int32_t m_cityIndex = -1;
    CCity* m_city = nullptr;
    int32_t m_hisaku = -1;
    int32_t m_notHere[20] = {};
    int32_t m_skillNeeds[20] = {};
    int32_t m_average = 0;
    int32_t m_months = 0;
    int32_t m_monthsColour = 0;  // 2 shorter than the base, 1 longer, 0 the base
    int32_t m_averageColour = 0; // 2 shortens the months, 1 lengthens them, 0 neither
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_candidateCount = 0;

private:
    void FillContents();
    void RefreshSlots();
    void DrawDeveloperSlot(int slot, const CPerson* officer);
    void FreeSlotPictures();
    void UpdateOkButton();
    void StoreDevelopers();
};

// The strategies of the development pick list in its order (sort key, then those developable in
// the city first) and whether each may be chosen; the count.
int CollectHisakuPickOrder(int city, int* out, int* enabled);

// The main screen's development from the city: the strategy from a pick list, then the dialog,
// until a development is issued (1) or the pick list is left (0).
int RunHisakuKaihatsuCommand(CView* owner, ovgl::IMemoryAllocator* allocator, int city);
