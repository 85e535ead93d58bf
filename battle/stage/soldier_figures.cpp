#include "battle/stage/soldier_figures.h"

#include <algorithm>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/projectiles.h"
#include "battle/stage/unit_slot.h"
#include "blit/surface.h"
#include "host/clock.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/anime_manager.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/sprite_manager.h"
#include "world/random.h"

namespace {

constexpr int32_t kFigureOffset = 20'480;
constexpr int32_t kJitter = 5'120;
constexpr int32_t kRunPerTick = 15'360;    // faster than this a tick, a soldier runs
constexpr int32_t kShortHitReach = 71'680; // the sparks of a blow fly at most 70 units
constexpr uint32_t kDepthLowered = 1'024;
constexpr uint8_t kShadowAlpha = 127;
constexpr uint8_t kHiddenShadowAlpha = 79;
constexpr int kSelectedPulseRange = 112;
constexpr int kEffectDust = 12;
constexpr int kEffectSplash = 13;
constexpr int kEngineShot = 6; // the projectile of a siege engine, heard as it leaves
constexpr int kSoundEngineShot = 140;

// A look-only hash: the figures' phases and places never touch the battle's random numbers.
uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

BattlePoint Add(BattlePoint a, BattlePoint b)
{
    return BattlePoint{a.x + b.x, a.y + b.y};
}

} // namespace

int SoldierSheetIndex(int type, int reduced, int campColour)
{
    return std::clamp(type, 0, kSoldierTypes - 1) * 8 + (reduced != 0 ? 4 : 0) + std::clamp(campColour, 0, 3);
}

int CampColourOfSlot(int slot)
{
    return std::clamp(int(GetBattleState()->armyCategories[(slot >> 3) & 3]), 0, 3);
}

BattlePoint SoldierFigureOffset(int count, int i)
{
    if (count <= 1) {
        return BattlePoint{};
    }
    static constexpr BattlePoint kOffsets[kMaxSoldierFigures] = {
        {-kFigureOffset, 0}, {kFigureOffset, kFigureOffset}, {kFigureOffset, -kFigureOffset}};
    return kOffsets[std::clamp(i, 0, kMaxSoldierFigures - 1)];
}

int CSoldierFigures::Init(CUnitSoldier* soldier, int type, int seed, CQorvuSurface* shadow)
{
    Release();
    if (soldier == nullptr || soldier->unit == nullptr) {
        return 0;
    }
    m_soldier = soldier;
    m_type = std::clamp(type, 0, kSoldierTypes - 1);
    m_figureCount = SoldierFigureCount(m_type);
    m_shadowSurface = shadow;
    m_motion = m_requested = kMotionStand;
    m_elapsed = 0;
    m_fade = SoldierFade{0, 0, 0, 255}; // fades in with its first ticks
    m_tint = 0x40404040u;
    m_down = soldier->IsDown();
    m_laidOut = false;
    m_drawn = soldier->position;
    const int direction = GetDirectionIndex12(soldier->unit->heading);
    for (int i = 0; i < m_figureCount; ++i) {
        SoldierFigure& f = m_figures[i];
        const uint32_t h = Mix(uint32_t(seed) * 3u + uint32_t(i));
        f.phase = int32_t(h % 500u);
        if (m_type != 3 && m_type != 4) {
            f.jitter = BattlePoint{kJitter - int32_t(Mix(h + 1) % uint32_t(2 * kJitter)),
                                   kJitter - int32_t(Mix(h + 2) % uint32_t(2 * kJitter))};
            f.directionOffset = int32_t(Mix(h + 3) % 2u);
        }
        f.point = Add(soldier->position, Add(SoldierFigureOffset(m_figureCount, i), f.jitter));
        f.direction = direction;
    }
    if (!BindSheet()) {
        return 1; // no sheet: a soldier without sprites
    }
    for (int i = 0; i < m_figureCount; ++i) {
        SoldierFigure& f = m_figures[i];
        f.body.SetSurface(m_sheetSurface, kSoldierBodyPriority, nullptr, int32_t(BlitOp::Blend));
        f.body.m_desc.depthTest = 1;
        f.body.m_desc.depthWrite = 1;
        f.body.SetAlpha(0);
        f.body.SetVisible(1);
        if (AddSpriteToTopScreen(&f.body) == 0) {
            Release();
            return 0;
        }
        if (m_shadowSurface != nullptr) {
            f.shadow.SetSurface(m_shadowSurface, kSoldierShadowPriority, nullptr, int32_t(BlitOp::Blend));
            f.shadow.m_desc.depthTest = 1;
            f.shadow.SetAlpha(0);
            f.shadow.SetVisible(1);
            if (AddSpriteToTopScreen(&f.shadow) == 0) {
                Release();
                return 0;
            }
        }
    }
    return 1;
}

