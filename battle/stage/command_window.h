#pragma once

#include <cstdint>

#include "battle/sim/battle_face.h"
#include "battle/stage/battle_move_window.h"
#include "battle/stage/side_gauge.h"
#include "battle/stage/unit_slot.h"
#include "ui/widget/image_button.h"

class CBtlButton;
class CBtlIninMenu;

// A side's command window: its army pages and the secret-plan, next-page and delegation buttons.
// The viewing side's is the player window; the other side's is smaller and read-only.
class CBtlCommandWindow : public CBtlMoveWindow {
public:
    static constexpr int kPages = 10;
    static constexpr int kSlotsPerPage = 6;
    static constexpr int kSlots = kPages * kSlotsPerPage;
    static constexpr int kGroups = 6;
    static constexpr int32_t kFirstTabId = 0x200;
    static constexpr int32_t kFirstFaceId = 0x300;
    static constexpr int32_t kFirstTacticId = 0x400;
    static constexpr int32_t kGroupFrameImage = 2583;
    static constexpr int32_t kGroupLabelImage = 2755;
    static constexpr int32_t kPlanId = 0x100;
    static constexpr int32_t kNextPageId = 0x101;
    static constexpr int32_t kDelegationId = 0x102;
    static constexpr int32_t kPlayerFrame = 2748;
    static constexpr int32_t kOtherFrame = 2749;
    static constexpr int32_t kNoPlanImage = 2586;
    static constexpr int32_t kOtherPlanImage = 2704;
    static constexpr int32_t kFirstPlanImage = 2195;

    CBtlCommandWindow();
    ~CBtlCommandWindow() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void SetWindowPriority(uint32_t priority) override;

    // The frame, the side's pages and the buttons; 0 when the frame cannot be made.
    int Setup(int playerWindow, const FieldPoint& position, ovgl::IMemoryAllocator* allocator, int side);
    void LinkDelegationMenu(CBtlIninMenu* menu) { m_delegationMenu = menu; }
    // The six looks of the plan button for plan id (10-19 battle plans; anything else: none).
    void SetPlanButtonImages(int plan);
    void SetPlanButtonEnabled(int enabled);
    // The plan's description panel, shown while the plan button is hovered; none for a plan
    // outside 10-19.
    void BuildPlanBalloon(int plan);
    // The running plan's charge, 0-100, drawn into the button's two disabled looks.
    void DrawPlanCharge(int percent);
    void ShowPlanBalloon(int on);
    int IsPlanBalloonShown() const;
    const CImageSprite& PlanBalloon() const { return m_planBalloon; }
    CQorvuSurface* PlanChargeSurface() const { return m_chargeSurface; }
    void UsePlanButton();
    void NextPage();
    // Tells the menu the shown page and loads its four settings (player armies only).
    void ShowPage();
    int IsDelegationButtonOn() const;
    // The unit under the cursor is forgotten (the battle's input goes off).
    void DropHover() { ClearHover(); }
    // Once per frame: the slots follow their units, removed leaders leave, the gauge follows the
    // shown army.
    void Refresh(int32_t frameTime);
    FieldPoint GetSlotPosition(int position) const;
    // Slot i moves before or after slot j of the same page; the positions between close up.
    void MoveSlotInOrder(int i, int j, int after);
    void LayoutGroups();
    // The slot index of a face of the player's armies, its face and the grab offset; -1 otherwise.
    int BeginSlotDrag(CView* button, int32_t cursorX, int32_t cursorY, CQorvuSurface** face, FieldPoint* grab);
    void DropSlot(int slot, int32_t cursorX, int32_t cursorY);
    void SelectSlotUnit(int slot, int ctrl);
    // 1 when something new was selected.
    int SelectGroup(int group, int ctrl, int fromTab);
    void SelectGroupByKey(int group);
    void AssignSelectionToGroup(int group);
    void UseTacticByKey(int position);
    CQorvuSurface* FindFaceSurfaceOfUnit(int unitSlot) const;
    void RefreshStatusIcons();

    BtlUnitSlot& Slot(int index) { return m_slots[index]; }
    const BtlUnitSlot& Slot(int index) const { return m_slots[index]; }
    int DisplayPosition(int index) const { return m_order[index].position; }
    int GroupOf(int index) const { return m_order[index].group; }
    // The slot shown at a display position of the current page; -1 none.
    int SlotAtPosition(int position) const;
    CBtlButton* GetTab(int group) { return unsigned(group) < unsigned(kGroups) ? m_tabs[group] : nullptr; }
    BtlSideGauge& Gauge() { return m_gauge; }
    // The menu closed: the button takes input again and comes up.
    void ReleaseDelegationButton();

    CQorvuButton* GetPlanButton() { return m_buttons[0]; }
    CQorvuButton* GetNextPageButton() { return m_buttons[1]; }
    CQorvuButton* GetDelegationButton() { return m_buttons[2]; }
    int PageCount(int page) const { return unsigned(page) < unsigned(kPages) ? m_pageCounts[page] : 0; }
    int CurrentPage() const { return m_page; }
    int IsPlayerWindow() const { return m_playerWindow; }
    // The advice arrows' points of the window (TutorialAnchor, battle_face.h); (-1, -1) where the
    // window has none.
    FieldPoint GetTutorialAnchor(int anchor) const;
    int Side() const { return m_side; }

private:
    struct OrderPair {
        int32_t position = -1;
        int32_t group = -1;
    };

    int OccupiedPages() const;
    int PlayerArmyOnPage(int page) const;
    void BuildUnitSlots(ovgl::IMemoryAllocator* allocator);
    void ShowPageSlots();
    void CreateTabs(ovgl::IMemoryAllocator* allocator);
    void DrawGroupFrame(int group, int members);
    void RemoveSlot(int index);
    void CompactPage(int page);
    void FollowNonEmptyPage();
    void HighlightHovered();
    void FollowPlanHover();
    void ClearHover();
    int LowestEmptyGroup(int page) const;
    int LastPositionSlot(int page) const;

    CQorvuButton* m_buttons[3] = {};
    int32_t m_pageCounts[kPages] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_playerWindow = 0;
    CBtlIninMenu* m_delegationMenu = nullptr;
    int32_t m_page = -1;
    int32_t m_side = 0;
    BtlUnitSlot m_slots[kSlots];
    OrderPair m_order[kSlots];
    CBtlButton* m_tabs[kGroups] = {};
    BtlSideGauge m_gauge;
    CUnitFormation* m_hovered = nullptr;
    CImageSprite m_planBalloon;
    CQorvuSurface* m_chargeSurface = nullptr;
};

// The secret plans on the command windows: a plan started (the viewing side's button follows,
// the other side's window shows what it used), its charge while it runs, its end.
void ShowSecretPlanStarted(int side);
void ShowSecretPlanCharge(int side, int percent);
void ShowSecretPlanEnded(int side, int plan);
// The player's window takes the council's plan and the other window loses the one it showed.
void GiveCommandWindowsPlans();

// The double click on a face is shared by both windows.
void ResetCommandWindowClicks();

// The scene's two command windows, by side.
CBtlCommandWindow* GetBattleCommandWindow(int side);
// The viewing side's window, or none.
CBtlCommandWindow* GetPlayerCommandWindow();
