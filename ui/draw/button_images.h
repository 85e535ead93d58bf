#pragma once

// The standard image groups that give image buttons their six state looks (declared here for the
// dialog base).

class CQorvuButton;

// Nothing for a null button or an unknown group.
void ApplyButtonImageSet(int group, CQorvuButton* button);