bool CSoldierFigures::BindSheet()
{
    if (m_soldier == nullptr) {
        return false;
    }
    const int sheet =
        SoldierSheetIndex(m_type, GetBattleMapView().zoomLevel == 1 ? 1 : 0, CampColourOfSlot(m_soldier->unit->slot));
    if (sheet == m_sheet && m_sheetSurface != nullptr) {
        return true;
    }
    CQorvuSurface* surface = GetUnitEffectPicture(0, sheet);
    const CQorvuAnime* anime = GetUnitEffectAnime(0, sheet);
    if (surface == nullptr || anime == nullptr || anime->m_rows == 0) {
        return false;
    }
    m_sheet = sheet;
    m_sheetSurface = surface;
    m_anime = anime;
    for (int i = 0; i < m_figureCount; ++i) {
        m_figures[i].body.m_desc.source = surface;
    }
    return true;
}

void CSoldierFigures::Release()
{
    for (SoldierFigure& f : m_figures) {
        f.body.RemoveFromManager();
        f.shadow.RemoveFromManager();
        f.body.ResetState();
        f.shadow.ResetState();
    }
    m_soldier = nullptr;
    m_sheet = -1;
    m_sheetSurface = nullptr;
    m_anime = nullptr;
}

void CSoldierFigures::Hide()
{
    for (int i = 0; i < m_figureCount; ++i) {
        m_figures[i].body.SetVisible(0);
        m_figures[i].shadow.SetVisible(0);
    }
}

void CSoldierFigures::RequestMotion(int motion, bool loop)
{
    m_requested = motion;
    m_requestedLoop = loop;
}

bool CSoldierFigures::ChooseMotion(bool moving, bool tickRan, bool cycleEnded)
{
    const CUnitSoldier& s = *m_soldier;
    const CUnitFormation& u = *s.unit;
    const bool shoots = (u.flags & kUnitShooting) != 0;
    const IBtlFocusableObj* fought = u.GetFoughtObject();
    if ((s.flags & kSoldierDead) != 0 && u.ActionCode() != kActionWithdrawn) {
        RequestMotion(kMotionFall, false);
    } else if ((s.flags & kSoldierHidden) != 0) {
        return false; // out of the ranks alive (withdrawn, or not yet needed): he only fades
    } else if (m_motion == kMotionFall) {
        // Down he stays, until his unit's new men raise him.
    } else if (moving) {
        const BattlePoint step{s.position.x - s.previousPosition.x, s.position.y - s.previousPosition.y};
        RequestMotion(VectorLength(step) > kRunPerTick ? kMotionRun : kMotionWalk, true);
    } else if ((u.flags & kUnitCharging) != 0) {
        RequestMotion(kMotionRush, true);
    } else if ((s.flags & kSoldierFront) == 0) {
        if (m_motion == kMotionPose) {
            if (cycleEnded) {
                RequestMotion(kMotionStand, true);
            }
        } else if (s.target != nullptr && (s.flags & kSoldierSiege) != 0) {
            // The siege crew's own place works its engine at what it aims at.
            RequestMotion(shoots ? kMotionShoot : kMotionAttack, true);
        } else if (fought == nullptr) {
            RequestMotion(kMotionStand, true);
        } else if (m_type == 3) {
            RequestMotion(kMotionAttack, true);
        } else if (cycleEnded) {
            // Behind the front a blow now and then: after a blow, or at random, a rest.
            const bool rest = m_motion == kMotionAttack ||
                              SeededRandom(2, s.previousPosition.x, 2, int32_t(host::TimeGetTime()), 0) == 0;
            RequestMotion(rest ? kMotionStand : (shoots ? kMotionShoot : kMotionAttack), true);
        }
    } else if (cycleEnded) {
        // The front line strikes every cycle, and stands ready while nothing is fought.
        RequestMotion(fought == nullptr ? kMotionPose : (shoots ? kMotionShoot : kMotionAttack), true);
    }
    if (m_requested == m_motion) {
        return false;
    }
    // Starting or stopping a walk waits for a tick, so a frame between two ticks does not flicker.
    if ((m_motion == kMotionWalk || m_requested == kMotionWalk) && !tickRan) {
        return false;
    }
    m_motion = m_requested;
    m_loop = m_requestedLoop;
    m_elapsed = 0;
    return true;
}

