/*
 * Shows a long row or an overlapped stack of picture cards with a small ring of buttons that are
 * reused while the view scrolls. Wheel, pan, scroll bar and jumps change m_target; TimerStep
 * brings m_current closer to it and calls Layout, which derives each button's slot, item,
 * rectangle, alpha, tint and priority from m_current. CImageListBtn paints its card into one of
 * six state surfaces, depending on the item's flags and the mouse. The two list classes at the end
 * supply the geometry and decide what a click does. Build must come after the counts and the
 * stride are set, since it creates and places the buttons from them.
 */
#include "info/image_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "blit/surface.h"
#include "info/list_source.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/scroll_bar.h"

namespace {

constexpr int kImageSets[] = {65, 53, 22, 23, 24, 25, 26, 38, 42, 52, 79};
constexpr int kListFrameFirst = 699;
constexpr int kContentFrameFirst = 651;
// Indexed by ItemState, nine images from each number on. The disabled states 4 and 5 share the
// images of 0 and 1 and differ by the tint in ComposeState.
constexpr int kStateFrameFirst[6] = {410, 419, 428, 437, 410, 419};
constexpr int kTickSound = 8;
constexpr int kScrollBand = 24;

int WrapIndex(int v, int n)
{
    if (n == 0) {
        return v;
    }
    if (v < 0) {
        // The % operator keeps the sign of a negative value, so v is first raised by enough whole
        // rounds: with n = 5, -1 becomes 4 and -5 becomes 5, which the remainder turns into 0.
        v += (-v / n + 1) * n;
    }
    return v % n;
}

// Steps of stride needed to bring v to zero or above, then the whole strides in it, wrapped.
int IndexFromOffset(int v, int stride, int n)
{
    if (stride == 0) {
        return 0;
    }
    // Rounds down also below zero, where plain division would round towards zero. With stride 20
    // and n = 5, v = -30 needs k = 2 steps, which leaves 10; 10 / 20 - 2 = -2 wraps to 3.
    int k = 0;
    if (v < 0) {
        k = (-v + stride - 1) / stride;
        v += k * stride;
    }
    return WrapIndex(v / stride - k, n);
}

bool IsOnItemBoundary(int p, int stride)
{
    // Rest positions lie half a stride off the multiples: with stride 100 they are 50, 150, 250.
    return stride != 0 && (p - stride / 2) % stride == 0;
}

int ItemNumberAt(int p, int stride)
{
    return stride == 0 ? -1 : (p - stride / 2) / std::max(stride, 1);
}

} // namespace

// ---- the button ----

CImageListBtn::CImageListBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                             const ImageListColumnSpec* second, int width, int height, int contentWidth,
                             int contentHeight)
    : m_width(width), m_height(height), m_contentWidth(contentWidth), m_contentHeight(contentHeight)
{
    m_buttonAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    // The specs are taken over as a pair; if one is missing, both keep their defaults.
    if (first != nullptr && second != nullptr) {
        m_first = *first;
        m_secondSpec = *second;
    }
    for (CQorvuSurface*& s : m_states) {
        s = NewClearSurface(m_buttonAllocator, width, height);
    }
}

CImageListBtn::~CImageListBtn()
{
    for (int i = 0; i < 6; ++i) {
        // The state slots filled in Create hold the same pointers as m_states. They are cleared
        // before the surface is deleted, so no slot is left pointing at a freed surface when the
        // base destructors run.
        if (m_stateSurfaces[i] == m_states[i]) {
            m_stateSurfaces[i] = nullptr;
        }
        DeleteSurface(m_states[i]);
        m_states[i] = nullptr;
    }
}

CImageListBase* CImageListBtn::List() const
{
    // Null when the parent is no image list; the callers test for that, so a button can stand
    // alone.
    return dynamic_cast<CImageListBase*>(GetParentView());
}

// A button on its own (not in a list) never scrolls.
int CImageListBtn::ScrollsFar() const
{
    const CImageListBase* list = List();
    return list != nullptr ? list->IsScrollingFar() : 0;
}

int CImageListBtn::ScrollsVeryFar() const
{
    const CImageListBase* list = List();
    return list != nullptr ? list->IsScrollingVeryFar() : 0;
}

void CImageListBtn::Place(const Rect& rect)
{
    CQorvuButton::Place(rect);
    if (m_sprite != nullptr) {
        // The sprite's rectangle is relative to the button, so it starts at 0, 0 and takes on just
        // the size.
        m_sprite->Place(Rect{0, 0, rect.w, rect.h});
    }
}

void CImageListBtn::SetAlpha(uint8_t alpha)
{
    if (m_sprite != nullptr) {
        m_sprite->SetAlpha(alpha);
    }
}

int CImageListBtn::WantsGestures(const FieldPoint&)
{
    return 1;
}

void CImageListBtn::Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent)
{
    PlaceView(this, m_buttonAllocator, id, priority, parent, rect);
    m_flags |= ViewFlags::kPassEvents;
    for (int s = 0; s < 6; ++s) {
        SetButtonStateSurface(this, s, m_states[s], &rect);
    }
    ShowStateImage(0);
    // The stacked cards are shown smaller than their state surfaces: the sprite scales them.
    SetSpriteFilter(BlitFilter::Bilinear);
}

void CImageListBtn::SetSpriteFilter(BlitFilter filter)
{
    if (m_sprite != nullptr) {
        m_sprite->m_desc.filter = int32_t(filter);
    }
}

// Picks the surface and frame: 0 normal, 2 selected or held down, 4 disabled, plus 1 under the
// mouse. Disabled goes before selected, so a disabled item that is selected gives 4 or 5. Without
// an item, down is ignored.
int CImageListBtn::ItemState(int down) const
{
    const int hover = (m_flags & ViewFlags::kHovered) != 0 ? 1 : 0;
    if (m_item == nullptr) {
        return hover;
    }
    if (m_item->enabled == 0) {
        return 4 + hover;
    }
    return (m_item->selected != 0 || down != 0 ? 2 : 0) + hover;
}

void CImageListBtn::SetItem(PickItem* item)
{
    // Goes by the object alone, so Layout can call this on each step at little cost. New flags or
    // a new array around the same object are therefore not noticed here; ApplyStateLook, SetItems
    // and RefreshButtons cover those cases.
    if (item == nullptr || item->object == m_cachedObject) {
        return;
    }
    m_item = item;
    m_cachedObject = item->object;
    Redraw(IsDown());
}

void CImageListBtn::FreePicture(CQorvuSurface*& surface)
{
    DeleteSurface(surface);
    surface = nullptr;
}

