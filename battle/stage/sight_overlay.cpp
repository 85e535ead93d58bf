/*
 * Darkens the parts of the battle map that no viewed unit or headquarters sees, and highlights the
 * area of the focused unit's leader tactic. Update caches the world position of the map pixels on
 * screen, gathers the lights and the ellipse, and derives from them the tables the SSE2 pass uses;
 * Draw then reads all of these and blends straight into the back buffer, one sample for each block
 * of 4 by 4 pixels. A portable pass and an SSE2 pass do the same work, the second with reciprocals
 * in place of divisions. Attach must succeed before Update or Draw has any effect, and Update must
 * run after each scroll or change of scale so that the cache matches the view.
 */
#include "battle/stage/sight_overlay.h"

#include <algorithm>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person_tables.h"
#include "world/record_bits.h"

namespace {

constexpr int kParamBaseSight = 211;
constexpr int kPlanWholeSight = 11;
// Its square, 1073676289, still fits in 32 bits, as the squared radii of a light must.
constexpr int32_t kUnlimitedSight = 32767;

// The remainder of a negative number is negative in C++, so it is moved up to keep ring indexes in
// range: Mod(-1, 1000) is 999.
int Mod(int v, int m)
{
    const int r = v % m;
    return r < 0 ? r + m : r;
}

} // namespace

// Writes x1 - x0 points, either copied from a ready table or worked out pixel by pixel. The caller
// must keep the range inside the picture, since nothing is clipped here.
void SightPicture::ReadRow(int row, int x0, int x1, SightPoint* out) const
{
    if (entries != nullptr) {
        std::copy(entries + size_t(row) * size_t(width) + size_t(x0),
                  entries + size_t(row) * size_t(width) + size_t(x1), out);
        return;
    }
    for (int c = x0; c < x1; ++c) {
        const BattlePoint w = PictureToWorld(PicturePoint{c, row}, zoomLevel);
        *out++ = SightPoint{int16_t(w.x), int16_t(w.y)};
    }
}

SightPicture GetMapSightPicture(int zoomLevel)
{
    SightPicture p;
    p.width = GetMapPixelWidth(zoomLevel);
    p.height = GetMapPixelHeight(zoomLevel);
    p.zoomLevel = zoomLevel;
    return p;
}

// The ring is never smaller than the screen, so two pixels of one window cannot share a cell. On
// failure the cache is left empty, as the old block has already gone.
int SightCache::Resize(int screenWidth, int screenHeight, ovgl::IMemoryAllocator* allocator)
{
    Free();
    const int w = std::max(kSightCacheWidth, screenWidth);
    const int h = std::max(kSightCacheHeight, screenHeight);
    const size_t bytes = size_t(w) * size_t(h) * sizeof(SightPoint);
    void* block =
        allocator != nullptr ? allocator->Alloc(bytes, &ovgl::kProgramRecord) : ::operator new(bytes, std::nothrow);
    if (block == nullptr) {
        return 0;
    }
    m_entries = static_cast<SightPoint*>(block);
    std::fill(m_entries, m_entries + size_t(w) * size_t(h), SightPoint());
    m_allocator = allocator;
    m_width = w;
    m_height = h;
    m_screenWidth = std::max(1, screenWidth);
    m_screenHeight = std::max(1, screenHeight);
    m_lastX = m_lastY = 12800;
    // A last size of 0 can never equal a real window, which is at least 1 by 1, so the first
    // Refresh copies everything.
    m_lastW = m_lastH = 0;
    return 1;
}

void SightCache::Free()
{
    if (m_entries != nullptr) {
        // The block goes back to where it came from: the allocator remembered by Resize, or the
        // global heap when there was none.
        if (m_allocator != nullptr) {
            m_allocator->Free(m_entries);
        } else {
            ::operator delete(m_entries);
        }
    }
    m_entries = nullptr;
    m_allocator = nullptr;
    m_width = m_height = 0;
    m_copied = 0;
}

// Copies picture cells to the ring cells found by taking row and column modulo the ring's size. In
// a ring 1000 wide, columns 900 to 1100 go as one run of 100 at cell 900 and another of 100 at
// cell 0. Empty rectangles are ignored, which lets Refresh pass bands without checking them.
void SightCache::CopyRect(const SightPicture& picture, int x0, int y0, int x1, int y1)
{
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    for (int r = y0; r < y1; ++r) {
        SightPoint* row = m_entries + size_t(Mod(r, m_height)) * size_t(m_width);
        // The window's columns meet the ring's seam at most once.
        int c = x0;
        while (c < x1) {
            const int at = Mod(c, m_width);
            const int run = std::min(x1 - c, m_width - at);
            picture.ReadRow(r, c, c + run, row + at);
            c += run;
        }
    }
    m_copied += (x1 - x0) * (y1 - y0);
}

