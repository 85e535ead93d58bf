/*
 * Runs the gates, forts and headquarters of a map: where they lie, which side holds them, which
 * sprite they show and what they do per frame. Each Tick reads the shared MapObjectFacts and acts
 * through the installed port. Some logic advances only when tickDue is set, while timers and
 * effects run on every call. Claims on a fort must arrive before the due tick that judges and
 * clears them. SiegeStep keeps a counter per unit slot, which the headquarters' Tick reads to
 * decide whether siege noise plays.
 */
#include "battle/sim/map/map_objects.h"

#include <cstdint>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_looks.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/screen_place.h"
#include "world/adjust_param.h"

namespace {

constexpr BattlePoint kEffectOffsets[kEffectSlots] = {
    {61'440, 40'960}, {61'440, -40'960}, {-40'960, 61'440}, {-40'960, -61'440}, {-61'440, -81'920}, {-61'440, 61'440},
};

BattlePoint Offset(BattlePoint a, BattlePoint b)
{
    return {a.x + b.x, a.y + b.y};
}

bool SideInMask(uint32_t mask, int side)
{
    // The range check keeps the shift defined and makes a negative side belong to no mask.
    return side >= 0 && side < 32 && ((mask >> side) & 1u) != 0;
}

void ShowSprite(CQorvuSprite* sprite, bool shown)
{
    if (sprite != nullptr) {
        GetMapLooks().SetVisible(sprite, shown);
    }
}

// The attack effects shared by gates and headquarters.
void StepAttackEffects(CEffectAnime* (&effects)[kEffectSlots], int& cursor, int attacked, BattlePoint centre)
{
    const MapObjectFacts& facts = GetMapObjectFacts();
    IMapObjectPort& port = GetMapObjectPort();
    // At most one slot gets its turn per tick, as the cursor moves on at once. With 6 slots it
    // runs 0, 5, 4, 3, 2, 1, so turns come at ticks 0, 5, 14, 23 and so on. It moves even when
    // nothing is attacked.
    if (facts.tickCount % 10 == uint32_t(cursor)) {
        if (attacked && effects[cursor] == nullptr) {
            effects[cursor] = port.StartEffect(16, Offset(centre, kEffectOffsets[cursor]), kOwnCellLevel);
        }
        cursor = (cursor + 5) % kEffectSlots;
    }
    for (int i = 0; i < kEffectSlots; ++i) {
        if (effects[i] == nullptr) {
            continue;
        }
        // An ended effect is only forgotten, which frees the slot for its next turn. Running ones
        // are placed anew on each call so that they stay at their map position.
        if (port.HasEffectEnded(effects[i])) {
            effects[i] = nullptr;
        } else {
            port.MoveEffect(effects[i], Offset(centre, kEffectOffsets[i]), kOwnCellLevel);
        }
    }
}

int32_t ParamOr(int index, int32_t fallback)
{
    // Without a loaded parameter table the caller's fallback is used.
    return GetAdjustParamTable() == nullptr ? fallback : GetAdjustParamValue(index);
}

} // namespace

int LookForSide(int side)
{
    if (side < 0 || side > 1) {
        return 2;
    }
    // Categories 0 and 1 give look 0, and 2 and 3 give look 1; sides other than 0 and 1 always get
    // look 2.
    return GetMapObjectFacts().sideCategory[side] / 2;
}

BattlePoint FacingDirection(int direction)
{
    static constexpr BattlePoint kDirections[9] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                                   {-1, -1}, {0, -1}, {1, -1}, {-5, 2}};
    if (direction < 0 || direction > 8) {
        return {0, 0};
    }
    // The vectors are not of equal length: direction 1 is (32'768, 32'768) and direction 8 is
    // (-163'840, 65'536). PlaceGuardPoints normalises what it is given and ignores the zero vector
    // returned for a bad index.
    return {kDirections[direction].x * 32'768, kDirections[direction].y * 32'768};
}

// Gates.

int CBtlObjDoor::LetsPass(int side) const
{
    return side == m_side || m_durability == 0 ? 1 : 0;
}

int CBtlObjDoor::ContainsCell(CellPoint c) const
{
    // The gate covers 2 by 2 cells, the upper bounds excluded: at cell 10 it holds 10 and 11.
    return m_cellX <= c.x && c.x < m_cellX + 2 && m_cellY <= c.y && c.y < m_cellY + 2 ? 1 : 0;
}