// Paints just the surface of the present state. The other five may still show an earlier item,
// which is why ApplyStateLook redraws whenever the state changes.
void CImageListBtn::Redraw(int down)
{
    if (m_item == nullptr) {
        return;
    }
    ++m_redraws;
    const int veryFar = ScrollsVeryFar();
    if (!veryFar) {
        CQorvuSurface* content = NewClearSurface(m_buttonAllocator, m_width, m_height);
        if (content != nullptr) {
            DrawContent(content);
            ComposeState(content, down);
            DeleteSurface(content);
        }
    }
    const int s = ItemState(down);
    CQorvuSurface* state = m_states[s];
    if (state == nullptr) {
        return;
    }
    if (!veryFar) {
        DrawOverlay(state);
        return;
    }
    // Buttons flying past show an empty frame.
    state->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
    DrawImageFrame(kStateFrameFirst[0], kStateFrameFirst[0] + 8, &state, Rect{0, 0, m_width, m_height}, 0,
                   m_buttonAllocator, BlitOp::Copy);
}

void CImageListBtn::DrawContent(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    surface->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
    if (HasFrame() && DrawImageFrame(kContentFrameFirst, kContentFrameFirst + 8, &surface,
                                     Rect{0, 0, m_width, m_height}, 0, m_buttonAllocator, BlitOp::Blend) == 0) {
        return;
    }
    // The picture is given back through FreePicture after drawing, which here deletes it. A class
    // whose GetPicture returns a shared surface has to override that.
    CQorvuSurface* picture = m_item != nullptr && m_item->object != nullptr ? GetPicture() : nullptr;
    if (picture == nullptr) {
        return;
    }
    const Size c = GetContentSize();
    const Rect to = InsetsPicture() ? Rect{3, 3, m_width - 6, m_height - 6} : Rect{0, 0, m_width, m_height};
    // Takes the full content width and as much height as fits the button's proportions. For a
    // content 360 wide and a 144 x 200 target this is 200 * 360 / 144 = 500 rows from the top, so
    // the picture is cropped at the bottom and not distorted.
    const Rect from{0, 0, c.w, to.w > 0 ? to.h * c.w / to.w : 0};
    // The picture is scaled into the button (a 360 x 512 face into a 144 x 200 card): drawn without a
    // filter it was copied pixel for pixel, and only its top left corner showed.
    const BlitFilter filter = ScrollsFar() ? BlitFilter::Nearest : BlitFilter::Bilinear;
    SetSpriteFilter(filter);
    if (HasFrame()) {
        // Added onto the frame's dark ground: the tint's alpha 0 keeps the ground's alpha as the weight.
        BlitRectTinted(to, from, surface, picture, 0x00404040, 255, filter, BlitOp::AddBlendMaxAlpha);
    } else {
        BlitRectTinted(to, from, surface, picture, kNeutralTint, 255, filter, BlitOp::Copy);
    }
    FreePicture(picture);
}

void CImageListBtn::ComposeState(CQorvuSurface* content, int down)
{
    const int s = ItemState(down);
    CQorvuSurface* state = m_states[s];
    if (state == nullptr) {
        return;
    }
    const bool disabled = s >= 4;
    // States 1 and 3 are the hovered ones and get the higher tint; the disabled states 4 and 5 get
    // the low one whether hovered or not.
    const uint32_t tint = disabled ? 0x40202020 : (s == 1 || s == 3) ? 0x40606060 : kNeutralTint;
    const Rect whole{0, 0, m_width, m_height};
    state->FillRect(whole, 0, 0);
    if (content != nullptr) {
        BlitRectTinted(whole, whole, state, content, tint, 255, BlitFilter::None, BlitOp::Copy);
    }
    // The frame is put together on a surface of its own, so that it can be tinted and then blended
    // over the content in one step.
    CQorvuSurface* frame = NewClearSurface(m_buttonAllocator, m_width, m_height);
    if (frame != nullptr) {
        DrawImageFrame(kStateFrameFirst[s], kStateFrameFirst[s] + 8, &frame, whole, 0, m_buttonAllocator, BlitOp::Copy);
        BlitRectTinted(whole, whole, state, frame, disabled ? 0x40202020 : kNeutralTint, 255, BlitFilter::None,
                       BlitOp::Blend);
        DeleteSurface(frame);
    }
    ShowStateImage(s);
}

void CImageListBtn::ApplyStateLook(int down)
{
    if (m_item != nullptr) {
        SetEnabled(m_item->enabled);
    }
    const int s = ItemState(down);
    // The redraw is tied to a change of state, so calling this repeatedly with the same look does
    // not paint the card again.
    if (s != m_cachedState) {
        Redraw(down);
    }
    ShowStateImage(s);
    m_cachedState = s;
}

void CImageListBtn::OnEvent(ViewEvent& event)
{
    CImageListBase* list = List();
    // A pan that ends under the finger, without inertia, counts as a click unless the list sets
    // m_noTapOnPanEnd. The closing event of an inertia run does not, or a flick would pick a card.
    const bool panTap = event.code == kEventPan && (event.id & kGestureEnd) != 0 && (event.id & kGestureInertia) == 0 &&
                        list != nullptr && list->m_noTapOnPanEnd == 0;
    if ((event.code == kEventClick || panTap) && list != nullptr) {
        list->OnButtonClicked(this);
    }
    if (event.code == kEventMouseEnter || event.code == kEventMouseLeave) {
        // Puts the button's own id into the event; CImageListBase::OnEvent recognises its buttons
        // by it and turns it into an item number.
        event.id = m_id;
    }
    CButton::OnEvent(event);
    Refresh();
}

void CImageListBtn::OnMouseMove(const InputMessage& message)
{
    ShowBalloon();
    CView::OnMouseEnter();
    CButton::OnMouseMove(message);
}

void CImageListBtn::OnMouseLeave()
{
    HideBalloonTooltip();
    CView::OnMouseLeave();
    Refresh();
}

// First half of showing a tooltip: the caller fills in the returned balloon and passes it to
// EndBalloon. Kind -1 means no tooltip and gives null, which EndBalloon does not accept.
CBalloonInfo* CImageListBtn::BeginBalloon()
{
    CBalloonInfo* balloon = m_balloonKind != -1 ? GetBalloonTooltip() : nullptr;
    if (balloon != nullptr) {
        balloon->SetKind(m_balloonKind);
        balloon->m_side = m_balloonSide;
        balloon->m_anchor = GetAbsoluteRect();
    }
    return balloon;
}

void CImageListBtn::EndBalloon(CBalloonInfo* balloon)
{
    balloon->Refresh();
    balloon->SetVisible(1);
}

void CImageListBtn::SetRefObject(CObject* object)
{
    if (object != m_refObject) {
        m_refObject = object;
        Redraw(IsDown());
    }
}

