/*
 * Builds, steps and frees what is drawn for the units of a battle: figures, labels, banners, route
 * markers, status animations, rising markers and damage numbers, plus the backdrop behind them.
 * Everything hangs from one static record whose tables are indexed by unit slot; CreateBattleLooks
 * fills it and ReleaseBattleLooks empties it. In each update the figures come first, then the
 * labels, which aim at the leader's figure, then the markers, which stand at the label, so that
 * order has to stay. The pointer tests and getters read the same record between updates, and much
 * of the drawing work is skipped while the battle runs unattended.
 */
#include "battle/stage/battle_looks.h"

#include <algorithm>
#include <new>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/banner_set.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/command_window.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/projectiles.h"
#include "battle/stage/soldier_figures.h"
#include "battle/stage/status_markers.h"
#include "battle/stage/total_info_window.h"
#include "battle/stage/unit_labels.h"
#include "blit/rect.h"
#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/registry_settings.h"
#include "ui/image/digit_strips.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/anime_manager.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/display_settings.h"

namespace {

constexpr uint32_t kBackdropColour = 0xFF4A5A34u; // the open ground's green-brown
// The backdrop surface is only this many pixels square; the sprite stretches its single colour
// over the whole client area.
constexpr int kBackdropSide = 8;
constexpr int kShadowWidth = 14;
constexpr int kShadowHeight = 6;
// Added or taken once per tick: a full fade from 0 takes eight ticks, 224 after seven and then 256
// cut to 255.
constexpr int32_t kUnitAlphaStep = 32;
constexpr int32_t kMarkerRise = -16; // raised markers rise, lowered ones sink
// The first marker set sits at the label's (18, 12).
constexpr FieldPoint kMarkerFromLabel{18, 12};
// Banner colours (entries of the unit colour table) by army category: own main army, own allies,
// enemy main army, enemy allies; a unit's own colour wins when it has one.
constexpr int kCategoryBannerColours[4] = {0, 37, 2, 28};
// The flags over a fort that changed hands: taken (rises) and lost (sinks), in front of the field.
constexpr int kFortFlagImages[2] = {2746, 2745};
constexpr int32_t kFortFlagMs = 2000;
constexpr int32_t kFortFlagMoveMs = 1000;
constexpr int32_t kFortFlagFadeInMs = 250;
constexpr int32_t kFortFlagFadeOutMs = 1750;
constexpr int32_t kFortFlagMove = 28;
// Damage numbers are shown at this depth too.
constexpr uint32_t kFortFlagDepth = 1;
// Damage numbers pop up at the struck unit's label + (84, 32) in the digits of its side: the
// pale gold and the pale blue strips of 10 x 16 cells.
constexpr int kDamageDigitStrips[2] = {1, 3};
constexpr FieldPoint kDamageFromLabel{84, 32};
constexpr int32_t kDamageLineHeight = 16;
// The goal marker's picture holds two looks side by side: a plain point, and one an object holds.
constexpr int kGoalMarkerImage = 2817;
constexpr int kRouteMarkerImage = 2818;
constexpr int kMarkerWidth = 54;
constexpr int kRouteMarkerCount = 10;
// Subtracted from the screen point to get the picture's corner: a point at (100, 200) puts the
// corner at (73, 126).
constexpr FieldPoint kMarkerTip{27, 74};         // where the marker stands on its point
constexpr uint32_t kRouteMarkerPriority = 0x470; // over the figures, under the labels
// What plays over a unit's leader: confused, weakened, strengthened (in that precedence).
constexpr int kStatusConfused = 7;
constexpr int kStatusDebuffed = 4;
constexpr int kStatusBuffed = 2;
constexpr uint32_t kStatusDepthBase = 4096;

// The goal of a selected unit's last order and the turns of its way there.
struct RouteMarkers {
    CImageSprite goal;
    // A fixed pool: turns of a longer way beyond the tenth are not shown.
    CImageSprite legs[kRouteMarkerCount];
    Rect goalLook{}; // the plain look on the sheet; the held one stands beside it
};

// What one slot owns or borrows. The figures, label and route come from the battle's heap and are
// destroyed in ReleaseBattleLooks; the status effect is borrowed and may pass to another caller at
// any time, so read it through HeldStatus.
struct UnitLooks {
    CSoldierFigures* figures = nullptr;
    // Also the element count handed to DeleteArray for the figures, so it must stay as allocated;
    // it is 0 whenever figures is null.
    int32_t count = 0;
    // Index into the banner set, not a slot number; -1 means the unit has no banner.
    int32_t banner = -1;
    CUnitLabel* label = nullptr;
    RouteMarkers* route = nullptr;
    CEffectAnime* status = nullptr; // the looping status animation over the leader, none
    // The kind the effect was started with. Comparing it with the effect's present kind shows
    // whether the effect has gone to somebody else.
    int32_t statusKind = -1;
};

struct Looks {
    bool built = false;
    ovgl::IMemoryAllocator* heap = nullptr;
    UnitLooks units[kBattleUnitSlots];
    CUnitBannerSet* banners = nullptr;
    CQorvuSurface backdropSurface;
    CQorvuSurface shadow;
    CQorvuSprite backdrop;
    // Figures are built only when this is set, and release frees the sheets only then.
    bool effectsLoaded = false;
    MarkerAnime markers[kStatusMarkerCount];
    MarkerAnime fortFlags[2]; // lost, taken
    MarkerQueue queues[kBattleUnitSlots];
    NumberAnime numbers[2]; // by side, set up once its digits are loaded
    // -1 until the first placing of the map objects, which then sets their zoom without rescaling
    // projectiles.
    int32_t objectZoom = -1;
    // Where the field's origin stood on screen last frame, and at which zoom: labels jump with a
    // scroll instead of gliding after it.
    FieldPoint labelOrigin{};
    // -1 matches no zoom level, so the first update counts as a scroll and the labels jump
    // straight to their places.
    int32_t labelZoom = -1;
    const CUnitFormation* labelHovered = nullptr; // a new one flashes its label's frame
};

Looks s_looks;

// Constructs the objects in place in one raw block, or returns null when the heap has no room. The
// count is not stored, so the caller must hand the same number to DeleteArray.
template <class T> T* NewArray(ovgl::IMemoryAllocator* heap, int count)
{
    void* block = heap->AllocAligned(sizeof(T) * size_t(count), alignof(T), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    T* objects = static_cast<T*>(block);
    for (int i = 0; i < count; ++i) {
        new (&objects[i]) T();
    }
    return objects;
}

// Destroys the elements before freeing their block and clears the caller's pointer through the
// reference. A null pointer is accepted, so cleanup may run over parts that were never built.
template <class T> void DeleteArray(ovgl::IMemoryAllocator* heap, T*& objects, int count)
{
    if (objects == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        objects[i].~T();
    }
    heap->Free(objects);
    objects = nullptr;
}

// Looks the leader up by soldier pointer, as he has no fixed index among the figures. The result
// is null when the unit has no figures, and callers have to allow for that.
const CSoldierFigures* LeaderFiguresOf(const UnitLooks& looks, const CUnitFormation& u)
{
    for (int i = 0; i < looks.count; ++i) {
        if (looks.figures[i].GetSoldier() == u.leaderSoldier) {
            return &looks.figures[i];
        }
    }
    return nullptr;
}

// The bound is inclusive: at an engagement time of 2000 the label still keeps its former aim, at
// 2001 it is aimed at the opponent.
constexpr int32_t kLabelAimAfterMs = 2001;

// Where a unit's label stands, which its markers and numbers follow: where it is drawn, else
// (none yet) where it would stand over the leader's screen place.
FieldPoint LabelPlaceOf(const CUnitFormation& u, FieldPoint leader)
{
    // The mask keeps the index inside the table and acts as a modulus only while the slot count is
    // a power of two.
    const CUnitLabel* label = s_looks.units[u.slot & (kBattleUnitSlots - 1)].label;
    if (label != nullptr && label->IsPlaced()) {
        return label->GetPosition();
    }
    return PlainLabelPosition(leader);
}

// Sets only where the label is to go; Glide and Show move and draw it afterwards. The unit must
// have a label, since it is used here without a check.
void PlaceLabelOverLeader(const UnitLooks& looks, const CUnitFormation& u)
{
    const CSoldierFigures* leader = LeaderFiguresOf(looks, u);
    // Long in a fight the label stands off the side it fights on; a fresh or no fight, or a
    // leader alone, puts it back over him; between the two it keeps where it was aimed.
    const IBtlFocusableObj* fought = u.GetFoughtObject();
    if (u.IsLeaderOnly() || u.engagementTime == 0) {
        looks.label->ClearAimDirection();
    } else if (fought != nullptr && u.engagementTime >= kLabelAimAfterMs && u.leaderSoldier != nullptr) {
        BattlePoint at;
        fought->GetPosition(&at);
        const BattlePoint d{at.x - u.leaderSoldier->previousPosition.x, at.y - u.leaderSoldier->previousPosition.y};
        // When both stand on the same point there is no direction to take, so the earlier aim is
        // kept.
        if (d.x != 0 || d.y != 0) {
            BattlePoint unit;
            // Only the direction matters to the label, so the distance is scaled out: an opponent
            // straight along x gives the same vector whether he is 50 or 5000 units away.
            SetVectorLength(d, &unit, 32768);
            looks.label->SetAimDirection(unit);
        }
    }
    // Until the leader's figure is first laid out its anchor is nowhere: the label waits for it,
    // then stands over him at once.
    const bool placed = leader != nullptr && leader->IsLaidOut();
    looks.label->Aim(placed ? leader->Figure(0).anchor : FieldPoint{}, placed);
}

// All or nothing: one sprite that fails deletes the whole set, so a unit has either the goal and
// ten legs or a null route. The sprites start hidden and UpdateRouteMarkers shows them when
// needed.
RouteMarkers* BuildRouteMarkers(ovgl::IMemoryAllocator* heap)
{
    RouteMarkers* r = NewArray<RouteMarkers>(heap, 1);
    if (r == nullptr) {
        return nullptr;
    }
    bool ok = r->goal.CreateFromImage(FieldPoint{}, kRouteMarkerPriority, kGoalMarkerImage, nullptr, heap) != 0 &&
              AddSpriteToTopScreen(&r->goal) != 0;
    for (CImageSprite& leg : r->legs) {
        // Once ok is false nothing more is created, though the loop still runs on to hide the
        // remaining legs.
        ok = ok && leg.CreateFromImage(FieldPoint{}, kRouteMarkerPriority, kRouteMarkerImage, nullptr, heap) != 0 &&
             AddSpriteToTopScreen(&leg) != 0;
        leg.SetVisible(0);
    }
    r->goal.SetVisible(0);
    if (!ok) {
        DeleteArray(heap, r, 1);
        return nullptr;
    }
    const BlitDesc& d = r->goal.m_desc;
    // The new sprite's source spans both looks. Keeping its corner but cutting the width to one
    // look leaves the plain one; the other starts 54 pixels further right.
    r->goalLook = Rect{d.srcX, d.srcY, kMarkerWidth, d.srcH};
    r->goal.SetSourceRect(r->goalLook);
    // The drawn size is set to the size of the cut, or the single look would be stretched to the
    // width of the pair.
    r->goal.Place(Rect{0, 0, kMarkerWidth, d.srcH});
    return r;
}

void ShowMarkerAt(CImageSprite& marker, BattlePoint at)
{
    const FieldPoint p = BattlePosToScreen(at).point;
    marker.Move(FieldPoint{p.x - kMarkerTip.x, p.y - kMarkerTip.y});
    marker.SetVisible(1);
}

// A selected unit of the player's side shows where its last order sends it and the turns of its
// way (the route the player drew, else its searched legs but the last); units sent together to one
// point show it once.
void UpdateRouteMarkers(RouteMarkers& r, const CUnitFormation& u)
{
    const BattleState* s = GetBattleState();
    // One bit per side: with a mask of 2, side 1 gives 2 >> 1 = 1 and is the player's, while side
    // 0 gives 2, whose lowest bit is clear.
    const bool own = ((s->playerSideMask >> (u.side & 1)) & 1u) != 0;
    const bool selected = (u.interfaceFlags & kUiSelected) != 0;
    bool goalShown = false;
    int shown = 0;
    if ((u.flags & kUnitSharedGoal) == 0 && own && selected && u.IsActive()) {
        if (u.orderGoalObject != nullptr) {
            BattlePoint at;
            // A gate supplies its own marker point; other objects are marked at their position.
            if (u.orderGoalObject->GetKind() == kBtlObjGate) {
                at = static_cast<const CBtlObjDoor*>(u.orderGoalObject)->GetMarkerPoint();
            } else {
                u.orderGoalObject->GetPosition(&at);
            }
            r.goal.SetSourceRect(Rect{r.goalLook.x + kMarkerWidth, r.goalLook.y, kMarkerWidth, r.goalLook.h});
            ShowMarkerAt(r.goal, at);
            goalShown = true;
        } else if ((u.flags & kUnitHasOrderGoal) != 0) {
            r.goal.SetSourceRect(r.goalLook);
            ShowMarkerAt(r.goal, u.orderGoalPoint);
            goalShown = true;
        }
        // A route drawn by the player goes before the searched one; with neither, the list is null
        // and no legs are shown.
        const PathList* list = (u.flags & kUnitHasPlayerRoute) != 0 ? u.playerRoute
                               : u.route != nullptr                 ? &u.route->legs
                                                                    : nullptr;
        const bool lastToo = (u.flags & kUnitHasPlayerRoute) != 0;
        // A searched way of four nodes shows three, a drawn way of four shows all four, and a
        // drawn way of twelve stops at the tenth. The shown count doubles as the next free sprite.
        for (const PathNode* n = list != nullptr ? list->head.next : nullptr;
             n != nullptr && shown < kRouteMarkerCount && (lastToo || n->next != nullptr); n = n->next) {
            ShowMarkerAt(r.legs[shown++], n->position);
        }
    }
    if (!goalShown) {
        r.goal.SetVisible(0);
    }
    // The sprites keep their state between frames, so those not used now must be hidden: after
    // three turns, legs 3 to 9.
    for (int i = shown; i < kRouteMarkerCount; ++i) {
        r.legs[i].SetVisible(0);
    }
}

// The unit's status animation, kept while it is ours: an effect that ended or went to another
// caller is no longer held.
CEffectAnime* HeldStatus(UnitLooks& looks)
{
    if (looks.status != nullptr && (looks.status->m_active == 0 || looks.status->m_kind != looks.statusKind)) {
        looks.status = nullptr;
    }
    return looks.status;
}

// Goes through HeldStatus so that an effect which has meanwhile passed to another caller is not
// stopped by mistake.
void StopStatus(UnitLooks& looks)
{
    if (CEffectAnime* e = HeldStatus(looks)) {
        e->Stop();
    }
    looks.status = nullptr;
    looks.statusKind = -1;
}

// Confusion, a weakening or a strengthening loops over the leader while the player sees the unit.
void UpdateStatusAnimation(UnitLooks& looks, const CUnitFormation& u)
{
    // A unit that goes out of sight, withdraws or is defeated loses its animation at once instead
    // of fading it.
    const bool shown = IsUnitShownToPlayer(u.slot) && u.IsActive() && u.ActionCode() != kActionWithdrawn &&
                       u.ActionCode() != kActionDefeated;
    if (!shown) {
        StopStatus(looks);
        return;
    }
    // The first match wins: a unit both confused and strengthened shows only the confusion. -1
    // means nothing is to play.
    const int wanted = (u.flags & kUnitConfused) != 0          ? kStatusConfused
                       : (u.flags & kUnitDebuffAnimation) != 0 ? kStatusDebuffed
                       : (u.flags & kUnitBuffAnimation) != 0   ? kStatusBuffed
                                                               : -1;
    if (CEffectAnime* e = HeldStatus(looks)) {
        const int kind = looks.statusKind;
        // A weakening or strengthening has a second flag, the mark, and losing that ends the
        // running animation as well.
        const bool gone = (kind == kStatusBuffed && (u.flags & kUnitBuffMark) == 0) ||
                          (kind == kStatusDebuffed && (u.flags & kUnitDebuffMark) == 0) ||
                          (kind == kStatusConfused && (u.flags & kUnitConfused) == 0);
        if (kind != wanted || gone) {
            StopStatus(looks);
        } else {
            // The leader moves and the unit fades while the loop plays, so position and alpha are
            // passed on at every update.
            e->SetPosition(LeaderScreenPoint(u));
            e->SetAlpha(u.alpha);
        }
    }
    // Reached in the same call after a stop, so a change from strengthened to confused leaves no
    // frame without an animation. The suppressing flag blocks only the start, not an animation
    // already running. If no effect is had, the pointer stays null and the next update tries
    // again.
    if (looks.status == nullptr && wanted >= 0 && (u.flags & kUnitNoStatusAnimation) == 0) {
        looks.status = StartEffectAnime(wanted, LeaderScreenPoint(u), 0, 1, kStatusDepthBase);
        looks.statusKind = looks.status != nullptr ? wanted : -1;
    }
}

// The battle windows the labels keep off: both command windows, then the focus window, the
// delegation menu, the totals and the minimap, as far as they are shown.
int ShownBattleWindowRects(Rect* out)
{
    const CView* windows[] = {GetBattleCommandWindow(0), GetBattleCommandWindow(1), GetBattleFocusWindow(),
                              GetDelegationMenu(),       GetBattleTotalWindow(),    GetBattleMiniMapWindow()};
    int n = 0;
    for (const CView* w : windows) {
        if (w != nullptr && w->IsVisible() && w->m_w > 0 && w->m_h > 0) {
            const FieldPoint at = w->GetAbsolutePosition();
            out[n++] = Rect{at.x, at.y, w->m_w, w->m_h};
        }
    }
    return n;
}

bool MakeBackdrop()
{
    // The display is asked first, as its client size is needed to stretch the sprite.
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || !s_looks.backdropSurface.Create(kBackdropSide, kBackdropSide, s_looks.heap)) {
        return false;
    }
    s_looks.backdropSurface.FillRect(Rect{0, 0, kBackdropSide, kBackdropSide}, 0, kBackdropColour);
    CQorvuSprite& b = s_looks.backdrop;
    b.SetSurface(&s_looks.backdropSurface, kBattleBackdropPriority, nullptr, int32_t(BlitOp::Copy));
    // With one flat colour there is nothing to smooth when stretching, so the plainest filter
    // does.
    b.m_desc.filter = int32_t(BlitFilter::Nearest);
    b.Place(Rect{0, 0, display->GetClientWidth(), display->GetClientHeight()});
    b.SetVisible(1);
    return AddSpriteToTopScreen(&b) != 0;
}

// A soft dark oval under each figure.
bool MakeShadow()
{
    CQorvuSurface& s = s_looks.shadow;
    if (!s.Create(kShadowWidth, kShadowHeight, s_looks.heap)) {
        return false;
    }
    // Marks the surface as carrying alpha, which the loop below writes into the top byte of each
    // pixel.
    s.SetFlags(uint16_t(s.Flags() | kSurfaceHasAlpha));
    for (int y = 0; y < kShadowHeight; ++y) {
        for (int x = 0; x < kShadowWidth; ++x) {
            // Twice the distance of the pixel's centre from the oval's centre, which keeps the
            // half pixels in whole numbers: across 14 columns dx runs from -13 to 13 in steps of
            // 2.
            const int dx = 2 * x + 1 - kShadowWidth, dy = 2 * y + 1 - kShadowHeight;
            // The ellipse equation multiplied through by both squared sides, to avoid fractions.
            // For 14 x 6 the rim r is 7056: a middle pixel has d = 36 + 196 = 232 and alpha 194,
            // the middle of the left edge 6280 and alpha 22, and a corner 10984, outside and
            // clear.
            const int d = dx * dx * kShadowHeight * kShadowHeight + dy * dy * kShadowWidth * kShadowWidth;
            const int r = kShadowWidth * kShadowWidth * kShadowHeight * kShadowHeight;
            const uint32_t a = d >= r ? 0u : uint32_t(200 - 200 * d / r);
            s.Pixels()[y * s.Pitch() + x] = a << 24 | 0x101010u;
        }
    }
    return true;
}

// Returns false when there is nothing to build or something fails. If a single figure's Init
// fails, the array and its count are kept: every element is already constructed, so release can
// destroy them all.
bool BuildUnitFigures(CUnitFormation& u)
{
    UnitLooks& looks = s_looks.units[u.slot & 31];
    looks.count = u.soldierCapacity;
    looks.figures = looks.count > 0 ? NewArray<CSoldierFigures>(s_looks.heap, looks.count) : nullptr;
    if (looks.figures == nullptr) {
        looks.count = 0;
        return false;
    }
    for (int i = 0; i < looks.count; ++i) {
        CUnitSoldier& s = u.soldiers[i];
        const bool leader = &s == u.leaderSoldier || (s.flags & kSoldierLeader) != 0;
        // The leader's type is the top one and is kept for him; any other soldier is clamped below
        // it, whatever his stored type says.
        const int type = leader ? kSoldierLeaderType : std::clamp(int(s.type), 0, kSoldierLeaderType - 1);
        // The third argument numbers the figure across all units: soldier 5 of slot 3 gets 3077.
        // The numbers stay distinct while no unit holds more than 1024 soldiers.
        if (looks.figures[i].Init(&s, type, u.slot * 1024 + i, &s_looks.shadow) == 0) {
            return false;
        }
    }
    return true;
}

// Collects a spec for each unit with a leader, then builds one shared banner set. Banner numbers
// are packed, so slots[] remembers whose each one is: units in slots 0, 8 and 9 get banners 0, 1
// and 2. Units past the set's capacity keep -1.
int BuildBanners(BattleUnitManager& m)
{
    BannerSpec specs[kBannerCount];
    int slots[kBannerCount];
    int count = 0;
    const BattleState* state = GetBattleState();
    for (int slot = 0; slot < kBattleUnitSlots && count < kBannerCount; ++slot) {
        CUnitFormation& u = m.units[slot];
        if (!u.IsInUse() || u.leaderSoldier == nullptr) {
            continue;
        }
        const int own = u.colourPair[0];
        // Each army fills eight slots, so slot 19 belongs to army 19 >> 3 = 2, and that army's
        // category picks the fallback colour.
        const int colour = own >= 0 && own < kBannerColourCount
                               ? own
                               : kCategoryBannerColours[std::clamp(int(state->armyCategories[(slot >> 3) & 3]), 0, 3)];
        const BannerColour c = GetBannerColour(colour);
        BannerSpec& spec = specs[count];
        spec.bannerColour = c.banner;
        spec.textColour = c.text;
        spec.design = 0;
        FirstNameCharacter(u.entry.IsBound() ? u.entry.GetGivenName() : "", spec.name);
        slots[count++] = slot;
    }
    // A battle without units to mark is no failure; the banner set simply stays null.
    if (count == 0) {
        return 1;
    }
    s_looks.banners = NewArray<CUnitBannerSet>(s_looks.heap, 1);
    if (s_looks.banners == nullptr) {
        return 0;
    }
    const int ok = s_looks.banners->BuildUnitBanners(specs, s_looks.heap, state->viewMode, count);
    // Runs over the banners the set reports rather than over the specs, and does so before the
    // build's result is returned.
    for (int n = 0; n < s_looks.banners->GetCount(); ++n) {
        s_looks.units[slots[n]].banner = n;
        s_looks.banners->SetBannerAlpha(n, 0); // until the leader fades in
    }
    return ok;
}

} // namespace

