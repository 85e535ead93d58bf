#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/kazou.h"
#include "ui/widget/command_dialog.h"

class CParamView2;
class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The salary raise: the officers of the player's force who can still be raised, any number of
// them chosen, the cost against each corps' balance, and the automatic-raise switch. The same
// dialog serves the month start's review of the underpaid, where it only returns the choice.
class CKazouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kCorpsSlots = 4;
    static constexpr int kViewCount = 4;
    static constexpr int kListRows = 12;
    enum : int32_t { kSelectId = 0x10, kAutoId = 0x11, kFirstPersonId = 0x100 };

    CKazouCmdDialog() = default;
    ~CKazouCmdDialog() override;

    void Init(int corps);
    void InitForReview(int corps, int count, const int* officers);
    int GetOrder(KazouOrder* destination) const;

    void TogglePerson(int n);
    bool IsPersonSelected(int n) const { return n >= 0 && n < m_candidateCount && m_items[n].selected != 0; }
    void SetAutoRaise(bool on);
    // The chosen count and the raise cost per corps of the force, from the selected items.
    void Recalculate();
    // The corps' gold balance of a month (income less expense) and whether the raise leaves every
    // corps able to pay: gold + income - cost - expense not below 0.
    int CorpsBalance(int slot) const;
    bool CorpsCanPay() const;
    bool AutoRaiseChanged() const;
    bool CanConfirm() const;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    KazouOrder m_order{};
    int32_t m_corps = -1;
    int32_t m_forceCorps[kCorpsSlots] = {-1, -1, -1, -1};
    int32_t m_corpsCosts[kCorpsSlots] = {};
    int32_t m_candidates[kKazouCapacity] = {};
    int32_t m_candidateCount = 0;
    PickItem m_items[kKazouCapacity];
    int32_t m_chosenCount = 0;
    int32_t m_review = 0;
    bool m_autoDown = false;

    CQorvuStrNarButton* m_selectButton = nullptr;
    CQorvuStrNarButton* m_autoButton = nullptr;
    CQorvuStrNarButton* m_personButtons[kListRows] = {};
    CParamView2* m_views[kViewCount] = {};
    CParamView2* m_corpsViews[kCorpsSlots] = {};
    CParamView2* m_notice = nullptr;

private:
    void StoreForceCorps();
    void SortCandidates();
    void RefreshList();
    void RunPick();
};

// The automatic-raise switch of the month start.
bool IsAutoKazouOn();
void SetAutoKazou(bool on);

// The main screen's salary raise for the corps of the city: the dialog again after each raise,
// until it is left.
void RunKazou(CView* owner, ovgl::IMemoryAllocator* allocator, int city);
// The month start's review: the chosen ids written out, their count (0 when left).
int RunKazouReview(CView* owner, ovgl::IMemoryAllocator* allocator, const int* ids, int count, int* chosen);
