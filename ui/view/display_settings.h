#pragma once

// How the battle's unit labels are shown, one setting for the whole display:
// off: they stand 20 pixels higher over their leaders (clear of the tallest figures);
// normal: where they belong; quick: they also glide to their places faster.
enum LabelDisplaySetting : int {
    kLabelDisplayOff = 0,
    kLabelDisplayNormal = 1,
    kLabelDisplayQuick = 2,
};

// The machine settings' value that names it, read as each battle is set up.
constexpr char kLabelDisplayValue[] = "LabelDisplay";

// kLabelDisplayNormal unless set; a value outside 0..2 is taken as normal.
int GetLabelDisplaySetting();
void SetLabelDisplaySetting(int setting);