// Brings the ring up to date for a window at (x0, y0), clipped to the map. Cells that stay in view
// keep their place in the ring because a cell's index depends on its map position, not on the
// window.
void SightCache::Refresh(const SightPicture& picture, int x0, int y0, int full)
{
    m_copied = 0;
    const int mapWidth = picture.width;
    const int mapHeight = picture.height;
    if ((picture.entries == nullptr && picture.width <= 0) || m_entries == nullptr || mapWidth <= 0 || mapHeight <= 0) {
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
    if (full != 0 || w != m_lastW || h != m_lastH) {
        CopyRect(picture, ax, ay, bx, by);
    } else {
        // Only what scrolled in: the columns and then the rows outside the last window.
        const int ix0 = std::max(ax, m_lastX);
        const int ix1 = std::min(bx, m_lastX + w);
        const int iy0 = std::max(ay, m_lastY);
        const int iy1 = std::min(by, m_lastY + h);
        if (ix0 >= ix1 || iy0 >= iy1) {
            CopyRect(picture, ax, ay, bx, by);
        } else {
            CopyRect(picture, ax, iy0, ix0, iy1); // left band
            CopyRect(picture, ix1, iy0, bx, iy1); // right band
            CopyRect(picture, ax, ay, bx, iy0);   // top band
            CopyRect(picture, ax, iy1, bx, by);   // bottom band
        }
    }
    m_lastX = x0;
    m_lastY = y0;
    m_lastW = w;
    m_lastH = h;
}

SightPoint SightCache::At(int column, int row) const
{
    if (m_entries == nullptr) {
        return SightPoint();
    }
    return m_entries[size_t(Mod(row, m_height)) * size_t(m_width) + size_t(Mod(column, m_width))];
}

// Both limits are squared distances, which spares a square root for each sample. The light fades
// over its last 100 units: radius 300 gives inner 40000 and outer 90000. A radius of 100 or less
// has no fully lit core and fades from its centre.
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

// Collects a light for each active unit and headquarters of the sides whose bit is set in
// viewMask, and returns how many were written. Units come first, so when the capacity runs out it
// is the headquarters that are left out.
int GatherSightLights(SightLight* out, int capacity)
{
    const BattleState* s = GetBattleState();
    const int viewed = (s->viewMask & 1u) != 0 ? 0 : 1;
    // Whole sight is decided once, from the plan of the viewed side (side 0 if its bit is set) or
    // from a negative playerArmy, and then applies to every light gathered.
    const bool everything = s->activePlan[viewed] == kPlanWholeSight || s->playerArmy < 0;
    int n = 0;
    BattleUnitManager* m = GetBattleUnitManager();
    for (int slot = 0; slot < kBattleUnitSlots && n < capacity; ++slot) {
        const CUnitFormation* u = FindActiveBattleUnit(slot, m);
        if (u == nullptr || u->ActionCode() == 6 || u->ActionCode() == 14 ||
            ((s->viewMask >> (u->side & 1)) & 1u) == 0) {
            continue;
        }
        const BattlePoint p = u->leaderSoldier != nullptr ? u->leaderSoldier->position : u->Position();
        // Positions carry 10 fractional bits more than sight distances, so they are shifted down
        // before use.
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

// Returns 0 for fully lit up to 128 for fully dark. The brightest light wins, so overlapping
// lights do not add up, and without lights the result is 128. With radius 300 and a distance of
// 250, d2 is 62500 and v = 22500 * 128 / 50000 = 57.
int ComputeSightDarkness(const SightLight* lights, int count, int32_t x, int32_t y)
{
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
            v = int((d2 - l.inner) * 128 / std::max<int64_t>(1, int64_t(l.outer) - l.inner));
        }
        m = std::min(m, v);
    }
    return m;
}

// Returns an ellipse that is not present when there is no active unit, its action code is 6 or 14,
// it has no bound leader tactic, or a measure of the area reaches 32767. Otherwise it holds the
// limits that EllipseMeasure's result is compared with.
FocusEllipse MakeFocusEllipse(const CUnitFormation* u)
{
    FocusEllipse e;
    if (u == nullptr || !u->IsActive() || u->ActionCode() == 6 || u->ActionCode() == 14) {
        return e;
    }
    CGameData* data = GetGameData();
    CTactics* t = data != nullptr && u->GetLeaderTactic() >= 0 ? data->GetTactics(u->GetLeaderTactic()) : nullptr;
    if (t == nullptr || !t->IsBound()) {
        return e;
    }
    // The tactic's area: its half-axis along the facing, across it, and how far ahead it lies.
    const int32_t W = t->GetAreaHeight();
    const int32_t L = t->GetAreaWidth();
    const int32_t O = t->GetAreaDistance();
    if (W >= 32767 || L >= 32767 || O >= 32767) {
        return e;
    }
    e.present = true;
    if (W > 50 && L > 50) {
        // EllipseMeasure scales each axis by the other one, so the edge lies at (W * L / 256)
        // squared, which is sq8(W) * sq8(L). With W = L = 256 the outer limit is 256 * 256 =
        // 65536, mid is 232 * 232 = 53824 and inner 165 * 165 = 27225.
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
    // The unit's alpha limits the highlight from both sides of its peak, so the area's ring fades
    // in and out with the unit. At alpha 256 both limits are 128 and change nothing.
    e.lowCap = u->alpha / 2;
    e.highFloor = 256 - u->alpha / 2;
    return e;
}

namespace {

// The point's place in the tactic's area: below inner inside its core, at outer on its edge.
int64_t EllipseMeasure(const FocusEllipse& f, int32_t x, int32_t y)
{
    // The offset to the unit is turned into the unit's own axes; the facing is a vector in which
    // 32768 stands for 1. The difference runs from the point to the unit, so a point straight
    // ahead gives a negative along part, and adding the offset makes it 0 at the area's centre.
    // Multiplying each part by the other half-axis avoids dividing by the axes.
    const int64_t dx = int64_t(f.x) - x;
    const int64_t dy = int64_t(f.y) - y;
    const int64_t across = (int64_t(f.width) * ((int64_t(f.facingY) * dx - int64_t(f.facingX) * dy) / 32768)) >> 8;
    const int64_t along =
        (int64_t(f.length) * ((int64_t(f.facingY) * dy + int64_t(f.facingX) * dx) / 32768 + f.offset)) >> 8;
    const int64_t q = across * across + along * along;
    return q;
}

} // namespace

// Maps the measure to a scale on which 0 is the core, 128 the brightest line and 256 the edge or
// beyond; HighlightFromEllipse turns that into the blend weight.
int ComputeHighlightAlpha(const FocusEllipse& f, int32_t x, int32_t y)
{
    if (!f.present) {
        return 0;
    }
    const int64_t q = EllipseMeasure(f, x, y);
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
    return HighlightFromEllipse(f, e);
}

// The weight is 32 in the core, climbs to 128 at the middle line and falls to 0 at the edge. With
// alpha 80 the limits are 40 and 216, so e = 100 becomes 40 and e = 200 becomes 216, which also
// gives 256 - 216 = 40. The floor of 32 is applied after the cap, so the inside keeps it even at
// alpha 0.
int HighlightFromEllipse(const FocusEllipse& f, int64_t e)
{
    e = e < 128 ? std::min<int64_t>(e, f.lowCap) : std::max<int64_t>(e, f.highFloor);
    e = std::min<int64_t>(e, 256);
    if (e < 32) {
        return 32;
    }
    if (e < 128) {
        return int(e);
    }
    return e < 256 ? int(256 - e) : 0;
}

// Darkens first and lays the highlight over the result, so the tactic's area stays visible in
// unlit ground. The weights f + 1 and 256 - f add up to 257, and at f = 0 the pixel comes back
// exactly, which is what lets the drawing passes skip such blocks. A channel of 200 mixed with
// darkness 0 at m = 128 becomes 200 * 128 >> 8 = 100.
uint32_t BlendSightPixel(uint32_t p, uint32_t darkness, int m, uint32_t highlight, int k)
{
    // Two channels at a time: no channel's sum exceeds 255 x 257, so none spills into the next.
    auto mix = [](uint32_t a, uint32_t b, int f) {
        const uint32_t fa = uint32_t(f + 1);
        const uint32_t fb = uint32_t(256 - f);
        const uint32_t rb = (((a & 0x00FF00FFu) * fa + (b & 0x00FF00FFu) * fb) >> 8) & 0x00FF00FFu;
        const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * fa + ((b >> 8) & 0x00FF00FFu) * fb) & 0xFF00FF00u;
        return rb | ag;
    };
    return mix(highlight, mix(darkness, p, m), k);
}

// ---- The overlay sprite.

namespace {

bool s_allowSse2 = true;

// Detach returns this memory without running destructors, so T must not need one.
template <typename T> T* AllocOne(ovgl::IMemoryAllocator* allocator, size_t count)
{
    void* p = allocator->Alloc(sizeof(T) * count, &ovgl::kProgramRecord);
    return p != nullptr ? new (p) T[count] : nullptr;
}

} // namespace

CQorvuViewSprite::CQorvuViewSprite() = default;

CQorvuViewSprite::~CQorvuViewSprite()
{
    Detach();
}

// Starts from a detached state and returns 1 only when buffers, cache and screen registration have
// all succeeded. It also switches the overlay on, whatever SetEnabled said before.
int CQorvuViewSprite::Attach(ovgl::IMemoryAllocator* allocator)
{
    Detach();
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || allocator == nullptr) {
        return 0;
    }
    m_screenWidth = std::max(1, display->GetScreenWidth());
    m_screenHeight = std::max(1, display->GetScreenHeight());
    m_drawnWidth = m_screenWidth;
    m_drawnHeight = m_screenHeight;
    // It shows the back buffer itself: its draw works on what the layers below drew.
    SetSurface(display->GetBackBuffer(), kSightOverlayPriority, nullptr, int32_t(BlitOp::Blend));
    m_w = m_screenWidth;
    m_h = m_screenHeight;
    // Set before the first allocation, because Detach needs it to free whatever was obtained if a
    // later step fails.
    m_allocator = allocator;
    m_lights = AllocOne<SightLight>(allocator, kMaxSightLights);
    m_ellipse = AllocOne<FocusEllipse>(allocator, 1);
    // Registration comes last in the chain, so the display never holds a sprite whose buffers are
    // missing.
    if (m_lights == nullptr || m_ellipse == nullptr || m_cache.Resize(m_screenWidth, m_screenHeight, allocator) == 0 ||
        AddSpriteToTopScreen(this) == 0) {
        LogLine("sight overlay: no room for its buffers; the battle goes on without it\n");
        Detach();
        return 0;
    }
    m_lightCount = 0;
    m_fullRefresh = 1;
    m_enabled = 1;
    SetVisible(1);
    return 1;
}

