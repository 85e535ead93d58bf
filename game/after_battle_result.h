#pragma once

#include <cstdint>

// What the after-battle report of a watched battle shows: per army slot (0 side 0 main, 1 side 0
// reinforcements, 2 side 1 main, 3 side 1 reinforcements) the armies' figures and the officers
// captured and killed. The id arrays belong to the caller and stay valid while the report runs.
struct AfterBattleResult {
    static constexpr int kArmySlots = 4;
    enum Figure : int { kStartTroops, kRemaining, kWounded, kDamage, kFoodGained, kFigures };

    int32_t reinforced[2] = {};
    int32_t playerSide = 0;
    int32_t showNoticeOnce = 0;                  // message 5291 once when the report opens
    int32_t armies[2][2] = {{-1, -1}, {-1, -1}}; // by side: main, reinforcement army id
    int32_t figures[kArmySlots][kFigures] = {};
    const int32_t* captured[kArmySlots] = {};
    int32_t capturedCount[kArmySlots] = {};
    const int32_t* killed[kArmySlots] = {};
    int32_t killedCount[kArmySlots] = {};
};
