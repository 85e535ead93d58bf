/*
 * Runs a popup of automatic/manual button pairs whose choices go straight into the battle state's
 * delegation table, in the row of the army slot held in m_page. BuildDelegationMenu creates it
 * hidden. Setting the page only stores it, so ShowDelegationOfPage has to follow for the buttons
 * to match the table. Clicks come back through OnEvent, which writes the table or closes the menu,
 * and ReleaseSprite undoes the build so that the menu can be built again.
 */
#include "battle/stage/delegation_menu.h"

#include <algorithm>

#include "battle/sim/battle_state.h"
#include "battle/stage/command_window.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"

namespace {

CBtlIninMenu s_menu;

constexpr char kAutomatic[] = "自動";
constexpr char kManual[] = "手動";
constexpr char kClose[] = "閉";
// The text buttons of the battle windows (text-button group of the image sets held for the battle).
constexpr int kButtonImageGroup = 362;
constexpr Rect kFirstButton{96, 16, 56, 30};
// Second button's left edge inside its group: 62 leaves 6 pixels after the 56 wide first one, and
// 62 + 56 = 118 is the width the group is given.
constexpr int kButtonPitch = 62;
constexpr Rect kCloseRect{228, 172, 32, 24};

// A hidden menu keeps no hovered button: its look and balloon would stay lit until the pointer
// came back.
void DropHoverWithin(CView* root)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* hover = display != nullptr ? display->GetHoverView() : nullptr;
    // The hovered view is usually a button deep inside root, so the walk goes up through its
    // parents; a hover outside root is left alone.
    for (CView* v = hover; v != nullptr; v = v->GetParentView()) {
        if (v == root) {
            hover->OnMouseLeave();
            display->SetHoverView(nullptr);
            return;
        }
    }
}

} // namespace

CBtlIninMenu::CBtlIninMenu() = default;

CBtlIninMenu::~CBtlIninMenu() = default;

CBtlIninMenu* GetDelegationMenu()
{
    return &s_menu;
}

int BuildDelegationMenu(CBtlIninMenu* menu, CView* owner, uint32_t priority)
{
    // m_built is set only at the very end, so a repeated call after a full build changes nothing
    // and still reports 1.
    if (menu == nullptr || menu->m_built != 0) {
        return menu != nullptr ? 1 : 0;
    }
    const FieldPoint at = owner != nullptr ? owner->GetAbsolutePosition() : FieldPoint{0, 0};
    ovgl::IMemoryAllocator* allocator =
        owner != nullptr && owner->m_allocator != nullptr ? owner->m_allocator : GetBattleState()->secondHeap;
    if (menu->Create(FieldPoint{at.x + kDelegationMenuOffset.x, at.y + kDelegationMenuOffset.y}, allocator,
                     CBtlIninMenu::kFrameImage) == 0) {
        return 0;
    }
    // The text buttons' plates (group 362) lie in image sets 6 to 9: without them only their
    // words show, dark on the dark frame.
    if (menu->m_buttonSetsHeld == 0) {
        // The flag pairs this hold with one release in ReleaseSprite, and keeps a build tried
        // again after a failure from taking a second hold.
        HoldImageSets6To9(1);
        menu->m_buttonSetsHeld = 1;
    }
    for (int g = 0; g < CBtlIninMenu::kGroups; ++g) {
        CGroupButton* group = NewViewObject<CGroupButton>(allocator);
        menu->m_groups[g] = group;
        if (group == nullptr) {
            return 0;
        }
        const int y = kFirstButton.y + g * CBtlIninMenu::kRowPitch;
        group->Create(allocator, 2, priority + 1,
                      Rect{kFirstButton.x, y, kFirstButton.w + kButtonPitch, kFirstButton.h}, menu);
        menu->AddChild(group);
        for (int b = 0; b < 2; ++b) {
            CBtlStrButton& button = menu->m_buttons[g][b];
            // The id packs column and row as b * 4 + g, which OnEvent takes apart again: the
            // manual button of row 1 is offset 5, and 5 % 4 = 1, 5 / 4 = 1. Rows must stay below 4
            // or ids would collide.
            button.Create(allocator, CBtlIninMenu::kFirstButtonId + b * 4 + g, priority + 2, group,
                          Rect{b * kButtonPitch, 0, kFirstButton.w, kFirstButton.h});
            ApplyStrButtonImageSet(kButtonImageGroup, &button);
            button.SetText(b == 0 ? kAutomatic : kManual, nullptr, 2);
            group->AddButton(&button);
        }
    }
    menu->m_close.Create(allocator, CBtlIninMenu::kCloseId, priority + 2, menu, kCloseRect);
    ApplyStrButtonImageSet(kButtonImageGroup, &menu->m_close);
    menu->m_close.SetText(kClose, nullptr, 2);
    menu->AddChild(&menu->m_close);
    menu->SetWindowPriority(priority);
    menu->AttachSprites();
    menu->SetVisible(0);
    menu->m_built = 1;
    return 1;
}

