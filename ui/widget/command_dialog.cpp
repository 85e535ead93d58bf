/*
 * Runs command dialogs over an owner window and builds the controls they are made from. The Make
 * functions share one path: make the view, create it at its rectangle, give buttons their pictures
 * and caption, then clear m_parent and let AddChild do the linking. Buttons of a group go through
 * AddButton instead, which also gives them a slot, and leave through RemoveButton before they are
 * freed. The rest draws text and frames, picks value styles and colours, and pairs the loading of
 * image sets with their release.
 */
#include "ui/widget/command_dialog.h"

#include <algorithm>

#include "ovgl/system.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/text/text_area.h"
#include "ui/view/dialog.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"

// Hides the owner first and shows it again only after Close, so the two are not up together. The
// call returns when the modal loop has ended, and the result is read from m_dialogResult after
// closing. A null owner just skips the hiding and showing.
int32_t CStrategyBaseCmdDialog2::DoModalOver(CView* owner)
{
    if (owner != nullptr) {
        owner->SetVisible(0);
    }
    Open();
    RunModalLoop(1);
    Close();
    if (owner != nullptr) {
        owner->SetVisible(1);
    }
    return m_dialogResult;
}

void DrawTextAt(CTextArea* area, int x, int y, const char* text)
{
    if (area == nullptr || text == nullptr) {
        return;
    }
    area->m_pen = {area->m_area.x + x, area->m_area.y + y};
    area->DrawString(text);
}

MessageRequest* MakeMessageThreeObjectsNumber(int messageId, MessageRequest* request, CObject* first, CObject* second,
                                              CObject* third, int number)
{
    // Sets up the request for the id, so it comes before the arguments. Objects and numbers are
    // numbered apart: object slot 0 and number slot 0 do not clash.
    MakeMessageRequest(messageId, request);
    SetMessageObjectArg(first, 0, request);
    SetMessageObjectArg(second, 1, request);
    SetMessageObjectArg(third, 2, request);
    SetMessageNumberArg(request, 0, number);
    return request;
}

CQorvuStrNarButton* MakeTextButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                   const Rect& rect, const char* caption, int group)
{
    CQorvuStrNarButton* button = MakeView<CQorvuStrNarButton>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(allocator, id, priority, parent, rect);
    ApplyStrButtonImageSet(group, button);
    const Rect whole{0, 0, rect.w, rect.h};
    button->SetText(caption, &whole, 2);
    button->Refresh(); // the sprite shows the composed look from the start, not only after a hover
    button->m_parent = nullptr;
    parent->AddChild(button);
    return button;
}

CQorvuStrNarButton* MakeLookTextButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                       const Rect& rect, int first, const char* caption)
{
    CQorvuStrNarButton* button = parent != nullptr ? MakeView<CQorvuStrNarButton>(allocator) : nullptr;
    if (button == nullptr) {
        return nullptr;
    }
    // Six states share four pictures: with first 100 they are 100 normal, 101 hover, 102 down with
    // or without hover, and 103 disabled with or without hover, in the order ButtonStateOf counts.
    const int looks[CQorvuButton::kStateCount] = {first, first + 1, first + 2, first + 2, first + 3, first + 3};
    const int set = FindImageSetOf(first);
    // held stays 0 when no set has the picture or the load fails; the release at the end is then
    // skipped, so loads and releases stay paired.
    const int held = set >= 0 ? LoadImageSet(set) : 0;
    button->Create(allocator, id, priority, parent, rect);
    button->SetStateImages(looks, 1);
    const Rect whole{0, 0, rect.w, rect.h};
    button->SetText(caption != nullptr ? caption : "", &whole, 2);
    button->Refresh();
    button->m_parent = nullptr;
    parent->AddChild(button);
    if (held != 0) {
        ReleaseImageSet(set);
    }
    return button;
}

CQorvuNarButton* MakePictureButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                   const Rect& rect, int group)
{
    CQorvuNarButton* button = MakeView<CQorvuNarButton>(allocator);
    if (button == nullptr || parent == nullptr) {
        return button;
    }
    PlaceView(button, allocator, id, priority, parent, rect);
    ApplyButtonImageSet(group, button);
    button->m_parent = nullptr;
    parent->AddChild(button);
    return button;
}

CGroupButton* MakeButtonGroup(ovgl::IMemoryAllocator* allocator, uint32_t priority, CView* parent, const Rect& rect,
                              int capacity)
{
    CGroupButton* group = parent != nullptr ? MakeView<CGroupButton>(allocator) : nullptr;
    if (group == nullptr) {
        return nullptr;
    }
    group->Create(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), capacity, priority, rect, parent);
    group->m_parent = nullptr;
    parent->AddChild(group);
    return group;
}

CQorvuStrNarButton* AddGroupTextButton(CGroupButton* group, ovgl::IMemoryAllocator* allocator, int32_t id,
                                       uint32_t priority, const Rect& rect, const char* caption, int imageGroup)
{
    CQorvuStrNarButton* button = group != nullptr ? MakeView<CQorvuStrNarButton>(allocator) : nullptr;
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), id, priority, group, rect);
    ApplyStrButtonImageSet(imageGroup, button);
    const Rect whole{0, 0, rect.w, rect.h};
    button->SetText(caption, &whole, 2);
    button->Refresh();
    button->m_parent = nullptr;
    group->AddButton(button);
    return button;
}

void ShowGroupChoice(CGroupButton* group, CButton* chosen)
{
    if (group == nullptr) {
        return;
    }
    if (chosen != nullptr) {
        // Passing 0 marks the choice as coming from code, so Select latches the button itself
        // instead of counting on a click to have done it.
        if (group->GetCurrent() != chosen) {
            group->Select(chosen, 0);
        }
    } else if (group->GetCurrent() != nullptr) {
        group->ClearSelection();
    }
}

