#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
// The picture on a clear sheet with power-of-two sides, in its top left corner (how the picture
// resources are stored).
Gt4vImage PaddedToPowersOfTwo(const Gt4vImage& picture);

// How a container is laid out beyond its pictures; the defaults are what the data set ships.
struct Gt4vLayout {
    char version[5] = "0200";      // "0200" .. "0600"; "0500" and "0600" add 8 header bytes
    uint32_t extraHeaderBytes = 0; // zero bytes after the header, counted in the header size
    uint32_t imageFlags = 0;       // every image's flags word; top nibble set adds a 12-byte record from "0600" on
    uint32_t pixelFormat = 1;      // 1, 6 and 8 are all 32-bit pixels
};

// A "GT4V" container: the header, the offset table, then each image's format word, flags word
// (and extension record) and pixels (B, G, R, A bytes). The format word keeps each side as its
// power of two, so a picture with another side (or above 32768, or whose pixels do not fill it)
// cannot be stored, nor a container without pictures: it is then empty and the reason is kept for
// TakeGt4vRefusals.
std::vector<uint8_t> MakeGt4v(const std::vector<Gt4vImage>& images, const Gt4vLayout& layout = {});

// Why MakeGt4v would refuse the pictures ("picture 1 is 180 x 250: ..."), empty when it would not.
std::string DescribeGt4vRefusal(const std::vector<Gt4vImage>& images);
// The reasons of every refusal since the last call, oldest first, and forgets them; the data
// build stops on any.
std::vector<std::string> TakeGt4vRefusals();

} // namespace qvtool
