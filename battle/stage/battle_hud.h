#pragma once

#include <cstdint>

#include "blit/rect.h"

struct BattleState;

constexpr int kUnitMarkerCategories = 4;
constexpr int kUnitMarkerKinds = 4;

// The unit marker of an army category (0-3), a kind (the unit type) and a flag (0 or 1): an
// image id, or -1 past the table's end (category 3 with kind 4).
int GetUnitMarkerImage(int category, int kind, int flag);
// The route arrow image of one route step (dx, dy each -1..1).
int GetRouteArrowImage(int dx, int dy);
// Opacity 127-255 of the pause picture: a one-second triangle over the last tick time.
int GetPausePictureOpacity(uint32_t lastTickTime);

// The music branch: stored, and a change is passed to the music player.
void SetBgmBranch(BattleState* state, int key);
// Once per frame: the branch follows the secret plans and the battlefield.
void UpdateBattleMusic(BattleState* state);

// The cursor over the battle: 0 the arrow, 1 an enemy unit, 2 an enemy gate, 3 the enemy's camp,
// 4 the own camp, 5 open ground of the own camp, for a player with units selected.
enum BattleCursorShape : int {
    kCursorNormal = 0,
    kCursorEnemyUnit = 1,
    kCursorEnemyGate = 2,
    kCursorEnemyCamp = 3,
    kCursorOwnCamp = 4,
    kCursorOwnGround = 5,
};
// The shape the pointer at a client point asks for (the hover of units and map objects as last
// updated); the arrow outside the client area or over a window.
int ChooseBattleCursorShape(const BattleState* state, int clientX, int clientY);
// Once per frame after the tick: the shape of the pointer where it is.
void UpdateBattleCursor(BattleState* state);
void SetBattleCursorShape(int shape);
int GetBattleCursorShape();

// The gauges over the field: the two reserve gauges over the camps and one durability gauge over
// each of the first four gates. Made with the battle windows (their pictures must be held).
constexpr int kDurabilityGauges = 4;
int CreateBattleHudGauges();
void ReleaseBattleHudGauges();
// Shown with the HUD; a durability gauge only while its gate stands.
void ShowBattleHudGauges(int on);
// Each frame: at their objects' screen places, with the reserve and the durability.
void UpdateBattleHudGauges();
// Where the gauges the HUD shows this frame stand on screen (their objects' places now), for the
// labels to keep off; at most kHudGaugeRects.
constexpr int kHudGaugeRects = 2 + kDurabilityGauges;
int ShownHudGaugeRects(Rect* out);
class CBarWithNumber;
const CBarWithNumber& GetReserveGauge(int side);
const CBarWithNumber& GetDurabilityGauge(int n);

// Route arrows along the selected unit's route, placed once a second of frame time.
constexpr int kRouteArrowEffects = 64;
constexpr int kRouteArrowSegments = 32;
constexpr int32_t kRouteArrowPeriod = 1000;
void ResetRouteArrows();
void ShowRouteArrows(BattleState* state, int32_t frameTime);
int32_t GetRouteArrowTimer();
// Arrows now playing; out (may be none) gets their images (7-14) in route order.
int CountRouteArrows(int* images = nullptr, int capacity = 0);
