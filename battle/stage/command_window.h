#pragma once

#include <cstdint>

#include "battle/stage/battle_move_window.h"
#include "ui/widget/image_button.h"

class CBtlIninMenu;

// A side's command window: its army pages and the secret-plan, next-page and delegation buttons.
// The viewing side's is the player window; the other side's is smaller and read-only.
class CBtlCommandWindow : public CBtlMoveWindow {
public:
    static constexpr int kPages = 10;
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
    void UsePlanButton();
    void NextPage();
    // Tells the menu the shown page and loads its four settings (player armies only).
    void ShowPage();
    int IsDelegationButtonOn() const;
    // The menu closed: the button takes input again and comes up.
    void ReleaseDelegationButton();

    CQorvuButton* GetPlanButton() { return m_buttons[0]; }
    CQorvuButton* GetNextPageButton() { return m_buttons[1]; }
    CQorvuButton* GetDelegationButton() { return m_buttons[2]; }
    int PageCount(int page) const { return unsigned(page) < unsigned(kPages) ? m_pageCounts[page] : 0; }
    int CurrentPage() const { return m_page; }
    int IsPlayerWindow() const { return m_playerWindow; }
    int Side() const { return m_side; }

private:
    int OccupiedPages() const;
    int PlayerArmyOnPage(int page) const;

    CQorvuButton* m_buttons[3] = {};
    int32_t m_pageCounts[kPages] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_playerWindow = 0;
    CBtlIninMenu* m_delegationMenu = nullptr;
    int32_t m_page = -1;
    int32_t m_side = 0;
};

// The scene's two command windows, by side.
CBtlCommandWindow* GetBattleCommandWindow(int side);
// The viewing side's window, or none.
CBtlCommandWindow* GetPlayerCommandWindow();