// May be called at any time, also twice or after a partly failed Attach. The sprite leaves its
// manager before its buffers go, and the allocator is forgotten only after both arrays have been
// returned to it.
void CQorvuViewSprite::Detach()
{
    RemoveFromManager();
    SetVisible(0);
    m_cache.Free();
    if (m_allocator != nullptr) {
        if (m_lights != nullptr) {
            m_allocator->Free(m_lights);
        }
        if (m_ellipse != nullptr) {
            m_allocator->Free(m_ellipse);
        }
    }
    m_lights = nullptr;
    m_ellipse = nullptr;
    m_lightCount = 0;
    m_allocator = nullptr;
}

void CQorvuViewSprite::SetScale(int reduced)
{
    if (reduced != m_lastScale) {
        // The ring holds world positions for one zoom level, and the same pixel means another
        // place at the other, so nothing in it can be reused.
        m_fullRefresh = 1;
    }
    m_lastScale = reduced;
}

void CQorvuViewSprite::SetEnabled(int on)
{
    m_enabled = on != 0 ? 1 : 0;
    SetVisible(m_enabled != 0 && IsAttached() ? 1 : 0);
}

// Prepares everything Draw reads. The drawn size follows the display on each call, while the cache
// keeps the screen size it was given by Attach.
void CQorvuViewSprite::Update()
{
    SetVisible(m_enabled != 0 && IsAttached() ? 1 : 0);
    if (m_enabled == 0 || !IsAttached()) {
        return;
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        m_drawnWidth = std::max(1, display->GetScreenWidth());
        m_drawnHeight = std::max(1, display->GetScreenHeight());
    }
    const BattleMapView& view = GetBattleMapView();
    m_originX = view.scroll.x;
    m_originY = view.scroll.y;
    m_cache.Refresh(GetMapSightPicture(m_lastScale == 1 ? 1 : 0), m_originX, m_originY, m_fullRefresh);
    m_lightCount = GatherSightLights(m_lights, kMaxSightLights);
    BattleUnitManager* units = GetBattleUnitManager();
    *m_ellipse = MakeFocusEllipse(units != nullptr ? units->GetFocusedUnit() : nullptr);
    // Must follow the lights and the ellipse, since the blocks and reciprocals are derived from
    // them.
    MakeLightBlocks();
    m_fullRefresh = 0;
}