void CSoldierFigures::RefreshPose()
{
    if (m_soldier == nullptr || m_soldier->unit == nullptr) {
        return;
    }
    const CUnitSoldier& s = *m_soldier;
    const bool moving = !(s.position == s.previousPosition) && (s.flags & kSoldierHidden) == 0;
    ChooseMotion(moving, true, true);
    m_motion = m_requested;
    m_loop = m_requestedLoop;
    m_elapsed = 0;
}

int CSoldierFigures::HitTest(FieldPoint p) const
{
    return IntersectsRect(Rect{p.x, p.y, 0, 0});
}

int CSoldierFigures::IntersectsRect(const Rect& r) const
{
    if (m_soldier == nullptr || m_soldier->unit == nullptr || (m_soldier->flags & kSoldierDead) != 0 ||
        (m_soldier->unit->flags & kUnitOutOfBattle) != 0) {
        return 0;
    }
    const Rect& f = m_figures[0].screen;
    return r.x <= f.x + f.w && f.x <= r.x + r.w && r.y <= f.y + f.h && f.y <= r.y + r.h ? 1 : 0;
}

void CSoldierFigures::StrikePose(int motion)
{
    m_motion = m_requested = std::clamp(motion, 0, kSoldierMotions - 1);
    m_loop = m_requestedLoop = m_motion != kMotionFall;
    m_elapsed = 0;
}

