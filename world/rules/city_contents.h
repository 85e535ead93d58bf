#pragma once

// A city stripped by an event: its items are lost, its officers (not a ruler) go free, its troops
// and siege weapons are gone and it leaves its corps.
void EmptyCity(int cityIndex);
