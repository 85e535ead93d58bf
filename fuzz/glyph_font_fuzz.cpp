// The glyph font image "font\F_FONTJ.qvu": taken as the font loader takes the file's bytes, then
// every glyph of every size looked up and read, as drawing does.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "ui/text/glyph_font.h"

namespace {

constexpr uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The default font cut down to its first `count` two-byte glyphs: a seed small enough to copy
// thousands of times, laid out by the same offsets.
qv_fuzz::Bytes CutFont(const qv_fuzz::Bytes& full, int count)
{
    const int fullCount = full.size() >= 4 ? int(ReadWord(full.data())) : 0;
    if (fullCount < count || full.size() < GlyphFontImageSize(fullCount)) {
        return {};
    }
    qv_fuzz::Bytes cut(GlyphFontImageSize(count));
    cut[0] = uint8_t(count);
    cut[1] = uint8_t(count >> 8);
    std::memcpy(cut.data() + 4, full.data() + 4, size_t(count) * 2);
    for (int kind = 0; kind < kGlyphSizeKinds; ++kind) {
        int w = 0, h = 0;
        GetGlyphCellSize(kind, &w, &h);
        const size_t half = size_t(w) * size_t(h) / 2, fullGlyph = half * 2;
        std::memcpy(cut.data() + GlyphAreaOffset(count, kind, false),
                    full.data() + GlyphAreaOffset(fullCount, kind, false), half * kOneByteGlyphCount);
        std::memcpy(cut.data() + GlyphAreaOffset(count, kind, true),
                    full.data() + GlyphAreaOffset(fullCount, kind, true), fullGlyph * size_t(count));
    }
    return cut;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    std::vector<Bytes> seeds;
    const Bytes full = ReadFile(DataFolder() / "font" / "F_FONTJ.qvu");
    for (int count : {0, 3, 40}) {
        if (Bytes cut = CutFont(full, count); !cut.empty()) {
            seeds.push_back(std::move(cut));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The font image is borrowed by the state: keep the bytes for as long as it points at them.
    static qv_fuzz::Bytes* s_image = new qv_fuzz::Bytes();
    ResetGlyphFontState();
    s_image->assign(data, data + size);
    SetGlyphFontImage(s_image->data(), s_image->size());
    GlyphFontState* state = GetGlyphFontState();
    uint32_t sum = 0;
    for (int kind = -1; kind <= kGlyphSizeKinds; ++kind) {
        SelectFontSize(state, kind);
        int w = 0, h = 0;
        GetGlyphCellSize(state->sizeKind, &w, &h);
        // One-byte codes, the table's own codes, and two-byte codes that are in no table.
        std::vector<uint16_t> codes;
        // A code word holds the text's bytes as read: the first byte low.
        for (int c = 0; c < 256; ++c) {
            codes.push_back(uint16_t(c << 8 | 0x20));
            codes.push_back(uint16_t(c));
        }
        for (int i = 0; i < state->count && i < 64; ++i) {
            codes.push_back(uint16_t(state->codes[2 * i + 1] << 8 | state->codes[2 * i]));
        }
        for (uint16_t c : {0x4081, 0x9F88, 0xFC9F, 0x40E0, 0xFCFC, 0xFFFF}) {
            codes.push_back(c);
        }
        for (uint16_t code : codes) {
            int cells = 0;
            const uint8_t* glyph = LookupGlyph(state, code, &cells);
            if (glyph == nullptr || (cells != 1 && cells != 2)) {
                qv_fuzz::Fail("glyph_font", "a lookup gave no glyph or a width of " + std::to_string(cells));
            }
            // Every byte a drawing call reads: cells half-width cells of w x h pixels, 4 bits each.
            for (size_t i = 0; i < size_t(cells) * size_t(w) * size_t(h) / 2; ++i) {
                sum += glyph[i];
            }
        }
    }
    ResetGlyphFontState();
    qv_fuzz::Keep(uint32_t(sum));
    return 0;
}
