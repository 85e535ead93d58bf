#pragma once

// The map's sprites as the running game shows them (battle/sim/map/map_looks.h); app/ and the
// fixtures that show a map install them.
void InstallMapLooks();
