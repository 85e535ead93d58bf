/*
 * Holds two groups of unit effects, each effect a picture with its animation, in one static
 * manager. LoadEffectResources allocates a group's arrays, constructs the objects in place and
 * fills them through LoadGroup0 or LoadGroup1. Pictures are loaded before animations, since
 * LoadAnime scales the frames by the picture's size. Group 0 makes up to eight coloured variants
 * from one raw picture; group 1 reads a picture per effect and shifts the hue of some. The Get
 * functions return pointers into the arrays, which end with FreeEffectResources.
 */
#include "ui/sprite/anime_manager.h"

#include <bit>
#include <cstdio>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"
#include "ui/sprite/anime.h"

using host::ReadLE32;

namespace {

CQorvuAnimeManager s_manager;

constexpr int32_t kMaxRawSide = 8192;

// Group 0: one raw picture for eight effects, an animation for each eight.
constexpr int kGroup0FirstPicture = 9;
// Indexed by j / 8, in step with the pictures: effects 8 to 15 use picture 9 + 1 = 10 and
// animation 24.
constexpr int kGroup0Animations[6] = {22, 24, 23, 25, 26, 27};
// Red, green, blue from the high byte down, indexed by j % 4.
constexpr uint32_t kStrongColours[4] = {0x2080FF, 0x00C040, 0xFF4040, 0xC0C000};
constexpr uint32_t kLightColours[4] = {0x80C0FF, 0x60E080, 0xFF8080, 0xE0E000};
constexpr int kLastLightEffect = 14;

// Group 1: a picture and an animation per effect, some recoloured by hue.
constexpr int kGroup1Pictures[10] = {15, 16, 16, 17, 18, 19, 20, 20, 21, 21};
// Effects with the same picture still load their own copy, so that each can be recoloured: 1 and 2
// share picture 16 but have different presets.
constexpr int kGroup1Animations[10] = {28, 29, 29, 30, 31, 32, 33, 33, 34, 34};

struct HuePreset {
    int effect, low, high, shift, saturation, value;
};
// Effects 0, 3, 4 and 5 have no entry and keep the colours of their picture.
constexpr HuePreset kHuePresets[] = {
    {1, 300, 0, 40, -20, -68},   {2, 300, 0, -98, -65, -35}, {6, 290, 10, 43, -60, -34},
    {7, 290, 10, -86, -46, -34}, {8, 290, 10, -50, 52, -40}, {9, 290, 10, 60, -90, -38},
};

void LogEffectFailure(int group, int j, const char* reason)
{
    char line[128];
    std::snprintf(line, sizeof line, "unit effect %d/%d: %s\n", group, j, reason);
    LogLine(line);
}

// The conditions add up: effect 25 is a green variant (25 % 4 == 1) in the range 24 to 31, so it
// needs both green and sub3. Pictures and animations must be tested with the same flags.
bool SkippedInGroup0(int j, int green, int yellow, int sub3, int sub4)
{
    return (j % 4 == 1 && green == 0) || (j % 4 == 3 && yellow == 0) || (j >= 24 && j <= 31 && sub3 == 0) ||
           (j >= 32 && j <= 39 && sub4 == 0);
}

// The picture must already be loaded, as its size goes into the pixel frames. LoadAnime copies
// what it reads into its own tables, so the stream can be closed straight after.
bool LoadAnimeFor(CQorvuAnime* anime, int resource, const CQorvuSurface* picture, ovgl::IMemoryAllocator* allocator)
{
    CResManFileInputStream stream;
    if (stream.Open(resource) == 0) {
        return false;
    }
    const int loaded = LoadAnime(anime, &stream, picture, allocator);
    stream.Close();
    return loaded != 0;
}

bool LoadGroup0(CQorvuAnimeManager& m, int green, int yellow, int sub3, int sub4)
{
    ovgl::IMemoryAllocator* allocator = m.m_allocator;
    for (int r = 0; r < 6; ++r) {
        // A raw picture is opened only if one of its eight effects is wanted; with sub3 == 0, the
        // one for effects 24 to 31 is left alone.
        bool any = false;
        for (int i = 0; i < 8; ++i) {
            any = any || !SkippedInGroup0(8 * r + i, green, yellow, sub3, sub4);
        }
        if (!any) {
            continue;
        }
        CArchiveInputStream stream;
        CQorvuSurface work;
        if (stream.OpenResource(kGroup0FirstPicture + r) == 0 || ReadRawPicture(&stream, &work, allocator) == 0) {
            LogEffectFailure(0, 8 * r, "picture does not load");
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            const int j = 8 * r + i;
            if (SkippedInGroup0(j, green, yellow, sub3, sub4)) {
                continue;
            }
            // Variants 4-7 are three quarters of the picture.
            const int32_t w = i < 4 ? work.Width() : work.Width() * 3 / 4;
            const int32_t h = i < 4 ? work.Height() : work.Height() * 3 / 4;
            // The light set ends inside a row of four: effect 13 gets 0x60E080, but effect 15
            // already gets the strong 0xC0C000.
            const uint32_t colour = (j <= kLastLightEffect ? kLightColours : kStrongColours)[j % 4];
            CQorvuSurface& picture = m.m_pictures[0][j];
            // The three-quarter size rounds down, so a side of 1 gives 1 * 3 / 4 = 0 and is
            // refused here.
            if (w <= 0 || h <= 0 || !picture.AllocPlanes(w, h, false, allocator)) {
                LogEffectFailure(0, j, "no room for the picture");
                return false;
            }
            picture.Clear();
            RecolorKeyedRows(picture.Pixels(), picture.Pitch(), w, h, work.Pixels(), work.Pitch(),
                             Size{work.Width(), work.Height()}, colour);
        }
        work.Release();
    }
    for (int j = 0; j < kUnitEffectCounts[0]; ++j) {
        // The same test as for the pictures, so no frames are scaled by a picture that was never
        // filled.
        if (SkippedInGroup0(j, green, yellow, sub3, sub4)) {
            continue;
        }
        if (!LoadAnimeFor(&m.m_animes[0][j], kGroup0Animations[j / 8], &m.m_pictures[0][j], allocator)) {
            LogEffectFailure(0, j, "animation does not load");
            return false;
        }
    }
    return true;
}

bool LoadGroup1(CQorvuAnimeManager& m)
{
    ovgl::IMemoryAllocator* allocator = m.m_allocator;
    for (int j = 0; j < kUnitEffectCounts[1]; ++j) {
        CResManFileInputStream stream;
        CQorvuSurface& picture = m.m_pictures[1][j];
        if (stream.Open(kGroup1Pictures[j]) == 0 || ReadRawPicture(&stream, &picture, allocator) == 0) {
            LogEffectFailure(1, j, "picture does not load");
            return false;
        }
        for (const HuePreset& p : kHuePresets) {
            if (p.effect == j) {
                // The call takes saturation first, unlike the order of the fields in HuePreset.
                picture.RecolorHueRange(p.saturation, p.low, p.high, p.shift, p.value);
            }
        }
    }
    for (int j = 0; j < kUnitEffectCounts[1]; ++j) {
        if (!LoadAnimeFor(&m.m_animes[1][j], kGroup1Animations[j], &m.m_pictures[1][j], allocator)) {
            LogEffectFailure(1, j, "animation does not load");
            return false;
        }
    }
    return true;
}

} // namespace

