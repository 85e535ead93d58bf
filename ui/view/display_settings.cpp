/*
 * Holds one label setting for the whole program; an out-of-range value such as 3 becomes normal.
 */
#include "ui/view/display_settings.h"

namespace {

int s_labelDisplay = kLabelDisplayNormal;

} // namespace

int GetLabelDisplaySetting()
{
    return s_labelDisplay;
}

void SetLabelDisplaySetting(int setting)
{
    s_labelDisplay = setting >= kLabelDisplayOff && setting <= kLabelDisplayQuick ? setting : kLabelDisplayNormal;
}
