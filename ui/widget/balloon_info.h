#pragma once

// The global balloon tooltip, as the dialog base uses it: hidden when a dialog opens and closes.
void HideBalloonTooltip();