void CImageListBtn::SetBalloonData(CObject* value)
{
    if (value != m_balloonData) {
        m_balloonData = value;
        Redraw(IsDown());
    }
}

void CImageListBtn::SetColumnSpecs(const ImageListColumnSpec* first, const ImageListColumnSpec* second)
{
    bool changed = false;
    // A null spec leaves the stored one alone. Both are compared before anything is painted, so
    // changing the two together costs one redraw.
    auto take = [&changed](ImageListColumnSpec& to, const ImageListColumnSpec* from) {
        if (from != nullptr && (from->column != to.column || from->second != to.second)) {
            to = *from;
            changed = true;
        }
    };
    take(m_first, first);
    take(m_secondSpec, second);
    if (changed) {
        Redraw(IsDown());
    }
}

// ---- the list base ----

CImageListBase::CImageListBase(uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator, int count,
                               int capacity, PickItem* items, int selectionMode, int buttonWidth, int buttonHeight,
                               const Rect& rect)
{
    InitCommon(priority, parent, allocator, count, capacity, items, selectionMode, buttonWidth, buttonHeight, rect);
}

void CImageListBase::InitCommon(uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator, int count,
                                int capacity, PickItem* items, int selectionMode, int buttonWidth, int buttonHeight,
                                const Rect& rect)
{
    m_basePriority = priority;
    m_priority = priority;
    m_allocator = allocator;
    SetParent(parent);
    CField::Place(rect);
    m_itemCount = std::max(count, 0);
    m_capacity = capacity;
    m_items = items;
    m_selectionMode = selectionMode;
    m_buttonWidth = buttonWidth;
    m_buttonHeight = buttonHeight;
    m_horizontal = 1;
    m_frameVisible = 1;
    m_timerKey = 0x10000;
    for (int set : kImageSets) {
        m_imagesHeld += LoadImageSet(set) != 0 ? 1 : 0;
    }
}

void CImageListBase::InitForCtrl(uint32_t priority, const FieldPoint& position, CView* parent,
                                 ovgl::IMemoryAllocator* allocator, int count, int capacity, PickItem* items,
                                 int selectionMode, int buttonWidth, int buttonHeight, int visibleCount)
{
    // Five buttons 100 wide give a list of 5 * 102 + 94 = 604.
    InitCommon(priority, parent, allocator, count, capacity, items, selectionMode, buttonWidth, buttonHeight,
               Rect{position.x, position.y, visibleCount * (buttonWidth + 2) + 94, buttonHeight + 30});
}

void CImageListBase::InitForCardCtrl(uint32_t priority, const FieldPoint& position, CView* parent,
                                     ovgl::IMemoryAllocator* allocator, int count, int capacity, PickItem* items,
                                     int buttonWidth, int buttonHeight, int margin, int topInset, int gap)
{
    constexpr int kVisible = 4;
    // Four cards 144 wide with gap 10 and margin 20 give 576 + 30 + 40 = 646. The 24 at the bottom
    // is the scroll bar's band, the same as kScrollBand. Selection mode 1 keeps a single card
    // selected.
    InitCommon(priority, parent, allocator, count, capacity, items, 1, buttonWidth, buttonHeight,
               Rect{position.x, position.y, kVisible * buttonWidth + (kVisible - 1) * gap + 2 * margin,
                    buttonHeight + topInset + 24});
    m_margin = margin;
    m_topInset = topInset;
    m_gap = gap;
}

CImageListBase::~CImageListBase()
{
    CImageListBase::ReleaseSprite();
    if (m_imagesHeld > 0) {
        for (int i = int(std::size(kImageSets)) - 1; i >= 0; --i) {
            ReleaseImageSet(kImageSets[i]);
        }
        m_imagesHeld = 0;
    }
}

// Can run again after an earlier release, as the destructor does: freed pointers are set to null
// and skipped. The timer goes first, so that no tick is asked for while the parts are taken down.
void CImageListBase::ReleaseSprite()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->KillViewTimer(this, kImageListTimerId + m_timerKey);
    }
    ovgl::IMemoryAllocator* allocator = m_allocator != nullptr ? m_allocator : ovgl::GetRootAllocator();
    for (CImageListBtn*& button : m_buttons) {
        if (button != nullptr) {
            button->ReleaseSprite();
            // Leaves the child list before it is destroyed. The memory goes back to m_allocator,
            // so CreateButton has to take it from there and construct the button in place.
            RemoveChild(button);
            button->~CImageListBtn();
            allocator->Free(button);
            button = nullptr;
        }
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->ReleaseSprite();
        RemoveChild(m_scrollBar);
        FreeWidgetPart(m_scrollBar, allocator);
    }
    DeleteSurface(m_frame);
    m_frame = nullptr;
    CView::ReleaseSprite();
}

void CImageListBase::Build()
{
    // The rest position with item 0 in slot m_firstVisible. Going forward through the items lowers
    // the position by one stride per item.
    m_current = m_target = m_firstVisible * m_stride + m_stride / 2;
    if (m_allocator == nullptr) {
        m_allocator = ovgl::GetRootAllocator();
    }
    const int w = GetRect().w;
    const int h = GetRect().h;
    CreateSprite(Rect{0, 0, w, h});
    m_frame = NewClearSurface(m_allocator, w, h);
    if (m_frame != nullptr) {
        DrawImageFrame(kListFrameFirst, kListFrameFirst + 8, &m_frame, Rect{0, 0, w, h}, 3, m_allocator, BlitOp::Copy);
        if (m_sprite != nullptr) {
            // The sprite shows the surface but the list owns it; ReleaseSprite deletes it.
            m_sprite->m_desc.source = m_frame;
            SetSpriteSourceRect(Rect{0, 0, w, h});
        }
    }
    if (m_hasScrollBar) {
        m_scrollBar = NewWidgetPart<CHScrollBar>(m_allocator);
        if (m_scrollBar != nullptr) {
            m_scrollBar->Create(m_allocator, m_basePriority + 1, Rect{m_margin, h - kScrollBand, w - 2 * m_margin, 16},
                                this);
            AddChild(m_scrollBar);
            UpdateScrollBar();
            m_scrollBar->SetEnabled(m_itemCount > m_visibleCount ? 1 : 0);
        }
    }
    for (int i = 0; i < m_buttonCount; ++i) {
        CreateButton(i);
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetViewTimer(this, kImageListTimerId + m_timerKey, 50);
    }
    Rect centre;
    // The buttons start with the size of the middle card, all at 0, 0; Layout at the end of Build
    // moves them to their places.
    GetButtonRect(RingSpan() * m_stride / 2, &centre);
    for (int i = 0; i < m_buttonCount; ++i) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->Create(kImageListButtonId + i, m_basePriority, Rect{0, 0, centre.w, centre.h}, this);
            AddChild(m_buttons[i]);
        }
    }
    m_flags |= ViewFlags::kPassEvents;
    Layout();
}

