// The trail's direction follows the speed setting.
#include <gtest/gtest.h>

#include "battle/stage/projectiles.h"

TEST(ProjectileTrail, TheDirectionIsTheMeanOfTheLastEightShiftedBySpeedEntries)
{
    // Newest at index 5, then 4, 3, ... around the ring.
    FieldPoint history[8];
    const int x[8] = {10, 20, 30, 40, 50, 100, 60, 70}; // by index
    for (int i = 0; i < 8; ++i) {
        history[i] = FieldPoint{x[i], -x[i]};
    }
    struct Case {
        int speed, x;
    };
    const Case cases[] = {
        {0, 380 / 8},                  // all eight
        {1, (100 + 50 + 40 + 30) / 4}, // the newest four
        {2, (100 + 50) / 2},
        {3, 100}, // at least one
    };
    for (const Case& c : cases) {
        const FieldPoint d = AverageTrailDirection(history, 5, c.speed);
        EXPECT_EQ(d.x, c.x) << "speed " << c.speed;
        EXPECT_EQ(d.y, -c.x) << "speed " << c.speed;
    }
}