// The target moves once per tick and the drawn alpha slides between the last two targets. Halfway
// through a tick from 0 to 32, at subTick 128, it is 0 + 32 * 128 / 256 = 16.
void StepUnitAlpha(CUnitFormation& u, bool tickRan, int subTick)
{
    if (tickRan) {
        const bool shown = IsUnitShownToPlayer(u.slot) && (u.flags & kUnitGoneMask) == 0;
        // The old target becomes the new start. On the frame of a tick UpdateBattleLooks passes
        // subTick 0, so the drawn alpha is just this value and the next step begins without a
        // jump.
        u.previousAlpha = u.targetAlpha;
        const int target = int(u.targetAlpha) + (shown ? kUnitAlphaStep : -kUnitAlphaStep);
        u.targetAlpha = uint8_t(std::clamp(target, 0, 255));
    }
    const int f = std::clamp(subTick, 0, 256);
    // The difference is taken as a signed int so that fading out works: from 64 to 32 at 128 gives
    // 48.
    u.alpha = uint8_t(u.previousAlpha + (int(u.targetAlpha) - int(u.previousAlpha)) * f / 256);
}

// Returns 1 only if the backdrop, shadow, sheets, projectiles, figures and banners were all made;
// missing labels or route markers are merely logged. After a 0 the looks may still count as built
// and in use, so ReleaseBattleLooks is needed either way.
int CreateBattleLooks(ovgl::IMemoryAllocator* heap)
{
    // Anything left from an earlier battle goes first, while the record still holds the heap it
    // came from.
    ReleaseBattleLooks();
    BattleUnitManager* m = GetBattleUnitManager();
    if (heap == nullptr || m == nullptr || m->units == nullptr) {
        return 0;
    }
    s_looks.heap = heap;
    // Set before anything is made, so that a release after a partial failure frees what there is.
    s_looks.built = true;
    s_looks.objectZoom = -1;
    s_looks.labelZoom = -1;
    s_looks.labelHovered = nullptr;
    InitLabelPulse();
    // The machine's label display, when it names one, holds for the battle.
    uint32_t labelDisplay = 0;
    if (GetRegistryDword(kLabelDisplayValue, &labelDisplay) != 0) {
        SetLabelDisplaySetting(int(labelDisplay));
    }
    bool ok = MakeBackdrop() && MakeShadow();
    LoadLabelHighlights(heap); // without them the labels go without their glow
    // The soldiers' sheets in the four camp colours and both view scales.
    s_looks.effectsLoaded = LoadEffectResources(heap, 0, 1, 1, 1, 1) != 0;
    if (!s_looks.effectsLoaded) {
        // A half-loaded group would be taken as loaded by the next battle, in a heap gone by then.
        FreeEffectResources();
        LogLine("battle looks: the soldier sheets do not load; soldiers are not drawn\n");
        ok = false;
    }
    LoadStatusMarkers(s_looks.markers, 0, kMarkerRise);
    for (int taken = 0; taken < 2; ++taken) {
        Rect r;
        CQorvuSurface* sheet = FindImageRect(kFortFlagImages[taken], &r);
        // A negative distance rises: the taken flag goes up 28 pixels, the lost one down 28. The
        // index matches the choice made in ShowFortMarker.
        SetupMarkerAnime(r, sheet, &s_looks.fortFlags[taken], kFortFlagMs, kFortFlagMoveMs, kFortFlagFadeInMs,
                         kFortFlagFadeOutMs, 0, taken != 0 ? -kFortFlagMove : kFortFlagMove);
    }
    if (InitProjectiles(heap) == 0) {
        ok = false; // the battle goes on without arrows in the air
    }
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        // Done for empty slots as well, because release frees the queue of every slot.
        InitMarkerQueue(&s_looks.queues[slot], slot);
        CUnitFormation& u = m->units[slot];
        // Looks are created nowhere else, so a slot that is empty now stays without figures, label
        // and route markers for the whole battle.
        if (!u.IsInUse()) {
            continue;
        }
        UnitLooks& looks = s_looks.units[slot];
        looks.label = NewArray<CUnitLabel>(heap, 1);
        if (looks.label == nullptr || looks.label->Build(u, heap) == 0) {
            LogLine("battle looks: a unit's label cannot be made\n");
            // A label that could not be built is removed, so that elsewhere a null pointer is the
            // only sign of a missing one.
            DeleteArray(heap, looks.label, 1);
        }
        looks.route = BuildRouteMarkers(heap);
        if (looks.route == nullptr) {
            LogLine("battle looks: a unit's route markers cannot be made\n");
        }
        if (s_looks.effectsLoaded && !BuildUnitFigures(u)) {
            LogLine("battle looks: no room for a unit's figures\n");
            ok = false;
        }
    }
    if (BuildBanners(*m) == 0) {
        LogLine("battle looks: the banners are not all built\n");
        ok = false;
    }
    return ok ? 1 : 0;
}