int CImageListBase::RingSpan() const
{
    if (UsesFullRing()) {
        return m_buttonCount;
    }
    // Length of the ring in strides. It shrinks when the items do not fill the visible slots: with
    // nine buttons, five of them visible, and three items it is 3 - 5 + 9 = 7; from five items on
    // it is nine.
    return std::min(m_itemCount - m_visibleCount + m_buttonCount, m_buttonCount);
}

// The item in slot m_firstVisible at position p. With stride 100 and m_firstVisible 2, p = 250
// gives 50 / 100 = item 0 and p = 150 gives item 1.
int CImageListBase::ItemIndexAt(int p) const
{
    return IndexFromOffset(m_firstVisible * m_stride + 2 * (m_stride / 2) - p, m_stride, m_itemCount);
}

// The button, not the item, that has reached slot m_firstVisible. Item and button numbers run in
// step but wrap at different counts.
int CImageListBase::SlotIndexAt(int p) const
{
    return IndexFromOffset((m_firstVisible + 1) * m_stride - p, m_stride, m_buttonCount);
}

int CImageListBase::SlotOfButton(int i) const
{
    // Button SlotIndexAt(m_current) is in slot m_firstVisible, and the others follow in ring
    // order.
    return WrapIndex(m_firstVisible - SlotIndexAt(m_current) + i, m_buttonCount);
}

int CImageListBase::ItemOfButton(int i) const
{
    return WrapIndex(SlotOfButton(i) - m_firstVisible + ItemIndexAt(m_current), m_itemCount);
}

// Returns 1 if it had to change the position. The upper limit b has item 0 in the first visible
// slot, the lower one the last item in the last visible slot. With stride 100, visible slots 2 to
// 6 and 20 items, b is 250 and the range reaches 15 strides down to -1250, where items 15 to 19
// show. slack widens both ends.
int CImageListBase::ClampPosition(int* p, int slack) const
{
    const int b = m_firstVisible * m_stride + m_stride / 2;
    const int m = (m_itemCount - (m_lastVisible - m_firstVisible) - 1) * m_stride + slack;
    if (*p > b + slack) {
        *p = b + slack;
        return 1;
    }
    if (*p < b - m) {
        *p = b - m;
        return 1;
    }
    return 0;
}

void CImageListBase::UpdateButtonState(int i, int slot)
{
    CImageListBtn* button = m_buttons[i];
    if (button == nullptr) {
        return;
    }
    const int n = m_buttonCount;
    const int item = m_firstItem - m_firstVisible + slot;
    const bool hasItem = item >= 0 && item < m_itemCount;
    // The outermost slots stay hidden because buttons jump from one end of the ring to the other
    // there. The item number is not wrapped, so slots before the first item or after the last one
    // are empty.
    const int visible = slot >= 1 && slot <= n - 2 && hasItem && IsVisible() ? 1 : 0;
    button->CView::SetVisible(visible);
    const int edge = (n - m_visibleCount) / 2;
    // Just the full-size slots take input: with nine buttons and five visible, edge is 2 and slots
    // 2 to 6 react.
    int input = visible && slot >= edge && slot < n - edge ? 1 : 0;
    if (CentreOnlyInput()) {
        input = visible && slot == n / 2 ? 1 : 0;
    }
    button->CView::SetInputEnabled(input);
}

void CImageListBase::Layout()
{
    // With fewer items than visible slots the last visible slot moves back, which leaves
    // ClampPosition a single position: for three items, 3 - 2 - 1 = 0 strides.
    if (uint32_t(m_lastVisible - m_firstVisible) >= uint32_t(m_itemCount)) {
        m_lastVisible = m_firstVisible + m_itemCount - 1;
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->SetEnabled(m_itemCount > m_visibleCount && IsVisible() ? 1 : 0);
    }
    const int span = RingSpan() * m_stride;
    const int a = WrapIndex(m_current, span);
    // Has to be set before the loop, since UpdateButtonState works out its item from it.
    m_firstItem = ItemIndexAt(m_current);
    const int c = SlotIndexAt(m_current);
    const int n = m_buttonCount;
    for (int i = 0; i < n; ++i) {
        const int x = WrapIndex(i * m_stride + a, span);
        const int s = WrapIndex(m_firstVisible - c + i, n);
        const int item = m_firstItem - m_firstVisible + s;
        CImageListBtn* button = m_buttons[i];
        if (button == nullptr) {
            continue;
        }
        if (item >= 0 && item < m_itemCount && m_items != nullptr) {
            button->SetItem(&m_items[item]);
        }
        // GetButtonRect may leave its output untouched, so it starts from the present rectangle;
        // alpha and tint start from plain values for the same reason.
        Rect r = button->GetRect();
        GetButtonRect(x, &r);
        button->Place(r);
        uint8_t alpha = 255;
        GetButtonAlpha(x, &alpha);
        button->SetAlpha(alpha);
        uint32_t tint = kNeutralTint;
        GetButtonTint(x, &tint);
        button->SetTint(tint);
        UpdateButtonState(i, s);
        // The priority is highest in the middle slot and falls by 2 per slot to both sides: with
        // nine buttons, slot 4 gets the base plus 10, slots 3 and 5 plus 8, slot 0 plus 2.
        button->SetPriority(m_basePriority + 2 + uint32_t(n / 2 - std::abs(s - n / 2)) * 2);
    }
}

void CImageListBase::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (m_sprite != nullptr) {
        m_sprite->SetVisible(flag && m_frameVisible ? 1 : 0);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->SetVisible(flag);
    }
    // The buttons' visibility depends on the list's, so it is worked out again once the flag is
    // set.
    Layout();
}

void CImageListBase::SetInputEnabled(int flag)
{
    CView::SetInputEnabled(flag);
    Layout();
}

void CImageListBase::OnButtonClicked(CImageListBtn* button)
{
    for (int i = 0; i < kImageListMaxButtons; ++i) {
        if (button != nullptr && m_buttons[i] == button) {
            // The index handed on is that of the button in the ring; OnItemClicked converts it to
            // an item.
            OnItemClicked(i);
            return;
        }
    }
}

void CImageListBase::SetScrollValue(int value)
{
    if (m_scrollBar == nullptr) {
        return;
    }
    // Makes TimerStep cover the whole distance at once. TimerStep takes its target from the bar's
    // position, so that is set first; the extra Layout covers the case where the list is already
    // there and TimerStep returns early.
    m_instant = 1;
    m_scrollBar->m_position = uint32_t(std::max(value, 0));
    TimerStep();
    Layout();
    m_instant = 0;
}

