#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

// The option page's and the tie-in pages' pictures of the image sets: the card sockets (1278), the
// five cards in three looks (normal, hover, down) (1284, 1288, 1296, 1300, 1308), the sibling game's banner (1316), the
// book's banner (1319), the bonus marks (2497 missing, 2501 obtained) and the sibling game's two
// column pictures (2499, 2500). Without a font the lettering is left out.
std::map<int, Gt4vImage> DrawTieInImages(const std::string& fontPath);

// The start-up decorations and panels as picture resources: side pieces 311-318, 329, 330, the
// bottom band 328, the option page's centre panel 345 and the mobile service's four panel pictures
// 351-354 (drawn at the large layout's sizes, padded clear to powers of two). False when another
// resource already has one of their ids.
bool MakeTieInPictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored,
                               std::string& error);

} // namespace qvtool