// Does nothing unless looks were built, so repeated calls are harmless. The heap pointer is
// cleared last, since the deletions need it.
void ReleaseBattleLooks()
{
    if (!s_looks.built) {
        return;
    }
    for (MarkerQueue& q : s_looks.queues) {
        FreeMarkerQueue(&q);
    }
    FreeProjectiles();
    for (UnitLooks& u : s_looks.units) {
        // Must come before the slot is reset: once the pointer is forgotten, nothing here could
        // end the loop any more.
        StopStatus(u);
        DeleteArray(s_looks.heap, u.label, 1);
        DeleteArray(s_looks.heap, u.route, 1);
        DeleteArray(s_looks.heap, u.figures, u.count);
        u = UnitLooks();
    }
    FreeLabelHighlights();
    if (s_looks.banners != nullptr) {
        s_looks.banners->FreeUnitBanners();
        DeleteArray(s_looks.heap, s_looks.banners, 1);
    }
    if (s_looks.effectsLoaded) {
        FreeEffectResources();
    }
    // The sprite leaves the screen before the surface it draws from is released.
    s_looks.backdrop.RemoveFromManager();
    s_looks.backdrop.ResetState();
    s_looks.backdropSurface.Release();
    s_looks.shadow.Release();
    s_looks.effectsLoaded = false;
    for (NumberAnime& n : s_looks.numbers) {
        // Clearing the picture makes ShowDamageNumber fetch the digits anew in the next battle.
        n = NumberAnime();
    }
    s_looks.heap = nullptr;
    s_looks.built = false;
}

