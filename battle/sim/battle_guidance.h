#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

struct BattleState;

constexpr int kAdviceSteps = 47;
constexpr int kAdvisorOutsideArmyBattles = 194;

// The message of advice step s (0-46) for the touch-operation option and the map kind (maps 45
// to 47 name the player's army); -1 outside the steps.
int GetAdviceMessageId(int step, int touch, int specialMap);
// Shows an advice step once per battle in a sample battle with the tutorial on: queues the
// advisor's message (steps 45 and 46 are only marked) and answers its id, or -1 when nothing is
// shown.
int ShowAdviceStep(BattleState* state, int step, int guideImage);
int IsAdviceStepDue(const BattleState* state, int step);
// The text of an advice message; with the army address (maps 45 to 47) its first "%s" names the
// player's army ("…殿"). Returns the buffer or the message's own text; "" without one.
const char* FormatAdviceText(const BattleState* state, int messageId, int nameFlag, char* buffer, int capacity);
// The player's army as the advice names it: "%s殿", a name of 10 bytes or more cut to 9 and "…".
void FormatArmyAddress(const char* name, char* out, int capacity);
// 1 when guidance may run at all: a sample battle, not online, the tutorial switch on.
int IsGuidanceOn(const BattleState* state);

// Chooses the advisor who speaks the guidance (and the war council's advice): person 194 outside
// army battles; in an army battle the wisest officer at hand in the player's ruler's corps who may
// speak to him (with onlyUnitLeaders: among those leading a unit still in the battle), else 1350.
// Stores the advisor and the ruler in the state; returns the advisor.
int PickBattleAdvisor(BattleState* state, int onlyUnitLeaders);

// The guidance sequences; each queues its directions only while its first step is due.
void StartTutorialGuidance(BattleState* state);
void RunTacticGuidance(BattleState* state);
void RunEngagementGuidance(BattleState* state, BattlePoint place);
void RunPlanReadyGuidance(BattleState* state);
void RunSelectionHelpGuidance(BattleState* state);
// control: the screen point of the command window's control the player used.
void RunCommandWindowGuidance(BattleState* state, int32_t controlX, int32_t controlY);
void RunTargetAttackGuidance(BattleState* state, BattlePoint target);
void RunCaptureGuidance(BattleState* state);
// The first enemy unit the player's side sights.
void RunSightingGuidance(BattleState* state, BattlePoint unit);
// The first selection (at the first selected unit), and the selection help for two or more.
void RunSelectionGuidance(BattleState* state, BattlePoint firstSelected, int selectedCount);
// The player's first move order, at the first ordered unit.
void RunFirstMoveGuidance(BattleState* state, BattlePoint firstUnit);
// The player's side took a fort.
void RunFortGuidance(BattleState* state, BattlePoint fort);
void RunFortGuidanceAt(BattleState* state, int fortIndex);
// A unit of the battle was routed (step 13 and its help) or lost its troops (step 12).
void RunUnitBrokenGuidance(BattleState* state);
void RunLeaderOnlyGuidance(BattleState* state, BattlePoint unit);
// The decided battle's end reason is shown: the advisor's closing step.
void RunBattleEndGuidance(BattleState* state);
// After a finishing direction (a capture, a unit's fate) has run.
void RunAfterDirectionGuidance(BattleState* state);