int CImageListBase::GetScrollValue() const
{
    return m_scrollBar != nullptr ? int(m_scrollBar->m_position) : 0;
}

void CImageListBase::SetItems(int count, PickItem* items)
{
    m_itemCount = std::max(count, 0);
    m_items = items;
    // SetItem skips an object the button already has, so a button could go on pointing into the
    // old array. The buttons forget their items before Layout hands out the new ones, and are
    // painted once more at the end because flags may differ.
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->ForgetItem();
        }
    }
    ComputeGeometry();
    Layout();
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->Redraw(button->IsDown());
        }
    }
}

void CImageListBase::SetItemCount(int count)
{
    count = std::max(count, 0);
    if (count != m_itemCount) {
        m_itemCount = count;
        ComputeGeometry();
        Layout();
    }
}

int CImageListBase::IsItemSelected(int index) const
{
    return index >= 0 && index < m_itemCount && m_items != nullptr && m_items[index].selected != 0 ? 1 : 0;
}

void CImageListBase::SelectItem(int index, int on)
{
    if (index < 0 || index >= m_itemCount || m_items == nullptr || m_items[index].enabled == 0) {
        return;
    }
    // In modes 0 and 1 the others are cleared first; done after the assignment below, this would
    // wipe out the new selection as well. Disabled items were turned away above, for selecting and
    // deselecting alike.
    if (on && m_selectionMode <= 1) {
        ClearSelection();
    }
    m_items[index].selected = on ? 1 : 0;
    Layout();
}

void CImageListBase::SelectObject(const CObject* object)
{
    for (int i = 0; i < m_itemCount && m_items != nullptr; ++i) {
        if (m_items[i].object == object) {
            // If the object occurs more than once, a single-selection list ends with the last
            // occurrence, as each call clears the one before.
            SelectItem(i, 1);
        }
    }
}

void CImageListBase::ClearSelection()
{
    for (int i = 0; i < m_itemCount && m_items != nullptr; ++i) {
        m_items[i].selected = 0;
    }
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->m_flags &= ~ViewFlags::kPressed;
            button->ApplyStateLook(0);
        }
    }
    Layout();
}

void CImageListBase::ScrollToItem(int item)
{
    if (item == m_jumpItem) {
        return;
    }
    // A jump asked for while another is running is measured from that one's destination, because
    // m_target already lies there. From item 3 to 8 the target drops 5 strides; a change to 6 on
    // the way raises it by 2.
    m_target += m_stride * ((m_jumping ? m_jumpItem : m_firstItem) - item);
    m_jumpItem = item;
    m_jumping = 1;
}

void CImageListBase::SetLinkedListWindow(CListBox* window)
{
    m_linkedList = window;
}

void CImageListBase::HideOwnSprite()
{
    m_frameVisible = 0;
    if (m_sprite != nullptr) {
        m_sprite->SetVisible(0);
    }
}

void CImageListBase::SetButtonsBalloonKind(int kind)
{
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->m_balloonKind = kind;
        }
    }
}

void CImageListBase::SetButtonsRefObject(CObject* object)
{
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->SetRefObject(object);
        }
    }
}

void CImageListBase::SetButtonsBalloonData(CObject* value)
{
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->SetBalloonData(value);
        }
    }
}

void CImageListBase::SetButtonsBalloonBelow()
{
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->m_balloonSide = 1;
        }
    }
}

void CImageListBase::SetButtonsBalloonClearArea(const Rect& rect)
{
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->m_balloonClearArea = rect;
        }
    }
}

int CImageListBase::IsScrollingFar() const
{
    // Counts whole strides still to go: with five visible cards and stride 100, 599 is not far but
    // 600 is, and DrawContent then uses the quicker filter. The very far case begins at 1100,
    // where Redraw leaves the pictures out.
    return std::abs(m_target - m_current) / std::max(m_stride, 1) > m_visibleCount ? 1 : 0;
}

int CImageListBase::IsScrollingVeryFar() const
{
    return std::abs(m_target - m_current) / std::max(m_stride, 1) > 2 * m_visibleCount ? 1 : 0;
}

void CImageListBase::UpdateScrollBar()
{
    if (m_scrollBar == nullptr || !m_scrollBar->IsVisible()) {
        return;
    }
    m_scrollBar->m_minimum = 0;
    m_scrollBar->m_total = uint32_t(m_itemCount);
    m_scrollBar->m_page = uint32_t(m_visibleCount);
    // Written from m_current, so this belongs to a list at rest: during a run the bar holds the
    // destination, and TimerStep would take a position written here as a new target.
    const uint32_t value = uint32_t(ItemIndexAt(m_current));
    if (m_scrollBar->m_position != value) {
        m_scrollBar->m_position = value;
    }
    m_scrollBar->Refresh();
}

void CImageListBase::OnEvent(ViewEvent& event)
{
    bool scrolled = false;
    if (event.code == kEventWheel) {
        const int step = m_stride * event.value;
        if (step != 0) {
            // The sign of the last movement decides in TimerStep which way an unfinished stride is
            // completed.
            m_lastStep = step;
        }
        m_target += step;
        ClampPosition(&m_target, 0);
        scrolled = true;
    } else if (event.code == kEventPan) {
        int dx = event.x;
        int dy = event.y;
        // A movement more than ten times larger along one axis counts as straight: dx = 50 with dy
        // = 4 drops dy. A nearly vertical pan thus does not move a horizontal list at all.
        if (std::abs(dx) > 10 * std::abs(dy)) {
            dy = 0;
        } else if (std::abs(dy) > 10 * std::abs(dx)) {
            dx = 0;
        }
        const int d = std::clamp(m_horizontal ? dx : dy, -60, 60);
        m_dragging = 1;
        if (d != 0) {
            m_lastStep = d;
        }
        if ((event.id & kGestureEnd) != 0) {
            m_dragging = 0;
        }
        m_flickPending = 0;
        const int p = m_target + d;
        // Clamped on a copy just to learn whether p is out of range. A finger may pull the target
        // past the end, and TimerStep limits how far, whereas an inertia run stops there.
        int copy = p;
        const int clamped = ClampPosition(&copy, 0);
        const bool inertia = (event.id & kGestureInertia) != 0;
        if (inertia && clamped) {
            m_dragging = 0;
        } else if (inertia && (event.id & kGestureEnd) == 0 && (m_target > 10 * m_stride || std::abs(d) <= 20)) {
            m_dragging = 0;
            // The run has become slow enough to end: the target stays, and TimerStep moves it on
            // to a rest position.
            m_flickPending = 1;
            scrolled = true;
        } else {
            m_target = p;
            scrolled = true;
        }
    } else if (event.code == kEventMouseEnter && event.id >= kImageListButtonId &&
               event.id < kImageListButtonId + m_buttonCount) {
        // From here on the event carries the item's number instead of the button's, so receivers
        // further up need not know about the ring.
        event.id = kImageListButtonId + ItemOfButton(event.id - kImageListButtonId);
        m_hoverSeen = 1;
    }
    if (scrolled && m_scrollBar != nullptr) {
        // The bar gets the clamped value, which TimerStep reads back as soon as the drag is over.
        // Without this the list would return to its old place.
        int q = m_target;
        ClampPosition(&q, 0);
        const uint32_t value = uint32_t(ItemIndexAt(q));
        if (m_scrollBar->m_position != value) {
            m_scrollBar->m_position = value;
            m_scrollBar->Refresh();
        }
    }
    CView::OnEvent(event);
}

