#pragma once

#include "ui/sprite/sprite.h"

class CQorvuSurface;

// A sprite with a second rectangle and surface, and a mark that says its content changed.
class CAlphaSprite : public CQorvuSprite {
public:
    CAlphaSprite() = default;

    virtual void Reserved() {}
    // 0 without a source; else the content mark of the source, or of the second surface.
    virtual int IsContentChanged() const;
    // Marks (or clears) the source and the second surface, each when present.
    virtual void SetContentChanged(int flag);

    // Out of its layer, sprite state reset, second rectangle zero.
    void Release();
    void SetSecondRect(const Rect& rect) { m_secondRect = rect; }
    const Rect& GetSecondRect() const { return m_secondRect; }

    Rect m_secondRect;
    CQorvuSurface* m_secondSurface = nullptr; // set by the owner
};

// Bit 0 of a surface's flags: content changed since it was last drawn or blitted onto.
constexpr uint16_t kSurfaceContentChanged = 0x1;