// Takes screen pixels and rounds them down to the corner of their block, as the drawing passes do:
// x = 13 samples 12. The answer thus matches what is drawn there.
int CQorvuViewSprite::DarknessAt(int x, int y) const
{
    if (!IsAttached()) {
        return 0;
    }
    const SightPoint p = m_cache.At((x & ~3) + m_originX, (y & ~3) + m_originY);
    return BlockDarkness(p.x, p.y);
}

int CQorvuViewSprite::HighlightAt(int x, int y) const
{
    if (!IsAttached()) {
        return 0;
    }
    const SightPoint p = m_cache.At((x & ~3) + m_originX, (y & ~3) + m_originY);
    return BlockHighlight(p.x, p.y);
}

void CQorvuViewSprite::AllowSse2(bool on)
{
    s_allowSse2 = on;
}

// SSE2 is used only if it was compiled in, is allowed by the switch and is the level reported at
// run time; the choice is made anew on each call.
bool CQorvuViewSprite::UsesSse2()
{
#if defined(__SSE2__)
    return s_allowSse2 && GetSimdLevel() == SimdLevel::Sse2;
#else
    return false;
#endif
}

// Packs the lights in fours for BlockDarkness and replaces its divisions, and those of
// BlockHighlight, by reciprocals computed once per update.
void CQorvuViewSprite::MakeLightBlocks()
{
    m_blockCount = (m_lightCount + 3) / 4;
    for (int b = 0; b < m_blockCount; ++b) {
        LightBlock& block = m_blocks[b];
        for (int lane = 0; lane < 4; ++lane) {
            // Spare lanes of the last block repeat its first light, which cannot change the
            // minimum. With 5 lights there are two blocks, and the second holds light 4 four
            // times.
            const int i = b * 4 + lane < m_lightCount ? b * 4 + lane : b * 4;
            const SightLight& l = m_lights[i];
            const int64_t span = std::max<int64_t>(1, int64_t(l.outer) - l.inner);
            block.inner[lane] = l.inner;
            block.span[lane] = int32_t(std::min<int64_t>(span, INT32_MAX));
            // The reciprocal is 2^32 / span rounded down, so a product shifted right by 25 leaves
            // the value times 128 / span. For span 50000 it is 85899.
            block.reciprocal[lane] = uint32_t(0xFFFFFFFFu / uint64_t(span));
            block.outer[lane] = l.outer;
            block.centre[lane] = uint32_t(uint16_t(int16_t(l.x))) | uint32_t(uint16_t(int16_t(l.y))) << 16;
        }
    }
    const FocusEllipse& f = *m_ellipse;
    // An empty zone gets 0 here to avoid dividing by zero; no measure can fall inside such a zone,
    // so the 0 is never used.
    m_midReciprocal = f.mid - f.inner > 0 ? uint32_t(0xFFFFFFFFu / uint32_t(f.mid - f.inner)) : 0;
    m_outerReciprocal = f.outer - f.mid > 0 ? uint32_t(0xFFFFFFFFu / uint32_t(f.outer - f.mid)) : 0;
}