void CImageListBase::OnTimer(int id, uint32_t)
{
    if (id == kImageListTimerId + m_timerKey) {
        TimerStep();
    }
}

void CImageListBase::TimerStep()
{
    // Outside a drag the bar decides the target, so code that moves m_target in a list with a bar
    // has to write the bar's position too, as OnEvent does.
    if (m_scrollBar != nullptr && !m_dragging) {
        m_target = (m_firstVisible - int(m_scrollBar->m_position)) * m_stride + m_stride / 2;
    }
    if (!m_dragging || m_flickPending) {
        const int span = RingSpan() * m_stride;
        const int u = WrapIndex(m_target - m_stride / 2, span);
        if (m_stride != 0) {
            // The distance past the last rest position. With stride 100 and target 280, m is 30:
            // after a positive step the target goes on to 350, otherwise back to 250.
            int m = u % m_stride;
            if (m != 0) {
                if (m_lastStep > 0) {
                    m -= m_stride;
                }
                m_target -= m;
                m_lastStep = 0;
                m_snapping = 1;
            }
        }
        ClampPosition(&m_target, 0);
    }
    // During a drag the list may be pulled just under half a stride past its ends. One unit less
    // than half keeps ItemIndexAt on the first or last valid item and prevents it from wrapping.
    ClampPosition(&m_target, m_stride / 2 - 1);
    if (m_current == m_target) {
        m_jumping = 0;
        m_snapping = 0;
        UpdateScrollBar();
        FollowLinkedList();
        return;
    }
    const int old = m_current;
    // Covers half the remaining distance per tick: 100 shrinks to 50, 25, 13, 7, 4, 2, 1. At 1 the
    // half is cut to 0, and the next lines take the whole rest, or the list would never arrive.
    int step = (m_current - m_target) * (m_instant ? 100 : 50) / 100;
    if (step == 0) {
        step = m_current - m_target;
    }
    m_current -= step;
    const bool oldOn = IsOnItemBoundary(old, m_stride);
    const bool newOn = IsOnItemBoundary(m_current, m_stride);
    // One tick sounds on leaving a rest position, and one when an item is passed without stopping
    // on it. Landing on a rest position is silent, as leaving it will sound.
    if (oldOn || (!newOn && ItemNumberAt(old, m_stride) != ItemNumberAt(m_current, m_stride))) {
        ++m_ticks;
        // One tick at a time: a fast run would pile them up.
        StopAllSoundChannels(0);
        PlaySoundById(kTickSound);
    }
    Layout();
    FollowLinkedList();
}

void CImageListBase::FollowLinkedList()
{
    CListBox* list = m_linkedList;
    if (list == nullptr || list->m_closed != 0) {
        return;
    }
    if (list->IsCursorOffRows() != 0) {
        if (!m_dragging && !m_flickPending) {
            list->HideRowHighlight();
        }
        LightButton(-1);
        return;
    }
    // The linked list follows once the mouse has been over a card, but not during a jump, when it
    // would be pulled through the items being passed.
    if (m_hoverSeen != 0 && m_jumping == 0) {
        list->ScrollToRow(m_firstItem);
    }
    // Once the stack stands still, the card in the middle wears the hover look of the row it shows.
    const int b = SlotIndexAt(m_current);
    // Equal buttons for position and target mean the stack has settled on its card.
    if (SlotIndexAt(m_target) == b) {
        LightButton(b);
    }
}

void CImageListBase::LightButton(int lit)
{
    for (int i = 0; i < kImageListMaxButtons; ++i) {
        CImageListBtn* button = m_buttons[i];
        if (button == nullptr) {
            continue;
        }
        const bool hovered = (button->m_flags & ViewFlags::kHovered) != 0;
        // Buttons that already have the right look are skipped, as this runs on each timer step.
        // With lit = -1 the hover look is taken from all buttons.
        if (hovered == (i == lit)) {
            continue;
        }
        if (i == lit) {
            button->m_flags |= ViewFlags::kHovered;
        } else {
            button->m_flags &= ~ViewFlags::kHovered;
        }
        button->ApplyStateLook(button->IsDown());
    }
}

// ---- the horizontal control ----

CImageListCtrl::CImageListCtrl(uint32_t priority, const FieldPoint& position, int count, int capacity, PickItem* items,
                               int selectionMode, const ImageListColumnSpec& first, const ImageListColumnSpec& second,
                               int visibleCount, CView* parent, ovgl::IMemoryAllocator* allocator, int buttonWidth,
                               int buttonHeight)
{
    InitForCtrl(priority, position, parent, allocator, count, capacity, items, selectionMode, buttonWidth, buttonHeight,
                visibleCount);
    FinishCtrl(visibleCount, first, second);
}

void CImageListCtrl::FinishCtrl(int visibleCount, const ImageListColumnSpec& first, const ImageListColumnSpec& second)
{
    // Four more buttons than visible, two at each side: the inner ones fade and shrink, the outer
    // ones are hidden and wait to wrap round.
    m_buttonCount = std::min(visibleCount + 4, kImageListMaxButtons);
    m_visibleCount = visibleCount;
    // Needs the counts set just above and the rectangle, sizes and gap from the Init call, so the
    // constructors run that first.
    ComputeGeometry();
    m_horizontal = 1;
    m_hasScrollBar = 1;
    m_firstSpec = first;
    m_secondSpec = second;
}

CImageListCtrl::CImageListCtrl(uint32_t priority, const FieldPoint& position, int count, int capacity, PickItem* items,
                               const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                               ovgl::IMemoryAllocator* allocator, int buttonWidth, int buttonHeight, int margin,
                               int topInset, int gap)
{
    InitForCardCtrl(priority, position, parent, allocator, count, capacity, items, buttonWidth, buttonHeight, margin,
                    topInset, gap);
    FinishCtrl(4, first, second);
}

