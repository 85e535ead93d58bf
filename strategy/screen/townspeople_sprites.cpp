/*
 * Keeps one static table of townspeople sheets and frame tables, filled from the resource packs
 * through the caller's allocator. Loading first releases what an earlier load left, then reads
 * each set by itself, so one failure empties just that entry. Sets are numbered from 1 outside and
 * from 0 in the table. The allocator is remembered for freeing and must outlive the loaded sets.
 */
#include "strategy/screen/townspeople_sprites.h"

#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"
#include "platform/text_format.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/anime_manager.h"

namespace {

struct LoadedSet {
    TownspeopleSpriteSet set;
    // True for sets built by LoadSet; installed ones stay false and are forgotten without being
    // freed.
    bool owned = false;
};

LoadedSet s_sets[kTownspeopleSetCount];
ovgl::IMemoryAllocator* s_allocator = nullptr;

void FreeSet(LoadedSet& loaded)
{
    if (loaded.owned && s_allocator != nullptr) {
        if (loaded.set.anime != nullptr) {
            // The object was placed into allocator memory, so its destructor is run by hand before
            // the block is returned.
            loaded.set.anime->~CQorvuAnime();
            s_allocator->Free(loaded.set.anime);
        }
        DeleteSurface(loaded.set.sheet);
    }
    loaded = LoadedSet{};
}

bool LoadSet(int index, ovgl::IMemoryAllocator* allocator)
{
    LoadedSet& loaded = s_sets[index];
    CQorvuSurface* sheet = NewSurface(allocator);
    void* block = allocator->Alloc(sizeof(CQorvuAnime), &ovgl::kProgramRecord);
    CQorvuAnime* anime = block != nullptr ? new (block) CQorvuAnime() : nullptr;
    loaded.set = TownspeopleSpriteSet{sheet, anime};
    // Marked owned before the checks, so that the caller's FreeSet also clears up a half-built
    // set.
    loaded.owned = true;
    if (sheet == nullptr || anime == nullptr) {
        return false;
    }
    CArchiveInputStream picture;
    if (picture.OpenResource(kTownspeopleSheetResource + index) == 0 ||
        ReadRawPicture(&picture, sheet, allocator) == 0) {
        return false;
    }
    CResManFileInputStream table;
    const bool read =
        table.Open(kTownspeopleAnimeResource + index) != 0 && LoadAnime(anime, &table, sheet, allocator) != 0;
    table.Close();
    return read;
}

} // namespace

int LoadTownspeopleSprites(ovgl::IMemoryAllocator* allocator)
{
    // Must come before s_allocator is replaced, as the old sets go back to the old allocator.
    ReleaseTownspeopleSprites();
    if (allocator == nullptr) {
        return 0;
    }
    s_allocator = allocator;
    int all = 1;
    for (int i = 0; i < kTownspeopleSetCount; ++i) {
        if (!LoadSet(i, allocator)) {
            char line[96];
            FormatTextBounded(line, int(sizeof(line)), "city screen: townspeople set %d could not be read\n", i + 1);
            LogLine(line);
            FreeSet(s_sets[i]);
            all = 0;
        }
    }
    return all;
}

void ReleaseTownspeopleSprites()
{
    for (LoadedSet& loaded : s_sets) {
        FreeSet(loaded);
    }
    // Cleared last because FreeSet needs it.
    s_allocator = nullptr;
}

const TownspeopleSpriteSet* GetTownspeopleSpriteSet(int set)
{
    if (set < 1 || set > kTownspeopleSetCount) {
        return nullptr;
    }
    // Set 9 is entry 8.
    const LoadedSet& loaded = s_sets[set - 1];
    return loaded.set.sheet != nullptr && loaded.set.anime != nullptr ? &loaded.set : nullptr;
}

void InstallTownspeopleSpriteSet(int set, CQorvuSurface* sheet, CQorvuAnime* anime)
{
    if (set >= 1 && set <= kTownspeopleSetCount) {
        FreeSet(s_sets[set - 1]);
        s_sets[set - 1].set = TownspeopleSpriteSet{sheet, anime};
    }
}

void ResetTownspeopleSprites()
{
    ReleaseTownspeopleSprites();
}