void CSoldierFigures::Update(bool tickRan, int subTick, int32_t ms)
{
    if (m_soldier == nullptr || m_soldier->unit == nullptr) {
        return;
    }
    CUnitSoldier& s = *m_soldier;
    const CUnitFormation& u = *s.unit;
    const bool gone = (s.flags & kSoldierHidden) != 0;
    const bool dead = (s.flags & kSoldierDead) != 0;
    if (m_down && !s.IsDown()) {
        // Up again with his unit's new men: he stands, facing the way every new soldier faces, and
        // in the look of his unit's kind when it changed while he lay.
        if ((s.flags & kSoldierLeader) == 0 && s.type != m_type) {
            m_type = std::clamp(int(s.type), 0, kSoldierLeaderType - 1);
            BindSheet();
        }
        m_motion = m_requested = kMotionStand;
        m_loop = m_requestedLoop = true;
        m_elapsed = 0;
        const int facing = GetDirectionIndex12(BattlePoint{32768, 0});
        for (int i = 0; i < m_figureCount; ++i) {
            m_figures[i].direction = facing;
        }
    }
    m_down = s.IsDown();
    if (tickRan && (s.flags & kSoldierJumped) != 0) {
        // Back at the formation from afar: the figure fades in where it now stands.
        m_fade.shown = m_fade.previous = m_fade.fade = 0;
        s.flags &= ~uint32_t(kSoldierJumped);
    }
    if (tickRan) {
        // An ambush's men stand dimmed, and show whole while the pointer is on their unit.
        const bool dimmed = (u.flags & kUnitHidden) != 0 && (u.interfaceFlags & kUiHovered) == 0;
        StepSoldierFade(&m_fade, dead ? uint32_t(kLookDead) : (gone ? uint32_t(kLookKilled) : 0u), dimmed);
    }
    InterpolateSoldierAlpha(&m_fade, subTick);
    const BattlePoint delta{s.position.x - s.previousPosition.x, s.position.y - s.previousPosition.y};
    const int f256 = std::clamp(subTick, 0, 256);
    if (!dead) {
        // The dead lie where they fell, whatever becomes of their place in the ranks. Also while
        // the figures are unseen: the camera follows where a leader is drawn.
        m_drawn = BattlePoint{s.previousPosition.x + int32_t(int64_t(delta.x) * f256 / 256),
                              s.previousPosition.y + int32_t(int64_t(delta.y) * f256 / 256)};
    }
    const uint8_t unitAlpha = u.IsInUse() ? u.alpha : 0;
    const uint8_t body = std::min({m_fade.shown, m_fade.flash, unitAlpha});
    const uint8_t shadow =
        std::min({m_fade.shown, (u.flags & kUnitHidden) != 0 ? kHiddenShadowAlpha : kShadowAlpha, unitAlpha});
    if (body == 0 || !BindSheet()) {
        Hide();
        return;
    }
    const bool moving = delta.x != 0 || delta.y != 0;
    const BattlePoint drawn = m_drawn;
    for (int i = 0; i < m_figureCount; ++i) {
        m_figures[i].point = Add(drawn, Add(SoldierFigureOffset(m_figureCount, i), m_figures[i].jitter));
    }
    // The motion's cycle runs on; its hit lands as it passes, and as it comes round the soldier
    // chooses what he does next.
    int row = SoldierMotionRow(m_type, m_motion);
    const int32_t before = m_elapsed;
    const uint32_t lunge = (s.flags & kSoldierPushed) != 0 ? uint32_t(kLookLunge) : 0u;
    m_elapsed += SoldierAnimationStep(m_type, m_motion, lunge, std::max(0, ms));
    const int32_t cycle = RowDuration(row, m_figures[0].direction);
    const int32_t phase = m_figures[0].phase;
    const bool cycleEnded = cycle > 0 && (phase + before) / cycle != (phase + m_elapsed) / cycle;
    if (!gone) {
        FireAtHit(before, row);
    }
    if (ChooseMotion(moving && !gone, tickRan, cycleEnded)) {
        row = SoldierMotionRow(m_type, m_motion);
    }
    FigureAim aim;
    aim.movement = delta;
    aim.motion = m_motion;
    const IBtlFocusableObj* foe = s.target != nullptr ? s.target : u.GetFoughtObject();
    if (foe != nullptr) {
        aim.hasTarget = true;
        aim.targetIsSoldier = foe->GetKind() == kBtlObjSoldier;
        foe->GetPosition(&aim.target);
    }
    aim.soldier = s.position;
    aim.leader = u.leaderSoldier != nullptr ? u.leaderSoldier->previousPosition : s.position;
    aim.formationMoving = (u.flags & kUnitMoving) != 0;
    aim.formationHeading = u.heading;
    const FigureFacingResult aimed = FigureFacing(aim);
    const bool keep = aimed.facing.x == 0 && aimed.facing.y == 0;
    const int wanted = keep ? 0 : GetDirectionIndex12(aimed.facing);
    const uint32_t tint =
        // A selected unit's soldiers brighten and dim with the selection pulse the slots share; a
        // struck one's light up with its hit flash.
        StepSoldierTint(m_tint, SoldierBrightnessTarget(SoldierBrightnessInput{
                                    false, u.interfaceFlags, BtlUnitSlot::GetPulseAlpha(kSelectedPulseRange),
                                    u.hitFlashRemaining, u.hitFlashTotal}));
    m_tint = tint;
    for (int i = 0; i < m_figureCount; ++i) {
        SoldierFigure& f = m_figures[i];
        // A fallen or withdrawn soldier turns no more, and one standing ready in his pose keeps his facing.
        if (tickRan && !gone && m_motion != kMotionPose) {
            const int offset = aimed.byHeading && m_motion == kMotionStand ? f.directionOffset : 0;
            f.direction = keep ? f.direction : TurnDirectionToward(f.direction, (wanted + offset) % 12);
        }
        int32_t source[4] = {};
        int32_t ox = 0;
        int32_t oy = 0;
        // A motion that does not loop (a fall) plays once and stays on its last frame.
        const int32_t d = RowDuration(row, f.direction);
        const int32_t time = m_loop ? f.phase + m_elapsed : std::max(0, SoldierCycleTime(m_elapsed, f.phase, d, 0) - 1);
        if (FindAnimationFrame(m_anime, f.direction, row, time, m_loop ? 1 : 0, source, &ox, &oy) != 0) {
            f.source = Rect{source[0], source[1], source[2], source[3]};
        }
        const ScreenPlace place = BattlePosToScreen(f.point);
        f.anchor = place.point;
        f.depth = place.depth > kDepthLowered ? place.depth - kDepthLowered : 1;
        f.screen = Rect{f.anchor.x - ox, f.anchor.y - oy, f.source.w, f.source.h};
        f.body.SetSourceRect(f.source);
        f.body.PlaceIfChanged(f.screen);
        f.body.SetAlpha(body);
        f.body.m_desc.tint = tint;
        f.body.m_desc.constDepth = f.depth > 2 ? f.depth - 2 : 1;
        f.body.SetVisible(1);
        if (m_shadowSurface != nullptr) {
            const int32_t w = m_shadowSurface->Width();
            const int32_t h = m_shadowSurface->Height();
            f.shadow.PlaceIfChanged(Rect{f.anchor.x - w / 2, f.anchor.y - h / 2, w, h});
            f.shadow.SetAlpha(shadow);
            f.shadow.m_desc.constDepth = f.depth;
            f.shadow.SetVisible(1);
        }
    }
    m_laidOut = true;
    if (!gone && cycleEnded) {
        KickUpDust();
    }
}