void CBtlObjDoor::Place(CellPoint c)
{
    m_cellX = c.x;
    m_cellY = c.y;
    m_farCellX = c.x + 1;
    m_farCellY = c.y + 1;
    // The centre is the corner shared by the four cells, hence one cell in from the gate's origin.
    m_centre = {(c.x + 1) * kBattleUnitsPerCell * 1024, (c.y + 1) * kBattleUnitsPerCell * 1024};
}

void CBtlObjDoor::SetDefenderSide()
{
    m_side = 1;
}

BattlePoint CBtlObjDoor::GetMarkerPoint() const
{
    // Orientations 0 and 1 give the middle of the low-x edge, the others the middle of the high-y
    // edge.
    if (m_orientation == 0 || m_orientation == 1) {
        return {m_cellX * kPositionUnitsPerCell, (m_cellY + 1) * kPositionUnitsPerCell};
    }
    return {(m_cellX + 1) * kPositionUnitsPerCell, (m_cellY + 2) * kPositionUnitsPerCell};
}

int CBtlObjDoor::IsInApproachRange(BattlePoint position, int32_t range) const
{
    // One corner per cell of the area (its top-left), as for the camp: an upright gate's area runs
    // along its west face, a level gate's along its north face.
    const bool upright = m_orientation == 0 || m_orientation == 1;
    // For a gate at cell (10, 10), upright covers corners x 9 to 10 and y 8 to 13, and level
    // covers x 8 to 13 and y 9 to 10. The distance must be strictly less than range, so a range of
    // 0 never matches.
    const int across = upright ? 2 : 6;
    const int down = upright ? 6 : 2;
    const int x0 = upright ? m_cellX - 1 : m_cellX - 2;
    const int y0 = upright ? m_cellY - 2 : m_cellY - 1;
    for (int i = 0; i < across; ++i) {
        for (int j = 0; j < down; ++j) {
            const BattlePoint corner = {(x0 + i) * kPositionUnitsPerCell, (y0 + j) * kPositionUnitsPerCell};
            if (VectorLength({corner.x - position.x, corner.y - position.y}) < range) {
                return 1;
            }
        }
    }
    return 0;
}

int IsGateUnitOn(CellPoint worldCell, int side, int word)
{
    const GridCell* cell = GetGridCell(worldCell);
    return cell != nullptr ? TestCellSideOccupancy(*cell, word, side) : 0;
}

void CBtlObjDoor::Tick()
{
    const MapObjectFacts& facts = GetMapObjectFacts();
    IMapObjectPort& port = GetMapObjectPort();
    // Worked out anew on every call, so it is current even in frames where no tick falls due.
    m_ownUnitOn = 0;
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            if (IsGateUnitOn({m_cellX + dx, m_cellY + dy}, m_side, 1)) {
                m_ownUnitOn = 1;
            }
        }
    }
    if (facts.tickDue) {
        if (!m_ownUnitOn && m_durability != 0) {
            // The gate moves one stage per due tick: open, half open, closed here, and the reverse
            // below. A unit of its own side on it, or durability 0, opens it.
            m_state = m_state == kOpen ? kHalfOpen : kClosed;
        } else {
            // Comparing with the last tick's durability makes the breaking happen once. The sealed
            // cells are updated even when unattended; only effect and sound are skipped.
            if (m_previousDurability != 0 && m_durability == 0) {
                if (!facts.unattended) {
                    port.StartEffect(15, m_centre, kOwnCellLevel);
                    port.PlaySoundAt(149, m_centre);
                }
                if (BattleGrid* grid = GetBattleGrid()) {
                    UpdateSealedCells(*grid);
                }
            }
            m_state = m_state != kClosed ? kOpen : kHalfOpen;
        }
        m_previousDurability = m_durability;
    }
    // When the gate's side is not in view, the gate appears closed whatever its real state, unless
    // it was spotted or is broken.
    const int shown = SideInMask(facts.viewMask, m_side) || m_spotted || m_durability == 0 ? m_state : kClosed;
    m_shownState = shown;
    for (int i = 0; i < 3; ++i) {
        // The state value doubles as the sprite index, so exactly one of the three matches.
        ShowSprite(m_looks[i], i == shown);
    }
    StepAttackEffects(m_attackEffects, m_effectCursor, m_attacked, m_centre);
    if (SideInMask(facts.playerSideMask, m_side)) {
        // The timer gathers unattacked time up to 30 seconds, and an attack does not reset it
        // until the warning plays. Quiet spells of 20 and 10 seconds with a short attack between
        // them therefore add up to a new warning.
        if (!m_attacked) {
            m_attackVoiceTimer =
                m_attackVoiceTimer + facts.frameTimeMs > 30'000 ? 30'000 : m_attackVoiceTimer + facts.frameTimeMs;
        } else if (m_attackVoiceTimer >= 30'000) {
            port.PlaySound(923);
            m_attackVoiceTimer = 0;
        }
    }
}

