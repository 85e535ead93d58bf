#pragma once

#include <cstdint>

#include "blit/rect.h"

class CQorvuAnime;
class CQorvuSurface;

namespace ovgl {
class IInputStream;
class IMemoryAllocator;
} // namespace ovgl

constexpr int kUnitEffectGroups = 2;
constexpr int kUnitEffectCounts[kUnitEffectGroups] = {48, 10};

// The unit effect pictures, prepared in their colours at the start of a battle, each with the
// frame table of its "AIMG" file.
class CQorvuAnimeManager {
public:
    CQorvuAnimeManager() = default;
    // Forgets the arrays (FreeEffectResources frees them).
    virtual ~CQorvuAnimeManager();
    CQorvuAnimeManager(const CQorvuAnimeManager&) = delete;
    CQorvuAnimeManager& operator=(const CQorvuAnimeManager&) = delete;

    CQorvuSurface* m_pictures[kUnitEffectGroups] = {};
    CQorvuAnime* m_animes[kUnitEffectGroups] = {};
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

CQorvuAnimeManager& GetAnimeManager();

// Loads a group's pictures and animations (group 0 at the start of a battle, skipping the variants
// the flags leave out). 1 also when the group is already loaded; 0 for a null allocator, a bad
// group, or as soon as a picture or animation fails (one log line).
int LoadEffectResources(ovgl::IMemoryAllocator* allocator, int group, int greenVariants, int yellowVariants,
                        int subGroup3, int subGroup4);
void FreeEffectResources();
// Effect j of a group: its picture (null when not loaded or skipped) and animation.
CQorvuSurface* GetUnitEffectPicture(int group, int j);
const CQorvuAnime* GetUnitEffectAnime(int group, int j);

// Fills a destination of width x height from the source by nearest sampling and colours the key
// pixels (blue and red at least 96, green at most 128) with colour, scaled by their brightness.
void RecolorKeyed(uint32_t* destination, int32_t width, int32_t height, const uint32_t* source, Size sourceSize,
                  uint32_t colour);
// The same between planes whose rows are their pitches apart.
void RecolorKeyedRows(uint32_t* destination, int32_t destinationPitch, int32_t width, int32_t height,
                      const uint32_t* source, int32_t sourcePitch, Size sourceSize, uint32_t colour);
// Reads a raw picture (u32 width, u32 height, then B, G, R, A pixels) into a new plane of surface;
// 0 (one log line) for an empty, oversized or truncated picture.
int ReadRawPicture(ovgl::IInputStream* stream, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator);