int32_t CSoldierFigures::RowDuration(int row, int direction) const
{
    if (m_anime == nullptr || m_anime->m_index == nullptr || row < 0 || row >= m_anime->m_rows ||
        m_anime->m_columns <= 0) {
        return 0;
    }
    const int column = std::clamp(direction, 0, m_anime->m_columns - 1);
    return int32_t(m_anime->m_index[row * m_anime->m_columns + column].frameCount) * kAnimeFrameMs;
}

// The rear rows of a running unit kick up dust now and then, as a run cycle comes round; in
// water (cells of group 0x1000) it splashes instead.
void CSoldierFigures::KickUpDust()
{
    const CUnitFormation& u = *m_soldier->unit;
    if (m_motion != kMotionRun || GetBattleState()->paused != 0 || m_soldier->row < u.rowCount - 2) {
        return;
    }
    // A look only: the clock may take part.
    if (SeededRandom(1, m_soldier->previousPosition.x, 0, int32_t(host::TimeGetTime()), 0) != 0) {
        return;
    }
    const SoldierFigure& f = m_figures[0];
    const bool water = (GetBattleField().GetCellFlags(m_soldier->position) & kCellGroup1000) != 0;
    StartEffectAnime(water ? kEffectSplash : kEffectDust, f.anchor, water ? f.depth + 1 : f.depth, 0, 0);
}

// The hit of an attack cycle: arrows and stones leave from the figures toward the fought object.
void CSoldierFigures::FireAtHit(int32_t before, int row)
{
    const CUnitSoldier& s = *m_soldier;
    const CUnitFormation& u = *s.unit;
    const IBtlFocusableObj* fought = u.GetFoughtObject();
    // His own target, else what his unit fights.
    const IBtlFocusableObj* aim = s.target != nullptr ? s.target : fought;
    if (m_anime == nullptr || m_anime->m_index == nullptr || row < 0 || row >= m_anime->m_rows || aim == nullptr ||
        (m_motion != kMotionAttack && m_motion != kMotionShoot && m_motion != kMotionRush)) {
        return;
    }
    const int32_t d = RowDuration(row, m_figures[0].direction);
    if (d <= 0) {
        return;
    }
    const int32_t e = SoldierHitTime(m_type, d);
    const int32_t from = m_figures[0].phase + before - e, to = m_figures[0].phase + m_elapsed - e;
    auto cycle = [d](int32_t t) { return t < 0 ? -1 : t / d; };
    if (cycle(from) == cycle(to)) {
        return;
    }
    SoldierHitInput in;
    in.shoots = (u.flags & kUnitShooting) != 0;
    in.motion = m_motion;
    in.type = m_type;
    in.formationKind = u.unitType;
    in.stateObjectIsNotFormation = fought != nullptr && fought->GetKind() != kBtlObjUnit;
    in.hasTarget = s.target != nullptr;
    in.hoveredOrAssaulting = (u.interfaceFlags & kUiHovered) != 0 || (u.flags & kUnitTargetedByFocus) != 0;
    const int kind = ChooseHitProjectile(in);
    if (kind < 0) {
        return;
    }
    BattlePoint at;
    aim->GetPosition(&at);
    // A blow at a man flies from where he stands; at anything else, from where the leader stood.
    const BattlePoint origin =
        aim->GetKind() == kBtlObjSoldier || u.leaderSoldier == nullptr ? s.position : u.leaderSoldier->previousPosition;
    BattlePoint delta{at.x - origin.x, at.y - origin.y};
    const int colour = CampColourOfSlot(u.slot);
    int figures = m_figureCount;
    if (kind == 0 || kind == 1) {
        figures = std::min(figures, 2);
    } else if (kind == 2 || kind == 3) {
        const int32_t len = VectorLength(delta);
        if (len > kShortHitReach) {
            delta = BattlePoint{int32_t(int64_t(delta.x) * kShortHitReach / len),
                                int32_t(int64_t(delta.y) * kShortHitReach / len)};
        }
    } else {
        figures = 1;
    }
    if (kind == kEngineShot) {
        PlayUnitSound(u, kSoundEngineShot, 1);
    }
    // The count comes from the soldier type; the array's own size is the bound the loop can trust.
    for (int i = 0; i < figures && i < kMaxSoldierFigures; ++i) {
        const BattlePoint p = m_figures[i].point;
        const BattlePoint target = kind == kEngineShot ? at : Add(p, delta);
        LaunchProjectileKind(kind, p, target, colour, (kind == 2 || kind == 3) && i > 0 ? 1 : 0);
    }
}