void PlaceDelegationMenu(CBtlIninMenu* menu, const CView* owner, int w, int h)
{
    if (menu == nullptr || owner == nullptr || menu->m_built == 0) {
        return;
    }
    const FieldPoint at = owner->GetAbsolutePosition();
    // The far edge is applied first and 0 last, so a menu larger than the area keeps its left and
    // top edges in view. With w 800 and a menu 300 wide, a wanted x of 600 becomes 500.
    const int x = std::max(0, std::min(at.x + kDelegationMenuOffset.x, w - menu->m_w));
    const int y = std::max(0, std::min(at.y + kDelegationMenuOffset.y, h - menu->m_h));
    menu->MoveXY(x, y);
}

void CBtlIninMenu::ReleaseSprite()
{
    for (int g = 0; g < kGroups; ++g) {
        for (CBtlStrButton& b : m_buttons[g]) {
            // The buttons are members of the menu while the group is allocated, so they leave the
            // group before it is deleted.
            if (m_groups[g] != nullptr) {
                m_groups[g]->RemoveButton(&b);
            }
            b.ReleaseSprite();
        }
        if (m_groups[g] != nullptr) {
            m_groups[g]->ReleaseSprite();
            RemoveChild(m_groups[g]);
            DeleteViewObject(m_allocator, m_groups[g]);
        }
    }
    m_close.ReleaseSprite();
    RemoveChild(&m_close);
    CBtlMoveWindow::ReleaseSprite();
    if (m_buttonSetsHeld != 0) {
        HoldImageSets6To9(0);
        m_buttonSetsHeld = 0;
    }
    m_built = 0;
}

void CBtlIninMenu::SetVisible(int flag)
{
    CView::SetVisible(flag);
    SetInputEnabled(flag); // hidden, it would still take the clicks on what lies under its frame
    if (flag == 0) {
        DropHoverWithin(this);
    }
    // A group can be null before the build or after one that stopped halfway; the buttons are
    // members and need no check.
    for (int g = 0; g < kGroups; ++g) {
        if (m_groups[g] != nullptr) {
            m_groups[g]->SetVisible(flag);
        }
        for (CBtlStrButton& b : m_buttons[g]) {
            b.SetVisible(flag);
        }
    }
    m_close.SetVisible(flag);
}

// Keeps the layers the build uses: frame at p, groups at p + 1, buttons at p + 2, so p + 1 and p +
// 2 must be free for the menu.
void CBtlIninMenu::SetWindowPriority(uint32_t p)
{
    CBtlMoveWindow::SetWindowPriority(p);
    for (int g = 0; g < kGroups; ++g) {
        if (m_groups[g] != nullptr) {
            m_groups[g]->SetPriority(p + 1);
        }
        for (CBtlStrButton& b : m_buttons[g]) {
            b.SetPriority(p + 2);
        }
    }
    m_close.SetPriority(p + 2);
}

void CBtlIninMenu::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    if (event.id >= kFirstButtonId && event.id < kFirstButtonId + 8) {
        const int group = (event.id - kFirstButtonId) % 4;
        const int button = (event.id - kFirstButtonId) / 4;
        BattleState* s = GetBattleState();
        // The unsigned compare also rejects a negative page; the click then changes nothing in the
        // table.
        if (unsigned(m_page) < unsigned(kBattleArmySlots)) {
            s->delegation[size_t(m_page)][size_t(group)] = button; // 0 automatic, 1 manual
        }
        return;
    }
    if (event.id == kCloseId) {
        CloseDelegationMenu();
    }
}

void SetDelegationPage(CBtlIninMenu* menu, int page)
{
    if (menu != nullptr) {
        menu->m_page = page;
    }
}

void SetDelegationButtons(CBtlIninMenu* menu, int manual)
{
    if (menu == nullptr) {
        return;
    }
    for (int g = 0; g < CBtlIninMenu::kGroups; ++g) {
        for (int b = 0; b < 2; ++b) {
            CBtlStrButton* button = menu->GetButton(g, b);
            // Both sides are reduced to 0 or 1, so any nonzero manual counts as enabled and only
            // buttons whose state really changes are redrawn.
            if ((button->TakesInput() ? 1 : 0) != (manual != 0 ? 1 : 0)) {
                button->SetInputEnabled(manual);
                button->Refresh();
            }
        }
    }
}

void SelectDelegationButton(CBtlIninMenu* menu, int group, int button)
{
    if (menu == nullptr || unsigned(group) >= unsigned(CBtlIninMenu::kGroups) || unsigned(button) > 1u ||
        menu->GetGroup(group) == nullptr) {
        return;
    }
    menu->GetGroup(group)->Select(menu->GetButton(group, button), 0);
}

void ShowDelegationOfPage(CBtlIninMenu* menu)
{
    // With a page outside the army slots the buttons keep their last selection.
    if (menu == nullptr || unsigned(menu->m_page) >= unsigned(kBattleArmySlots)) {
        return;
    }
    const BattleState* s = GetBattleState();
    for (int g = 0; g < CBtlIninMenu::kGroups; ++g) {
        SelectDelegationButton(menu, g, s->delegation[size_t(menu->m_page)][size_t(g)] != 0 ? 1 : 0);
    }
}

// Without a player command window only the hiding takes place.
void CloseDelegationMenu()
{
    s_menu.SetVisible(0);
    if (CBtlCommandWindow* w = GetPlayerCommandWindow()) {
        w->ReleaseDelegationButton();
    }
}
