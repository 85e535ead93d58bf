#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvtool {

// One picture of raw 32-bit pixels (0xAARRGGBB), both sides powers of two.
struct Gt4vImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // rows top-down

    Gt4vImage() = default;
    Gt4vImage(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The smallest power of two not below n (1 for n <= 1).
int NextPowerOfTwo(int n);

// A "GT4V" container, version "0200": 20-byte header, the offset table, then each image's
// format word, flags word and pixels (B, G, R, A bytes). Empty when a side is not a power of two.
std::vector<uint8_t> MakeGt4v(const std::vector<Gt4vImage>& images);

} // namespace qvtool