int AreBattleLooksBuilt()
{
    return s_looks.built ? 1 : 0;
}

void PlaceBattleObjectLooks()
{
    if (!s_looks.built || GetBattleState()->unattendedNow != 0) {
        return;
    }
    // The map's camps, forts and gates stand on the picture: they follow its scroll and scale.
    const int zoom = GetBattleMapView().zoomLevel;
    if (zoom != s_looks.objectZoom) {
        // Projectiles are rescaled only on a real change of zoom, not when the first one is set.
        if (s_looks.objectZoom >= 0) {
            RescaleProjectiles(zoom);
        }
        SetObjectZoom(zoom);
        s_looks.objectZoom = zoom;
    }
    // Runs on every call, as a scroll moves the objects without changing the zoom.
    PlaceRecordSprites(BattlePoint{}, 0);
}

void StepBattleProjectiles()
{
    const BattleState* state = GetBattleState();
    if (!s_looks.built || state->unattendedNow != 0) {
        return;
    }
    // Projectiles get both the game's time step and the frame's time; a negative one counts as 0.
    StepProjectiles(std::max(0, state->gameTimeStep), std::max(0, state->frameTime));
}

// Steps everything seen over the units, once per frame. It needs the units' table and the built
// looks, and reads the tick state to tell a frame on which the simulation moved from one between
// two ticks.
void UpdateBattleLooks()
{
    BattleUnitManager* m = GetBattleUnitManager();
    if (!s_looks.built || m == nullptr || m->units == nullptr) {
        return;
    }
    const BattleState* state = GetBattleState();
    if (state->unattendedNow != 0) {
        return; // switched to automatic: nothing is seen until it returns
    }
    // A tick that is due while the battle is paused does not count, so fades and figures hold
    // still.
    const bool tickRan = state->tickDue != 0 && state->paused == 0;
    const int subTick = tickRan ? 0 : state->subTick;
    const int32_t ms = std::max(0, state->gameTimeStep);
    if (s_looks.banners != nullptr) {
        s_looks.banners->SetBannerScale(state->viewMode);
    }
    const CUnitFormation* labelled[kBattleUnitSlots] = {};
    int labelCount = 0;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation& u = m->units[slot];
        UnitLooks& looks = s_looks.units[slot];
        if (!u.IsInUse()) {
            continue;
        }
        // The alpha comes before what is drawn with it; the status animation below copies it.
        StepUnitAlpha(u, tickRan, subTick);
        for (int i = 0; i < looks.count; ++i) {
            looks.figures[i].Update(tickRan, subTick, ms);
        }
        // Looked up after the figures' update, so the anchor, depth and direction read below are
        // this frame's.
        const CSoldierFigures* leader = LeaderFiguresOf(looks, u);
        if (looks.label != nullptr) {
            labelled[labelCount++] = &u;
        }
        if (looks.route != nullptr) {
            UpdateRouteMarkers(*looks.route, u);
        }
        UpdateStatusAnimation(looks, u);
        if (looks.banner >= 0 && s_looks.banners != nullptr) {
            CUnitBannerSet& b = *s_looks.banners;
            if (leader == nullptr) {
                b.SetBannerAlpha(looks.banner, 0);
                continue;
            }
            const SoldierFigure& f = leader->Figure(0);
            // The banner takes over the alpha of the leader's body, so the two fade together and a
            // hidden body hides it.
            b.SetBannerAlpha(looks.banner, f.body.IsVisible() ? uint8_t(f.body.m_desc.alpha & 0xFFu) : 0);
            b.SetBannerPosition(looks.banner, f.anchor);
            // Three steps nearer than the leader and no lower than 1: depth 100 gives 97, while 3
            // gives 1.
            b.SetBannerDepth(looks.banner, f.depth > 3 ? f.depth - 3 : 1);
            b.SetBannerColumn(looks.banner, f.direction);
            b.AnimateBanner(std::max(0, state->worldFrameTime), looks.banner);
        }
    }
    // Labels of units close together are moved apart before they are drawn, and kept off the
    // battle windows and the gauges over the camps and gates; the focused unit's is drawn over the rest, so none keeps
    // off it. Those of leaders alone come last.
    OrderUnitsForLabels(labelled, labelCount);
    CUnitLabel* labels[kBattleUnitSlots] = {};
    for (int i = 0; i < labelCount; ++i) {
        const UnitLooks& looks = s_looks.units[labelled[i]->slot & (kBattleUnitSlots - 1)];
        PlaceLabelOverLeader(looks, *labelled[i]);
        // Filled only after the sorting, so labels[i] and labelled[i] belong to the same unit.
        labels[i] = looks.label;
    }
    // One rectangle for each view that ShownBattleWindowRects looks at; the two must grow
    // together.
    Rect windows[6];
    const int windowCount = ShownBattleWindowRects(windows);
    const CUnitFormation* focused = m->GetFocusedUnit();
    const CUnitLabel* top = focused != nullptr ? s_looks.units[focused->slot & 31].label : nullptr;
    for (int i = 0; i < labelCount; ++i) {
        labels[i]->SetOnTop(labels[i] == top);
    }
    Rect gauges[kHudGaugeRects];
    const int gaugeCount = ShownHudGaugeRects(gauges);
    ResolveUnitLabelOverlaps(labels, labelCount, top, windows, windowCount, gauges, gaugeCount);
    // Only a change of the hovered unit restarts the flash; restarting it on each frame would hold
    // it at its beginning.
    if (m->hoveredUnit != s_looks.labelHovered) {
        s_looks.labelHovered = m->hoveredUnit;
        if (m->hoveredUnit != nullptr && s_looks.units[m->hoveredUnit->slot & 31].label != nullptr) {
            s_looks.units[m->hoveredUnit->slot & 31].label->RestartPulse();
        }
    }
    StepLabelPulse(state->frameTime);
    // The screen place of the map's origin stands for the whole scroll: if it and the zoom are as
    // before, the view has not moved and the labels may glide.
    const FieldPoint origin = BattlePosToScreen(BattlePoint{}).point;
    const int zoom = GetBattleMapView().zoomLevel;
    const bool scrolled =
        origin.x != s_looks.labelOrigin.x || origin.y != s_looks.labelOrigin.y || zoom != s_looks.labelZoom;
    s_looks.labelOrigin = origin;
    s_looks.labelZoom = zoom;
    for (int i = 0; i < labelCount; ++i) {
        labels[i]->Glide(scrolled, std::max(0, state->frameTime));
        labels[i]->Show();
    }
    // The markers over a unit go where its label now stands.
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitFormation& u = m->units[slot];
        const CSoldierFigures* leader = u.IsInUse() ? LeaderFiguresOf(s_looks.units[slot], u) : nullptr;
        if (leader != nullptr) {
            const FieldPoint at = LabelPlaceOf(u, leader->Figure(0).anchor);
            StepMarkerQueue(&s_looks.queues[slot], FieldPoint{at.x + kMarkerFromLabel.x, at.y + kMarkerFromLabel.y},
                            ms);
        }
    }
}

