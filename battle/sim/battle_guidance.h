#pragma once

struct BattleState;

constexpr int kAdviceSteps = 47;

// The message of advice step s (0-46) for the touch-operation option and the map kind (maps 45
// to 47 name the player's army); -1 outside the steps.
int GetAdviceMessageId(int step, int touch, int specialMap);
// Shows an advice step once per battle in a sample battle with the tutorial on: the message id,
// or -1 when nothing is shown. The advice direction is queued by the directions when they run.
int ShowAdviceStep(BattleState* state, int step, int guideImage);
int IsAdviceStepDue(const BattleState* state, int step);
