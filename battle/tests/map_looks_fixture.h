#pragma once

#include "battle/sim/map/map_looks.h"
#include "battle/stage/stage_map_looks.h"

// The stage's map sprites for the holder's life, as the engine's start-up installs them; the none
// looks again after.
class ScopedMapLooks {
public:
    ScopedMapLooks() { InstallMapLooks(); }
    ~ScopedMapLooks() { SetMapLooks(nullptr); }
    ScopedMapLooks(const ScopedMapLooks&) = delete;
    ScopedMapLooks& operator=(const ScopedMapLooks&) = delete;
};