// Puts the labels in place at once, without gliding and without moving overlapping ones apart; the
// next update does that again.
void PlaceAllUnitLabels()
{
    BattleUnitManager* m = GetBattleUnitManager();
    if (!s_looks.built || m == nullptr || m->units == nullptr) {
        return;
    }
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
        const UnitLooks& looks = s_looks.units[u.slot & (kBattleUnitSlots - 1)];
        if (looks.label != nullptr) {
            PlaceLabelOverLeader(looks, u);
            looks.label->Glide(true, 0);
            looks.label->Show();
        }
    }
}

void RefreshAllSoldierPoses()
{
    if (!s_looks.built) {
        return;
    }
    for (UnitLooks& looks : s_looks.units) {
        for (int i = 0; i < looks.count; ++i) {
            looks.figures[i].RefreshPose();
        }
    }
}

namespace {

// The looks of a unit the pointer may pick: none while it is not shown to the player or is off the
// field; its under-cursor bit is cleared either way.
UnitLooks* PickableLooks(CUnitFormation& u)
{
    // Cleared before the checks, so a unit that just went out of sight does not stay marked. The
    // hit tests set it again on a hit.
    u.interfaceFlags &= ~uint32_t(kUiUnderCursor);
    if (!s_looks.built || u.slot < 0 || u.slot >= kBattleUnitSlots || !u.IsInUse() || !IsUnitShownToPlayer(u.slot) ||
        u.ActionCode() == kActionWithdrawn || u.ActionCode() == kActionDefeated) {
        return nullptr;
    }
    return &s_looks.units[u.slot];
}

// Spare and hidden soldiers keep their figures but cannot be picked.
bool IsFigureOfActiveSoldier(const CSoldierFigures& f)
{
    const CUnitSoldier* s = f.GetSoldier();
    return s != nullptr && (s->flags & (kSoldierSpare | kSoldierHidden)) == 0;
}

} // namespace

