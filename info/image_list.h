#pragma once

#include <cstdint>
#include <new>

#include "blit/blit_types.h"
#include "blit/rect.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "ui/view/view.h"
#include "ui/widget/image_button.h"

namespace ovgl {
class IMemoryAllocator;
}

class CBalloonInfo;
class CHScrollBar;
class CListBox;
class CImageListBase;
class CObject;
class CQorvuSurface;
struct PickItem;

constexpr int32_t kImageListButtonId = 0x19841006;
constexpr int32_t kImageListTimerId = 0x68CF60E;
constexpr int kImageListMaxButtons = 100;

class CImageListBtn;

// A typed button of T made from the allocator (the root one without) into slot; null when there is
// no room.
template <typename T, typename... A>
void MakeTypedButton(CImageListBtn** slot, ovgl::IMemoryAllocator* allocator, A... args)
{
    if (allocator == nullptr) {
        allocator = ovgl::GetRootAllocator();
    }
    void* block = allocator != nullptr ? allocator->Alloc(sizeof(T), &ovgl::kProgramRecord) : nullptr;
    *slot = block != nullptr ? new (block) T(allocator, args...) : nullptr;
}

// A column word pair handed to the buttons; the hidden column (-1 in the typed buttons) shows nothing.
struct ImageListColumnSpec {
    int32_t column = -1;
    int32_t second = -1;
};

// One picture button of an image list: the item it shows, six state surfaces composed from the content
// picture and a state frame, the type's texts on top.
class CImageListBtn : public CQorvuButton {
public:
    CImageListBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                  const ImageListColumnSpec* second, int width, int height, int contentWidth, int contentHeight);
    ~CImageListBtn() override;

    void Place(const Rect& rect) override;
    void SetAlpha(uint8_t alpha) override;
    int WantsGestures(const FieldPoint& point) override;
    void OnEvent(ViewEvent& event) override;
    void ApplyStateLook(int down) override;
    // Every move shows the balloon, then tells the list (and its owner) the cursor is over the item.
    void OnMouseMove(const InputMessage& message) override;
    void OnMouseLeave() override;

    virtual void Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    virtual void SetItem(PickItem* item);
    virtual void SetTint(uint32_t) {}
    virtual void ForgetItem() { m_cachedObject = nullptr; }
    // Null when the type has no picture for the item; the caller frees it with FreePicture.
    virtual CQorvuSurface* GetPicture() = 0;
    virtual Size GetContentSize() const { return Size{m_contentWidth, m_contentHeight}; }
    void FreePicture(CQorvuSurface*& surface);
    virtual void DrawContent(CQorvuSurface* surface);
    virtual void ComposeState(CQorvuSurface* content, int down);
    virtual void DrawOverlay(CQorvuSurface*) {}
    virtual int InsetsPicture() const = 0;
    virtual int HasFrame() const { return 1; }
    // The typed buttons fill the balloon with their item; only with a balloon kind and a balloon.
    virtual void ShowBalloon() {}

    void Redraw(int down);
    // 4 + hover when disabled, 2 + hover when selected or down, else hover.
    int ItemState(int down) const;
    void SetRefObject(CObject* object);
    void SetBalloonData(CObject* value);
    void SetColumnSpecs(const ImageListColumnSpec* first, const ImageListColumnSpec* second);
    PickItem* GetItem() const { return m_item; }
    CQorvuSurface* GetStateSurface(int state) const { return state >= 0 && state < 6 ? m_states[state] : nullptr; }
    int RedrawCount() const { return m_redraws; }

    CQorvuSurface* m_states[6] = {};
    PickItem* m_item = nullptr;
    CObject* m_cachedObject = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_contentWidth = 0;
    int32_t m_contentHeight = 0;
    ImageListColumnSpec m_first;
    ImageListColumnSpec m_secondSpec;
    int32_t m_hiddenColumn = -1;
    int32_t m_balloonKind = -1;
    int32_t m_balloonSide = 0;
    Rect m_balloonClearArea;
    int32_t m_cachedState = 6;
    CObject* m_refObject = nullptr;
    CObject* m_balloonData = nullptr; // the balloon's second object (a destination or a city)

