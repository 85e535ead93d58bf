#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

// The start-up pages' pictures of image set 88: the six entry medallions in three looks (normal,
// hover, down; groups 1223, 1227, 1231, 1235, 1243, and 1239 with 1241, 1242), the highlight frame
// 1220, the entry plate 1276, the large menu buttons 1251-1254, the new-force heading 1270, the
// colour swatch 1255 and the colour chips' frames 1256-1259. Without a font the medallions carry no
// words.
std::map<int, Gt4vImage> DrawStartMenuImages(const std::string& fontPath);

// The start menu's picture resources, drawn at the large layout's sizes and padded clear to powers
// of two: the corner pieces 319-322, the new-game collage 334-337 and the previews of the officer
// editor 338, online mode 343 and the saved games 346. False when another resource has one of
// their ids.
bool MakeStartMenuPictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored,
                                   std::string& error);

} // namespace qvtool
