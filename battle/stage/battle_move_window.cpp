/*
 * Keeps up to five battle windows in a fixed table and decides which is drawn over which. The
 * table holds the windows by slot and, apart from them, a back-to-front list of slot numbers from
 * which the priorities are worked out. Create takes a slot; ReleaseSprite and the destructor give
 * it back, so the table keeps no pointer to a window that is gone. Pointer moves and releases over
 * a window or its buttons are also handed on to the battle scene while a press on the battlefield
 * is held.
 */
#include "battle/stage/battle_move_window.h"

#include "battle/stage/battle_scene.h"
#include "battle/stage/minimap_window.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"

namespace {

// order lists slot numbers from back to front and stays a permutation of 0 to 4; a window keeps
// its slot while its place in order changes.
struct BtlWindowTable {
    CBtlMoveWindow* windows[kBtlWindowSlots] = {};
    int order[kBtlWindowSlots] = {0, 1, 2, 3, 4};
    int lastOnTop = -1;
};

BtlWindowTable s_table;

int IndexOf(const CBtlMoveWindow* window)
{
    for (int i = 0; i < kBtlWindowSlots; ++i) {
        if (s_table.windows[i] == window) {
            return i;
        }
    }
    return -1;
}

} // namespace

void PassBattlefieldMove(const InputMessage& message)
{
    CBtlSceneManager* scene = GetBattleSceneManager();
    if (scene != nullptr && GetBattlePointer().leftHeld != 0) {
        scene->OnMouseMove(message);
    }
}

void PassBattlefieldRelease(const InputMessage& message)
{
    CBtlSceneManager* scene = GetBattleSceneManager();
    if (scene != nullptr && GetBattlePointer().leftHeld != 0) {
        scene->OnLButtonUp(message);
    }
}

void CBtlStrButton::OnMouseMove(const InputMessage& message)
{
    CQorvuStrButton::OnMouseMove(message);
    PassBattlefieldMove(message);
}

void CBtlStrButton::OnLButtonDown(const InputMessage& message)
{
    CButton::OnLButtonDown(message);
    // The window decides whether the press falls through to the battlefield.
    if (CView* parent = GetParentView()) {
        parent->OnLButtonDown(message);
    }
}

void CBtlStrButton::OnLButtonUp(const InputMessage& message)
{
    CButton::OnLButtonUp(message);
    PassBattlefieldRelease(message);
}

void ResetBtlWindowTable()
{
    // Forgets the windows without deleting them and puts the order back to 0, 1, 2, 3, 4.
    s_table = BtlWindowTable();
}

int RegisterBtlWindow(CBtlMoveWindow* window)
{
    for (CBtlMoveWindow*& slot : s_table.windows) {
        if (slot == nullptr) {
            slot = window;
            return 1;
        }
    }
    return 0;
}

void UnregisterBtlWindow(CBtlMoveWindow* window)
{
    const int i = IndexOf(window);
    if (i >= 0) {
        s_table.windows[i] = nullptr;
    }
}

void SetBtlWindowsInputEnabled(int flag)
{
    for (CBtlMoveWindow* w : s_table.windows) {
        if (w == nullptr) {
            break;
        }
        w->SetInputEnabled(flag);
    }
}

void BringBtlWindowToFront(CBtlMoveWindow* window)
{
    const int index = IndexOf(window);
    if (index < 0) {
        return;
    }
    int at = 0;
    while (at < kBtlWindowSlots && s_table.order[at] != index) {
        ++at;
    }
    // Closes the gap the slot leaves, then the slot is written last: bringing slot 1 forward turns
    // 0,1,2,3,4 into 0,2,3,4,1, so slot 1 takes 0x900 and slot 2 takes 0x600.
    for (int i = at; i + 1 < kBtlWindowSlots; ++i) {
        s_table.order[i] = s_table.order[i + 1];
    }
    s_table.order[kBtlWindowSlots - 1] = index;
    s_table.lastOnTop = index;
    for (int i = 0; i < kBtlWindowSlots; ++i) {
        if (CBtlMoveWindow* w = s_table.windows[s_table.order[i]]) {
            w->SetWindowPriority(CBtlMoveWindow::kBasePriority + 0x100u * uint32_t(i));
        }
    }
}

CBtlMoveWindow* GetBtlWindowInOrder(int position)
{
    // The cast turns a negative position into a huge number, so one comparison refuses both ends;
    // an empty slot gives null as well.
    return unsigned(position) < unsigned(kBtlWindowSlots) ? s_table.windows[s_table.order[position]] : nullptr;
}

CBtlMoveWindow::CBtlMoveWindow()
{
    m_flags = ViewFlags::kNewView;
}

CBtlMoveWindow::~CBtlMoveWindow()
{
    UnregisterBtlWindow(this);
}

int CBtlMoveWindow::Create(const FieldPoint& position, ovgl::IMemoryAllocator* allocator, int32_t frameImage)
{
    Rect source;
    CQorvuSurface* frame = FindImageRect(frameImage, &source);
    // Tested before the window is changed, so a refused one has gained no parent, sprite or slot.
    if (frame == nullptr || allocator == nullptr) {
        return 0;
    }
    m_allocator = allocator;
    SetPriority(kBasePriority);
    Place(Rect{position.x, position.y, source.w, source.h});
    if (CBtlSceneManager* scene = GetBattleSceneManager()) {
        scene->AddChild(this);
    }
    SetInputEnabled(1);
    CreateSprite(Rect{0, 0, source.w, source.h});
    if (m_sprite != nullptr) {
        m_sprite->SetSurface(frame, kBasePriority, this, 2);
        m_sprite->SetSourceRect(source);
        m_sprite->ResizeWH(source.w, source.h);
    }
    m_flags |= ViewFlags::kAlphaHitTest;
    m_created = true;
    return RegisterBtlWindow(this);
}

void CBtlMoveWindow::ReleaseSprite()
{
    SetInputEnabled(0);
    DestroySprite();
    if (CView* parent = GetParentView()) {
        parent->RemoveChild(this);
    }
    // The slot is free for another window from here on; the destructor's own call later finds no
    // entry and does nothing.
    UnregisterBtlWindow(this);
    m_created = false;
}

void CBtlMoveWindow::OnMouseMove(const InputMessage& message)
{
    PassBattlefieldMove(message);
    CView::OnMouseMove(message);
}

void CBtlMoveWindow::OnLButtonUp(const InputMessage& message)
{
    PassBattlefieldRelease(message);
    if (CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow()) {
        minimap->ClearPressMarks();
    }
    CView::OnLButtonUp(message);
}

void CBtlMoveWindow::OnLButtonDown(const InputMessage& message)
{
    // A press on the frame's clear parts falls through to the battlefield.
    CBtlSceneManager* scene = GetBattleSceneManager();
    if (scene != nullptr && ContainsPoint(FieldPoint{message.x, message.y}) == 0) {
        scene->OnLButtonDown(message);
        // Leaving here keeps the window's own press handling out, so one press does not act on
        // both.
        return;
    }
    CView::OnLButtonDown(message);
}

void CBtlMoveWindow::SetWindowPriority(uint32_t priority)
{
    SetPriority(priority);
}