// The result is a rank as well as an answer: 0 is a miss, a figure gives the y of its anchor and a
// label its own y plus a large offset. A label at y 300 returns 268435756, above any figure on the
// screen.
int HitTestUnit(FieldPoint point, CUnitFormation& u, int labels)
{
    const UnitLooks* looks = PickableLooks(u);
    if (looks == nullptr) {
        return 0;
    }
    if (labels != 0 && looks->label != nullptr && IsPointOnUnitLabel(point, *looks->label)) {
        u.interfaceFlags |= kUiUnderCursor;
        return looks->label->GetPosition().y + 0x10000000;
    }
    for (int i = 0; i < looks->count; ++i) {
        const CSoldierFigures& f = looks->figures[i];
        if (IsFigureOfActiveSoldier(f) && f.HitTest(point) != 0) {
            u.interfaceFlags |= kUiUnderCursor;
            // At least 1, so that a hit on a figure at or above the screen's top edge is not taken
            // for a miss.
            return std::max(1, f.Figure(0).anchor.y);
        }
    }
    return 0;
}

// Unlike the point test it includes the labels in every case and answers only yes or no, so the
// search ends at the first part that meets the rectangle.
int RectTestUnit(CUnitFormation& u, const Rect& r)
{
    const UnitLooks* looks = PickableLooks(u);
    if (looks == nullptr) {
        return 0;
    }
    bool met = looks->label != nullptr && DoesRectMeetUnitLabel(*looks->label, r);
    for (int i = 0; i < looks->count && !met; ++i) {
        met = IsFigureOfActiveSoldier(looks->figures[i]) && looks->figures[i].IntersectsRect(r) != 0;
    }
    if (met) {
        u.interfaceFlags |= kUiUnderCursor;
    }
    return met ? 1 : 0;
}

