/*
 * Computes the darkening and highlighting laid over the battlefield picture. SightCache answers
 * which world point lies under a picture position and copies in what scrolling brought into view.
 * GatherSightLights and ComputeSightDarkness turn the viewed side's units and bases into a
 * darkness per point, while MakeFocusEllipse and ComputeHighlightAlpha do the same for one unit's
 * tactic area. BlendSightPixel then applies both to a pixel. Resize must succeed before the cache
 * returns anything but zero points.
 */
#include "battle/sim/sight_overlay.h"

#include <algorithm>
#include <new>

#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person_tables.h"
#include "world/record_bits.h"

namespace {

constexpr int kParamBaseSight = 211;
constexpr int kPlanWholeSight = 11;
constexpr int32_t kUnlimitedSight = 32767;

int Mod(int v, int m)
{
    // The remainder of a negative number is negative in C++, so it is shifted up: -1 modulo 1920
    // gives 1919, a usable index.
    const int r = v % m;
    return r < 0 ? r + m : r;
}

} // namespace

int SightCache::Resize(int screenWidth, int screenHeight)
{
    const int w = std::max(kSightCacheWidth, screenWidth);
    const int h = std::max(kSightCacheHeight, screenHeight);
    try {
        m_entries.assign(size_t(w) * size_t(h), SightPoint());
    } catch (const std::bad_alloc&) {
        // With the entries empty, Refresh copies nothing and At returns a zero point, so a failed
        // allocation leaves the cache inert.
        m_entries.clear();
        m_width = m_height = 0;
        return 0;
    }
    m_width = w;
    m_height = h;
    m_screenWidth = std::max(1, screenWidth);
    m_screenHeight = std::max(1, screenHeight);
    m_lastX = m_lastY = 12800;
    // A last size of 0 never equals a real window size, which is at least 1, so the first Refresh
    // after a resize copies the whole window.
    m_lastW = m_lastH = 0;
    return 1;
}

// Ranges are half open, and an empty one copies nothing. A picture position maps to the same ring
// entry wherever the window stands, which is why entries survive scrolling.
void SightCache::CopyRect(const SightPoint* picture, int mapWidth, int x0, int y0, int x1, int y1)
{
    for (int r = y0; r < y1; ++r) {
        for (int c = x0; c < x1; ++c) {
            m_entries[size_t(Mod(r, m_height)) * size_t(m_width) + size_t(Mod(c, m_width))] =
                picture[size_t(r) * size_t(mapWidth) + size_t(c)];
            ++m_copied;
        }
    }
}

void SightCache::Refresh(const SightPoint* picture, int mapWidth, int mapHeight, int x0, int y0, int full)
{
    m_copied = 0;
    if (picture == nullptr || m_entries.empty() || mapWidth <= 0 || mapHeight <= 0) {
        return;
    }
    const int w = std::min(m_screenWidth, mapWidth);
    const int h = std::min(m_screenHeight, mapHeight);
    auto clampX = [&](int v) { return std::clamp(v, 0, mapWidth); };
    auto clampY = [&](int v) { return std::clamp(v, 0, mapHeight); };
    const int ax = clampX(x0);
    const int bx = clampX(x0 + w);
    const int ay = clampY(y0);
    const int by = clampY(y0 + h);
    // A partial copy does not notice changes inside the picture; a caller whose picture changed
    // has to set full.
    if (full != 0 || w != m_lastW || h != m_lastH) {
        CopyRect(picture, mapWidth, ax, ay, bx, by);
    } else {
        // Only what scrolled in: the columns and then the rows outside the last window.
        const int lx0 = m_lastX;
        const int lx1 = m_lastX + w;
        const int ly0 = m_lastY;
        const int ly1 = m_lastY + h;
        // The overlap of the old and new windows is kept and four bands around it are copied. When
        // a 100 x 100 window moves from (0, 0) to (10, 5), the right band has 10 x 95 entries and
        // the bottom band 100 x 5, so 1450 are copied instead of 10000.
        const int ix0 = std::max(ax, lx0);
        const int ix1 = std::min(bx, lx1);
        const int iy0 = std::max(ay, ly0);
        const int iy1 = std::min(by, ly1);
        if (ix0 >= ix1 || iy0 >= iy1) {
            CopyRect(picture, mapWidth, ax, ay, bx, by);
        } else {
            CopyRect(picture, mapWidth, ax, iy0, ix0, iy1); // left band
            CopyRect(picture, mapWidth, ix1, iy0, bx, iy1); // right band
            CopyRect(picture, mapWidth, ax, ay, bx, iy0);   // top band
            CopyRect(picture, mapWidth, ax, iy1, bx, by);   // bottom band
        }
    }
    m_lastX = x0;
    m_lastY = y0;
    m_lastW = w;
    m_lastH = h;
}