CQorvuAnimeManager::~CQorvuAnimeManager()
{
    // Does not use the allocator, so it does not matter whether that still exists when the static
    // manager is destroyed at exit. The arrays must be freed before then.
    for (int g = 0; g < kUnitEffectGroups; ++g) {
        m_pictures[g] = nullptr;
        m_animes[g] = nullptr;
    }
}

CQorvuAnimeManager& GetAnimeManager()
{
    return s_manager;
}

int ReadRawPicture(ovgl::IInputStream* stream, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator)
{
    uint8_t size[8];
    if (stream == nullptr || surface == nullptr || stream->Read(size, 0, sizeof size) != sizeof size) {
        LogLine("raw picture: size truncated\n");
        return 0;
    }
    const uint32_t width = ReadLE32(size);
    const uint32_t height = ReadLE32(size + 4);
    // Both sides are bounded before anything is multiplied, so no size can wrap.
    if (width == 0 || height == 0 || width > uint32_t(kMaxRawSide) || height > uint32_t(kMaxRawSide)) {
        LogLine("raw picture: size out of range\n");
        return 0;
    }
    if (!surface->AllocPlanes(int32_t(width), int32_t(height), false, allocator)) {
        LogLine("raw picture: no room for the pixels\n");
        return 0;
    }
    surface->Clear();
    static_assert(std::endian::native == std::endian::little); // B, G, R, A bytes are the pixel words
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes. Reading row by row keeps the file's packed rows
        // apart from any padding in the plane.
        uint32_t* row = surface->Pixels() + size_t(y) * size_t(surface->Pitch());
        if (stream->Read(row, 0, width * 4) != width * 4) {
            LogLine("raw picture: pixels truncated\n");
            // Drops the rows already read, so a cut picture is not left half filled.
            surface->Release();
            return 0;
        }
    }
    return 1;
}

