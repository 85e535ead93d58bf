/*
 * Packs 32-bit pictures into a GT4V container, after checking that the format can hold them.
 * MakeGt4v asks DescribeGt4vRefusal first; a refusal yields an empty result and its reason goes to
 * a list shared by all threads under a mutex, which TakeGt4vRefusals empties. PaddedToPowersOfTwo
 * gives a picture sides that pass the check.
 */
#include "tools/qvdata/gt4v_writer.h"

#include <cstring>
#include <mutex>

#include "host/bytes.h"

namespace qvtool {

namespace {

// The exponent k with 2^k == n, or -1 for zero, negative numbers and anything that is not a power
// of two up to 2^15: 256 gives 8, 180 gives -1.
int Log2Exact(int n)
{
    for (int k = 0; k <= 15; ++k) {
        if ((1 << k) == n) {
            return k;
        }
    }
    return -1;
}

// The battle maps are drawn on several threads.
std::mutex s_refusalLock;
std::vector<std::string> s_refusals;

bool HasHeaderExtension(const Gt4vLayout& layout)
{
    return std::strcmp(layout.version, "0500") == 0 || std::strcmp(layout.version, "0600") == 0;
}

// Versions are four digits, so comparing them as text orders them as numbers.
bool HasImageExtension(const Gt4vLayout& layout)
{
    return (layout.imageFlags & 0xF0000000u) != 0 && std::strcmp(layout.version, "0600") >= 0;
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

Gt4vImage PaddedToPowersOfTwo(const Gt4vImage& picture)
{
    Gt4vImage out(NextPowerOfTwo(picture.width), NextPowerOfTwo(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            out.At(x, y) = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
        }
    }
    return out;
}

std::string DescribeGt4vRefusal(const std::vector<Gt4vImage>& images)
{
    if (images.empty()) {
        return "no picture: the readers refuse a GT4V container without one";
    }
    for (size_t k = 0; k < images.size(); ++k) {
        const Gt4vImage& image = images[k];
        const std::string which = "picture " + std::to_string(k) + " is " + std::to_string(image.width) + " x " +
                                  std::to_string(image.height);
        // Sides are checked before the pixel count, so the product below is taken from positive
        // sides only.
        if (Log2Exact(image.width) < 0 || Log2Exact(image.height) < 0) {
            return which + ": sides are not powers of two from 1 to 32768";
        }
        if (image.pixels.size() != size_t(image.width) * size_t(image.height)) {
            return which + " but holds " + std::to_string(image.pixels.size()) + " pixels";
        }
    }
    return {};
}

std::vector<std::string> TakeGt4vRefusals()
{
    std::lock_guard<std::mutex> lock(s_refusalLock);
    std::vector<std::string> out;
    out.swap(s_refusals);
    return out;
}

std::vector<uint8_t> MakeGt4v(const std::vector<Gt4vImage>& images, const Gt4vLayout& layout)
{
    if (std::string refusal = DescribeGt4vRefusal(images); !refusal.empty()) {
        std::lock_guard<std::mutex> lock(s_refusalLock);
        s_refusals.push_back(std::move(refusal));
        return {};
    }
    const uint32_t headerBytes = (HasHeaderExtension(layout) ? 28 : 20) + layout.extraHeaderBytes;
    const uint32_t imageHeaderBytes = HasImageExtension(layout) ? 20 : 8;
    std::vector<uint8_t> out = {'G', 'T', '4', 'V'};
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(layout.version[i]));
    }
    host::AppendLE32(out, 0);
    host::AppendLE32(out, headerBytes);
    host::AppendLE32(out, uint32_t(images.size()));
    if (HasHeaderExtension(layout)) {
        host::AppendLE32(out, 0);
        host::AppendLE32(out, 0);
    }
    out.insert(out.end(), layout.extraHeaderBytes, 0);
    // Offsets count from the start of the container. Two 4 x 4 pictures in the default layout
    // start at 20 + 2 * 4 = 28 and 28 + 8 + 64 = 100. The sizes added here must match what the
    // next loop writes.
    uint32_t offset = headerBytes + 4 * uint32_t(images.size());
    for (const Gt4vImage& image : images) {
        host::AppendLE32(out, offset);
        offset += imageHeaderBytes + uint32_t(image.width) * uint32_t(image.height) * 4;
    }
    for (const Gt4vImage& image : images) {
        const int lw = Log2Exact(image.width);
        const int lh = Log2Exact(image.height);
        // Both exponents are 0 to 15 after the check above, so each fits its four bits: 256 x 128
        // in format 1 gives 0x00780110.
        host::AppendLE32(out, 1u << 4 | (layout.pixelFormat & 0xFFu) << 8 | uint32_t(lw) << 16 | uint32_t(lh) << 20);
        host::AppendLE32(out, layout.imageFlags);
        if (HasImageExtension(layout)) {
            out.insert(out.end(), 12, 0);
        }
        for (uint32_t p : image.pixels) {
            host::AppendLE32(out, p); // little-endian: B, G, R, A
        }
    }
    return out;
}

} // namespace qvtool