// Gives the darkness of one sample through whichever method UsesSse2 selects. For span 50000, a
// value of 22500 yields 57 both ways, while 25000 yields 63 here and 64 by division.
int CQorvuViewSprite::BlockDarkness(int32_t x, int32_t y) const
{
#if defined(__SSE2__)
    if (UsesSse2()) {
        // d² of four lights at once from 16-bit differences; (d² - inner) x reciprocal >> 25 is
        // the portable pass's x 128 / span, a little low where the reciprocal truncated.
        const __m128i point =
            _mm_set1_epi32(int32_t(uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16));
        __m128i m = _mm_set1_epi32(128);
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set_epi32(0, -1, 0, -1);
        for (int b = 0; b < m_blockCount; ++b) {
            const LightBlock& block = m_blocks[b];
            // These loads require the block's arrays to lie on 16-byte boundaries. The subtraction
            // works on x and y as separate 16-bit halves, and the multiply-add then squares and
            // sums each pair.
            const __m128i d = _mm_sub_epi16(point, _mm_load_si128(reinterpret_cast<const __m128i*>(block.centre)));
            const __m128i d2 = _mm_madd_epi16(d, d);
            const __m128i span = _mm_load_si128(reinterpret_cast<const __m128i*>(block.span));
            __m128i t = _mm_sub_epi32(d2, _mm_load_si128(reinterpret_cast<const __m128i*>(block.inner)));
            // The next steps clamp the value to 0 up to span, so that the product with the
            // reciprocal stays within 128 after the shift.
            t = _mm_andnot_si128(_mm_cmpgt_epi32(zero, t), t);
            const __m128i over = _mm_cmpgt_epi32(t, span);
            t = _mm_or_si128(_mm_and_si128(over, span), _mm_andnot_si128(over, t));
            const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(block.reciprocal));
            // The 32-bit multiply takes only lanes 0 and 2, so lanes 1 and 3 are shifted down,
            // multiplied separately and merged back.
            const __m128i even = _mm_srli_epi64(_mm_mul_epu32(t, r), 25);
            const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(t, 32), _mm_srli_epi64(r, 32)), 25);
            __m128i v = _mm_or_si128(_mm_and_si128(even, low), _mm_slli_epi64(odd, 32));
            const __m128i outside = _mm_andnot_si128(
                _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(block.outer)), d2), _mm_set1_epi32(-1));
            v = _mm_or_si128(_mm_and_si128(outside, _mm_set1_epi32(128)), _mm_andnot_si128(outside, v));
            m = _mm_min_epi16(m, v); // every value is 0-128: the high halves stay 0
        }
        // Folds the four lanes into one: first the halves are swapped and compared, then the
        // neighbours, after which lane 0 holds the smallest value.
        m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(m);
    }