// Works in two passes: the first finds the brightest key pixel, the second writes the output and
// scales the colour against it, so that pixel gets the full colour. Other pixels are copied as
// they are. A scaled copy must not overlap its source, which is still sampled while rows are
// written.
void RecolorKeyedRows(uint32_t* destination, int32_t destinationPitch, int32_t width, int32_t height,
                      const uint32_t* source, int32_t sourcePitch, Size sourceSize, uint32_t colour)
{
    if (destination == nullptr || source == nullptr || width <= 0 || height <= 0 || sourceSize.w <= 0 ||
        sourceSize.h <= 0) {
        return;
    }
    auto isKey = [](uint32_t p) {
        const uint32_t r = (p >> 16) & 0xFF;
        const uint32_t g = (p >> 8) & 0xFF;
        const uint32_t b = p & 0xFF;
        return b >= 96 && r >= 96 && g <= 128;
    };
    auto brightness = [](uint32_t p) {
        const uint32_t e = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        return e > 255 ? 255u : e;
    };
    // Since x < width, sx stays below sourceSize.w: going from 8 to 6 pixels, x = 5 reads 5 * 8 /
    // 6 = 6. The 64-bit product cannot overflow.
    auto sample = [&](int32_t x, int32_t y) {
        const int64_t sx = int64_t(x) * sourceSize.w / width;
        const int64_t sy = int64_t(y) * sourceSize.h / height;
        return source[size_t(sy) * size_t(sourcePitch) + size_t(sx)];
    };
    // Taken over the sampled pixels only, so a reduced copy that misses the brightest source pixel
    // is scaled by a lower maximum.
    uint32_t m = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = sample(x, y);
            if (isKey(p) && brightness(p) > m) {
                m = brightness(p);
            }
        }
    }
    // A key pixel has a brightness of at least (96 + 96) / 3 = 64, so 0 means that there is none.
    if (m == 0) {
        m = 1;
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = sample(x, y);
            uint32_t out = p;
            if (isKey(p)) {
                const uint32_t e = brightness(p);
                out = p & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    // With m = 200 and e = 100, colour 0xFF4040 gives red 255 * 100 / 200 = 127
                    // and green and blue 32. As e <= m, no channel can spill into the next; the
                    // alpha comes from the source.
                    out |= (((colour >> shift) & 0xFF) * e / m) << shift;
                }
            }
            destination[size_t(y) * size_t(destinationPitch) + size_t(x)] = out;
        }
    }
}

