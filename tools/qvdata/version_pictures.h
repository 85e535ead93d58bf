#pragma once

#include <map>
#include <string>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

// The version window's pictures of image set 85: the title crest (1148), the maker's emblem
// (1147), the online service's caption (1146) and the closing line (1145). Without a font the
// lettering is left out and the plates stay.
std::map<int, Gt4vImage> DrawVersionPictures(const std::string& fontPath);

} // namespace qvtool
