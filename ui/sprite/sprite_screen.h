#pragma once

#include "blit/surface.h"
#include "ui/sprite/base_link.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSpriteScreenManager;

// A screen layer: a sprite manager linked into the display manager's screen list. A layer added
// above another starts from a still picture of the back buffer, shown by its own sprite.
// The link comes first: behind the megabytes of the sprite manager its offset in the object is so
// large that UBSan's vptr check takes every use of the screen as a link for a broken object.
class CQorvuSpriteScreen : public CQorvuBaseLink, public CQorvuSpriteManager {
public:
    // User-provided, so that a value-initialised screen (new T()) does not zero the megabytes of
    // its sprite pool first.
    CQorvuSpriteScreen() {}
    ~CQorvuSpriteScreen() override { Detach(); }

    // At the tail of the list; the screen effects then go into it. 1 or 0.
    int Attach(CQorvuSpriteScreenManager* list, ovgl::IMemoryAllocator* allocator);
    void Detach();

    bool HasOwnBackground() const { return m_ownBackground != 0; }
    CQorvuSurface& GetBackground() { return m_background; }
    CQorvuSprite& GetBackgroundSprite() { return m_backgroundSprite; }
    CQorvuSpriteScreenManager* GetScreenManager() const { return m_screens; }

private:
    CQorvuSurface m_background;
    CQorvuSprite m_backgroundSprite;
    int m_ownBackground = 0;
    CQorvuSpriteScreenManager* m_screens = nullptr;
};

// The display manager's stack of layers; its head is an embedded screen that is never drawn.
class CQorvuSpriteScreenManager : public CQorvuBaseList {
public:
    CQorvuSpriteScreenManager() { m_head = static_cast<CQorvuBaseLink*>(&m_headScreen); }
    ~CQorvuSpriteScreenManager() override;

    // The most recently attached screen (the top layer), none when empty.
    CQorvuSpriteScreen* GetLast() const;
    int Count() const;

private:
    CQorvuSpriteScreen m_headScreen;
};
