#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qvtool {

// The animation resources the builder draws: the 56 effect kinds (resources 90-141 and 144-147),
// the raw unit effect pictures (9-21) and their "AIMG" frame tables (22-34). Added by resource id
// to stored (read in place) or compressed (decompressed whole by the readers).
void MakeEffectResources(std::map<int, std::vector<uint8_t>>& stored, std::map<int, std::vector<uint8_t>>& compressed);

// The picture of effect kind k as stored: width, height and 0xAARRGGBB pixels, rows top-down.
struct EffectPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
EffectPicture DrawEffectKindPicture(int kind);

constexpr int kEffectKinds = 56;
constexpr int kEffectFrames = 8; // cells in a row
constexpr int kEffectCell = 64;  // cell side
int EffectKindResourceId(int kind);
uint32_t EffectKindFlags(int kind);

} // namespace qvtool
