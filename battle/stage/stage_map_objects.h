#pragma once

class IMapObjectPort;

// What the map objects show, play and do to the units in the running game
// (battle/sim/map/map_object_port.h); app/ installs it at start-up.
IMapObjectPort& GetStageMapObjectPort();
void InstallMapObjectPort();
