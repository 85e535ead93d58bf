/*
 * Carries out what the map asks of its sprites by calling the ui sprite classes, behind the
 * IMapLooks interface. One static object serves the program, and InstallMapLooks passes its
 * address to SetMapLooks. A sprite comes either from the fixed picture array or from MakeSprite;
 * linking it into the top screen, giving it a picture, placing it and showing it are separate
 * calls. Every call that takes a sprite accepts null, so a caller need not check a sprite that
 * could not be had.
 */
#include "battle/stage/stage_map_looks.h"

#include <new>

#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_looks.h"
#include "ovgl/memory_allocator.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"

namespace {

class CStageMapLooks final : public IMapLooks {
public:
    CQorvuSprite* PictureSprite(int k) override
    {
        // An index outside 0 to kMapPictureSprites - 1 gives null, which the other calls then
        // ignore.
        return k >= 0 && k < kMapPictureSprites ? &m_pictureSprites[k] : nullptr;
    }

    CQorvuSprite* MakeSprite(ovgl::IMemoryAllocator* allocator) override
    {
        void* block = allocator != nullptr ? allocator->Alloc(sizeof(CQorvuSprite), &ovgl::kProgramRecord) : nullptr;
        if (block == nullptr) {
            return nullptr;
        }
        CQorvuSprite* sprite = new (block) CQorvuSprite();
        // Hidden and not added to a screen here: the caller has to use both Link and SetVisible
        // before it can appear.
        sprite->SetVisible(0);
        return sprite;
    }

    void FreeSprite(CQorvuSprite* sprite, ovgl::IMemoryAllocator* allocator) override
    {
        if (sprite == nullptr) {
            return;
        }
        // Placement new built the sprite, so its destructor is called by hand before the block
        // goes back. The allocator has to be the one given to MakeSprite, and the picture sprites
        // must not come here, since they live inside this object.
        sprite->~CQorvuSprite();
        if (allocator != nullptr) {
            allocator->Free(sprite);
        }
    }

    void SetVisible(CQorvuSprite* sprite, bool visible) override
    {
        if (sprite != nullptr) {
            sprite->SetVisible(visible ? 1 : 0);
        }
    }

    bool IsVisible(const CQorvuSprite* sprite) override { return sprite != nullptr && sprite->IsVisible(); }

    void Link(CQorvuSprite* sprite) override
    {
        if (sprite != nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    }

    void Unlink(CQorvuSprite* sprite) override
    {
        if (sprite != nullptr) {
            sprite->RemoveFromManager();
        }
    }

    bool IsLinked(const CQorvuSprite* sprite) override { return sprite != nullptr && sprite->GetManager() != nullptr; }

    void Reset(CQorvuSprite* sprite) override
    {
        if (sprite != nullptr) {
            sprite->ResetState();
        }
    }

    void SetPicture(CQorvuSprite* sprite, CQorvuSurface* picture, uint32_t priority, int32_t op) override
    {
        if (sprite != nullptr) {
            sprite->SetSurface(picture, priority, nullptr, op);
        }
    }

    CQorvuSurface* GetPicture(const CQorvuSprite* sprite) override
    {
        return sprite != nullptr ? sprite->m_desc.source : nullptr;
    }

    void SetSourceRect(CQorvuSprite* sprite, const Rect& part) override
    {
        if (sprite != nullptr) {
            sprite->SetSourceRect(part);
        }
    }

    void SetTint(CQorvuSprite* sprite, uint32_t tint) override
    {
        if (sprite != nullptr) {
            sprite->m_desc.tint = tint;
        }
    }

    void SetDepthWrite(CQorvuSprite* sprite) override
    {
        if (sprite != nullptr) {
            sprite->m_desc.depthWrite = 1;
        }
    }

    void Place(CQorvuSprite* sprite, const Rect& rect) override
    {
        if (sprite != nullptr) {
            sprite->PlaceIfChanged(rect);
        }
    }

    void Move(CQorvuSprite* sprite, int32_t x, int32_t y) override
    {
        if (sprite != nullptr) {
            sprite->Move(FieldPoint{x, y});
        }
    }

private:
    // Made with the program, linked only while a map shows.
    CQorvuSprite m_pictureSprites[kMapPictureSprites];
};

CStageMapLooks s_looks;

} // namespace

void InstallMapLooks()
{
    SetMapLooks(&s_looks);
}
