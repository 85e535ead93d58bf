/*
 * Links a screen layer into the display manager's list and takes it out again. The first layer
 * does without a background; a later one copies the back buffer into its own surface and shows it
 * through its own sprite. Attach starts with Detach, so a layer can be attached again.
 */
#include "ui/sprite/sprite_screen.h"

#include "ui/view/display_manager.h"

int CQorvuSpriteScreen::Attach(CQorvuSpriteScreenManager* list, ovgl::IMemoryAllocator* allocator)
{
    Detach();
    if (list == nullptr) {
        return 0;
    }
    m_ownBackground = list->IsEmpty() ? 0 : 1;
    if (m_ownBackground != 0) {
        CQorvuSurface* back = GetDisplaySurface(0);
        if (back == nullptr || back->Pixels() == nullptr ||
            !m_background.Create(back->Width(), back->Height(), allocator)) {
            // With the mark cleared, a later Detach leaves the sprite and surface alone.
            m_ownBackground = 0;
            return 0;
        }
        const Rect all{0, 0, back->Width(), back->Height()};
        BlitSurface(all, all, &m_background, back, 255, kNeutralTint, BlitFilter::None, BlitOp::Copy);
        if (m_backgroundSprite.SetSurface(&m_background) == 0) {
            // The mark stays set here, so the next Detach releases the surface already created.
            return 0;
        }
        m_backgroundSprite.SetVisible(1);
        m_backgroundSprite.SetSourceRect(all);
        m_backgroundSprite.PlaceIfChanged(all);
        if (m_backgroundSprite.GetManager() == nullptr) {
            if (InsertSprite(&m_backgroundSprite) == 0) {
                return 0;
            }
            m_backgroundSprite.SetManager(this);
        }
    }
    // The last entry stands before the ring's head, so this appends, and GetLast then returns this
    // screen.
    CQorvuBaseLink::InsertBefore(static_cast<CQorvuBaseLink*>(this), list->GetHead(), list);
    m_screens = list;
    return AttachScreenEffects();
}

void CQorvuSpriteScreen::Detach()
{
    ResetScreenEffects();
    CQorvuBaseLink* link = static_cast<CQorvuBaseLink*>(this);
    if (link->IsLinked()) {
        link->Unlink();
    }
    if (m_ownBackground != 0) {
        // The sprite lets go of the surface before its pixels are released.
        m_backgroundSprite.RemoveFromManager();
        m_backgroundSprite.ResetState();
        m_background.Release();
    }
    m_ownBackground = 0;
    m_screens = nullptr;
}

CQorvuSpriteScreenManager::~CQorvuSpriteScreenManager()
{
    // Screens still listed are owned by the display manager's arena; only unlink them here.
    while (!IsEmpty()) {
        // Runs while the embedded head screen still exists, as members are destroyed after this
        // body.
        m_head->GetNext()->Unlink();
    }
}

CQorvuSpriteScreen* CQorvuSpriteScreenManager::GetLast() const
{
    if (IsEmpty()) {
        return nullptr;
    }
    return static_cast<CQorvuSpriteScreen*>(m_head->GetPrevious());
}

int CQorvuSpriteScreenManager::Count() const
{
    int count = 0;
    for (const CQorvuBaseLink* link = m_head->GetNext(); link != m_head; link = link->GetNext()) {
        ++count;
    }
    return count;
}