#endif
    return ComputeSightDarkness(m_lights, m_lightCount, x, y);
}

// Without SSE2 it uses the exact divisions, so that HighlightAt agrees with the portable pass.
int CQorvuViewSprite::BlockHighlight(int32_t x, int32_t y) const
{
    const FocusEllipse& f = *m_ellipse;
    if (!UsesSse2() || !f.present) {
        return ComputeHighlightAlpha(f, x, y);
    }
    // The same ellipse with the stored reciprocals in place of the divisions.
    const int64_t q = EllipseMeasure(f, x, y);
    int64_t e;
    if (q < f.inner) {
        e = 0;
    } else if (q < f.mid) {
        e = int64_t((uint64_t(q - f.inner) * m_midReciprocal) >> 25);
    } else if (q < f.outer) {
        e = 128 + int64_t((uint64_t(q - f.mid) * m_outerReciprocal) >> 25);
    } else {
        e = 256;
    }
    return HighlightFromEllipse(f, e);
}

void CQorvuViewSprite::Draw()
{
    if (GetManager() == nullptr || !IsVisible() || !IsAttached()) {
        return;
    }
    CQorvuSurface* back = GetDisplaySurface(m_target);
    if (back == nullptr || back->Pixels() == nullptr) {
        return;
    }
    // Whole blocks across and down, clipped at the surface.
    const int width = std::min((m_drawnWidth + 3) & ~3, int(back->Width()));
    const int height = std::min((m_drawnHeight + 3) & ~3, int(back->Height()));
    if (UsesSse2()) {
        DrawSse2(*back, width, height);
    } else {
        DrawPortable(*back, width, height);
    }
}

void CQorvuViewSprite::DrawPortable(CQorvuSurface& back, int width, int height)
{
    uint32_t* pixels = back.Pixels();
    // The pitch is added to a 32-bit pixel pointer, so it counts pixels, not bytes.
    const size_t pitch = size_t(back.Pitch());
    for (int by = 0; by < height; by += 4) {
        const int rows = std::min(4, height - by);
        for (int bx = 0; bx < width; bx += 4) {
            const int cols = std::min(4, width - bx);
            const SightPoint p = m_cache.At(bx + m_originX, by + m_originY);
            const int m = ComputeSightDarkness(m_lights, m_lightCount, p.x, p.y);
            const int k = ComputeHighlightAlpha(*m_ellipse, p.x, p.y);
            if (m == 0 && k == 0) {
                continue; // lit and outside the tactic's area: both blends leave the pixel as it is
            }
            for (int r = 0; r < rows; ++r) {
                uint32_t* row = pixels + size_t(by + r) * pitch + size_t(bx);
                for (int c = 0; c < cols; ++c) {
                    row[c] = BlendSightPixel(row[c], m_darkness, m, m_highlight, k);
                }
            }
        }
    }
}