// Forts.

void CBtlObjFort::Claim(int side)
{
    if (side >= 0 && side <= 2) {
        // One bit per side, gathered until the next due tick: 1 hands the fort to side 0 and 2 to
        // side 1, while 3, or any value with side 2's bit, leaves the holder as it is.
        m_claims = uint8_t(m_claims | 1u << side);
    }
}

void CBtlObjFort::SetSide(int side)
{
    if (side >= 0 && side <= 2) {
        m_side = side;
    }
}

void CBtlObjFort::SetLookSprite(int look, int spriteIndex)
{
    if (look >= 0 && look < 3) {
        m_looks[look] = spriteIndex;
    }
}

void CBtlObjFort::SetLook(int look)
{
    CBtlObjManager* manager = GetBtlObjManager();
    if (manager == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // The fort stores indices into the manager's records instead of sprites, and indices out
        // of range are skipped. The shown flag is set along with the visibility so that the two
        // agree.
        if (m_looks[i] >= 0 && m_looks[i] < manager->m_recordCount) {
            ShowSprite(manager->m_recordSprites[m_looks[i]], i == look);
            manager->m_recordShown[m_looks[i]] = i == look ? 1 : 0;
        }
    }
}

void CBtlObjFort::Place(CellPoint c, const int32_t imageRect[4])
{
    m_cellX = c.x;
    m_cellY = c.y;
    // The fort is 6 by 6 cells, so its centre is the corner 3 cells in.
    m_centreCell = {c.x + 3, c.y + 3};
    m_centrePosition = {(c.x + 3) * kPositionUnitsPerCell, (c.y + 3) * kPositionUnitsPerCell};
    for (int i = 0; i < 4; ++i) {
        m_imageRect[i] = imageRect[i];
    }
}

int CBtlObjFort::ContainsCell(CellPoint c) const
{
    return m_cellX <= c.x && c.x < m_cellX + 6 && m_cellY <= c.y && c.y < m_cellY + 6 ? 1 : 0;
}

int CBtlObjFort::ContainsPosition(BattlePoint p) const
{
    return m_cellX * kPositionUnitsPerCell <= p.x && p.x < (m_cellX + 6) * kPositionUnitsPerCell &&
                   m_cellY * kPositionUnitsPerCell <= p.y && p.y < (m_cellY + 6) * kPositionUnitsPerCell
               ? 1
               : 0;
}

void CBtlObjFort::Tick()
{
    const MapObjectFacts& facts = GetMapObjectFacts();
    // Returning here leaves claims and the refresh request standing for the next due tick.
    if (!facts.tickDue) {
        return;
    }
    IMapObjectPort& port = GetMapObjectPort();
    // Exactly one side stood in it; side 2 standing there too is another combination.
    const int newSide = m_claims == 1 ? 0 : (m_claims == 2 ? 1 : m_side);
    // A refresh sets the look again without a change of holder; the announcements and strongpoint
    // counts below need a real change.
    if (m_refresh || newSide != m_side) {
        const int look = LookForSide(newSide);
        SetLook(look);
        if (newSide != m_side) {
            const int oldSide = m_side;
            if (!facts.unattended) {
                port.MarkMinimap(m_centrePosition);
                port.PlaySoundAt(129, m_centrePosition);
                BattlePoint screen = port.ToScreen(m_centrePosition, kOwnCellLevel);
                // The gain is checked first, so if the player commands both sides only the capture
                // is announced.
                if (SideInMask(facts.playerSideMask, newSide)) {
                    port.PlaySound(921);
                    port.ShowFortMarker(1, {screen.x, screen.y - 40});
                } else if (SideInMask(facts.playerSideMask, oldSide)) {
                    port.PlaySound(922);
                    port.ShowFortMarker(0, {screen.x, screen.y - 72});
                }
                port.StartEffect(23 + look, m_centrePosition, kOwnCellLevel);
            }
            // The counts move even when unattended. The old holder loses one only if it was a real
            // side, since an unheld fort was on nobody's count.
            port.AddStrongpoint(newSide, 1);
            if (oldSide != kSideNobody) {
                port.AddStrongpoint(oldSide, -1);
            }
            if (SideInMask(facts.playerSideMask, newSide)) {
                port.OnFortTakenByPlayer(m_index);
            }
            m_side = newSide;
        }
    }
    m_claims = 0;
    m_refresh = 0;
}

