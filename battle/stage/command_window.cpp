#include "battle/stage/command_window.h"

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/delegation_menu.h"
#include "ui/sprite/sprite.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"

namespace {

CBtlCommandWindow s_windows[2];

struct ButtonPlace {
    Rect player;
    Rect other;
};
constexpr ButtonPlace kButtonPlaces[3] = {
    {{4, 19, 120, 108}, {14, 0, 92, 84}},
    {{470, 83, 40, 40}, {455, 44, 40, 40}},
    {{480, 44, 40, 40}, {0, 0, 0, 0}},
};
constexpr int kNextPageLooks[6] = {2571, 2572, 2572, 2573, 2574, 2574};
constexpr int kDelegationLooks[6] = {2591, 2592, 2593, 2594, 2595, 2595};
constexpr int kFirstBattlePlan = 10;
constexpr int kLastBattlePlan = 19;

bool IsPlayerArmy(const BattleState* s, int army)
{
    return army >= 0 && (army == s->playerArmy || army == s->secondPlayerArmy);
}

bool HasPlayerArmy(const BattleState* s)
{
    return s->playerArmy >= 0 || s->secondPlayerArmy >= 0;
}

void SetLooks(CQorvuButton* b, const int looks[6])
{
    SetButtonStateImages(b, looks[0], looks[1], looks[2], looks[3], looks[4], looks[5]);
}

void EnableButton(CQorvuButton* b, int enabled)
{
    if (b != nullptr) {
        b->SetEnabled(enabled);
        b->SetInputEnabled(enabled);
        b->Refresh();
    }
}

} // namespace

CBtlCommandWindow* GetBattleCommandWindow(int side)
{
    return unsigned(side) < 2u ? &s_windows[side] : nullptr;
}

CBtlCommandWindow* GetPlayerCommandWindow()
{
    for (CBtlCommandWindow& w : s_windows) {
        if (w.m_allocator != nullptr && w.IsPlayerWindow() != 0) {
            return &w;
        }
    }
    return nullptr;
}

CBtlCommandWindow::CBtlCommandWindow() = default;

CBtlCommandWindow::~CBtlCommandWindow() = default;

int CBtlCommandWindow::Setup(int playerWindow, const FieldPoint& position, ovgl::IMemoryAllocator* allocator, int side)
{
    const BattleState* s = GetBattleState();
    m_playerWindow = playerWindow != 0 ? 1 : 0;
    m_side = side & 1;
    if (Create(position, allocator, m_playerWindow != 0 ? kPlayerFrame : kOtherFrame) == 0 || m_sprite == nullptr) {
        return 0;
    }
    // The frame sits below the strip the group tabs stand out of.
    const int w = m_playerWindow != 0 ? 536 : 512;
    const int h = m_playerWindow != 0 ? 144 : 112;
    const int frameY = m_playerWindow != 0 ? 19 : 4;
    const int frameH = m_sprite->m_h;
    Place(Rect{position.x, position.y, w, h});
    m_sprite->MoveXY(0, frameY);
    m_sprite->ResizeWH(w, frameH);

    for (int& c : m_pageCounts) {
        c = 0;
    }
    for (PooledNode* n = GetSideUnitList(m_side)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
        const int page = u.armyNumber % kPages;
        if (u.IsInUse() && page >= 0 && m_pageCounts[page] < 6) {
            ++m_pageCounts[page];
        }
    }
    m_page = m_playerWindow != 0 && s->playerArmy >= 0 ? s->playerArmy % kPages : 0;

    for (int k = 0; k < 3; ++k) {
        const Rect& r = m_playerWindow != 0 ? kButtonPlaces[k].player : kButtonPlaces[k].other;
        if (r.w == 0) {
            continue; // the other window has no delegation button
        }
        CQorvuButton* b = NewViewObject<CQorvuButton>(allocator);
        m_buttons[k] = b;
        if (b == nullptr) {
            continue; // an absent button is skipped from here on
        }
        PlaceView(b, allocator, kPlanId + k, kBasePriority + 1, this, r);
        b->m_flags |= ViewFlags::kAlphaHitTest;
        AddChild(b);
    }
    if (m_playerWindow != 0) {
        SetPlanButtonImages(s->secretPlan[m_side]);
    } else if (m_buttons[0] != nullptr) {
        SetButtonStateImages(m_buttons[0], kOtherPlanImage, kOtherPlanImage, kOtherPlanImage, kOtherPlanImage,
                             kOtherPlanImage, kOtherPlanImage);
        m_buttons[0]->m_pressSound = -1;
        m_buttons[0]->m_refusedSound = -1;
        EnableButton(m_buttons[0], 0);
    }
    if (m_buttons[1] != nullptr) {
        SetLooks(m_buttons[1], kNextPageLooks);
        EnableButton(m_buttons[1], OccupiedPages() > 1 ? 1 : 0);
    }
    if (CQorvuButton* d = m_buttons[2]) {
        SetLooks(d, kDelegationLooks);
        d->m_flags |= ViewFlags::kToggle; // stays on while the menu is open
        const bool sampleBarred = s->sampleFlag != 0 && s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2;
        EnableButton(d, sampleBarred || !HasPlayerArmy(s) ? 0 : 1);
    }
    if (m_playerWindow != 0 && !HasPlayerArmy(s)) {
        EnableButton(m_buttons[0], 0);
    }
    SetWindowPriority(kBasePriority);
    AttachSprites();
    return 1;
}

