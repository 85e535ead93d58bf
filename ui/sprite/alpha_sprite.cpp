/*
 * Treats the content marks of the sprite's two surfaces as one.
 */
#include "ui/sprite/alpha_sprite.h"

#include <initializer_list>

#include "blit/surface.h"

int CAlphaSprite::IsContentChanged() const
{
    // Without a source a marked second surface does not count, though SetContentChanged still
    // marks it.
    if (m_desc.source == nullptr) {
        return 0;
    }
    if ((m_desc.source->Flags() & kSurfaceContentChanged) != 0) {
        return 1;
    }
    return m_secondSurface != nullptr && (m_secondSurface->Flags() & kSurfaceContentChanged) != 0 ? 1 : 0;
}

void CAlphaSprite::SetContentChanged(int flag)
{
    for (CQorvuSurface* surface : {m_desc.source, m_secondSurface}) {
        if (surface != nullptr) {
            const uint16_t flags = surface->Flags();
            // Other flag bits are kept: clearing 0x5 leaves 0x4.
            surface->SetFlags(uint16_t(flag != 0 ? flags | kSurfaceContentChanged : flags & ~kSurfaceContentChanged));
        }
    }
}

void CAlphaSprite::Release()
{
    RemoveFromManager();
    ResetState();
    m_secondRect = Rect{};
}
