#include "battle/sim/battle_guidance.h"

#include "battle/sim/battle_state.h"

namespace {

constexpr int kFirstSpecialMap = 45;
constexpr int kLastSpecialMap = 47;

// Steps 33 to 46: {mouse city, mouse special, touch city, touch special}.
// clang-format off
constexpr int kLateSteps[kAdviceSteps - 33][4] = {
    {6404, 6424, 6406, 6426}, {6405, 6425, 6407, 6427}, {6408, 6428, 6409, 6429},
    {6410, 6430, 6411, 6431}, {6412, 6432, 6412, 6432}, {6413, 6433, 6414, 6434},
    {6415, 6435, 6416, 6436}, {6417, 6437, 6418, 6438}, {6419, 6439, 6420, 6440},
    {6422, 6442, 6422, 6442}, {6423, 6443, 6423, 6443}, {6421, 6441, 6421, 6441},
    {6446, 6446, 6446, 6446}, {6450, 6450, 6450, 6450},
};
// clang-format on

bool IsOnline(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

} // namespace

int GetAdviceMessageId(int step, int touch, int specialMap)
{
    if (step < 0 || step >= kAdviceSteps) {
        return -1;
    }
    if (step <= 32) {
        return (specialMap != 0 ? 6371 : 6338) + step;
    }
    return kLateSteps[step - 33][(touch != 0 ? 2 : 0) + (specialMap != 0 ? 1 : 0)];
}

int IsAdviceStepDue(const BattleState* s, int step)
{
    if (s == nullptr || step < 0 || step >= kAdviceSteps || s->sampleFlag == 0 || IsOnline(s) ||
        s->tutorialSwitch == 0) {
        return 0;
    }
    return (s->shownAdviceMask >> step) & 1u ? 0 : 1;
}

int ShowAdviceStep(BattleState* s, int step, int)
{
    if (IsAdviceStepDue(s, step) == 0) {
        return -1;
    }
    s->shownAdviceMask |= uint64_t(1) << step;
    const bool special = s->mapId >= kFirstSpecialMap && s->mapId <= kLastSpecialMap;
    return GetAdviceMessageId(step, s->touchOperation, special ? 1 : 0);
}
