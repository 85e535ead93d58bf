#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

struct WorldSources;

// The strategic map's land: every point of the 1920 x 1200 picture belongs to the nearest city
// whose region rectangle holds it, or to the sea. The background and the region pictures are
// both drawn from it, so the tinted pieces lie exactly on their land.
constexpr int kForceMapBackgroundResource = 1083;

// The raw 1920 x 1200 background (sea, land, coast, borders and roads), 32-bit pixels top-down.
std::vector<uint8_t> MakeForceMapBackground(const WorldSources& world);
// The main screen's pictures of image sets 0 and 1 by global index: the panels, city-type marks,
// the map's region pieces, city icons, badges, colour swatch, ornament and cursor frames.
std::map<int, Gt4vImage> DrawMainScreenPictures();
// Ten digits side by side in seven segments, one cell each.
// glyphW above 0: each glyph that wide from its cell's second column, for strips whose digits are
// drawn closer together than their cells are wide.
Gt4vImage DrawDigitStrip(int cellW, int cellH, uint32_t colour, int glyphW = 0);

} // namespace qvtool
