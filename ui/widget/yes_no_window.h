#pragma once

#include <cstdint>

#include "ui/view/move_window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuNarButton;
class CQorvuSurface;

// A screen position; -1 centres in that direction.
struct PopupPosition {
    int32_t x = -1;
    int32_t y = -1;
};

// The draggable Yes / No popup shown beside a message window. While open it is the input root and
// catches every click outside it, so nothing behind it can be answered.
class CYNWindow : public CMoveWindow {
public:
    static constexpr int32_t kYesId = 256;
    static constexpr int32_t kNoId = 512;
    static constexpr int32_t kViewId = 0x300;

    explicit CYNWindow(ovgl::IMemoryAllocator* allocator);
    ~CYNWindow() override;

    int WantsGestures(const FieldPoint& point) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void Close() override;
    void DragTo(const InputMessage& message) override;
    // A null owner means the global message window.
    virtual void Create(const PopupPosition& position, CView* owner);

    CQorvuSurface* m_background = nullptr;
    CQorvuNarButton* m_yesButton = nullptr;
    CQorvuNarButton* m_noButton = nullptr;
    CView* m_previousInputRoot = nullptr;
    ovgl::IMemoryAllocator* m_windowAllocator = nullptr;
    CView* m_owner = nullptr;
};

// The draggable OK popup that makes the player acknowledge a notice.
class CNoticeWindow : public CMoveWindow {
public:
    static constexpr int32_t kOkId = 256;
    static constexpr int32_t kViewId = 0xF01;

    explicit CNoticeWindow(ovgl::IMemoryAllocator* allocator);
    ~CNoticeWindow() override;

    int WantsGestures(const FieldPoint& point) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void Close() override;
    void DragTo(const InputMessage& message) override;
    // A null priority source means the global message window's priority.
    virtual void Create(const PopupPosition& position, const int32_t* prioritySource);

    CQorvuSurface* m_background = nullptr;
    CQorvuNarButton* m_okButton = nullptr;
    CView* m_previousInputRoot = nullptr;
    ovgl::IMemoryAllocator* m_windowAllocator = nullptr;
    int32_t m_buttonImageGroup = -1; // -1 (or any index past the images): group 913
    int32_t m_enterAccepts = 1;
    int32_t m_accepted = 0;
    const int32_t* m_prioritySource = nullptr;
};

// 1 for Yes; 0 for No, a cancel and a quit. A null owner means the global message window.
int ShowYesNoWindow(CView* messageWindow);
// The next yes/no or notice window is placed by the default rule again (a new screen).
void ResetYesNoWindowPosition();
// Shows the text (null: none) and waits until the player confirms. A null allocator means the
// system's root allocator.
void ShowNotice(const char* text, ovgl::IMemoryAllocator* allocator);

// The remembered position both popups share; (-1, -1) is none.
PopupPosition GetYesNoWindowPosition();
void SetYesNoWindowPosition(const PopupPosition& position);
// The priority nested notices draw at (0x10001000 at start, +10 while each notice is shown).
int32_t GetPopupPriority();
