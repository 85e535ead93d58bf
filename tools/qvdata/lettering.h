#pragma once

#include <cstdint>
#include <string>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

// colour (0xRRGGBB) laid over an ARGB pixel with the given alpha (0-255).
uint32_t BlendPixelOver(uint32_t under, uint32_t colour, int alpha);

// Draws one line of text into a picture, each character centred in a square cell of the given
// size, with a soft dark edge so it reads on any ground. false (nothing drawn) without a usable
// font.
bool DrawLettering(Gt4vImage& image, const std::string& fontPath, const std::u32string& text, int cell, int left,
                   int top, uint32_t colour);
// The same, centred on the picture.
bool DrawCentredLettering(Gt4vImage& image, const std::string& fontPath, const std::u32string& text, int cell,
                          uint32_t colour, int shift = 0);

} // namespace qvtool
