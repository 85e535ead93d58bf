// The seam the balloon tooltip fills: until it lands, no balloon shows.
#include "ui/widget/balloon_info.h"

void HideBalloonTooltip() {}
