#pragma once

#include <cstdint>

// The banner a unit's leader figure carries: a cloth in the unit's colour with one character of the
// leader's name, built per pixel from a flag sheet and its texture-coordinate map.

constexpr int kBannerColourCount = 60;
constexpr int kBannerCount = 40;
constexpr int kBannerDesigns = 3;
constexpr int kBannerNameSize = 60;
constexpr uint32_t kBannerTextLight = 0xFFB3B3B3;
constexpr uint32_t kBannerTextDark = 0xFF4B4B4B;

struct BannerColour {
    uint32_t banner;
    uint32_t text;
};
// The unit colour table; an index outside it gives entry 0.
BannerColour GetBannerColour(int index);

// The animation column that shows a soldier direction: the banner faces the other way.
int BannerColumnForDirection(int direction);
// The waving time after ms more milliseconds; restarts at 0 once it reaches end (0: always 0).
int32_t AdvanceBannerTime(int32_t time, int32_t ms, int32_t end);

// A picture as 32-bit ARGB words, row after row.
struct BannerPixels {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint32_t At(int x, int y) const;
};
struct BannerSources {
    BannerPixels sheet;     // the design's flag sheet
    BannerPixels uvMap;     // u in the low half, v in the high half, 0 to 65535 across the cloth
    BannerPixels colouring; // red not 0: the cloth takes the banner colour
    BannerPixels highlight; // design 0, red not 0: the blue channel is cleared
    BannerPixels name;      // the name character, kBannerNameSize square
};
// Fills out (the sheet's size) with the finished banner; 0 (one log line) when a source is missing
// or empty.
int ComposeBanner(const BannerSources& src, int design, uint32_t bannerColour, uint32_t textColour, uint32_t* out);
