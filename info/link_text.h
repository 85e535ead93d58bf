#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}
class CQorvuSurface;

// One run of text on one line, plain or part of one link.
struct LinkSegment {
    int32_t linkFlag = -1;   // 1 link, 0 plain, -1 free record
    int32_t linkNumber = -1; // counted from 1 in order of appearance; -1 plain or free
    int32_t outputOffset = 0;
    int32_t outputLength = 0;
    int32_t x = 0, y = 0, width = 0, height = 0; // unscrolled, from the text's top left
    int32_t linkId = 0;
};

// An explanation with link markup (1C "[" 1C "I" and eight digits ... 1C "]") turned into a display
// text and positioned segments: 10 pixels a byte, 24 a line, no word wrap.
class CLinkTextMgr {
public:
    static constexpr int kOutputCapacity = 2048;
    static constexpr int kSegmentCapacity = 512;
    static constexpr int kLineHeight = 24;
    static constexpr int kByteWidth = 10;
    static constexpr int kMaxDrawnBytes = 1023;

    CLinkTextMgr() = default;
    virtual ~CLinkTextMgr();
    CLinkTextMgr(const CLinkTextMgr&) = delete;
    CLinkTextMgr& operator=(const CLinkTextMgr&) = delete;

    // 0 when the buffers cannot be had; every later Parse then fails and Draw only clears.
    int Init(ovgl::IMemoryAllocator* allocator);
    void Free();
    void Clear();
    // 1 parsed, 0 failed (segment table full, display text full, bad markup, no buffers); what was
    // parsed before the failure stays and is drawn.
    int Parse(const char* text);
    void Draw(CQorvuSurface* surface) const;
    void SetScrollY(int pixels) { m_scrollY = pixels; }
    // The link segment under the point (drawn-surface coordinates), which becomes the hovered link.
    const LinkSegment* HitTest(int x, int y);
    int AddSegment(int linkFlag, int linkNumber, int offset, int length, int x, int y, int width, int height,
                   int linkId);

    const char* GetOutput() const { return m_output != nullptr ? m_output : ""; }
    int GetOutputLength() const { return m_outputLength; }
    int GetSegmentCount() const { return m_segmentCount; }
    const LinkSegment* GetSegment(int index) const
    {
        return index >= 0 && index < m_segmentCount ? &m_segments[index] : nullptr;
    }

    int32_t m_hoveredLink = -1;

private:
    bool Append(const char* bytes, int count);

    ovgl::IMemoryAllocator* m_allocator = nullptr;
    char* m_output = nullptr;
    int32_t m_outputCapacity = 0;
    int32_t m_outputLength = 0;
    LinkSegment* m_segments = nullptr;
    int32_t m_segmentCapacity = 0;
    int32_t m_segmentCount = 0;
    int32_t m_scrollY = 0;
};
