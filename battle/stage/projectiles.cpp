/*
 * Flies projectiles over the battle map from fixed pools of records, each with a string of trail
 * dots cut from one shared picture and, for some looks, a head effect. InitProjectiles must build
 * the picture and pools first; a launch then claims a free record and works out its flight, and
 * StepProjectiles moves the active ones until they land and end. Paths are kept in map picture
 * coordinates and the view's origin is added for drawing, so scrolling does not disturb a flight.
 * A switch between the full and reduced view needs RescaleProjectiles.
 */
#include "battle/stage/projectiles.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/projectile_flight.h"
#include "battle/stage/soldier_figures.h"
#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"

namespace {

constexpr uint32_t kTrailPriority = 512;
constexpr uint32_t kTrailDepth = 1; // over the soldiers

// next holds, for each pool, where the search for a free record begins. heap made the pool blocks
// and gets them back in FreeProjectiles, so it must outlive them.
struct ProjectileManager {
    int32_t next[kProjectilePools] = {};
    Projectile* pools[kProjectilePools] = {};
    CQorvuSurface trail;
    ovgl::IMemoryAllocator* heap = nullptr;
    int32_t reduced = 0;
};

ProjectileManager s_manager;

FieldPoint Origin()
{
    const PicturePoint o = GetBattleMapView().origin;
    return FieldPoint{o.x, o.y};
}

FieldPoint ToPicture(BattlePoint p)
{
    const FieldPoint s = BattlePosToScreen(p).point;
    const FieldPoint o = Origin();
    return FieldPoint{s.x - o.x, s.y - o.y};
}

int Halved(int v)
{
    return s_manager.reduced != 0 ? v / 2 : v;
}

void HideTrail(Projectile& p)
{
    for (CQorvuSprite& s : p.trail) {
        s.SetVisible(0);
    }
}

// The sprites leave their manager so that the record can be launched again. The head pointer is
// cleared so that a second call does not stop the same effect twice.
void EndProjectile(Projectile& p)
{
    p.active = 0;
    for (CQorvuSprite& s : p.trail) {
        s.SetVisible(0);
        s.RemoveFromManager();
    }
    if (p.head != nullptr) {
        p.head->Stop();
        p.head = nullptr;
    }
}

void Impact(const ProjectileLook* look, FieldPoint endOnPicture)
{
    CQorvuDisplayManager* d = GetDisplayManager();
    if (look == nullptr || d == nullptr) {
        return;
    }
    const FieldPoint o = Origin();
    const FieldPoint at{endOnPicture.x + o.x, endOnPicture.y + o.y};
    // A landing outside the client area is neither shown nor heard.
    if (at.x < 0 || at.y < 0 || at.x > d->GetClientWidth() || at.y > d->GetClientHeight()) {
        return;
    }
    if (look->impactEffect != kNoEffect) {
        StartEffectAnime(look->impactEffect, at, kTrailDepth, 0, 0);
    }
    if (look->impactSound >= 0) {
        // Heard where it lands as seen on screen: the picture point taken back to the field.
        const BattlePoint w =
            PictureToWorld(PicturePoint{endOnPicture.x, endOnPicture.y}, GetBattleMapView().zoomLevel);
        // The sound position is 1024 times finer than what PictureToWorld gives: 5 becomes 5120.
        PlayBattleSoundAt(GetBattleSoundManager(), look->impactSound, BattlePoint{w.x * 1024, w.y * 1024}, 0);
    }
}

int DotSize(int style, int dot)
{
    return TrailDotSize(style, dot, s_manager.reduced != 0);
}

// dir points backwards, from the projectile to where it came from, so the dots are strung out
// behind it.
void PlaceDots(Projectile& p, FieldPoint screen, FieldPoint dir, int32_t time)
{
    if ((p.look->flags & kLookNoTrail) != 0) {
        HideTrail(p);
        return;
    }
    int n = s_manager.reduced != 0 ? kTrailDots / 2 : kTrailDots;
    if (p.style != 1) {
        // Adding 3 modulo 8 is the same as going back 5: from index 6 it gives 9 & 7 = 1.
        const FieldPoint back = p.history[(p.historyIndex + 3) & 7]; // five places back
        // The trail is shortened early in the flight and after a sharp turn. Stored directions are
        // about 100 long, so two that agree give a product near 10000, and below 50 they stand at
        // a right angle or wider.
        if (time < 200 || dir.x * back.x + dir.y * back.y < 50) {
            n /= 2;
        }
    }
    const double len = std::sqrt(double(dir.x) * dir.x + double(dir.y) * dir.y);
    int s = 0;
    for (int i = 0; i < kTrailDots; ++i) {
        CQorvuSprite& dot = p.trail[i];
        const int size = DotSize(p.style, i);
        // A zero direction hides every dot here, before the divisions below.
        if (i > n || len == 0.0) {
            dot.SetVisible(0);
            continue;
        }
        // s is the distance behind the head, the sum of the sizes so far, and half the size is
        // taken off to centre the dot. Sizes 8 and 6 put the first two centres 0 and 8 behind.
        const int x = screen.x + int(std::lround(dir.x * s / len)) - size / 2;
        const int y = screen.y + int(std::lround(dir.y * s / len)) - size / 2;
        dot.PlaceIfChanged(Rect{x, y, size, size});
        dot.SetVisible(1);
        s += size;
    }
}

void StepProjectile(Projectile& p, int32_t ms, bool frozen)
{
    if (!frozen) {
        p.previousElapsed = p.elapsed;
    }
    p.elapsed += ms;
    const int32_t T = p.flightTime;
    // The record outlives its landing for a while: with a flight time of 800, style 1 ends at 1300
    // and the other styles at 900.
    if (p.elapsed >= T + (p.style == 1 ? 500 : 100)) {
        EndProjectile(p);
        return;
    }
    // Landing is the step in which the time crosses T; the landed flag keeps the impact from
    // starting a second time.
    if (!frozen && p.landed == 0 && p.previousElapsed < T && p.elapsed >= T) {
        p.landed = 1;
        Impact(p.look, p.end);
    }
    int32_t time = p.elapsed;
    if (p.landed != 0) {
        if (p.style != 1) {
            HideTrail(p);
            return;
        }
        time = LandedTrailTime(T, p.elapsed);
    }
    // Holds the place at the end point once the flight time is over.
    time = std::min(time, T);
    p.previous = p.current;
    // A straight line between the ends, with the product in 64 bits: from 100 to 300 at time 250
    // of 1000 gives 150. T is not 0, because LaunchProjectile does not start such a flight.
    p.current = FieldPoint{p.start.x + int32_t(int64_t(p.end.x - p.start.x) * time / T),
                           p.start.y + int32_t(int64_t(p.end.y - p.start.y) * time / T)};
    const int64_t h = ProjectileHeight(time, p.arcSlope, p.arcParameter, 0);
    const FieldPoint o = Origin();
    // The height is taken off because screen y grows downwards. It carries ten fraction bits,
    // which the shift removes.
    const FieldPoint screen{o.x + p.current.x, o.y + p.current.y - Halved(int(p.arcBase + 4 + (h >> 10)))};
    const FieldPoint lastScreen{o.x + p.last.x, o.y + p.last.y};
    FieldPoint dir{lastScreen.x - screen.x, lastScreen.y - screen.y};
    const double len = std::sqrt(double(dir.x) * dir.x + double(dir.y) * dir.y);
    // Without movement to measure, the newest stored direction is used again, so the trail keeps
    // its line during a pause.
    if (frozen || (p.style == 1 && p.landed != 0) || len == 0.0) {
        dir = p.history[p.historyIndex];
    } else {
        // Scaled to a length of 100 so that whole numbers still hold the direction: 3, 4 becomes
        // 60, 80.
        dir = FieldPoint{int32_t(std::lround(dir.x * 100 / len)), int32_t(std::lround(dir.y * 100 / len))};
        // The first direction fills the whole history; the zeros left by the launch would
        // otherwise pull the average down.
        if (p.firstStep != 0) {
            std::fill(std::begin(p.history), std::end(p.history), dir);
            p.firstStep = 0;
        } else {
            p.historyIndex = (p.historyIndex + 1) & 7;
            p.history[p.historyIndex] = dir;
            dir = AverageTrailDirection(p.history, p.historyIndex, GetBattleState()->speed);
        }
        // Kept relative to the origin, so that scrolling between two steps is not taken for
        // movement.
        p.last = FieldPoint{screen.x - o.x, screen.y - o.y};
    }
    // Happens, for example, when the game is paused before the first moving step, while the
    // history is still all zero.
    if (dir.x == 0 && dir.y == 0) {
        HideTrail(p);
        return;
    }
    PlaceDots(p, screen, dir, time);
    if (p.head != nullptr && (p.look->flags & kLookEffectFollows) != 0) {
        p.head->SetPosition(screen);
    }
    if (p.look->trailEffect != kNoEffect) {
        StartEffectAnime(p.look->trailEffect, screen, kTrailDepth, 0, 0);
    }
}

} // namespace