SightPoint SightCache::At(int column, int row) const
{
    if (m_entries.empty()) {
        return SightPoint();
    }
    return m_entries[size_t(Mod(row, m_height)) * size_t(m_width) + size_t(Mod(column, m_width))];
}

// Stores squared radii so that distances can be compared without a square root. Full light ends
// 100 units inside the radius: a radius of 300 gives 40000 and 90000, and one of 100 or less has
// no fully lit core.
SightLight MakeSightLight(int32_t x, int32_t y, int32_t radius)
{
    SightLight l;
    const int64_t r = std::max(1, radius);
    l.inner = r > 100 ? int32_t((r - 100) * (r - 100)) : 0;
    l.outer = int32_t(std::min<int64_t>(r * r, INT32_MAX));
    l.x = x;
    l.y = y;
    return l;
}

int GatherSightLights(SightLight* out, int capacity)
{
    const BattleState* s = GetBattleState();
    const int viewed = (s->viewMask & 1u) != 0 ? 0 : 1;
    // Either condition gives each gathered light the unlimited radius; the lights themselves are
    // still limited to the sides in viewMask.
    const bool everything = s->activePlan[viewed] == kPlanWholeSight || s->playerArmy < 0;
    int n = 0;
    BattleUnitManager* m = GetBattleUnitManager();
    for (int slot = 0; slot < kBattleUnitSlots && n < capacity; ++slot) {
        const CUnitFormation* u = FindActiveBattleUnit(slot, m);
        if (u == nullptr || u->ActionCode() == 6 || u->ActionCode() == 14 || ((s->viewMask >> (u->side & 1)) & 1u) == 0) {
            continue;
        }
        const BattlePoint p = u->leaderSoldier != nullptr ? u->leaderSoldier->position : u->Position();
        // Positions are kept in 1024ths of a unit; the shift brings them to the whole units of
        // SightPoint.
        out[n++] = MakeSightLight(p.x >> 10, p.y >> 10, everything ? kUnlimitedSight : std::max(1, u->sight));
    }
    for (int side = 0; side < 2 && n < capacity; ++side) {
        CBtlObjHeadQuarters* hq = GetHeadquarters(side);
        if (hq == nullptr || ((s->viewMask >> side) & 1u) == 0) {
            continue;
        }
        BattlePoint p;
        hq->GetPosition(&p);
        out[n++] = MakeSightLight(p.x >> 10, p.y >> 10,
                                  everything ? kUnlimitedSight : std::max(1, GetAdjustParamValue(kParamBaseSight)));
    }
    return n;
}

int ComputeSightDarkness(const SightLight* lights, int count, int32_t x, int32_t y)
{
    // Darkness starts at full and the brightest light wins, so overlapping lights do not add up
    // and no lights at all means 128.
    int m = 128;
    for (int i = 0; i < count; ++i) {
        const SightLight& l = lights[i];
        const int64_t dx = int64_t(x) - l.x;
        const int64_t dy = int64_t(y) - l.y;
        const int64_t d2 = dx * dx + dy * dy;
        int v;
        if (d2 < l.inner) {
            v = 0;
        } else if (d2 >= l.outer) {
            v = 128;
        } else {
            // Between the bounds darkness rises linearly with the squared distance. For bounds
            // 40000 and 90000, a point 250 away gives 22500 * 128 / 50000 = 57.
            v = int((d2 - l.inner) * 128 / std::max<int64_t>(1, int64_t(l.outer) - l.inner));
        }
        m = std::min(m, v);
    }
    return m;
}

