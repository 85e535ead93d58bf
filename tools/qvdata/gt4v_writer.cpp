#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

namespace {

int Log2Exact(int n)
{
    for (int k = 0; k <= 15; ++k) {
        if ((1 << k) == n) {
            return k;
        }
    }
    return -1;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

} // namespace

int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

std::vector<uint8_t> MakeGt4v(const std::vector<Gt4vImage>& images)
{
    constexpr uint32_t kHeaderBytes = 20;
    constexpr uint32_t kPixelFormat = 1; // 32-bit pixels
    std::vector<uint8_t> out = {'G', 'T', '4', 'V', '0', '2', '0', '0'};
    Put32(out, 0);
    Put32(out, kHeaderBytes);
    Put32(out, uint32_t(images.size()));
    uint32_t offset = kHeaderBytes + 4 * uint32_t(images.size());
    for (const Gt4vImage& image : images) {
        Put32(out, offset);
        offset += 8 + uint32_t(image.width) * uint32_t(image.height) * 4;
    }
    for (const Gt4vImage& image : images) {
        const int lw = Log2Exact(image.width);
        const int lh = Log2Exact(image.height);
        if (lw < 0 || lh < 0 || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
            return {};
        }
        Put32(out, 1u << 4 | kPixelFormat << 8 | uint32_t(lw) << 16 | uint32_t(lh) << 20);
        Put32(out, 0);
        for (uint32_t p : image.pixels) {
            Put32(out, p); // little-endian: B, G, R, A
        }
    }
    return out;
}

} // namespace qvtool