// Headquarters.

int CBtlObjHeadQuarters::SetSide(int side)
{
    // Only sides 0 and 1 can hold a headquarters; others are refused with 0 and change nothing.
    // Their look is 0 or 1 for categories 0 to 3, so one of the two sprites shows.
    if (side != 0 && side != 1) {
        return 0;
    }
    m_side = side;
    m_look = LookForSide(side);
    ShowSprite(m_looks[0], m_look == 0);
    ShowSprite(m_looks[1], m_look == 1);
    return 1;
}

void CBtlObjHeadQuarters::SetLookSprite(int look, CQorvuSprite* sprite)
{
    if (look == 0 || look == 1) {
        // Visibility is not changed here; a sprite set after SetSide waits for the next SetSide
        // call to be shown or hidden.
        m_looks[look] = sprite;
    }
}

void CBtlObjHeadQuarters::Place(CellPoint c)
{
    m_cellX = c.x;
    m_cellY = c.y;
    m_centreCell = {c.x + 4, c.y + 4};
    // 200 battle units are 4 cells of 50, half the width of the 8 by 8 square.
    m_centrePosition = {(c.x * kBattleUnitsPerCell + 200) * 1024, (c.y * kBattleUnitsPerCell + 200) * 1024};
}

int CBtlObjHeadQuarters::ContainsCell(CellPoint c) const
{
    return m_cellX <= c.x && c.x < m_cellX + 8 && m_cellY <= c.y && c.y < m_cellY + 8 ? 1 : 0;
}

int CBtlObjHeadQuarters::ContainsPosition(BattlePoint p) const
{
    const int32_t x0 = m_cellX * kPositionUnitsPerCell;
    const int32_t y0 = m_cellY * kPositionUnitsPerCell;
    // 409'600 is the full width: 400 battle units of 1024 each.
    return x0 <= p.x && p.x < x0 + 409'600 && y0 <= p.y && p.y < y0 + 409'600 ? 1 : 0;
}

int CBtlObjHeadQuarters::IsInRange(BattlePoint position, int32_t range) const
{
    if (range == 0) {
        return 0;
    }
    // Every corner of the square's cells, the far edges' too: a camp is met from any side alike.
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const BattlePoint corner = {(m_cellX + i) * kPositionUnitsPerCell, (m_cellY + j) * kPositionUnitsPerCell};
            if (VectorLength({corner.x - position.x, corner.y - position.y}) < range) {
                return 1;
            }
        }
    }
    return 0;
}

BattlePoint CBtlObjHeadQuarters::NearestCorner(BattlePoint point) const
{
    // 185 battle units, so the corners lie 15 inside the edges, which are 200 from the centre. On
    // a tie the earlier corner in the list wins.
    constexpr int32_t kOff = 189'440;
    const BattlePoint corners[4] = {{m_centrePosition.x - kOff, m_centrePosition.y - kOff},
                                    {m_centrePosition.x - kOff, m_centrePosition.y + kOff},
                                    {m_centrePosition.x + kOff, m_centrePosition.y - kOff},
                                    {m_centrePosition.x + kOff, m_centrePosition.y + kOff}};
    BattlePoint best = corners[0];
    int32_t bestLength = VectorLength({corners[0].x - point.x, corners[0].y - point.y});
    for (int i = 1; i < 4; ++i) {
        const int32_t length = VectorLength({corners[i].x - point.x, corners[i].y - point.y});
        if (length < bestLength) {
            best = corners[i];
            bestLength = length;
        }
    }
    return best;
}