int InitProjectiles(ovgl::IMemoryAllocator* heap)
{
    // A repeated call starts over. Each failure below also frees what was built, after which
    // launches find no pool and return 0.
    FreeProjectiles();
    if (heap == nullptr) {
        return 0;
    }
    ProjectileManager& m = s_manager;
    m.heap = heap;
    m.reduced = GetBattleState()->viewMode != 0 ? 1 : 0;
    if (!m.trail.Create(kTrailDots * kTrailCell, kTrailRows * kTrailCell, heap)) {
        LogLine("projectiles: no room for the trail picture; nothing flies\n");
        FreeProjectiles();
        return 0;
    }
    m.trail.SetFlags(uint16_t(m.trail.Flags() | kSurfaceHasAlpha));
    for (int row = 0; row < kTrailRows; ++row) {
        for (int col = 0; col < kTrailDots; ++col) {
            m.trail.FillRect(Rect{col * kTrailCell, row * kTrailCell, kTrailCell, kTrailCell}, 0,
                             TrailColour(row, col));
        }
    }
    for (int pool = 0; pool < kProjectilePools; ++pool) {
        void* block = heap->AllocAligned(sizeof(Projectile) * size_t(kProjectilePoolSizes[pool]), alignof(Projectile),
                                         &ovgl::kProgramRecord);
        if (block == nullptr) {
            LogLine("projectiles: no room for the projectile pools; nothing flies\n");
            FreeProjectiles();
            return 0;
        }
        Projectile* p = static_cast<Projectile*>(block);
        for (int i = 0; i < kProjectilePoolSizes[pool]; ++i) {
            // The block is raw memory, so each record is constructed in place, and FreeProjectiles
            // runs the destructors by hand.
            new (&p[i]) Projectile();
            for (CQorvuSprite& s : p[i].trail) {
                s.SetSurface(&m.trail, kTrailPriority, nullptr, int32_t(BlitOp::Blend));
                s.m_desc.constDepth = kTrailDepth;
                s.SetVisible(0);
            }
        }
        // Entered once all its records are constructed, so FreeProjectiles does not meet a
        // half-built pool.
        m.pools[pool] = p;
        m.next[pool] = 0;
    }
    return 1;
}