void RecolorKeyed(uint32_t* destination, int32_t width, int32_t height, const uint32_t* source, Size sourceSize,
                  uint32_t colour)
{
    // Packed rows: the pitch of each side is its width.
    RecolorKeyedRows(destination, width, width, height, source, sourceSize.w, sourceSize, colour);
}

int LoadEffectResources(ovgl::IMemoryAllocator* allocator, int group, int greenVariants, int yellowVariants,
                        int subGroup3, int subGroup4)
{
    if (allocator == nullptr || group < 0 || group >= kUnitEffectGroups) {
        return 0;
    }
    CQorvuAnimeManager& m = s_manager;
    if (m.m_pictures[group] != nullptr) {
        return 1;
    }
    // One allocator is recorded for both groups and later frees both, so they must be loaded with
    // the same one.
    m.m_allocator = allocator;
    const int n = kUnitEffectCounts[group];
    void* pictures = allocator->Alloc(sizeof(CQorvuSurface) * size_t(n), &ovgl::kProgramRecord);
    void* animes = allocator->Alloc(sizeof(CQorvuAnime) * size_t(n), &ovgl::kProgramRecord);
    // Neither pointer is recorded until both blocks exist, so a failure here leaves the group
    // unloaded.
    if (pictures == nullptr || animes == nullptr) {
        allocator->Free(pictures);
        allocator->Free(animes);
        LogEffectFailure(group, 0, "no room for the arrays");
        return 0;
    }
    m.m_pictures[group] = static_cast<CQorvuSurface*>(pictures);
    m.m_animes[group] = static_cast<CQorvuAnime*>(animes);
    // Constructs skipped effects too, before any loading, because FreeEffectResources runs the
    // destructor on all n even after a load that stopped half way.
    for (int j = 0; j < n; ++j) {
        new (&m.m_pictures[group][j]) CQorvuSurface();
        new (&m.m_animes[group][j]) CQorvuAnime();
    }
    const bool loaded = group == 0 ? LoadGroup0(m, greenVariants, yellowVariants, subGroup3, subGroup4) : LoadGroup1(m);
    return loaded ? 1 : 0;
}

// The objects were built with placement new, so their destructors are called by hand before the
// block is freed. Clearing the pointers makes a second call do nothing and lets the group be
// loaded again.
void FreeEffectResources()
{
    CQorvuAnimeManager& m = s_manager;
    for (int g = 0; g < kUnitEffectGroups; ++g) {
        const int n = kUnitEffectCounts[g];
        if (m.m_animes[g] != nullptr) {
            for (int j = 0; j < n; ++j) {
                m.m_animes[g][j].~CQorvuAnime();
            }
            m.m_allocator->Free(m.m_animes[g]);
            m.m_animes[g] = nullptr;
        }
        if (m.m_pictures[g] != nullptr) {
            for (int j = 0; j < n; ++j) {
                m.m_pictures[g][j].~CQorvuSurface();
            }
            m.m_allocator->Free(m.m_pictures[g]);
            m.m_pictures[g] = nullptr;
        }
    }
}

CQorvuSurface* GetUnitEffectPicture(int group, int j)
{
    if (group < 0 || group >= kUnitEffectGroups || j < 0 || j >= kUnitEffectCounts[group] ||
        s_manager.m_pictures[group] == nullptr || s_manager.m_pictures[group][j].Pixels() == nullptr) {
        return nullptr;
    }
    return &s_manager.m_pictures[group][j];
}

// For a skipped effect of a loaded group this is an empty animation, not null; with 0 rows,
// GetFrame on it returns null.
const CQorvuAnime* GetUnitEffectAnime(int group, int j)
{
    if (group < 0 || group >= kUnitEffectGroups || j < 0 || j >= kUnitEffectCounts[group] ||
        s_manager.m_animes[group] == nullptr) {
        return nullptr;
    }
    return &s_manager.m_animes[group][j];
}
