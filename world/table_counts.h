#pragma once

// Sizes of the fixed world tables that records index into; a stored index runs 0 .. count - 1.
constexpr int kCityCount = 40;
constexpr int kForceCount = 40;
constexpr int kDistrictCount = 40;

// The last four force ids are the slots of forces founded by new officers at game start.
constexpr int kNewForceSlots = 4;
constexpr int kFirstNewForce = kForceCount - kNewForceSlots;