void FreeProjectiles()
{
    ProjectileManager& m = s_manager;
    for (int pool = 0; pool < kProjectilePools; ++pool) {
        Projectile* p = m.pools[pool];
        if (p == nullptr) {
            continue;
        }
        for (int i = 0; i < kProjectilePoolSizes[pool]; ++i) {
            if (p[i].active != 0) {
                EndProjectile(p[i]);
            }
            for (CQorvuSprite& s : p[i].trail) {
                s.RemoveFromManager();
            }
            p[i].~Projectile();
        }
        m.heap->Free(p);
        m.pools[pool] = nullptr;
    }
    // Released after the pools, because every dot sprite points at this picture.
    m.trail.Release();
    m.heap = nullptr;
}

int LaunchProjectileKind(int kind, BattlePoint from, BattlePoint to, int campColour, int secondary)
{
    const ProjectileKind* k = GetProjectileKind(kind);
    if (k == nullptr) {
        return 0;
    }
    // A secondary projectile flies the same arc at the same speed but takes look 0. Both kinds use
    // pool 0.
    return LaunchProjectile(from, to, k->arcBase, k->speed, k->arcParameter, campColour, k->style,
                            secondary != 0 ? 0 : k->look, 0);
}

int LaunchProjectile(BattlePoint from, BattlePoint to, int32_t arcBase, int32_t speed, int32_t arcParameter,
                     int campColour, int style, int look, int pool)
{
    ProjectileManager& m = s_manager;
    const ProjectileLook* record = GetProjectileLook(look);
    if (pool < 0 || pool >= kProjectilePools || m.pools[pool] == nullptr || GetBattleState()->unattendedNow != 0 ||
        record == nullptr || speed == 0 || style < 0 || style > 2) {
        return 0;
    }
    const int size = kProjectilePoolSizes[pool];
    Projectile* p = nullptr;
    // The search starts after the record handed out last and wraps round: size 8 and next 6 try 6,
    // 7, 0 and so on. When all are in flight the launch is dropped.
    for (int n = 0; n < size; ++n) {
        Projectile& c = m.pools[pool][(m.next[pool] + n) % size];
        if (c.active == 0) {
            p = &c;
            m.next[pool] = (m.next[pool] + n + 1) % size;
            break;
        }
    }
    if (p == nullptr) {
        return 0;
    }
    const FieldPoint start = ToPicture(from);
    const FieldPoint end = ToPicture(to);
    const int64_t dx = int64_t(to.x - from.x), dy = int64_t(to.y - from.y);
    const int64_t distance = int64_t(std::sqrt(double(dx * dx + dy * dy)));
    const int32_t T = ProjectileFlightTime(distance, speed);
    // No flight time means landing at once: the impact is played, the record stays free and the
    // result is 0. This also keeps a zero T out of the divisions in StepProjectile.
    if (T == 0) {
        Impact(record, end);
        return 0;
    }
    std::fill(std::begin(p->history), std::end(p->history), FieldPoint{});
    p->elapsed = p->previousElapsed = p->historyIndex = p->landed = 0;
    p->head = nullptr;
    p->active = 1;
    p->firstStep = 1;
    p->style = style;
    p->look = record;
    p->flightTime = T;
    p->arcBase = arcBase;
    p->arcParameter = arcParameter;
    p->arcSlope = ProjectileArcSlope(T, arcBase, arcParameter);
    p->start = p->current = p->previous = start;
    p->end = end;
    const int colour = std::clamp(campColour, 0, 3);
    const FieldPoint o = Origin();
    const FieldPoint head{o.x + start.x, o.y + start.y - Halved(arcBase + 4)};
    for (int i = 0; i < kTrailDots; ++i) {
        CQorvuSprite& s = p->trail[i];
        const int d = DotSize(style, i);
        // Each style has four rows in the picture, one per camp colour, so style 1 with colour 2
        // takes row 6. The column is the dot's number.
        s.SetSourceRect(Rect{kTrailCell * i, colour * kTrailCell + style * 4 * kTrailCell, kTrailCell, kTrailCell});
        s.Place(Rect{head.x, head.y, d, d});
        // Hidden until the first step, which gives the trail a direction to lie along.
        s.SetVisible(0);
        AddSpriteToTopScreen(&s);
    }
    p->last = FieldPoint{head.x - o.x, head.y - o.y};
    if (record->startEffect != kNoEffect) {
        p->head =
            StartEffectAnime(record->startEffect, head, kTrailDepth, (record->flags & kLookEffectOption) ? 1 : 0, 0);
    }
    return 1;
}

