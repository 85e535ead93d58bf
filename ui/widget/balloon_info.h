#pragma once

#include <cstdint>

#include "blit/rect.h"

// The global balloon tooltip, as the dialog base and the balloon buttons use it: hidden when a dialog
// opens and closes, shown beside a button's rectangle while the cursor moves over it.
void HideBalloonTooltip();
// Side codes: 0 above, 1 below, 2 left, 3 right of the anchor. Nothing while there is no balloon.
void ShowBalloonTooltip(const Rect& anchor, int32_t offsetX, int32_t offsetY, int32_t side, const char* text);