int CBtlCommandWindow::OccupiedPages() const
{
    int n = 0;
    for (int c : m_pageCounts) {
        n += c > 0 ? 1 : 0;
    }
    return n;
}

int CBtlCommandWindow::PlayerArmyOnPage(int page) const
{
    return IsPlayerArmy(GetBattleState(), m_side * kPages + page) ? 1 : 0;
}

void CBtlCommandWindow::ReleaseSprite()
{
    for (CQorvuButton*& b : m_buttons) {
        if (b != nullptr) {
            b->ReleaseSprite();
            RemoveChild(b);
            DeleteViewObject(m_allocator, b);
            b = nullptr;
        }
    }
    CBtlMoveWindow::ReleaseSprite();
    m_allocator = nullptr;
    m_delegationMenu = nullptr;
    for (int& c : m_pageCounts) {
        c = -1;
    }
    m_page = -1;
}

void CBtlCommandWindow::SetVisible(int flag)
{
    CView::SetVisible(flag);
    for (CQorvuButton* b : m_buttons) {
        if (b != nullptr) {
            b->SetVisible(flag);
        }
    }
    if (CQorvuButton* next = m_buttons[1]) {
        if (GetBattleState()->mode != kBattleModeArmy) {
            next->SetVisible(0);
            EnableButton(next, 0);
        }
    }
}

void CBtlCommandWindow::SetWindowPriority(uint32_t priority)
{
    CBtlMoveWindow::SetWindowPriority(priority);
    for (CQorvuButton* b : m_buttons) {
        if (b != nullptr) {
            b->SetPriority(priority + 1);
        }
    }
}

void CBtlCommandWindow::SetPlanButtonImages(int plan)
{
    CQorvuButton* b = m_buttons[0];
    if (b == nullptr) {
        return;
    }
    if (plan < kFirstBattlePlan || plan > kLastBattlePlan) {
        SetButtonStateImages(b, kNoPlanImage, kNoPlanImage, kNoPlanImage, kNoPlanImage, kNoPlanImage, kNoPlanImage);
        EnableButton(b, 0);
        return;
    }
    const int base = kFirstPlanImage + 4 * (plan - kFirstBattlePlan);
    SetButtonStateImages(b, base, base + 1, base + 2, base + 2, base + 3, base + 3);
    EnableButton(b, 1);
}

void CBtlCommandWindow::SetPlanButtonEnabled(int enabled)
{
    EnableButton(m_buttons[0], enabled);
}

void CBtlCommandWindow::UsePlanButton()
{
    EnableButton(m_buttons[0], 0);
    BattleState* s = GetBattleState();
    // The same test and order as the Enter key.
    UseSecretPlanByKey(s);
}

void CBtlCommandWindow::NextPage()
{
    CQorvuButton* next = m_buttons[1];
    if (next == nullptr || (next->m_flags & ViewFlags::kEnabled) == 0) {
        return;
    }
    for (int step = 1; step <= kPages; ++step) {
        const int p = (m_page + step) % kPages;
        if (m_pageCounts[p] > 0) {
            m_page = p;
            break;
        }
    }
    ShowPage();
}

void CBtlCommandWindow::ShowPage()
{
    if (m_playerWindow == 0 || m_delegationMenu == nullptr || m_page < 0) {
        return;
    }
    SetDelegationPage(m_delegationMenu, m_side * kPages + m_page);
    if (PlayerArmyOnPage(m_page) != 0) {
        SetDelegationButtons(m_delegationMenu, 1);
        ShowDelegationOfPage(m_delegationMenu);
    } else {
        SetDelegationButtons(m_delegationMenu, 0);
    }
}

int CBtlCommandWindow::IsDelegationButtonOn() const
{
    return m_buttons[2] != nullptr && (m_buttons[2]->m_flags & ViewFlags::kLatched) != 0 ? 1 : 0;
}

void CBtlCommandWindow::ReleaseDelegationButton()
{
    if (CQorvuButton* d = m_buttons[2]) {
        d->m_flags &= ~(ViewFlags::kLatched | ViewFlags::kPressed);
        d->SetInputEnabled(1);
        d->Refresh();
    }
}

void CBtlCommandWindow::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    const BattleState* s = GetBattleState();
    switch (event.id) {
    case kPlanId:
        if (m_playerWindow != 0 && HasPlayerArmy(s)) {
            UsePlanButton();
        }
        return;
    case kNextPageId:
        NextPage();
        return;
    case kDelegationId:
        if (CQorvuButton* d = m_buttons[2]; d != nullptr && m_delegationMenu != nullptr) {
            d->SetInputEnabled(0);
            ShowPage();
            m_delegationMenu->SetVisible(1);
            BringBtlWindowToFront(m_delegationMenu);
        }
        return;
    default:
        return;
    }
}
