#pragma once

#include <cstdint>

#include "ui/view/view.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}

// A window of the battle screen (command windows, minimap, totals, delegation menu): a frame
// picture on the battle scene, in the scene's table of movable windows that fixes their order.
class CBtlMoveWindow : public CView {
public:
    static constexpr uint32_t kBasePriority = 0x500;

    CBtlMoveWindow();
    ~CBtlMoveWindow() override;

    void ReleaseSprite() override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    virtual void Update(uint32_t) {}
    virtual void SetWindowPriority(uint32_t priority);

    // The frame image's size at the position, on the battle scene (none in tests: no parent).
    // 0 when the frame image is not loaded or the window table is full.
    int Create(const FieldPoint& position, ovgl::IMemoryAllocator* allocator, int32_t frameImage);
    bool IsCreated() const { return m_created; }

protected:
    bool m_created = false;
};

// The scene's movable windows: five at most, drawn in their order, the last on top.
constexpr int kBtlWindowSlots = 5;
void ResetBtlWindowTable();
int RegisterBtlWindow(CBtlMoveWindow* window);
void UnregisterBtlWindow(CBtlMoveWindow* window);
void SetBtlWindowsInputEnabled(int flag);
// The window goes on top; all take priorities 0x500, 0x600, ... 0x900 in order.
void BringBtlWindowToFront(CBtlMoveWindow* window);
CBtlMoveWindow* GetBtlWindowInOrder(int position);

// While a left press that began on the battlefield is held, the pointer's moves and its release
// over a battle window or button go on to the battlefield (the selection rectangle follows).
void PassBattlefieldMove(const InputMessage& message);
void PassBattlefieldRelease(const InputMessage& message);

// The delegation menu's text button.
class CBtlStrButton : public CQorvuStrButton {
public:
    CBtlStrButton() = default;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
};