void CQorvuViewSprite::DrawSse2(CQorvuSurface& back, int width, int height)
{
#if defined(__SSE2__)
    uint32_t* pixels = back.Pixels();
    const size_t pitch = size_t(back.Pitch());
    const __m128i zero = _mm_setzero_si128();
    const __m128i dark = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(m_darkness)), zero);
    const __m128i light = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(m_highlight)), zero);
    // c = (colour x (f + 1) + c x (256 - f)) >> 8 on two pixels' eight 16-bit channels.
    auto mix = [](__m128i c, __m128i colour, int f) {
        const __m128i a = _mm_mullo_epi16(colour, _mm_set1_epi16(int16_t(f + 1)));
        const __m128i b = _mm_mullo_epi16(c, _mm_set1_epi16(int16_t(256 - f)));
        // The sum can reach 255 * 257 = 65535, which fills an unsigned 16-bit lane. The shift has
        // to be the logical one, since an arithmetic shift would treat sums from 32768 up as
        // negative.
        return _mm_srli_epi16(_mm_add_epi16(a, b), 8);
    };
    for (int by = 0; by < height; by += 4) {
        const int rows = std::min(4, height - by);
        for (int bx = 0; bx < width; bx += 4) {
            const int cols = std::min(4, width - bx);
            const SightPoint p = m_cache.At(bx + m_originX, by + m_originY);
            const int m = BlockDarkness(p.x, p.y);
            const int k = BlockHighlight(p.x, p.y);
            if (m == 0 && k == 0) {
                continue;
            }
            for (int r = 0; r < rows; ++r) {
                uint32_t* row = pixels + size_t(by + r) * pitch + size_t(bx);
                // A full store writes four pixels, so a narrower block at the right edge is
                // blended one pixel at a time to stay within the width.
                if (cols < 4) {
                    for (int c = 0; c < cols; ++c) {
                        row[c] = BlendSightPixel(row[c], m_darkness, m, m_highlight, k);
                    }
                    continue;
                }
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                __m128i lo = _mm_unpacklo_epi8(four, zero);
                __m128i hi = _mm_unpackhi_epi8(four, zero);
                // Each half carries two pixels, with the darkness applied before the highlight as
                // in BlendSightPixel. The results are at most 255, so the saturating pack changes
                // none of them.
                lo = mix(mix(lo, dark, m), light, k);
                hi = mix(mix(hi, dark, m), light, k);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_packus_epi16(lo, hi));
            }
        }
    }
#else
    DrawPortable(back, width, height);
#endif
}

CQorvuViewSprite& GetViewSprite()
{
    // Never destroyed: the heap its buffers come from may be gone at exit.
    static CQorvuViewSprite* s_sprite = new CQorvuViewSprite;
    return *s_sprite;
}

int AttachViewSprite(ovgl::IMemoryAllocator* allocator)
{
    return GetViewSprite().Attach(allocator);
}

void DetachViewSprite()
{
    GetViewSprite().Detach();
}

void SetViewSpriteScale(int reduced)
{
    GetViewSprite().SetScale(reduced);
}

void UpdateViewSprite()
{
    GetViewSprite().Update();
}

void SetViewSpriteEnabled(int on)
{
    GetViewSprite().SetEnabled(on);
}

// Rebuilds the overlay for the display's current back buffer and size, which are read only in
// Attach as far as the surface and cache go. Does nothing if it was not attached.
void ReattachViewSprite()
{
    CQorvuViewSprite& sprite = GetViewSprite();
    if (!sprite.IsAttached()) {
        return;
    }
    // Both are saved first, because Attach begins with a Detach that forgets the allocator and
    // ends by switching the overlay on. If it fails, the overlay stays detached.
    ovgl::IMemoryAllocator* allocator = sprite.GetAllocator();
    const int enabled = sprite.IsEnabled();
    if (sprite.Attach(allocator) != 0) {
        sprite.SetEnabled(enabled);
    }
}