// RemoveButton comes first so that the group's slots and its current choice no longer point at the
// button when FreeChild deletes it.
void FreeGroupMember(CGroupButton* group, CQorvuStrNarButton*& button, ovgl::IMemoryAllocator* allocator)
{
    if (group != nullptr && button != nullptr) {
        group->RemoveButton(button);
    }
    FreeChild(group, button, allocator);
}

void EnableWithNarration(CView* view, bool enabled, const char* narration)
{
    if (view == nullptr) {
        return;
    }
    // Enabling also empties the disabled narration, so an old reason does not linger; a null
    // narration leaves the stored text as it was.
    view->SetEnabled(enabled ? 1 : 0);
    if (auto* button = dynamic_cast<CQorvuStrNarButton*>(view); button != nullptr && narration != nullptr) {
        button->SetDisabledNarration(enabled ? "" : narration);
    } else if (auto* picture = dynamic_cast<CQorvuNarButton*>(view); picture != nullptr && narration != nullptr) {
        picture->SetDisabledNarration(enabled ? "" : narration);
    } else if (auto* marker = dynamic_cast<CQorvuMarkerNarButton*>(view); marker != nullptr && narration != nullptr) {
        marker->SetDisabledNarration(enabled ? "" : narration);
    }
}

const char* MessageNarration(int messageId, int number)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    if (number >= 0) {
        SetMessageNumberArg(&request, 0, number);
    }
    return GetMessageText(&request);
}

void DrawDialogFrame(CQorvuDialog& dialog, int set, int first, int last, const Rect& rect)
{
    CQorvuSurface* surface = dialog.m_backgroundSurface;
    if (surface == nullptr) {
        return;
    }
    HoldImageSet(set, 1);
    // rect counts from the dialog's corner: a dialog at (200, 100) with rect at (10, 20) draws at
    // (210, 120) of the picture.
    DrawImageFrame(first, last, &surface,
                   Rect{dialog.m_dialogRect.x + rect.x, dialog.m_dialogRect.y + rect.y, rect.w, rect.h}, 1,
                   dialog.m_setup.allocator, BlitOp::Blend);
    HoldImageSet(set, 0);
}

int GetTrendColourState(int value, int reference)
{
    // 12 against 10 gives 2, 8 against 10 gives 1; SetParamViewTrend takes these values as they
    // are.
    return value > reference ? 2 : value < reference ? 1 : 0;
}

void DrawStyledText(CQorvuSurface* surface, const char* text, const Rect& rect, int colour, int alignment)
{
    if (surface == nullptr || text == nullptr) {
        return;
    }
    CTextArea area(surface);
    area.m_area = rect;
    ApplyTextStyle(colour, &area);
    area.m_defaultColorId = colour;
    area.SetFontSize(0);
    area.m_wrap = 0;
    // The first argument is the anchor inside rect: at width 200 it is 200 for alignment 1, 100
    // for 2 and 0 otherwise. The text goes through %s so that a percent sign in it is not read as
    // a format.
    area.DrawFormatAnchored(alignment == 1 ? rect.w : alignment == 2 ? rect.w / 2 : 0, alignment, 0, "%s", text);
}

void SetParamViewTrend(CParamView2* view, int state)
{
    if (view != nullptr) {
        view->m_partTextColor[CParamView2::kValue] = state >= 0 && state <= 2 ? state : 0;
    }
}

ParamViewStyle ViewStyleForWidth(int32_t width, bool labelled)
{
    ParamViewStyle style{8, 110, 0, 90, 140, 1, 0};
    if (!labelled) {
        style.labelWidth = 0;
        style.valueX = 8;
        style.valueWidth = width - 16;
        style.valueAlign = 0;
    } else if (width > 240) {
        // At width 300 the value starts at 104 and is 188 wide, ending at 292, which leaves 8 at
        // the right.
        style.valueX = 104;
        style.valueWidth = width - 112;
    } else {
        // A narrow view keeps its value inside it: a value drawn past its right edge ran into the
        // next view's label.
        style.valueWidth = std::max(0, std::min(style.valueWidth, width - style.valueX - 8));
    }
    return style;
}

CHeldButtonImageSets::CHeldButtonImageSets()
{
    HoldImageSets6To9(1);
}

CHeldButtonImageSets::~CHeldButtonImageSets()
{
    HoldImageSets6To9(0);
}

CHeldImageSets::~CHeldImageSets()
{
    Release();
}

// A set that fails to load is not recorded, so Release lets go only what was loaded. The capacity
// is tested before the load; the other way round, a set beyond the eight slots would be loaded
// with nothing to release it.
void CHeldImageSets::Hold(std::initializer_list<int> sets)
{
    Release();
    for (int set : sets) {
        if (m_count < kCapacity && LoadImageSet(set) != 0) {
            m_sets[m_count++] = set;
        }
    }
}

// The count ends at 0, so a second call, such as the destructor's after an explicit Release, does
// nothing.
void CHeldImageSets::Release()
{
    while (m_count > 0) {
        ReleaseImageSet(m_sets[--m_count]);
    }
}

ovgl::IMemoryAllocator* OrRootAllocator(ovgl::IMemoryAllocator* allocator)
{
    return allocator != nullptr ? allocator : ovgl::GetRootAllocator();
}

void SetUpCommandDialog(CQorvuDialog& dialog, ovgl::IMemoryAllocator* allocator, int width, int height, int dialogId)
{
    DialogSetup setup;
    // Runs before the fields are filled in, so that the values below replace its defaults and not
    // the reverse.
    InitDialogSetup(&setup);
    setup.allocator = OrRootAllocator(allocator);
    setup.width = width;
    setup.height = height;
    setup.dialogId = dialogId;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
}