void RefreshUnitLookAfterTypeChange(CUnitFormation& u)
{
    if (!s_looks.built || u.slot < 0 || u.slot >= kBattleUnitSlots) {
        return;
    }
    UnitLooks& looks = s_looks.units[u.slot];
    // Builds the existing label again in place. If that fails the label is dropped and the unit
    // goes on without one.
    if (looks.label != nullptr && looks.label->Build(u, s_looks.heap) == 0) {
        LogLine("battle looks: a unit's label cannot be made again\n");
        DeleteArray(s_looks.heap, looks.label, 1);
    }
    for (int i = 0; i < looks.count; ++i) {
        if (looks.figures[i].GetSoldier() == u.leaderSoldier) {
            looks.figures[i].StrikePose(kMotionWalkAlt);
        }
    }
}

// The markers stand over the target but are tinted in the camp colour of the source. They join the
// target's queue, which UpdateBattleLooks steps along with the label.
void ShowTacticMarkers(const CUnitFormation& target, const CUnitFormation& source, const TacticFacts& facts)
{
    if (!s_looks.built || GetBattleState()->unattendedNow != 0 || target.leaderSoldier == nullptr) {
        return;
    }
    const ScreenPlace leader = BattlePosToScreen(target.leaderSoldier->position);
    const FieldPoint at = LabelPlaceOf(target, leader.point);
    ShowStatusMarkers(FieldPoint{at.x + kMarkerFromLabel.x, at.y + kMarkerFromLabel.y}, leader.depth, s_looks.markers,
                      facts, &s_looks.queues[target.slot & 31], CampColourOfSlot(source.slot));
}