protected:
    CImageListBase* List() const;
    // The balloon of the kind, anchored on the button and on its side; none without a kind or a balloon.
    CBalloonInfo* BeginBalloon();
    void EndBalloon(CBalloonInfo* balloon);
    int ScrollsFar() const;
    // How the own sprite scales its state surface into the placed rectangle.
    void SetSpriteFilter(BlitFilter filter);
    int ScrollsVeryFar() const;
    ovgl::IMemoryAllocator* m_buttonAllocator = nullptr;
    int m_redraws = 0;
};

// The image lists' common part: the owner's item array and selection, the ring of recycled buttons,
// scrolling by wheel, drag, scroll bar and jump, the 50 ms animation.
class CImageListBase : public CView {
public:
    ~CImageListBase() override;
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void OnTimer(int id, uint32_t periods) override;

    virtual void OnButtonClicked(CImageListBtn* button);
    virtual void OnItemClicked(int buttonIndex) = 0;
    virtual void SetScrollValue(int value);
    virtual int GetScrollValue() const;
    virtual void Build();
    virtual void ComputeGeometry() = 0;
    virtual void GetButtonRect(int x, Rect* out) const = 0;
    virtual void GetButtonAlpha(int x, uint8_t* out) const = 0;
    virtual void GetButtonTint(int x, uint32_t* out) const = 0;
    virtual void GetButtonSourceRect(const Rect* button, Rect* out) const = 0;
    virtual void CreateButton(int) {}
    virtual int UsesFullRing() const = 0;
    virtual int CentreOnlyInput() const = 0;

    void SetItems(int count, PickItem* items);
    void SetItemCount(int count);
    int IsItemSelected(int index) const;
    void SelectItem(int index, int on);
    void SelectObject(const CObject* object);
    void ClearSelection();
    void ScrollToItem(int item);
    // The text list that scrolls with this one and whose rows the middle card picks.
    void SetLinkedListWindow(CListBox* window);
    void HideOwnSprite();
    void SetButtonsBalloonKind(int kind);
    void SetButtonsRefObject(CObject* object);
    void SetButtonsBalloonData(CObject* value);
    void SetButtonsBalloonBelow();
    void SetButtonsBalloonClearArea(const Rect& rect);
    int IsScrollingFar() const;
    int IsScrollingVeryFar() const;

    void Layout();
    // Layout, then every button drawn again in its down state: after the data behind the items changed.
    void RefreshButtons();
    int RingSpan() const;
    int ItemIndexAt(int p) const;
    int SlotIndexAt(int p) const;
    int SlotOfButton(int i) const;
    int ItemOfButton(int i) const;
    int ClampPosition(int* p, int slack) const;
    CImageListBtn* GetButton(int i) const { return i >= 0 && i < kImageListMaxButtons ? m_buttons[i] : nullptr; }

    uint32_t m_basePriority = 0;
    int32_t m_itemCount = 0;
    int32_t m_capacity = 0;
    int32_t m_firstItem = 0;
    int32_t m_buttonWidth = 0;
    int32_t m_buttonHeight = 0;
    PickItem* m_items = nullptr;
    int32_t m_selectionMode = 1;
    CImageListBtn* m_buttons[kImageListMaxButtons] = {};
    int32_t m_current = 0;
    int32_t m_target = 0;
    int32_t m_firstVisible = 0;
    int32_t m_lastVisible = 0;
    int32_t m_dragging = 0;
    int32_t m_flickPending = 0;
    int32_t m_snapping = 0;
    int32_t m_lastStep = 0;
    int32_t m_jumping = 0;
    int32_t m_jumpItem = 0;
    Rect m_strip;
    int32_t m_stride = 0;
    int32_t m_buttonCount = 0;
    int32_t m_visibleCount = 0;
    int32_t m_horizontal = 1;
    CHScrollBar* m_scrollBar = nullptr;
    int32_t m_hasScrollBar = 0;
    int32_t m_timerKey = 0x10000;
    int32_t m_instant = 0;
    int32_t m_frameVisible = 1;
    int32_t m_margin = 48;
    int32_t m_topInset = 6;
    int32_t m_gap = 2;
    int32_t m_hoverSeen = 0;
    int32_t m_noTapOnPanEnd = 0;
    CListBox* m_linkedList = nullptr;
    // Ticks played by the animation (sound 8).
    int32_t m_ticks = 0;

protected:
    CImageListBase(uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator, int count, int capacity,
                   PickItem* items, int selectionMode, int buttonWidth, int buttonHeight, const Rect& rect);
    CImageListBase() = default;
    void InitCommon(uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator, int count, int capacity,
                    PickItem* items, int selectionMode, int buttonWidth, int buttonHeight, const Rect& rect);
    void InitForCtrl(uint32_t priority, const FieldPoint& position, CView* parent, ovgl::IMemoryAllocator* allocator,
                     int count, int capacity, PickItem* items, int selectionMode, int buttonWidth, int buttonHeight,
                     int visibleCount);
    // The card strips: four buttons wide with the given margin, top inset and gap; selection mode 1.
    void InitForCardCtrl(uint32_t priority, const FieldPoint& position, CView* parent,
                         ovgl::IMemoryAllocator* allocator, int count, int capacity, PickItem* items, int buttonWidth,
                         int buttonHeight, int margin, int topInset, int gap);
    void UpdateButtonState(int i, int slot);
    void UpdateScrollBar();
    void TimerStep();
    // The linked list's rows follow the stack: its highlight goes when the cursor leaves rows and
    // stack, and once a card was hovered the list scrolls to the middle card's row.
    void FollowLinkedList();
    // Button lit takes the hover look, every other button loses it (-1: none keeps it).
    void LightButton(int lit);

