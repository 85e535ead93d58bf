#include "battle/sim/map/battle_coords.h"

#include <gtest/gtest.h>