void CImageListCtrl::ComputeGeometry()
{
    const int v = std::min(m_itemCount, m_visibleCount);
    if (v < 1) {
        m_strip = GetRect();
        // Without items the stride must still not be 0, because positions are divided by it and by
        // the length of the ring.
        m_stride = 2;
    } else {
        int w = (v - 1) * m_gap + v * m_buttonWidth;
        // The strip is cut to a multiple of the card count, so that the stride is exact. Four
        // cards 144 wide with gap 10 need 606; the remainder 2 goes, and 604 / 4 = 151.
        const int r = w % v;
        m_strip = Rect{GetRect().x + r / 2, GetRect().y, w - r, m_topInset + kScrollBand + m_buttonHeight};
        m_stride = m_strip.w / v;
    }
    m_firstVisible = (m_buttonCount - m_visibleCount) / 2;
    m_lastVisible = m_firstVisible + m_visibleCount - 1;
}

void CImageListCtrl::GetButtonRect(int x, Rect* out) const
{
    const int span = RingSpan() * m_stride;
    if (out == nullptr || x >= span) {
        return;
    }
    // Between e and rr the ring position maps evenly onto the strip. With stride 151, eight
    // buttons and four visible, span is 1208, inner 453, e 377 and rr 831; a button at 377 stands
    // at 0 and one at 830 at the full travel of 460.
    const int inner = (std::min(m_itemCount, m_visibleCount) - 1) * m_stride;
    const int e = (span - inner) / 2;
    const int rr = span - e;
    const int travel = m_strip.w - m_buttonWidth;
    const int l = inner > 0 ? (x - e) * travel / inner : 0;
    const int w0 = m_buttonWidth;
    const int h0 = m_buttonHeight * m_buttonWidth / std::max(m_buttonWidth, 1);
    constexpr float kSlow = 0.35f;
    Rect r{l, m_topInset, w0, h0};
    if (e < rr && x < e) {
        // Beyond the first visible place the card shrinks towards half size at the end of the
        // ring, stays centred in height and moves at 0.35 of the normal speed, so it seems to
        // slide behind its neighbour. The right side mirrors this.
        const float ratio = float(e - x) / float(e);
        const float f = 1.0f - 0.5f * ratio;
        const int nx = int(double(w0) * double(1.0f - f)) - int(double(l) * -double(kSlow));
        r = Rect{nx, m_topInset + int(double(h0) * double(1.0f - f) * 0.5), int(double(w0) * double(f)) + 1,
                 int(double(h0) * double(f)) + 1};
        // Within 2 units of the regular place the card takes its full size and edge position, so
        // rounding does not make a resting card look shrunken.
        if (std::abs(nx - l) < 2) {
            r = Rect{0, m_topInset, w0, h0};
        }
    } else if (e < rr && x > rr) {
        const float ratio = float(x - rr) / float(e);
        const float f = 1.0f - 0.5f * ratio;
        const int nx = int(double(l - travel) * double(kSlow) + double(travel));
        r = Rect{nx, m_topInset + int(double(1.0f - f) * double(h0) * 0.5), int(double(w0) * double(f)) + 1,
                 int(double(h0) * double(f)) + 1};
        if (std::abs(nx - l) < 2) {
            r = Rect{travel, m_topInset, w0, h0};
        }
    } else if (x >= rr - 2) {
        r.x = travel - travel % 2;
    }
    r.x += m_margin;
    *out = r;
}

void CImageListCtrl::GetButtonAlpha(int x, uint8_t* out) const
{
    const int span = RingSpan() * m_stride;
    if (out == nullptr || x >= span) {
        return;
    }
    const int inner = (std::min(m_itemCount, m_visibleCount) - 1) * m_stride;
    const int e = (span - inner) / 2;
    const int rr = span - e;
    float f = 1.0f;
    if (x < e && e > 0) {
        // Falls evenly from 255 at the edge of the visible range to 0 at the end of the ring, so a
        // button is transparent where it jumps to the other side. With e = 377, x = 188 gives 127.
        f = 1.0f - float(e - x) / float(e);
    } else if (x > rr && e > 0) {
        f = 1.0f - float(x - rr) / float(e);
    }
    *out = uint8_t(std::clamp(int(f * 255.0f), 0, 255));
}

void CImageListCtrl::GetButtonTint(int, uint32_t* out) const
{
    if (out != nullptr) {
        *out = kNeutralTint;
    }
}

void CImageListCtrl::GetButtonSourceRect(const Rect* button, Rect* out) const
{
    if (button != nullptr && out != nullptr) {
        *out = Rect{0, 0, m_buttonWidth, m_buttonHeight};
    }
}

void CImageListCtrl::OnItemClicked(int buttonIndex)
{
    const int item = ItemOfButton(buttonIndex);
    // A click toggles: a selected item is deselected, and another one is selected, which in modes
    // 0 and 1 replaces the earlier selection.
    SelectItem(item, IsItemSelected(item) ? 0 : 1);
}

// For changed contents behind unchanged objects: Layout alone would not repaint those cards, since
// SetItem skips an object it already has.
void CImageListBase::RefreshButtons()
{
    Layout();
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->Redraw(b->IsDown());
        }
    }
}

void CImageListCtrl::SetColumnSpecs(const ImageListColumnSpec* first, const ImageListColumnSpec* second)
{
    if (first != nullptr) {
        m_firstSpec = *first;
    }
    if (second != nullptr) {
        m_secondSpec = *second;
    }
    for (CImageListBtn* b : m_buttons) {
        if (b != nullptr) {
            b->SetColumnSpecs(&m_firstSpec, &m_secondSpec);
        }
    }
}

Size CImageListCtrl::CentreButtonSize() const
{
    // Starts with the plain button size, which stays the answer when GetButtonRect writes nothing.
    Rect centre{0, 0, m_buttonWidth, m_buttonHeight};
    GetButtonRect(RingSpan() * m_stride / 2, &centre);
    return Size{centre.w, centre.h};
}

// ---- the overlapped stack ----

