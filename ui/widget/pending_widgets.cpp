// The seam the balloon tooltip fills: until it lands, there is no global balloon and none shows.
#include "ui/widget/balloon_info.h"

void HideBalloonTooltip() {}

void ShowBalloonTooltip(const Rect&, int32_t, int32_t, int32_t, const char*) {}