    CQorvuSurface* m_frame = nullptr;
    int m_imagesHeld = 0;
};

// The horizontal list: a scroll bar, and buttons that shrink and fade at both ends.
class CImageListCtrl : public CImageListBase {
public:
    void OnItemClicked(int buttonIndex) override;
    void ComputeGeometry() override;
    void GetButtonRect(int x, Rect* out) const override;
    void GetButtonAlpha(int x, uint8_t* out) const override;
    void GetButtonTint(int x, uint32_t* out) const override;
    void GetButtonSourceRect(const Rect* button, Rect* out) const override;
    int UsesFullRing() const override { return 0; }
    int CentreOnlyInput() const override { return 0; }

    void SetColumnSpecs(const ImageListColumnSpec* first, const ImageListColumnSpec* second);

    ImageListColumnSpec m_firstSpec;
    ImageListColumnSpec m_secondSpec;

protected:
    CImageListCtrl(uint32_t priority, const FieldPoint& position, int count, int capacity, PickItem* items,
                   int selectionMode, const ImageListColumnSpec& first, const ImageListColumnSpec& second,
                   int visibleCount, CView* parent, ovgl::IMemoryAllocator* allocator, int buttonWidth,
                   int buttonHeight);
    // The card strips: four visible of eight buttons.
    CImageListCtrl(uint32_t priority, const FieldPoint& position, int count, int capacity, PickItem* items,
                   const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                   ovgl::IMemoryAllocator* allocator, int buttonWidth, int buttonHeight, int margin, int topInset,
                   int gap);
    // The full button size: the rectangle at the ring centre.
    Size CentreButtonSize() const;

private:
    void FinishCtrl(int visibleCount, const ImageListColumnSpec& first, const ImageListColumnSpec& second);
};

// The overlapped list: a vertical stack of cards at the right edge of a list window, the middle card
// largest and on top.
class CLappedImageList : public CImageListBase {
public:
    CLappedImageList(uint32_t priority, const Rect& rect, int count, int capacity, PickItem* items, int selectionMode,
                     int visibleCount, CView* parent, ovgl::IMemoryAllocator* allocator, int buttonWidth,
                     int buttonHeight, Size small, Size large);

    void OnItemClicked(int buttonIndex) override;
    void ComputeGeometry() override {}
    void GetButtonRect(int x, Rect* out) const override;
    void GetButtonAlpha(int x, uint8_t* out) const override;
    void GetButtonTint(int x, uint32_t* out) const override;
    void GetButtonSourceRect(const Rect* button, Rect* out) const override;
    int UsesFullRing() const override { return 1; }
    int CentreOnlyInput() const override { return 1; }
    virtual int GetStackOffset(int) const { return 0; }

    Size m_small;
    Size m_large;
    // The item of the last click on the middle card (-1 none).
    int32_t m_clickedItem = -1;
};

// The clamped parabola of the stack's size, fading and darkening.
int LappedParabola(int x, int d0, int o, int a, int h);
