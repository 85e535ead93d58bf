#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

namespace ovgl {
class IMemoryAllocator;
}
class CSoldierFigures;
class CUnitBannerSet;
class CUnitLabel;
class CImageSprite;
class CQorvuSprite;
class CUnitFormation;
struct TacticFacts;
struct FieldPoint;
struct Rect;
class CEffectAnime;

constexpr uint32_t kBattleBackdropPriority = 8; // under the map picture (16)

// What an attended battle shows of its units over the map picture: every soldier's figures and
// shadows, the leaders' banners, and a plain ground under the map so no earlier screen shows through.
// Built after the units, stepped every frame, released with the scene; an unattended battle has none.
// 0 when the looks cannot be made (the battle then runs with what was made).
int CreateBattleLooks(ovgl::IMemoryAllocator* heap);
void ReleaseBattleLooks();
// Every frame, after the units' tick (also while a direction freezes the battle).
void UpdateBattleLooks();
// Every frame: the map objects' sprites at the view before the tick, the projectiles after it
// (the first pool by the battle's time, the second by the frame's).
void PlaceBattleObjectLooks();
void StepBattleProjectiles();
int AreBattleLooksBuilt();
// Every label over its leader's figure at once, and every soldier in the pose of what he does now:
// after a direction held the field, so nothing slides or finishes an old motion.
void PlaceAllUnitLabels();
void RefreshAllSoldierPoses();
// What of a unit the pointer is on, for the player's selection: the key of the hit (0 none), with
// the unit's under-cursor bit set on a hit. A label (when labels are allowed) wins over the
// figures; among figures the one nearer the viewer (lower on screen) has the larger key. Units not
// shown to the player, waiting at home or defeated are never hit.
int HitTestUnit(FieldPoint point, CUnitFormation& unit, int labels);
// The same for a screen rectangle: 1 when it meets the unit's label or one of its soldiers.
int RectTestUnit(CUnitFormation& unit, const Rect& rect);
// A unit changed its type: its label is made again for the new type and its leader strikes a pose.
void RefreshUnitLookAfterTypeChange(CUnitFormation& unit);

// Every unit's label hidden (mode 0) or shown again (any other).
void SetAllUnitLabelModes(int mode);

// Where a unit's leader is drawn this frame (1/1024 units); his position when no figure of him
// is built.
BattlePoint LeaderDrawnPosition(const CUnitFormation& unit);

// Tests and the presentation.
const CSoldierFigures* GetSoldierFigures(int unitSlot, int soldierIndex);
int GetSoldierFiguresCount(int unitSlot);
// The look of a unit's leader soldier; none before the looks are built or without a leader.
const CSoldierFigures* GetLeaderFigures(const CUnitFormation& unit);
CUnitBannerSet* GetBattleBanners();
// The label over a unit slot; none when it has none.
const CUnitLabel* GetUnitLabel(int unitSlot);
// A unit's goal marker (i = -1) and its route markers 0..9; none when the unit has none.
const CImageSprite* GetRouteMarker(int unitSlot, int i);
// The status animation looping over a unit's leader (confused, weakened, strengthened); none.
const CEffectAnime* GetStatusAnimation(int unitSlot);
// The banner of a unit slot; -1 for none.
int GetUnitBanner(int unitSlot);
const CQorvuSprite& GetBattleBackdrop();
// The ground colour under the map covers a screen of the new size.
void FitBattleBackdrop(int width, int height);
// A tactic raised or lowered the figures of target: its markers pop up over the unit one after
// another (nothing in an unattended battle).
void ShowTacticMarkers(const CUnitFormation& target, const CUnitFormation& source, const TacticFacts& facts);
// One status marker (0-19) over the unit's leader, queued behind its others; none when nothing
// is shown (an unattended battle, no leader, no such marker or picture).
CEffectAnime* ShowUnitStatusMarker(const CUnitFormation& unit, int marker);
// Damage dealt to a unit pops up as digits at its label, line 0 and the lines below it; 0 when
// nothing is shown (an unattended battle, a unit the player does not see, no digits).
int ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line = 0);
// A fort changed hands before the player: its flag (taken or lost) rises or sinks at the screen
// point and fades; none when nothing is shown.
CEffectAnime* ShowFortMarker(int captured, const FieldPoint& screen);
// The unit's alpha step of a frame (previous, target and drawn alpha).
void StepUnitAlpha(CUnitFormation& unit, bool tickRan, int subTick);