// Each pool has its own time step. Paused projectiles are still stepped, with frozen set, so they
// are drawn at the right place when the view moves.
void StepProjectiles(int32_t ms0, int32_t ms1)
{
    const BattleState* state = GetBattleState();
    const bool frozen = state->paused != 0;
    s_manager.reduced = state->viewMode != 0 ? 1 : 0;
    const int32_t ms[kProjectilePools] = {ms0, ms1};
    for (int pool = 0; pool < kProjectilePools; ++pool) {
        Projectile* p = s_manager.pools[pool];
        for (int i = 0; p != nullptr && i < kProjectilePoolSizes[pool]; ++i) {
            if (p[i].active != 0) {
                StepProjectile(p[i], ms[pool], frozen);
            }
        }
    }
}

// reduced names the view being switched to, and the old size is taken from the other view. Calling
// this without a real switch would scale the flights once too often.
void RescaleProjectiles(int reduced)
{
    const int32_t oldW = GetMapPixelWidth(reduced != 0 ? 0 : 1), oldH = GetMapPixelHeight(reduced != 0 ? 0 : 1);
    const int32_t newW = GetMapPixelWidth(reduced != 0 ? 1 : 0), newH = GetMapPixelHeight(reduced != 0 ? 1 : 0);
    // Set before the loop, since DotSize reads it for the new dot sizes.
    s_manager.reduced = reduced != 0 ? 1 : 0;
    if (oldW <= 0 || oldH <= 0) {
        return;
    }
    auto scale = [&](FieldPoint& q) {
        q.x = int32_t(int64_t(q.x) * newW / oldW);
        q.y = int32_t(int64_t(q.y) * newH / oldH);
    };
    for (int pool = 0; pool < kProjectilePools; ++pool) {
        Projectile* p = s_manager.pools[pool];
        for (int i = 0; p != nullptr && i < kProjectilePoolSizes[pool]; ++i) {
            if (p[i].active == 0) {
                continue;
            }
            scale(p[i].start);
            scale(p[i].end);
            scale(p[i].current);
            p[i].last = p[i].current;
            for (int d = 0; d < kTrailDots; ++d) {
                const int size = DotSize(p[i].style, d);
                p[i].trail[d].PlaceIfChanged(Rect{p[i].trail[d].m_x, p[i].trail[d].m_y, size, size});
            }
        }
    }
}