FocusEllipse MakeFocusEllipse(const CUnitFormation* u)
{
    FocusEllipse e;
    if (u == nullptr || !u->IsActive() || u->ActionCode() == 6 || u->ActionCode() == 14) {
        return e;
    }
    CGameData* data = GetGameData();
    CTactics* t = data != nullptr && u->GetLeaderTactic() >= 0 ? data->GetTactics(u->GetLeaderTactic()) : nullptr;
    if (t == nullptr || t->GetRecord() == nullptr) {
        return e;
    }
    const CRecordView r(t->GetRecord());
    // The tactic's area: width, length and offset, 21-bit signed.
    const int32_t W = r.Signed(21, 0, 21);
    const int32_t L = r.Signed(22, 0, 21);
    const int32_t O = r.Signed(23, 0, 21);
    if (W >= 32767 || L >= 32767 || O >= 32767) {
        return e;
    }
    e.present = true;
    // With a width or length of 50 or less the three bounds stay 0, and ComputeHighlightAlpha then
    // yields 0 at each point although the ellipse is present.
    if (W > 50 && L > 50) {
        auto sq8 = [](int64_t v) { return (v * v) >> 8; };
        e.inner = int32_t(std::min<int64_t>(INT32_MAX, sq8(L - 50) * sq8(W - 50)));
        e.mid = int32_t(std::min<int64_t>(INT32_MAX, sq8(L - 12) * sq8(W - 12)));
        e.outer = int32_t(std::min<int64_t>(INT32_MAX, sq8(W) * sq8(L)));
    }
    const BattlePoint p = u->leaderSoldier != nullptr ? u->leaderSoldier->position : u->Position();
    e.x = p.x >> 10;
    e.y = p.y >> 10;
    e.facingX = u->heading.x;
    e.facingY = u->heading.y;
    e.width = W;
    e.length = L;
    e.offset = O;
    e.lowCap = u->alpha / 2;
    e.highFloor = 256 - u->alpha / 2;
    return e;
}

int ComputeHighlightAlpha(const FocusEllipse& f, int32_t x, int32_t y)
{
    if (!f.present) {
        return 0;
    }
    const int64_t dx = int64_t(f.x) - x;
    const int64_t dy = int64_t(f.y) - y;
    // The offset is split along the heading, whose components are scaled by 32768. Sideways
    // distance is multiplied by the width and forward distance by the length, so the outer bound
    // is met at a sideways distance equal to the length and a forward one equal to the width.
    const int64_t across = (int64_t(f.width) * ((int64_t(f.facingY) * dx - int64_t(f.facingX) * dy) / 32768)) >> 8;
    const int64_t along =
        (int64_t(f.length) * ((int64_t(f.facingY) * dy + int64_t(f.facingX) * dx) / 32768 + f.offset)) >> 8;
    const int64_t q = across * across + along * along;
    int64_t e;
    if (q < f.inner) {
        e = 0;
    } else if (q < f.mid) {
        e = (q - f.inner) * 128 / std::max<int64_t>(1, int64_t(f.mid) - f.inner);
    } else if (q < f.outer) {
        e = 128 + (q - f.mid) * 128 / std::max<int64_t>(1, int64_t(f.outer) - f.mid);
    } else {
        e = 256;
    }
    // The caps make the rim flat and equal on both sides of the middle. For an alpha of 200 they
    // are 100 and 156; a value of 120 becomes 100, and 130 becomes 156, which the last line turns
    // into 100 as well.
    e = e < 128 ? std::min<int64_t>(e, f.lowCap) : std::max<int64_t>(e, f.highFloor);
    e = std::min<int64_t>(e, 256);
    // The centre keeps a faint highlight of 32; from there it grows toward the rim and falls to 0
    // at the outer bound.
    if (e < 32) {
        return 32;
    }
    if (e < 128) {
        return int(e);
    }
    return e < 256 ? int(256 - e) : 0;
}

uint32_t BlendSightPixel(uint32_t p, uint32_t darkness, int m, uint32_t highlight, int k)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = (p >> shift) & 0xFFu;
        // The weights add up to 257, so a channel peaks at 255 * 257 >> 8 = 255 and cannot spill
        // into its neighbour.
        c = (((darkness >> shift) & 0xFFu) * uint32_t(m + 1) + c * uint32_t(256 - m)) >> 8;
        c = (((highlight >> shift) & 0xFFu) * uint32_t(k + 1) + c * uint32_t(256 - k)) >> 8;
        out |= (c & 0xFFu) << shift;
    }
    return out;
}
