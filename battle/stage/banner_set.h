#pragma once

#include <cstdint>

#include "battle/sim/unit_banners.h"
#include "blit/surface.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kBannerSizes = 2; // full and three quarters
constexpr int kBannerTemplateResource = 218;
constexpr int kBannerAnimeResource = 215; // designs 0..2: 215..217
constexpr uint32_t kBannerPriority = 512;

// What one banner shows: the unit's colours, its design and one character of its leader's name.
struct BannerSpec {
    uint32_t bannerColour = 0;
    uint32_t textColour = 0;
    int32_t design = 0;
    char name[4] = {};
};

struct BannerRecord {
    int32_t design = 0;
    int32_t column = 0;
    int32_t time = 0;
    int32_t stopped = 0;
    FieldPoint point{};
};

// The banners of one battle: the pictures in both sizes, the sprites and the waving animations.
class CUnitBannerSet {
public:
    CUnitBannerSet() = default;
    ~CUnitBannerSet() { FreeUnitBanners(); }
    CUnitBannerSet(const CUnitBannerSet&) = delete;
    CUnitBannerSet& operator=(const CUnitBannerSet&) = delete;

    // 1 when every banner was built and the sprites attached; else 0, with the banners built so
    // far usable and the rest doing nothing.
    int BuildUnitBanners(const BannerSpec* specs, ovgl::IMemoryAllocator* allocator, int viewScale, int count);
    void FreeUnitBanners();
    void SetBannerScale(int size);
    void SetBannerPosition(int banner, FieldPoint point);
    void SetBannerColumn(int banner, int direction);
    void SetBannerDepth(int banner, uint32_t depth);
    void SetBannerAlpha(int banner, uint8_t alpha);
    void AnimateBanner(int32_t ms, int banner);

    int GetCount() const { return m_count; }
    int GetCurrentSize() const { return m_currentSize; }
    const CQorvuSprite& GetSprite(int banner) const { return m_sprites[banner]; }
    const CQorvuSurface& GetPicture(int index) const { return m_pictures[index]; }
    const BannerRecord& GetRecord(int banner) const { return m_records[banner]; }

private:
    int BuildBannerPicture(int n, const BannerSpec& spec, CQorvuSurface* templates, int templateCount);
    void PlaceFrame(int banner);
    void AttachSprites(int size);

    CQorvuSurface m_pictures[kBannerCount * kBannerSizes];
    CQorvuSprite m_sprites[kBannerCount];
    CQorvuAnime m_animes[kBannerDesigns * kBannerSizes];
    BannerRecord m_records[kBannerCount];
    int32_t m_count = 0;
    int32_t m_currentSize = -1;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

// The first character of a name (two bytes for a double-byte character), terminated.
void FirstNameCharacter(const char* name, char out[4]);
