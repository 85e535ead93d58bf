#pragma once

#include <cstdint>

#include "ui/sprite/sprite.h"
#include "ui/view/field.h"

namespace ovgl {
class IMemoryAllocator;
}

class CHouse;
class CQorvuSurface;

constexpr int kFacilityPictureCount = 40; // one per look of a lot
constexpr int kFacilityLotCount = 12;
constexpr uint32_t kFacilityPicturePriority = 32; // above the picture, below the townspeople

// The buildings on the city picture: each facility slot shows the picture of its map object (its
// lot's look by kind, level and state) at that object's place.
class CityFacilitySprites {
public:
    ~CityFacilitySprites() { Release(); }

    // The city terrain's image bank scaled to the shown picture; 0 (nothing shown) when it is missing
    // or bad. The object manager's records must be loaded for the same terrain.
    int Load(int terrain, int32_t pictureWidth, ovgl::IMemoryAllocator* allocator);
    // Each slot's look and place; offset is where the picture's point (0, 0) falls on the screen.
    void Update(CHouse* const* facilities, int slotCount, FieldPoint offset);
    void SetVisible(int visible);
    // The slot whose building is drawn (not clear) at the screen point, -1 for none; a later slot
    // stands in front.
    int HitTest(FieldPoint point) const;
    // The building of slot lit (-1 none) brightened, the others neutral.
    void SetLit(int lit);
    // Out of the screen layer until the next update puts them back.
    void Detach();
    void Release();

    // The map object slot i shows, -1 for none (tests).
    int GetShownObject(int i) const { return i >= 0 && i < kFacilityLotCount ? m_shown[i] : -1; }
    const CQorvuSprite& GetSprite(int i) const { return m_sprites[i]; }

private:
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    CQorvuSurface* m_pictures[kFacilityPictureCount] = {};
    CQorvuSprite m_sprites[kFacilityLotCount];
    int m_shown[kFacilityLotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int m_visible = 1;
};
