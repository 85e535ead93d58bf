#pragma once

#include <map>

#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

// The region map's pictures of image set 85 by global index: the map picture (1100), the 40
// white area pictures the map tints per city (1102-1141), the selection ring's six frames
// (1059-1064), the coalition icons (1084, 1085), the two city marks (1093, 1094) and the subject
// marker's eight frames (1153-1160).
std::map<int, Gt4vImage> DrawRegionMapPictures();

} // namespace qvtool
