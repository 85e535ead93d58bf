#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/screen_place.h"
#include "battle/sim/soldier_look.h"
#include "blit/rect.h"
#include "ui/sprite/sprite.h"

class CQorvuAnime;
class CQorvuSurface;
class CUnitFormation;
class CUnitSoldier;

constexpr int kMaxSoldierFigures = 3;
constexpr uint32_t kSoldierBodyPriority = 512;
constexpr uint32_t kSoldierShadowPriority = 256;

// One figure of a soldier on screen: its body and its shadow.
struct SoldierFigure {
    CQorvuSprite body;
    CQorvuSprite shadow;
    BattlePoint point;     // drawn position, 1/1024 units
    BattlePoint jitter;    // -5120 .. 5120
    int32_t direction = 0; // 0 .. 11
    int32_t phase = 0;     // ms, 0 .. 499
    int32_t directionOffset = 0;
    Rect source{};
    Rect screen{};
    FieldPoint anchor{};
    uint32_t depth = 0;
};

// The look of one soldier of a formation: which sheet, which motion, its fade and tint, and its
// figures' sprites. The soldier itself (battle/sim) holds only its movement.
class CSoldierFigures {
public:
    CSoldierFigures() = default;
    ~CSoldierFigures() { Release(); }
    CSoldierFigures(const CSoldierFigures&) = delete;
    CSoldierFigures& operator=(const CSoldierFigures&) = delete;

    // Type 0..5 (5 the leader); the sprites go into the top screen layer. 0 when the soldier has no
    // formation or a sprite cannot be linked.
    int Init(CUnitSoldier* soldier, int type, int seed, CQorvuSurface* shadow);
    // Out of their layer; the look forgets its soldier.
    void Release();
    // One frame: fade, motion, animation, placing and the sprites. tickRan: a simulation tick ran in
    // this frame; subTick 0..256 between the last two ticks; ms the frame's game milliseconds.
    void Update(bool tickRan, int subTick, int32_t ms);
    void Hide();
    // The pose of what the soldier does now, from the start of its cycle (after a direction held
    // the figures, or when their look was built anew).
    void RefreshPose();
    // The motion given from the start of its cycle, until what he does next is chosen.
    void StrikePose(int motion);

    // Whether a screen point lies in (HitTest), or a screen rectangle touches (IntersectsRect), the
    // first figure's rectangle, edges included; never for a dead soldier or one of a unit out of
    // the battle.
    int HitTest(FieldPoint point) const;
    int IntersectsRect(const Rect& rect) const;
    CUnitSoldier* GetSoldier() const { return m_soldier; }
    int GetType() const { return m_type; }
    int GetMotion() const { return m_motion; }
    int GetFigureCount() const { return m_figureCount; }
    const SoldierFigure& Figure(int i) const { return m_figures[i]; }
    // The figures were placed on the screen at least once since Init: before that their anchors
    // say nothing of where the soldier stands.
    bool IsLaidOut() const { return m_laidOut; }
    // Where the soldier is drawn this frame, between his last two ticks (kept while he lies dead).
    BattlePoint GetDrawnPosition() const { return m_drawn; }
    uint8_t GetShownAlpha() const { return m_fade.shown; }
    const SoldierFade& GetFade() const { return m_fade; }
    // The animation elapsed time (ms): tests.
    int32_t GetElapsed() const { return m_elapsed; }

private:
    // What the soldier does next; cycleEnded: his animation came round this frame. True when the
    // motion changed (its cycle starts again).
    bool ChooseMotion(bool moving, bool tickRan, bool cycleEnded);
    void RequestMotion(int motion, bool loop);
    bool BindSheet();
    void FireAtHit(int32_t before, int row);
    void KickUpDust();
    // The length of an animation row in the given direction's column; 0 without one.
    int32_t RowDuration(int row, int direction) const;

    CUnitSoldier* m_soldier = nullptr;
    int32_t m_type = 0;
    int32_t m_figureCount = 1;
    int32_t m_sheet = -1;
    const CQorvuAnime* m_anime = nullptr;
    CQorvuSurface* m_sheetSurface = nullptr;
    CQorvuSurface* m_shadowSurface = nullptr;
    int32_t m_motion = kMotionStand;
    int32_t m_requested = kMotionStand;
    bool m_loop = true;
    bool m_requestedLoop = true;
    int32_t m_elapsed = 0;
    SoldierFade m_fade{0, 0, 0, 255};
    bool m_down = false; // the soldier was killed or dead at the last frame
    bool m_laidOut = false;
    BattlePoint m_drawn{}; // where the figures stood this frame; kept while he lies dead
    uint32_t m_tint = 0x40404040u;
    SoldierFigure m_figures[kMaxSoldierFigures];
};

// The sheet index of a soldier type: type x 8 + reduced view x 4 + camp colour (0..3).
int SoldierSheetIndex(int type, int reduced, int campColour);
// The camp colour of a unit slot: the army category of its slot group.
int CampColourOfSlot(int slot);
// The world offset of figure i of a soldier with count figures (1/1024 units).
BattlePoint SoldierFigureOffset(int count, int i);
