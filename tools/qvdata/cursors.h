#pragma once

#include <cstdint>
#include <vector>

#include "platform/cursor_pictures.h"

namespace qvtool {

// The program's cursors, drawn: the arrow (129) and the battle's five shapes over its enemies and
// camps, each the arrow with a badge at its lower right: attack a unit (138), break a gate (134),
// take the enemy's camp (135), go back into the own camp (136) and march onto open ground of the own camp (137).
// 32 x 32, the hot spot at the arrow's tip; and the move cursor (139) over a popup window that can
// be dragged, a four-way cross with its hot spot in the middle.
constexpr int kCursorSide = 32;
constexpr int kMoveCursor = 139;
CursorPicture DrawCursorPicture(int resource);
std::vector<uint8_t> MakeCursorFile();

} // namespace qvtool
