#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

// The online mode's six picture banks (resources 390-395): avatars, backgrounds, score frames, plates,
// titles and medals of the user plates, each entry a one-image container at its real size; entries of
// one look share their container; and resource 509, the medal the frame buffer makes picture 260
// from. Stored, read in place.
std::map<int, std::vector<uint8_t>> MakeOnlineImageBanks(const std::string& fontPath);

// The online scenes' global images: the notices window's title plate, the after-battle result pictures
// and banners, and the driver's title pictures 97-114.
std::map<int, Gt4vImage> DrawOnlineScenePictures(const std::string& fontPath);

} // namespace qvtool
