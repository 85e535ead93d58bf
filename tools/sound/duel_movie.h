#pragma once

#include <cstdint>

namespace qvsound {

// The single-combat movie: two mounted duellists on a plain at dusk, behind the duel window.
// Side 0 rides on the left (the player's officer), side 1 on the right; each chapter stages one
// moment of the duel (riding in, waiting, the charges of the outcomes, a fall, the result).

// One duellist at a moment: his place across the frame (0 the left edge, 1 the right), which way
// he faces (+1 right, -1 left), how far he leans into a charge and how high his spear is (0..1),
// how far he has been thrown from the saddle (0 upright, 1 on the ground).
struct DuelRiderPose {
    float x = 0;
    float facing = 1;
    float lean = 0;
    float raise = 0;
    float fall = 0;
};
DuelRiderPose GetDuelRiderPose(int side, int chapter, float t);

// A blow landing in a chapter at moment t: where (across the frame) and how bright (0 none).
struct DuelBlow {
    float x = 0;
    float strength = 0;
};
DuelBlow GetDuelBlow(int chapter, float t);

// The duellists' armour, by side, as the window's side plates have them.
constexpr uint32_t kDuelArmourColour[2] = {0xFF3858B8, 0xFFB83830};

// Frame at `ms` of the movie of a pair of sexes (bit 0 the left duellist is a man, bit 1 the
// right one), in the movie's own colour, into argb (width * height).
void DrawSingleCombatFrame(int sexes, uint32_t hue, int width, int height, int64_t ms, uint32_t* argb);

} // namespace qvsound