int CountActiveProjectiles(int pool)
{
    int n = 0;
    if (pool >= 0 && pool < kProjectilePools && s_manager.pools[pool] != nullptr) {
        for (int i = 0; i < kProjectilePoolSizes[pool]; ++i) {
            n += s_manager.pools[pool][i].active != 0 ? 1 : 0;
        }
    }
    return n;
}

const Projectile* GetProjectile(int pool, int index)
{
    if (pool < 0 || pool >= kProjectilePools || s_manager.pools[pool] == nullptr || index < 0 ||
        index >= kProjectilePoolSizes[pool]) {
        return nullptr;
    }
    return &s_manager.pools[pool][index];
}

FieldPoint AverageTrailDirection(const FieldPoint history[8], int newest, int speed)
{
    // The higher the speed, the fewer directions are averaged: speed 0 takes 8, speed 1 takes 4
    // and speed 3 just the newest.
    const int n = std::max(1, 8 >> std::clamp(speed, 0, 3));
    FieldPoint sum{};
    for (int k = 0; k < n; ++k) {
        // The mask wraps backwards through the ring: from newest 1 the order is 1, 0, 7, 6.
        const FieldPoint& d = history[(newest - k) & 7];
        sum.x += d.x;
        sum.y += d.y;
    }
    return FieldPoint{sum.x / n, sum.y / n};
}

const CQorvuSurface* GetTrailPicture()
{
    // The first pool stands as the sign that the picture was built; before InitProjectiles or
    // after it failed there is none to hand out.
    return s_manager.pools[0] != nullptr ? &s_manager.trail : nullptr;
}
