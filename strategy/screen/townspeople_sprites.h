#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuAnime;
class CQorvuSurface;

// The townspeople's sprite sets 1-9 of the city screen: a sheet and its frame table, rows 1
// (walking) and 3 (standing), 12 columns of facings. Set 10 is the unseen obstacle and has none.
constexpr int kTownspeopleSetCount = 9;
// Resources 1313-1337 are the advisor's guide pictures and 868 on the battle fields' minimap
// overviews: the sets live in 1180-1197, which nothing else reads.
constexpr int kTownspeopleSheetResource = 1180; // set s: 1180 + s - 1, its table 1189 + s - 1
constexpr int kTownspeopleAnimeResource = 1189;
constexpr int kTownspeopleRows = 4;
constexpr int kTownspeopleColumns = 12;
constexpr int kTownspeopleFrames = 4; // frames in a cell, left to right
constexpr int kTownspeopleFrameWidth = 16;
constexpr int kTownspeopleFrameHeight = 28;

struct TownspeopleSpriteSet {
    CQorvuSurface* sheet = nullptr;
    CQorvuAnime* anime = nullptr;
};

// Reads every set from the resource packs; 1 when all were read. A set that fails stays empty
// (its citizens are not spawned) with one log line.
int LoadTownspeopleSprites(ovgl::IMemoryAllocator* allocator);
void ReleaseTownspeopleSprites();
// Null for a set outside 1-9 or one not loaded.
const TownspeopleSpriteSet* GetTownspeopleSpriteSet(int set);
// Tests: a set made in memory (not owned).
void InstallTownspeopleSpriteSet(int set, CQorvuSurface* sheet, CQorvuAnime* anime);
void ResetTownspeopleSprites();