CLappedImageList::CLappedImageList(uint32_t priority, const Rect& rect, int count, int capacity, PickItem* items,
                                   int selectionMode, int visibleCount, CView* parent,
                                   ovgl::IMemoryAllocator* allocator, int buttonWidth, int buttonHeight, Size small,
                                   Size large)
    : CImageListBase(priority, parent, allocator, count, capacity, items, selectionMode, buttonWidth, buttonHeight,
                     rect),
      m_small(small), m_large(large)
{
    m_visibleCount = visibleCount;
    m_buttonCount = std::min(visibleCount + 2, kImageListMaxButtons);
    // First and last visible slot are both the middle one, so ClampPosition lets each item,
    // including the first and the last, come to the middle.
    m_firstVisible = m_lastVisible = m_buttonCount / 2;
    m_strip = GetRect();
    // With a height of 500, small cards 200 high and six visible, the stride is 2 * 300 / 6 = 100.
    m_stride = 2 * (GetRect().h - small.h) / std::max(visibleCount, 1);
    m_horizontal = 0;
    m_hasScrollBar = 0;
    m_frameVisible = 0;
    m_noTapOnPanEnd = 0;
}

// A parabola that is 0 at o and at d0 - o and a + h half way between, cut to the range 0 to h; a
// positive a therefore flattens the top. With d0 = 100, o = 0, a = 0 and h = 40, x = 25 gives 40 -
// 10 = 30 and x = 50 gives 40. If the two zero points coincide there is no curve, and the result
// is the largest int.
int LappedParabola(int x, int d0, int o, int a, int h)
{
    const float d = float(d0 - 2 * o);
    const float xx = float(x - o);
    const float ah = float(a + h);
    if (d == 0.0f || d * d == 0.0f) {
        return 0x7FFFFFFF;
    }
    const float quadratic = float(4.0 * double(ah) * double(xx) * double(xx) / (double(d) * double(d)));
    const float sum = float(4.0 * double(ah) * double(xx) / double(d) - double(quadratic));
    int r = int(sum);
    r = std::min(r, int(float(h)));
    return std::max(r, 0);
}

void CLappedImageList::GetButtonRect(int x, Rect* out) const
{
    const int w = m_buttonCount * m_stride;
    if (out == nullptr || x >= w || m_small.w == 0) {
        return;
    }
    const int v = m_visibleCount * m_stride;
    const int e = (w - v) / 2;
    const int r = w - e;
    const int m = w / 2 - e;
    const int viewW = GetRect().w;
    if (x < e) {
        *out = Rect{viewW, 0, m_small.w, m_small.h};
        return;
    }
    if (x > r) {
        *out = Rect{viewW - m_small.w / 2, v / 2, m_small.w, m_small.h};
        return;
    }
    if (m == 0) {
        return;
    }
    const int u = x - e;
    // The lower half mirrors the upper one: t grows towards the middle from both ends. The height
    // follows t * t, so the cards crowd at top and bottom and spread in the middle. For v = 600
    // both branches give 150 at t = 300, so they meet without a jump.
    const int t = u > m ? 2 * m - u : u;
    const int q = u > m ? v / 2 - t * t / std::max(v, 1) : t * t / std::max(v, 1);
    // The width the middle card gains: small 100 and large 144 give 44. shrink is 0 in the middle
    // and reaches this whole gain at the ends, so the width runs from 100 up to 144 and back.
    const int g = (m_large.w * 100 / std::max(m_small.w, 1)) * m_small.w / 100 - m_small.w;
    const int shrink = LappedParabola(m - t, v, 0, 0, g);
    const int cw = g + m_small.w - shrink;
    const int ch = cw * m_small.h / std::max(m_small.w, 1);
    const int d = GetStackOffset(cw);
    *out = Rect{viewW - cw + d, q - ch / 2 + m_small.h / 2 - 17 + d, cw, ch};
}

void CLappedImageList::GetButtonAlpha(int x, uint8_t* out) const
{
    const int w = m_buttonCount * m_stride;
    if (out == nullptr || x >= w) {
        return;
    }
    // Cards near the middle are opaque. With six visible, eight buttons and stride 100, c is 250
    // and the opaque range is 150 to 650; outside it the curve gives 127 at most.
    const int c = ((m_visibleCount - 2) / 2) * m_stride + m_stride / 2;
    if (w / 2 - c < x && x < w / 2 + c) {
        *out = 255;
        return;
    }
    *out = uint8_t(LappedParabola(x, w - 1, 5 * m_stride / 4, 3 * m_stride, 127));
}

void CLappedImageList::GetButtonTint(int x, uint32_t* out) const
{
    const int w = m_buttonCount * m_stride;
    if (out == nullptr || x >= w) {
        return;
    }
    // One grey value for all three channels, from 8 at the ends up to 64 at most in the middle, so
    // the cards get darker with their distance from the middle.
    const uint32_t v = uint8_t(8 + LappedParabola(x, w - 1, 9 * m_stride / 4, 0, 56));
    *out = 0x40000000u | (v << 16) | (v << 8) | v;
}

void CLappedImageList::GetButtonSourceRect(const Rect* button, Rect* out) const
{
    if (button != nullptr && out != nullptr) {
        *out = Rect{0, 0, button->w, button->h};
    }
}

// Only the middle card picks; the list window's own selection rules are applied by its owner.
void CLappedImageList::OnItemClicked(int buttonIndex)
{
    if (SlotOfButton(buttonIndex) != m_buttonCount / 2) {
        return;
    }
    m_clickedItem = ItemOfButton(buttonIndex);
    CListBox* list = m_linkedList;
    CDrawListLine* drawer = list != nullptr ? list->m_drawer : nullptr;
    if (drawer == nullptr || list->m_mode < 0 || list->m_mode > 3) {
        return;
    }
    // The middle card toggles its row as a click on the row would.
    const int row = m_clickedItem;
    // A selected row is deselected unless the list demands exactly one choice; in that case it
    // stays selected. Rows that are not enabled cannot be selected here.
    if (drawer->IsRowSelected(row) != 0 && drawer->IsExactlyOne() == 0) {
        drawer->SetRowSelected(row, 0);
    } else if (drawer->IsRowEnabled(row) != 0) {
        drawer->SetRowSelected(row, 1);
    }
    Layout();
    list->Redraw(1);
    list->ResetCursor();
    list->UpdateButtons();
    // In the lists whose row click decides, the middle card decides the same way: the list ends
    // with its row (a row that cannot be decided only ticks).
    if (list->m_mode != 0 && list->m_mode != 3) {
        return;
    }
    // Remembered before the test whether the row can be decided, so a refused row is stored too.
    LastPickedIndex() = row;
    if (list->m_closed != 0 || list->CanDecideRow(row) == 0) {
        return;
    }
    list->m_cursor = row;
    if (list->m_mode == 3) {
        SetPickPresetIndex(row);
    }
    // Comes last, with the cursor and, in mode 3, the preset already set, because this call ends
    // the list.
    list->EndWith(row, list->m_mode == 0 ? kPickResultConfirm : kPickResultShowDetails, -1);
}