CEffectAnime* ShowUnitStatusMarker(const CUnitFormation& unit, int marker)
{
    if (!s_looks.built || GetBattleState()->unattendedNow != 0 || unit.leaderSoldier == nullptr ||
        unsigned(marker) >= unsigned(kStatusMarkerCount)) {
        return nullptr;
    }
    const ScreenPlace leader = BattlePosToScreen(unit.leaderSoldier->position);
    const FieldPoint at = LabelPlaceOf(unit, leader.point);
    CEffectAnime* e = StartMarker(&s_looks.markers[marker], leader.depth,
                                  FieldPoint{at.x + kMarkerFromLabel.x, at.y + kMarkerFromLabel.y});
    if (e != nullptr) {
        e->SetTintPreset(CampColourOfSlot(unit.slot));
        // Queued as well as returned, so the marker follows the unit's label through
        // StepMarkerQueue.
        QueueMarker(e, &s_looks.queues[unit.slot & 31]);
    }
    return e;
}

// Returns 1 when a number was shown. Zero damage is shown, a negative value is not, nor are hits
// on units the player cannot see.
int ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line)
{
    if (!s_looks.built || GetBattleState()->unattendedNow != 0 || value < 0 || struck.leaderSoldier == nullptr ||
        !IsUnitShownToPlayer(struck.slot)) {
        return 0;
    }
    const int side = struck.side & 1;
    NumberAnime& n = s_looks.numbers[side];
    // Set up at the first number for this side. While the digits are not loaded it returns 0 and
    // leaves the record empty, so a later hit tries again.
    if (n.picture == nullptr) {
        // The battle windows read the digits; a battle without them shows no numbers.
        const DigitStrip strip = GetDigitStrip(kDamageDigitStrips[side]);
        if (strip.surface == nullptr) {
            return 0;
        }
        SetupNumberAnime(strip.surface, 0, 0, &n, 0, kMarkerRise);
    }
    const FieldPoint at = LabelPlaceOf(struck, BattlePosToScreen(struck.leaderSoldier->position).point);
    ShowNumber(value, &n, FieldPoint{at.x + kDamageFromLabel.x, at.y + kDamageFromLabel.y + kDamageLineHeight * line},
               kFortFlagDepth);
    return 1;
}

CEffectAnime* ShowFortMarker(int captured, const FieldPoint& screen)
{
    if (!s_looks.built || GetBattleState()->unattendedNow != 0) {
        return nullptr;
    }
    return StartMarker(&s_looks.fortFlags[captured != 0 ? 1 : 0], kFortFlagDepth, screen);
}

// Prefers the place where the leader is drawn; without figures it falls back to his simulated
// position, and without a leader to the unit's.
BattlePoint LeaderDrawnPosition(const CUnitFormation& u)
{
    if (s_looks.built && u.slot >= 0 && u.slot < kBattleUnitSlots) {
        if (const CSoldierFigures* leader = LeaderFiguresOf(s_looks.units[u.slot], u)) {
            return leader->GetDrawnPosition();
        }
    }
    return u.leaderSoldier != nullptr ? u.leaderSoldier->position : u.Position();
}

// Needs no check of the built flag: a slot without looks has a count of 0, so every index gives
// null.
const CSoldierFigures* GetSoldierFigures(int unitSlot, int soldierIndex)
{
    if (unitSlot < 0 || unitSlot >= kBattleUnitSlots) {
        return nullptr;
    }
    const UnitLooks& u = s_looks.units[unitSlot];
    return soldierIndex >= 0 && soldierIndex < u.count ? &u.figures[soldierIndex] : nullptr;
}

const CSoldierFigures* GetLeaderFigures(const CUnitFormation& unit)
{
    if (unit.slot < 0 || unit.slot >= kBattleUnitSlots || unit.leaderSoldier == nullptr) {
        return nullptr;
    }
    return LeaderFiguresOf(s_looks.units[unit.slot], unit);
}

int GetSoldierFiguresCount(int unitSlot)
{
    return unitSlot >= 0 && unitSlot < kBattleUnitSlots ? s_looks.units[unitSlot].count : 0;
}

CUnitBannerSet* GetBattleBanners()
{
    return s_looks.banners;
}

const CEffectAnime* GetStatusAnimation(int unitSlot)
{
    // Reading it may also forget the effect: HeldStatus drops one that has ended or changed its
    // kind.
    return unsigned(unitSlot) < unsigned(kBattleUnitSlots) ? HeldStatus(s_looks.units[unitSlot]) : nullptr;
}

// Index -1 asks for the goal and 0 to 9 for the legs; anything else gives null.
const CImageSprite* GetRouteMarker(int unitSlot, int i)
{
    const RouteMarkers* r = unsigned(unitSlot) < unsigned(kBattleUnitSlots) ? s_looks.units[unitSlot].route : nullptr;
    if (r == nullptr || i < -1 || i >= kRouteMarkerCount) {
        return nullptr;
    }
    return i < 0 ? &r->goal : &r->legs[i];
}

void SetAllUnitLabelModes(int mode)
{
    for (UnitLooks& looks : s_looks.units) {
        SetUnitLabelMode(looks.label, mode);
    }
}

const CUnitLabel* GetUnitLabel(int unitSlot)
{
    return unitSlot >= 0 && unitSlot < kBattleUnitSlots ? s_looks.units[unitSlot].label : nullptr;
}

int GetUnitBanner(int unitSlot)
{
    return unitSlot >= 0 && unitSlot < kBattleUnitSlots ? s_looks.units[unitSlot].banner : -1;
}

const CQorvuSprite& GetBattleBackdrop()
{
    return s_looks.backdrop;
}

void FitBattleBackdrop(int width, int height)
{
    // Without a source surface there is no backdrop to resize, as before the first battle.
    if (s_looks.backdrop.m_desc.source != nullptr) {
        s_looks.backdrop.Place(Rect{0, 0, width, height});
    }
}
