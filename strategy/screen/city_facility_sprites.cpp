/*
 * Shows a city's buildings as sprites over its picture and finds the one under a point. Load
 * scales the terrain's image bank into one surface per look. Update turns each lot into a map
 * object, shows the surface for that object's look at its recorded place, and notes the object in
 * m_shown, which SetVisible and HitTest go by. The sprites draw from surfaces owned here, so they
 * leave the layer before Release deletes those surfaces.
 */
#include "strategy/screen/city_facility_sprites.h"

#include <vector>

#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/obj_manager.h"
#include "blit/surface.h"
#include "platform/err_log_file.h"
#include "strategy/screen/city_screen_layout.h"
#include "ui/sprite/sprite_manager.h"

namespace {

constexpr uint32_t kFacilityLitTint = 0x40808040;

} // namespace

int CityFacilitySprites::Load(int terrain, int32_t pictureWidth, ovgl::IMemoryAllocator* allocator)
{
    // Clearing first means that a load that fails leaves no buildings of the previous city behind.
    Release();
    if (allocator == nullptr || pictureWidth <= 0) {
        return 0;
    }
    const int id = GetMapResourceIds(terrain).objectImages;
    std::vector<uint8_t> bank;
    std::vector<BankImage> pictures, masks;
    if (id < 0 || !ReadUnpackedMapResource(id, bank) || !ParseImageBank(bank, kTownBuildingCount, pictures, masks) ||
        pictures.empty()) {
        LogLine("city screen: no facility pictures for the city; its lots stay bare\n");
        return 0;
    }
    m_allocator = allocator;
    // A bank with fewer than 40 pictures leaves the later entries null, and Update hides a lot
    // that needs one of them.
    for (int v = 0; v < kFacilityPictureCount && size_t(v) < pictures.size(); ++v) {
        const BankImage& image = pictures[size_t(v)];
        // Bank sizes are relative to a picture 1920 wide: at pictureWidth 3600 an image 96 wide
        // becomes 180. The division truncates, so a tiny image can reach 0 and is skipped.
        const int32_t w = image.width * pictureWidth / 1920;
        const int32_t h = image.height * pictureWidth / 1920;
        if (w <= 0 || h <= 0) {
            continue;
        }
        CQorvuSurface* surface = NewSurface(allocator);
        if (surface == nullptr || !surface->AllocPlanes(w, h, false, allocator)) {
            DeleteSurface(surface);
            continue;
        }
        // Nearest-pixel scaling: with 96 columns stretched to 180, column 179 reads source column
        // 95, so the source index stays inside the image. Pitch counts pixels here, not bytes.
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                surface->Pixels()[y * surface->Pitch() + x] =
                    ImagePixel(image, x * image.width / w, y * image.height / h);
            }
        }
        m_pictures[v] = surface;
    }
    return 1;
}

void CityFacilitySprites::Update(CHouse* const* facilities, int slotCount, FieldPoint offset)
{
    const CBtlObjManager* objects = GetBtlObjManager();
    for (int i = 0; i < kFacilityLotCount; ++i) {
        CQorvuSprite& sprite = m_sprites[i];
        // The remainder recovers the look from the object number: slot 3 with look 14 is object
        // 134, and 134 % 40 is 14. A slot past slotCount gets -1 and is hidden, while an empty lot
        // still has an object, look 0.
        const int object =
            i < slotCount && facilities != nullptr ? GetFacilityObjectId(i, facilities[i], slotCount) : -1;
        const int variant = object >= 0 ? object % kObjectsPerFacility : -1;
        CQorvuSurface* picture = variant >= 0 ? m_pictures[variant] : nullptr;
        if (objects == nullptr || object < 0 || object >= objects->m_recordCount || picture == nullptr) {
            if (sprite.GetManager() != nullptr) {
                sprite.SetVisible(0);
            }
            // Marking the lot unshown keeps SetVisible from turning the stale sprite back on and
            // HitTest from finding it.
            m_shown[i] = -1;
            continue;
        }
        // Looks differ in size, so the source rectangle is set again together with the surface.
        if (sprite.m_desc.source != picture) {
            sprite.SetSurface(picture, kFacilityPicturePriority, nullptr, int32_t(BlitOp::Blend));
            sprite.SetSourceRect(Rect{0, 0, picture->Width(), picture->Height()});
        }
        // A sprite joins the layer when first needed and again after Detach. If that fails the lot
        // counts as unshown and the next Update tries again.
        if (sprite.GetManager() == nullptr && AddSpriteToTopScreen(&sprite) == 0) {
            m_shown[i] = -1;
            continue;
        }
        const MapObjectRecord& r = objects->m_records[object];
        // Only the offset is added, so the record's place must already be in pixels of the scaled
        // picture.
        sprite.PlaceIfChanged(Rect{r.imageX + offset.x, r.imageY + offset.y, picture->Width(), picture->Height()});
        sprite.SetVisible(m_visible);
        m_shown[i] = object;
    }
}

void CityFacilitySprites::SetVisible(int visible)
{
    // Kept for Update, which gives the same visibility to lots that appear later.
    m_visible = visible != 0 ? 1 : 0;
    for (int i = 0; i < kFacilityLotCount; ++i) {
        if (m_shown[i] != -1) {
            m_sprites[i].SetVisible(m_visible);
        }
    }
}

int CityFacilitySprites::HitTest(FieldPoint point) const
{
    for (int i = kFacilityLotCount - 1; i >= 0; --i) {
        const CQorvuSprite& sprite = m_sprites[i];
        const CQorvuSurface* picture = sprite.m_desc.source;
        if (m_shown[i] == -1 || !sprite.IsVisible() || picture == nullptr || picture->Pixels() == nullptr) {
            continue;
        }
        const int32_t x = point.x - sprite.m_x;
        const int32_t y = point.y - sprite.m_y;
        if (x < 0 || y < 0 || x >= sprite.m_w || y >= sprite.m_h || x >= picture->Width() || y >= picture->Height()) {
            continue;
        }
        // The top byte is the pixel's alpha; a clear pixel lets the search go on to the building
        // behind.
        if ((picture->Pixels()[y * picture->Pitch() + x] >> 24) != 0) {
            return i;
        }
    }
    return -1;
}

void CityFacilitySprites::SetLit(int lit)
{
    for (int i = 0; i < kFacilityLotCount; ++i) {
        m_sprites[i].m_desc.tint = i == lit ? kFacilityLitTint : kNeutralTint;
    }
}

void CityFacilitySprites::Detach()
{
    // The surfaces stay loaded, so the next Update has only to add the sprites again.
    for (int i = 0; i < kFacilityLotCount; ++i) {
        m_sprites[i].RemoveFromManager();
        m_shown[i] = -1;
    }
}

void CityFacilitySprites::Release()
{
    // m_visible is left alone, so buildings hidden before a reload stay hidden after it.
    for (int i = 0; i < kFacilityLotCount; ++i) {
        m_sprites[i].RemoveFromManager();
        m_sprites[i].ResetState();
        m_shown[i] = -1;
    }
    for (CQorvuSurface*& picture : m_pictures) {
        DeleteSurface(picture);
        picture = nullptr;
    }
    m_allocator = nullptr;
}