// Lays the guard points in a pattern ahead of the headquarters, turned to the facing. A zero
// facing leaves the earlier points unchanged.
void CBtlObjHeadQuarters::PlaceGuardPoints(BattlePoint facing)
{
    const int32_t n = VectorLength(facing);
    if (n == 0) {
        return;
    }
    // Scales the facing to length 32'768, which then stands for 1: (32'768, 32'768) becomes about
    // (23'170, 23'170). The products need 64 bits, as 204'800 * 32'768 is already beyond 32.
    const int64_t fx = int64_t(facing.x) * 32'768 / n;
    const int64_t fy = int64_t(facing.y) * 32'768 / n;
    // The pattern starts 300 battle units from the centre along the facing.
    const BattlePoint base = {int32_t(m_centrePosition.x + fx * 307'200 / 32'768),
                              int32_t(m_centrePosition.y + fy * 307'200 / 32'768)};
    static constexpr int kOffsets[kGuardPoints][2] = {{0, 0},  {0, 1},  {1, 1}, {-1, 1}, {1, 0},
                                                      {-1, 0}, {-2, 1}, {2, 1}, {-2, 0}, {2, 0}};
    for (int k = 0; k < kGuardPoints; ++k) {
        const int64_t across = int64_t(kOffsets[k][0]) * 204'800;
        const int64_t along = int64_t(kOffsets[k][1]) * 204'800;
        // Rotates each offset, given as (across, along) in steps of 200 battle units. Facing
        // (32'768, 0), the offset (1, 1) lands at base plus (204'800, 204'800).
        m_guardPoints[k] = {int32_t(base.x + (along * fx - across * fy) / 32'768),
                            int32_t(base.y + (along * fy + across * fx) / 32'768)};
        m_guardFacings[k] = {int32_t(fx), int32_t(fy)};
    }
}

void CBtlObjHeadQuarters::Tick()
{
    const MapObjectFacts& facts = GetMapObjectFacts();
    IMapObjectPort& port = GetMapObjectPort();
    // Both loops stop without a fade and the tickets are cleared, so nothing is held while
    // unattended. Timers and effects stand still too.
    if (facts.unattended) {
        port.ReleaseSound(m_attackSound, 0);
        port.ReleaseSound(m_noiseSound, 0);
        m_attackSound = 0;
        m_noiseSound = 0;
        return;
    }
    StepAttackEffects(m_attackEffects, m_effectCursor, m_attacked, m_centrePosition);
    const bool players = SideInMask(facts.playerSideMask, m_side);
    if (players) {
        const int dt = facts.frameTimeMs;
        if (m_attacked) {
            m_shortTimer = MinInt(m_shortTimer + dt, 5'000);
            m_longTimer = MinInt(m_longTimer + dt, 20'000);
            // The quiet timer gathers up to 30 seconds of unattacked time before the warning may
            // play again.
            if (m_quietTimer >= 30'000) {
                port.PlaySound(920);
                m_quietTimer = 0;
            }
        } else {
            m_shortTimer = MaxInt(m_shortTimer - dt, 0);
            m_longTimer = MaxInt(m_longTimer - dt, 0);
            m_quietTimer = MinInt(m_quietTimer + dt, 30'000);
        }
        // The long timer goes first because both are full at 20 seconds. A steady attack thus
        // plays 120 at about 5, 10 and 15 seconds and 924 at 20, then starts over. Without an
        // attack both timers run back down.
        if (m_longTimer >= 20'000) {
            port.PlaySound(924);
            m_longTimer = 0;
            m_shortTimer = 0;
        } else if (m_shortTimer >= 5'000) {
            port.PlaySound(120);
            m_shortTimer = 0;
        }
    }
    const BattlePoint screen = port.ToScreen(m_centrePosition, kOwnCellLevel);
    const bool onScreen =
        screen.x >= -64 && screen.x <= facts.viewWidth + 64 && screen.y >= -64 && screen.y <= facts.viewHeight + 64;
    // Loops are dropped once the centre is more than 64 pixels outside the view; with the tickets
    // at 0 they start afresh on return.
    if (!onScreen) {
        port.ReleaseSound(m_attackSound, players ? 1 : 0);
        port.ReleaseSound(m_noiseSound, 1);
        m_attackSound = 0;
        m_noiseSound = 0;
        return;
    }
    if (m_attacked && !players && !facts.paused) {
        // The ticket may have lapsed although it is not 0, so the port is asked as well.
        if (m_attackSound == 0 || !port.IsSoundPlaying(m_attackSound)) {
            m_attackSound = port.StartLoopSoundAt(131, m_centrePosition);
        }
    } else if (m_attackSound != 0) {
        port.ReleaseSound(m_attackSound, players ? 1 : 0);
        m_attackSound = 0;
    }
    bool siege = false;
    // SiegeStep leaves a nonzero counter for each slot that is besieging and zeroes the rest, so
    // one nonzero entry means a siege is on.
    for (int32_t counter : m_siegeCounters) {
        siege = siege || counter != 0;
    }
    if (!siege || facts.paused) {
        port.ReleaseSound(m_noiseSound, 1);
        m_noiseSound = 0;
    } else if (m_noiseSound == 0 || !port.IsSoundPlaying(m_noiseSound)) {
        // A noise that was freed elsewhere (all voices stopped) counts as none; a new one begins
        // the round again.
        m_noiseId = 136;
        m_noiseSound = port.StartLoopSoundAt(m_noiseId, m_centrePosition);
    } else if (port.GetSoundPlayedMs(m_noiseSound) > 3'000) {
        // After 3 seconds the next noise takes over, in the round 136, 137, 138 and back to 136.
        port.ReleaseSound(m_noiseSound, 1);
        m_noiseId = m_noiseId >= 138 ? 136 : m_noiseId + 1;
        m_noiseSound = port.StartLoopSoundAt(m_noiseId, m_centrePosition);
    }
}

void CBtlObjHeadQuarters::SiegeStep()
{
    IMapObjectPort& port = GetMapObjectPort();
    // The period is a divisor below and must be at least 1.
    const int32_t period = MaxInt(ParamOr(246, 1), 1);
    const int32_t factor = ParamOr(176, 0);
    const int32_t bonus = ParamOr(178, 0);
    const int64_t reserve = MinInt(port.GetReserveTroops(m_side), 100'000);
    const int enemy = m_side == 0 ? 1 : (m_side == 1 ? 0 : 2);
    for (int u = 0; u < kBattleUnitSlots; ++u) {
        SiegeUnitFacts unit;
        // A slot whose besieger is gone starts afresh: its noise stops, and a unit that takes the
        // slot later waits its own delay.
        if (!port.GetSiegeUnit(u, &unit) || !unit.exists || unit.side != enemy || !unit.besieging || unit.troops <= 0) {
            m_siegeCounters[u] = 0;
            m_siegeDelays[u] = 0;
            continue;
        }
        if (m_siegeCounters[u] == 0) {
            const int32_t distance =
                VectorLength({unit.position.x - m_centrePosition.x, unit.position.y - m_centrePosition.y});
            // The delay is fixed at the besieger's first step and rounded down to a multiple of
            // 100, matching the counter's stride: 300'000 / 512 is 585, which becomes 500.
            m_siegeDelays[u] = distance / 512 / 100 * 100;
        }
        const int32_t counter = m_siegeCounters[u];
        // The counter grows by 100 per call, so a delay of 500 brings the first loss on the sixth
        // call. Later ones fall where the excess is a multiple of both 100 and the period: a
        // period of 250 strikes every 500.
        if (counter >= m_siegeDelays[u] && (counter - m_siegeDelays[u]) % period == 0) {
            // 64-bit: troops and reserve can reach the millions before the division.
            const int64_t divisor = int64_t(MaxInt(unit.rangedAttack + bonus, 1)) * 30;
            // With 5'000 troops, reserve 20'000, factor 100 and ranged attack plus bonus of 50,
            // this is 26'000 * 10 / 1'500 = 173. The factor is divided first, so below 10 it
            // yields no loss.
            const int64_t wanted = (int64_t(unit.troops) + reserve + 1'000) * (factor / 10) / divisor;
            // The loss the port returns is what gets tallied, not the amount wanted; the unit is
            // then read again to see whether it was destroyed.
            const int32_t loss = port.ApplyTroopLoss(u, int32_t(wanted > INT32_MAX ? INT32_MAX : wanted));
            SiegeUnitFacts after;
            const bool destroyed = port.GetSiegeUnit(u, &after) && after.troops <= 0;
            port.AddSideTally(m_side, loss, destroyed ? 1 : 0);
        }
        // Fires on a besieger's first step, where the counter is 0, and on each eighth after that,
        // whatever the loss delay, with at most three projectiles from the corner nearest its
        // leader.
        if (counter % 800 == 0) {
            const BattlePoint origin = NearestCorner(unit.leaderPosition);
            for (int s = 0; s < unit.soldierCount && s < 3; ++s) {
                port.LaunchProjectile(9, origin, unit.soldiers[s], GetMapObjectFacts().sideCategory[m_side & 1]);
            }
        }
        m_siegeCounters[u] = counter + 100;
    }
}
