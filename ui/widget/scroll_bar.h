#pragma once

#include <cstdint>
#include <new>

#include "ovgl/memory_allocator.h"
#include "ui/widget/image_button.h"

class CQorvuSurface;
class CScroller;

// A widget's part from its allocator; null when there is none or it is full.
template <typename T> T* NewWidgetPart(ovgl::IMemoryAllocator* allocator)
{
    void* block = allocator != nullptr ? allocator->Alloc(sizeof(T), &ovgl::kProgramRecord) : nullptr;
    return block != nullptr ? new (block) T() : nullptr;
}

template <typename T> void FreeWidgetPart(T*& part, ovgl::IMemoryAllocator* allocator)
{
    if (part != nullptr) {
        part->~T();
        allocator->Free(part);
        part = nullptr;
    }
}

// Ids of the bar's parts, and the ids the bar writes into their click events on the way up.
namespace ScrollId {
constexpr int32_t kUp = 0xE001;
constexpr int32_t kDown = 0xE002;
constexpr int32_t kLeft = 0xE003;
constexpr int32_t kRight = 0xE004;
constexpr int32_t kThumb = 0xE005;
constexpr int32_t kThumbV = 0xE006;
constexpr int32_t kThumbH = 0xE007;
constexpr int32_t kTrack = 0xE008;
constexpr int32_t kPageUp = 0xE00B;
constexpr int32_t kPageDown = 0xE00C;
constexpr int32_t kPageLeft = 0xE00D;
constexpr int32_t kPageRight = 0xE00E;
} // namespace ScrollId

// An arrow: repeats while held over itself or its bar.
class CScrButton : public CQorvuButton {
public:
    void Create(CScroller* owner, int32_t id, const Rect& rect, uint32_t priority, CView* parent,
                ovgl::IMemoryAllocator* allocator);
    void OnTimer(int id, uint32_t periods) override;

    CScroller* m_owner = nullptr;
};

// The track: one look in every state, composed of two caps and a tiled middle.
class CMovButton : public CScrButton {
public:
    ~CMovButton() override;
    void Create(CScroller* owner, const Rect& rect, uint32_t priority, CView* parent,
                ovgl::IMemoryAllocator* allocator);
    void Place(const Rect& rect) override;
    void ApplyStateLook(int down) override;
    void BuildPieces(int firstImage, int set);

    CQorvuSurface* m_composed = nullptr;
    CQorvuSurface* m_pieces[3] = {};
};

// The thumb: dragged inside the track; each move tells the bar through a click with its id.
class CTmbButton : public CView {
public:
    ~CTmbButton() override;
    void Create(CScroller* owner, uint32_t priority, const Rect& rect, CView* parent,
                ovgl::IMemoryAllocator* allocator);
    void Place(const Rect& rect) override;
    void SetVisible(int flag) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void Refresh() override;
    void BuildPieces(int firstImage, int set);

    CScroller* m_owner = nullptr;
    CQorvuSurface* m_composed = nullptr;
    CQorvuSurface* m_pieces[3] = {};
    CView* m_previousPressed = nullptr;
    int32_t m_grabX = 0;
    int32_t m_grabY = 0;
    int32_t m_dragged = 0;
};

// A scroll bar: position in [minimum, total - page], moved by arrows, track pages, the thumb, the
// wheel and touch pans. The owner reads the position after the click events bubble past the bar.
class CScroller : public CView {
public:
    static constexpr uint32_t kVertical = 0x10000;
    static constexpr uint32_t kSecond = 0x20000;
    static constexpr uint32_t kActive = 0x40000;
    static constexpr int32_t kThickness = 16;

    CScroller();
    ~CScroller() override;

    // Nothing for an active bar.
    void Create(int vertical, int second, uint32_t priority, const Rect& rect, CView* parent,
                ovgl::IMemoryAllocator* allocator);
    void SetEnabled(int on);
    uint32_t PosToPixel(uint32_t value, uint32_t trackLength) const;
    uint32_t PixelToPos(uint32_t offset, uint32_t trackLength) const;
    // The highest position: total - page, or the minimum when the page covers everything.
    uint32_t LastPosition() const;
    void Layout(const Rect& rect);
    void ReleaseParts();

    void ReleaseSprite() override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void ClickAtCursor() override;
    void OnEvent(ViewEvent& event) override;
    void Refresh() override;

    bool IsActive() const { return (m_flags & kActive) != 0; }

    CScrButton* m_first = nullptr;
    CScrButton* m_second = nullptr;
    CTmbButton* m_thumb = nullptr;
    CMovButton* m_track = nullptr;
    uint32_t m_position = 0;
    uint32_t m_page = 0;
    uint32_t m_minimum = 0;
    uint32_t m_total = 0;
    int32_t m_pixelStep = 1;
    int32_t m_accumulator = 0;
    int32_t m_subStep = 0;
    int32_t m_created = 0;
    ovgl::IMemoryAllocator* m_partAllocator = nullptr;

protected:
    void StepByAccumulator();
};

class CVScrollBar : public CScroller {
public:
    void Create(CView* parent, const Rect& rect, int second, uint32_t priority, ovgl::IMemoryAllocator* allocator);
    int WantsGestures(const FieldPoint& point) override;
    void OnEvent(ViewEvent& event) override;
};

class CHScrollBar : public CScroller {
public:
    void Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, const Rect& rect, CView* parent);
    int WantsGestures(const FieldPoint& point) override;
    void OnEvent(ViewEvent& event) override;
};
