#pragma once

#include <cstdint>
#include <initializer_list>

#include "blit/rect.h"
#include "ovgl/system.h"
#include "ui/view/view.h"
#include "ui/view/view_objects.h"

class CQorvuStrNarButton;

// The command dialogs' controls: made from the given allocator (the root one without), and freed
// after leaving their parent.
template <class T> T* MakeView(ovgl::IMemoryAllocator* allocator)
{
    return NewViewObject<T>(allocator != nullptr ? allocator : ovgl::GetRootAllocator());
}

template <class T> void FreeChild(CView* parent, T*& view, ovgl::IMemoryAllocator* allocator)
{
    if (view == nullptr) {
        return;
    }
    if (parent != nullptr && view->m_parent == parent) {
        parent->RemoveChild(view);
    }
    view->ReleaseSprite();
    DeleteViewObject(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), view);
}

// A text button of the standard group (or of the text-button group given) with its caption across
// the whole button, linked to parent.
CQorvuStrNarButton* MakeTextButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                   const Rect& rect, const char* caption, int group = 362);
// A text button wearing pictures first..first + 3 (normal, hover, on, disabled) under its caption
// (none: the pictures carry the words), their image set held while it is made.
CQorvuStrNarButton* MakeLookTextButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                       const Rect& rect, int first, const char* caption);
// A button showing the pictures of image-button group group (the map and list picks), linked to parent.
class CQorvuNarButton;
CQorvuNarButton* MakePictureButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                   const Rect& rect, int group);

// A single choice among buttons: the group in parent at rect (null without parent or memory), its
// text buttons of image set imageGroup at rects inside it, and the latch that follows the choice
// (none chosen: every member up). A member is freed by RemoveButton, then FreeChild from the group.
class CButton;
class CGroupButton;
CGroupButton* MakeButtonGroup(ovgl::IMemoryAllocator* allocator, uint32_t priority, CView* parent, const Rect& rect,
                              int capacity);
CQorvuStrNarButton* AddGroupTextButton(CGroupButton* group, ovgl::IMemoryAllocator* allocator, int32_t id,
                                       uint32_t priority, const Rect& rect, const char* caption, int imageGroup);
void ShowGroupChoice(CGroupButton* group, CButton* chosen);
void FreeGroupMember(CGroupButton* group, CQorvuStrNarButton*& button, ovgl::IMemoryAllocator* allocator);

// Enables or disables view; a disabled text or picture button carries the narration (when given).
void EnableWithNarration(CView* view, bool enabled, const char* narration = nullptr);
// The text of a message as a narration, with number slot 0 filled when number is 0 or more.
const char* MessageNarration(int messageId, int number = -1);

// The frame of pictures first..last of image set set drawn into the dialog's picture, at rect from
// the dialog's top left (behind its controls).
class CQorvuDialog;
void DrawDialogFrame(CQorvuDialog& dialog, int set, int first, int last, const Rect& rect);

class CQorvuSurface;
// One line of text in text style colour within rect of the surface: from its left (alignment 0),
// ending at its right (1) or centred (2); never wrapped.
void DrawStyledText(CQorvuSurface* surface, const char* text, const Rect& rect, int colour, int alignment);

struct ParamViewStyle;
class CParamView2;
// A value's colour state against another: 2 higher, 1 lower, 0 equal.
int GetTrendColourState(int value, int reference);
// The colour of the view's value cell by colour state (0 plain, 1 lower, 2 higher), for the texts
// set after it.
void SetParamViewTrend(CParamView2* view, int state);
// A parameter view's look for its width: the label at the left, the value across the rest (the
// whole width without a label), so long values are not cut.
ParamViewStyle ViewStyleForWidth(int32_t width, bool labelled);

// The text buttons' plates come from image sets 6 to 9: held while a dialog makes its buttons.
class CHeldButtonImageSets {
public:
    CHeldButtonImageSets();
    ~CHeldButtonImageSets();
    CHeldButtonImageSets(const CHeldButtonImageSets&) = delete;
    CHeldButtonImageSets& operator=(const CHeldButtonImageSets&) = delete;
};

// Image sets a dialog holds from its opening to its closing: Hold loads them in order, Release
// lets them go in reverse; holding again first releases what was held.
class CHeldImageSets {
public:
    static constexpr int kCapacity = 8;
    CHeldImageSets() = default;
    ~CHeldImageSets();
    CHeldImageSets(const CHeldImageSets&) = delete;
    CHeldImageSets& operator=(const CHeldImageSets&) = delete;
    void Hold(std::initializer_list<int> sets);
    void Release();
    int Count() const { return m_count; }

private:
    int m_sets[kCapacity] = {};
    int m_count = 0;
};
