#pragma once

#include <cstdint>

#include "blit/rect.h"

namespace ovgl {
class IMemoryAllocator;
}

class CField;
class CImageSprite;

// The still parts of a start-up page view (frames, pictures and texts, each a sprite with its own
// surface), made, shown, linked and freed together. A part that cannot be made is left out: the
// adders then answer -1 and the page goes on without it.
class CStartupPageParts {
public:
    static constexpr int kCapacity = 96;
    // Text alignments.
    static constexpr int kLeft = 0, kCentred = 2;

    CStartupPageParts() = default;
    ~CStartupPageParts();
    CStartupPageParts(const CStartupPageParts&) = delete;
    CStartupPageParts& operator=(const CStartupPageParts&) = delete;

    void Init(ovgl::IMemoryAllocator* allocator, CField* parent);

    // Images first..last of image set set as a frame filling rect.
    int AddFrame(const Rect& rect, uint32_t priority, int set, int first, int last);
    // One image of the image sets at its own size (set loaded for the copy).
    int AddImage(int x, int y, uint32_t priority, int set, int image);
    // A picture resource drawn into rect (filtered when the sizes differ).
    int AddPicture(const Rect& rect, uint32_t priority, int resourceId);
    // A text in the colour of text style style.
    int AddText(const Rect& rect, uint32_t priority, const char* text, int alignment, int style);

    CImageSprite* At(int index) const;
    int Count() const { return m_count; }
    void SetVisible(int flag);
    void SetPartVisible(int index, int flag);
    void SetAlpha(uint8_t alpha);
    // Links every part not yet in a layer into the top sprite screen.
    void Attach();
    void Release();

private:
    int Keep(CImageSprite* sprite);

    ovgl::IMemoryAllocator* m_allocator = nullptr;
    CField* m_parent = nullptr;
    CImageSprite* m_parts[kCapacity] = {};
    int m_count = 0;
};
