/*
 * Turns a force's colour index and a variant number into a packed 32-bit colour, computing the
 * variants from one base table instead of storing them. The tint function builds on the colour
 * lookup and rescales its result.
 */
#include "world/force_colors.h"

#include "blit/blit_types.h"

namespace {

// clang-format off
// The first colour of each row; the other two are made from it.
constexpr uint32_t kBaseColors[kForceColorCount] = {
    0xFFD03030, 0xFF3050D0, 0xFF30A040, 0xFFD0A020, 0xFF9040C0, 0xFF20A0B0, 0xFFE07020, 0xFF808080,
    0xFFC05080, 0xFF506020, 0xFF204080, 0xFFA06030, 0xFF60C060, 0xFF6060E0, 0xFFE0C060, 0xFF803030,
    0xFF40C0E0, 0xFFB0B030, 0xFF7030A0, 0xFF309070, 0xFFE05050, 0xFF5080C0, 0xFF90A060, 0xFFC08040,
    0xFF4040A0, 0xFFA04060, 0xFF60A0A0, 0xFFD0D0D0, 0xFF806000, 0xFF008060, 0xFF6000A0, 0xFFA0A000,
    0xFFF08080, 0xFF80A0F0, 0xFF80E090, 0xFFF0D080, 0xFFC090E0, 0xFF80D0E0, 0xFFF0B080, 0xFFB0B0B0,
    0xFF902020, 0xFF202090, 0xFF207030, 0xFF907010, 0xFF602080, 0xFF107080, 0xFFA04010, 0xFF505050,
    0xFFE03090, 0xFF30E0A0, 0xFF9030E0, 0xFFE0E030, 0xFF3090E0, 0xFFE09030, 0xFF90E030, 0xFF30E0E0,
    0xFFB06090, 0xFF609060, 0xFF6070B0, 0xFFB09060, 0xFF70B0B0, 0xFFB070B0, 0xFF909040, 0xFF404040,
};
// clang-format on

uint32_t Scale(uint32_t colour, int num, int den, int add)
{
    // The top byte is copied unscaled, so a variant stays as opaque as its base.
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = int((colour >> shift) & 0xFF) * num / den + add;
        c = c < 0 ? 0 : (c > 255 ? 255 : c);
        out |= uint32_t(c) << shift;
    }
    return out;
}

} // namespace

uint32_t GetForceColor(int colorIndex, int variant)
{
    // The unsigned casts also reject negatives, such as a colour index of -1.
    if (unsigned(colorIndex) >= unsigned(kForceColorCount) || unsigned(variant) >= unsigned(kForceColorVariants)) {
        return 0;
    }
    const uint32_t base = kBaseColors[colorIndex];
    switch (variant) {
    case 1:
        // Halfway to white: 0xD0 (208) gives 104 + 128 = 232, and 255 gives exactly 255.
        return Scale(base, 1, 2, 128);
    case 2:
        return Scale(base, 2, 3, 0);
    default:
        return base;
    }
}

unsigned int GetForceColorTint(int colorIndex, int variant)
{
    const uint32_t colour = GetForceColor(colorIndex, variant);
    // Zero can only mean a rejected index, since every table colour has 0xFF on top.
    if (colour == 0) {
        return kNeutralTint;
    }
    uint32_t tint = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Multiplies before dividing, as integer division first would zero channels below 255; 255
        // becomes 64, 208 becomes 52.
        tint |= (((colour >> shift) & 0xFFu) * 64u / 255u) << shift;
    }
    return tint;
}
