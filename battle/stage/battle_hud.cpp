/*
 * Chooses and places the signs drawn over a battle: marker and arrow image ids, the pause
 * picture's opacity, the music branch, the pointer's shape, the gauges at camps and gates, and the
 * arrows along a selected unit's route. The image and opacity functions are plain arithmetic,
 * while the pointer, gauges and arrows keep file-level state. CreateBattleHudGauges builds the
 * gauges and loads the arrow looks; ReleaseBattleHudGauges drops both. In between,
 * UpdateBattleHudGauges moves the gauges to their objects, and ShowRouteArrows feeds a ring of
 * effects whenever its timer fills.
 */
#include "battle/stage/battle_hud.h"

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/soldier_figures.h"
#include "battle/stage/status_markers.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "ui/widget/bar_with_number.h"
#include "world/city.h"
#include "world/record_bits.h"

namespace {

constexpr int kMarkerTableSize = kUnitMarkerCategories * kUnitMarkerKinds * 2;
// First image id of each category's block of eight (four kinds, two flags); the blocks do not
// follow one another in category order.
constexpr int kCategoryMarkerBase[kUnitMarkerCategories] = {2680, 2672, 2664, 2688};
constexpr int kFirstSpecialMap = 45;
constexpr int kBranchDefending = 6;
constexpr int kBranchViewerPlan = 9;
constexpr int kBranchOtherPlan = 7;
constexpr int kTrackViewerPlan = 38;
constexpr int kTrackOtherPlan = 39;

// Branches by battlefield: the special maps, else the music value of the city the map is of.
int FieldBranch(const BattleState* s, int current)
{
    // The viewing side is tested first, so side 1 gets its branch even on the special maps.
    if (GetViewingSide(s) == 1) {
        return kBranchDefending;
    }
    if (s->mapId >= kFirstSpecialMap && s->mapId <= kFirstSpecialMap + 2) {
        // Maps 45, 46 and 47 give the branches 1, 3 and 5.
        return 1 + 2 * (s->mapId - kFirstSpecialMap);
    }
    if (const CCity* city = FindBattleMapCity(s->mapId)) {
        return city->GetRegion();
    }
    // With no city for the map the current key comes back, which SetBgmBranch then treats as no
    // change.
    return current;
}

} // namespace

int GetUnitMarkerImage(int category, int kind, int flag)
{
    // Entry (category x 4 + kind) x 2 + flag; kind 4 reads the next category's first pair, and
    // past the last category there is no entry.
    const int entry = (category * kUnitMarkerKinds + kind) * 2 + (flag != 0 ? 1 : 0);
    // The test is on the finished entry, not on kind alone, which is what lets kind 4 spill over.
    // Category 0, kind 4, flag 0 is entry 8 and gives 2672; category 3, kind 4 is entry 32 and
    // gives -1.
    if (category < 0 || kind < 0 || entry < 0 || entry >= kMarkerTableSize) {
        return -1;
    }
    // Category 1, kind 2, flag 1 is entry 13: block 1, place 5, image 2677.
    const int c = entry / (kUnitMarkerKinds * 2);
    return kCategoryMarkerBase[c] + entry % (kUnitMarkerKinds * 2);
}

int GetRouteArrowImage(int dx, int dy)
{
    // Three columns of dx from -1 to 1, each listing dy from 1 down to -1. The middle entry, for
    // no movement, repeats 7. All values lie in 7 to 14, which PlaceArrows relies on when it turns
    // an image into an index of s_arrowLooks.
    static constexpr int kArrows[9] = {10, 11, 12, 9, 7, 13, 8, 7, 14};
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 2 ? 2 : v); };
    // A step of (-1, 0) reads index 1, image 11; (1, -1) reads index 8, image 14. Clamping makes
    // longer steps count as 1, so the index stays within 0 to 8.
    return kArrows[clamp(1 - dy) + clamp(dx + 1) * 3];
}

int GetPausePictureOpacity(uint32_t lastTickTime)
{
    const int m = int(lastTickTime % 1000u);
    // Integer division gives 127 at 0 ms, 255 at 500 ms and 127 again at 999 ms.
    return m < 500 ? 127 + m * 256 / 1000 : 127 + (1000 - m) * 256 / 1000;
}

void SetBgmBranch(BattleState* s, int key)
{
    // UpdateBattleMusic calls this every frame, so an unchanged key must stop here before it
    // reaches the sound manager.
    if (s->musicBranchKey == key) {
        return;
    }
    s->musicBranchKey = key;
    if (CSoundManager* sound = GetSoundManager()) {
        sound->SetBgmBranchKey(key);
    }
}

void UpdateBattleMusic(BattleState* s)
{
    if (s->directionRunning == 1) {
        return;
    }
    const int view = GetViewingSide(s) & 1;
    const bool viewerPlan = s->activePlan[view] >= 0;
    const bool otherPlan = s->activePlan[1 - view] >= 0;
    // The two plan cases cover a plan's track still being chosen while only the opposite side's
    // plan is active. With both plans active, or a track that fits the one active plan, no case
    // applies and the branch stays as it is.
    const int track = ChooseBattleBgm(s);
    if (track == kTrackViewerPlan && !viewerPlan && otherPlan) {
        SetBgmBranch(s, kBranchOtherPlan);
    } else if (track == kTrackOtherPlan && viewerPlan && !otherPlan) {
        SetBgmBranch(s, kBranchViewerPlan);
    } else if (!viewerPlan && !otherPlan) {
        // Without a plan on either side the branch falls back to the battlefield's own.
        SetBgmBranch(s, FieldBranch(s, s->musicBranchKey));
    }
}

namespace {

int s_cursorShape = kCursorNormal;

bool AnySelected(int side)
{
    const PooledList* list = GetSideUnitList(side);
    for (PooledNode* n = list != nullptr ? list->First() : nullptr; n != nullptr; n = n->next) {
        if ((NodeUnit(n)->interfaceFlags & kUiSelected) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int ChooseBattleCursorShape(const BattleState* s, int x, int y)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    BattleUnitManager* m = GetBattleUnitManager();
    if (display == nullptr || m == nullptr || m->units == nullptr) {
        return kCursorNormal;
    }
    // At the very edge the pointer is as likely off the window as on it.
    if (x < 1 || y < 1 || x > display->GetScreenWidth() - 2 || y > display->GetScreenHeight() - 2) {
        return kCursorNormal;
    }
    const CView* under = display->GetHoverView();
    if (under != nullptr && under != GetBattleSceneManager()) {
        return kCursorNormal; // over a battle window
    }
    const int side = GetViewingSide(s) & 1;
    if (IsPlayerCommandBlocked(s) != 0 || !AnySelected(side)) {
        return kCursorNormal;
    }
    // Units are asked before map objects, so a unit standing at a gate or camp decides the shape,
    // and an own unit there gives the plain arrow.
    if (const CUnitFormation* u = m->hoveredUnit) {
        return u->side != side ? kCursorEnemyUnit : kCursorNormal;
    }
    if (const IBtlFocusableObj* o = GetHoveredObject()) {
        const bool enemy = o->GetSide() != side;
        if (o->GetKind() == kBtlObjHeadquarters) {
            return enemy ? kCursorEnemyCamp : kCursorOwnCamp;
        }
        // Only an enemy gate has a shape of its own; an own gate or another kind of object gives
        // the arrow and ends the search before the ground is looked at.
        return o->GetKind() == kBtlObjGate && enemy ? kCursorEnemyGate : kCursorNormal;
    }
    // Open ground of the own camp's area, where the selection may march in.
    const GridCell* cell =
        GetBattleGrid() != nullptr ? GetGridCell(PosToWorldCell(ScreenToBattlePos(FieldPoint{x, y}))) : nullptr;
    const uint32_t area = side == 1 ? kCellHeadquarters1 : kCellHeadquarters0;
    // The area flag is the viewing side's, so the enemy camp's ground keeps the arrow, as do
    // impassable and climbing cells inside the own camp.
    if (cell != nullptr && (cell->flags & (kCellImpassable | kCellClimb)) == 0 && (cell->flags & area) != 0) {
        return kCursorOwnGround;
    }
    return kCursorNormal;
}

void SetBattleCursorShape(int shape)
{
    // A value outside the enum becomes the arrow, so the stored shape is always one of the six.
    s_cursorShape = shape < kCursorNormal || shape > kCursorOwnGround ? kCursorNormal : shape;
    SetCursorByIndex(s_cursorShape); // the host only tells the desktop of a change
}

int GetBattleCursorShape()
{
    return s_cursorShape;
}

void UpdateBattleCursor(BattleState* s)
{
    // The last shape stays set while the battle runs unattended.
    if (s->unattendedNow != 0) {
        return;
    }
    const FieldPoint cursor = GetCursorClientPos();
    SetBattleCursorShape(ChooseBattleCursorShape(s, cursor.x, cursor.y));
}

namespace {

// The gauges' looks in the battle windows' pictures: the sides' bar segments as in the totals
// window, the gates' own, and the plates behind them.
constexpr int kViewerSegment = 2811;
constexpr int kOtherSegment = 2813;
constexpr int kDurabilitySegment = 2812;
constexpr int kReservePlate = 2814;
constexpr int kDurabilityPlate = 2815;
constexpr int kGaugeDigits = 7;
constexpr Size kGaugeSize{120, 22};
// Half the gauge's width to the left centres it on the camp's screen point; its top edge sits 146
// pixels above that point.
constexpr FieldPoint kReserveOffset{-60, -146};
constexpr uint32_t kGaugePriority = 0x4C0; // over the field and the labels, under the windows

CBarWithNumber s_reserveGauges[2];
CBarWithNumber s_durabilityGauges[kDurabilityGauges];
// Latched per gate by UpdateBattleHudGauges and cleared only when the gauges are created again.
bool s_gateFallen[kDurabilityGauges] = {};
bool s_gaugesBuilt = false;
bool s_gaugesShown = true;

int BuildGauge(CBarWithNumber& g, int segment, int plate, int32_t maximum)
{
    BarWithNumberSetup setup{};
    setup.segmentImage = segment;
    setup.segmentWidth = 6;
    setup.barLength = 66;
    // A side without troops would give a maximum of 0, so it is raised to 1.
    setup.maximum = MaxInt(1, maximum);
    setup.barX = 6;
    setup.barY = 4;
    setup.digitStrip = kGaugeDigits;
    setup.digitSpacing = 0;
    setup.digitsX = 76;
    setup.digitsY = 4;
    setup.digitCount = 5;
    setup.parent = nullptr;
    setup.id = 0;
    setup.rect = Rect{0, 0, kGaugeSize.w, kGaugeSize.h};
    setup.frameImage = plate;
    setup.priority = kGaugePriority;
    setup.allocator = GetBattleState()->secondHeap;
    if (g.Build(setup) == 0) {
        return 0;
    }
    // Built hidden, because the gauge has no place on screen until PlaceGauge gives it one.
    g.SetVisible(0);
    return 1;
}

void PlaceGauge(CBarWithNumber& g, const IBtlFocusableObj* o, FieldPoint offset, int32_t value, bool shown)
{
    // A null allocator marks a gauge that is not built, such as that of a missing gate;
    // ReleaseBattleHudGauges sets it so.
    if (g.m_allocator == nullptr) {
        return;
    }
    // Place and value are brought up to date before the gauge is made visible, so it does not
    // appear at an old spot. A hidden gauge keeps its last place and value.
    if (o != nullptr && shown) {
        BattlePoint at;
        o->GetPosition(&at);
        const FieldPoint p = BattlePosToScreen(at).point;
        g.PlaceIfChanged(Rect{p.x + offset.x, p.y + offset.y, kGaugeSize.w, kGaugeSize.h});
        if (g.m_value != value) {
            g.SetValue(value);
        }
    }
    if (g.IsVisible() != shown) {
        g.SetVisible(shown ? 1 : 0);
    }
}

} // namespace

namespace {
bool LoadRouteArrowLooks();
void ForgetRouteArrowLooks();
} // namespace

int CreateBattleHudGauges()
{
    // Releasing first lets this be called again without a release in between.
    ReleaseBattleHudGauges();
    // The arrows' looks point into the windows' pictures, held from here to the release.
    if (!LoadRouteArrowLooks()) {
        LogLine("battle: the route arrows' pictures are missing\n");
    }
    const BattleState* s = GetBattleState();
    if (s->secondHeap == nullptr) {
        return 0;
    }
    const int view = GetViewingSide(s) & 1;
    int ok = 1;
    for (int side = 0; side < 2; ++side) {
        // The bar reads the reserve's share of the side's troops at the start.
        ok &= BuildGauge(s_reserveGauges[side], side == view ? kViewerSegment : kOtherSegment, kReservePlate,
                         MaxInt(s->reserveTroops[side], s->totalTroops[side]));
    }
    for (int n = 0; n < kDurabilityGauges; ++n) {
        s_gateFallen[n] = false;
        if (const CBtlObjDoor* gate = GetGateByIndex(n)) {
            ok &= BuildGauge(s_durabilityGauges[n], kDurabilitySegment, kDurabilityPlate, gate->m_durability);
        }
    }
    // Set even when a gauge failed: the ones that were built still get updated, and PlaceGauge
    // passes over the rest.
    s_gaugesBuilt = true;
    s_gaugesShown = true;
    return ok;
}

void ReleaseBattleHudGauges()
{
    for (CBarWithNumber& g : s_reserveGauges) {
        g.ReleaseSprite();
        g.m_allocator = nullptr;
    }
    for (CBarWithNumber& g : s_durabilityGauges) {
        g.ReleaseSprite();
        g.m_allocator = nullptr;
    }
    s_gaugesBuilt = false;
    // Arrows are stopped before the looks are cleared, since a playing effect points into its
    // look's kind record.
    ResetRouteArrows();
    ForgetRouteArrowLooks();
}

void ShowBattleHudGauges(int on)
{
    s_gaugesShown = on != 0;
    // Updating at once makes the change visible without waiting for the next frame's update.
    if (s_gaugesBuilt) {
        UpdateBattleHudGauges();
    }
}

void UpdateBattleHudGauges()
{
    if (!s_gaugesBuilt) {
        return;
    }
    const BattleState* s = GetBattleState();
    for (int side = 0; side < 2; ++side) {
        CBarWithNumber& g = s_reserveGauges[side];
        const IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(side);
        // A reserve that has grown past the starting maximum is shown as a full bar.
        PlaceGauge(g, camp, kReserveOffset, MinInt(s->reserveTroops[side], g.m_setup.maximum),
                   s_gaugesShown && camp != nullptr);
    }
    for (int n = 0; n < kDurabilityGauges; ++n) {
        const CBtlObjDoor* gate = GetGateByIndex(n);
        // A gate broken once stays open to the end: its gauge does not come back.
        if (gate == nullptr || gate->m_durability < 1) {
            s_gateFallen[n] = true;
        }
        PlaceGauge(s_durabilityGauges[n], gate, FieldPoint{-kGaugeSize.w / 2, 0},
                   gate != nullptr ? gate->m_durability : 0, s_gaugesShown && !s_gateFallen[n]);
    }
}

int ShownHudGaugeRects(Rect* out)
{
    if (!s_gaugesBuilt || !s_gaugesShown) {
        return 0;
    }
    int n = 0;
    // Places are worked out afresh from the objects, so the result does not depend on the gauges
    // having been moved yet this frame. Skipped gauges leave no gap, so an index in out does not
    // tell which gauge it is. The caller's array needs room for kHudGaugeRects entries.
    auto add = [&](const CBarWithNumber& g, const IBtlFocusableObj* o, FieldPoint offset) {
        if (g.m_allocator == nullptr || o == nullptr) {
            return;
        }
        BattlePoint at;
        o->GetPosition(&at);
        const FieldPoint p = BattlePosToScreen(at).point;
        out[n++] = Rect{p.x + offset.x, p.y + offset.y, kGaugeSize.w, kGaugeSize.h};
    };
    for (int side = 0; side < 2; ++side) {
        add(s_reserveGauges[side], GetBattleField().GetHeadquartersObject(side), kReserveOffset);
    }
    for (int g = 0; g < kDurabilityGauges; ++g) {
        const CBtlObjDoor* gate = GetGateByIndex(g);
        if (gate != nullptr && gate->m_durability >= 1 && !s_gateFallen[g]) {
            add(s_durabilityGauges[g], gate, FieldPoint{-kGaugeSize.w / 2, 0});
        }
    }
    return n;
}

const CBarWithNumber& GetReserveGauge(int side)
{
    return s_reserveGauges[side & 1];
}

const CBarWithNumber& GetDurabilityGauge(int n)
{
    // An index out of range is pulled to the nearest gauge: -1 gives 0 and 9 gives 3.
    return s_durabilityGauges[MaxInt(0, MinInt(n, kDurabilityGauges - 1))];
}

namespace {

// The arrows' strip in the battle windows' pictures: eight cells, the images 7 to 14 in turn.
constexpr int kRouteArrowStrip = 2658;
constexpr int kFirstRouteArrowImage = 7;
constexpr int kRouteArrowImages = 8;
constexpr int32_t kArrowFadeIn = 150;
constexpr int32_t kArrowFadeOut = 650;

// Effects are recognised by the address of their look's kind record, so these must stay in place
// while arrows play.
MarkerAnime s_arrowLooks[kRouteArrowImages];
CEffectAnime* s_arrows[kRouteArrowEffects] = {};
// The image of the arrow in the same slot of s_arrows, kept for CountRouteArrows.
int s_arrowImages[kRouteArrowEffects] = {};
int s_arrowCursor = 0;
// Starts full, so the first call of ShowRouteArrows places arrows at once.
int32_t s_arrowTimer = kRouteArrowPeriod;

bool LoadRouteArrowLooks()
{
    // The first look's picture doubles as the loaded mark; ForgetRouteArrowLooks clears it so that
    // the strip is looked up again.
    if (s_arrowLooks[0].picture != nullptr) {
        return true;
    }
    Rect strip;
    CQorvuSurface* sheet = FindImageRect(kRouteArrowStrip, &strip);
    // A strip narrower than eight pixels would give cells of width 0.
    if (sheet == nullptr || strip.w < kRouteArrowImages) {
        return false;
    }
    const int cell = strip.w / kRouteArrowImages;
    for (int k = 0; k < kRouteArrowImages; ++k) {
        SetupMarkerAnime(Rect{strip.x + k * cell, strip.y, cell, strip.h}, sheet, &s_arrowLooks[k], kRouteArrowPeriod,
                         0, kArrowFadeIn, kArrowFadeOut, 0, 0);
    }
    return true;
}

void ForgetRouteArrowLooks()
{
    for (MarkerAnime& look : s_arrowLooks) {
        look = MarkerAnime{};
    }
}

// Still one of ours: the pool hands a finished effect to whoever starts the next one.
bool IsOurArrow(const CEffectAnime* e)
{
    // Custom effects come from the first pool; pools made anew hold none of the old ones.
    const CEffectAnime* pool = GetEffectPoolRecord().pools[0];
    // The range test comes before m_active is read, so a pointer left from an older pool outside
    // the present one is never followed.
    if (e == nullptr || pool == nullptr || e < pool || e >= pool + kEffectPoolSizes[0] || e->m_active == 0) {
        return false;
    }
    for (const MarkerAnime& look : s_arrowLooks) {
        if (e->m_kindRecord == &look.kind) {
            return true;
        }
    }
    return false;
}

void StopArrow(int k)
{
    if (IsOurArrow(s_arrows[k])) {
        s_arrows[k]->Stop();
    }
    // The slot is emptied either way; an effect that now belongs to someone else is left playing.
    s_arrows[k] = nullptr;
}

CUnitFormation* OnlySelectedUnit()
{
    CUnitFormation* only = nullptr;
    // Walks the units of both sides and gives null for no selection as well as for two or more.
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        if ((NodeUnit(n)->interfaceFlags & kUiSelected) != 0) {
            if (only != nullptr) {
                return nullptr;
            }
            only = NodeUnit(n);
        }
    }
    return only;
}

void PlaceArrows(const CUnitFormation& u)
{
    if (u.route == nullptr || u.route->cells.count < 2 || s_arrowLooks[0].picture == nullptr) {
        return;
    }
    // Starts from the cell the unit has reached, so the part of the route behind it gets no
    // arrows; a route without a current node is drawn from its beginning.
    const PathNode* n = u.route->current != nullptr ? u.route->current : FirstPathNode(u.route->cells);
    // Only arrows really placed count toward the limit of 32; steps skipped for a missing cell or
    // no movement do not.
    for (int placed = 0; n != nullptr && n->next != nullptr && placed < kRouteArrowSegments; n = n->next) {
        const PathNode* next = n->next;
        if (n->cell == nullptr || next->cell == nullptr) {
            continue;
        }
        const CellPoint a = CellWorldPoint(*n->cell);
        const CellPoint b = CellWorldPoint(*next->cell);
        const int dx = b.x - a.x;
        const int dy = b.y - a.y;
        if (dx == 0 && dy == 0) {
            continue;
        }
        // Each arrow stands halfway along its step (50 long straight, about 70 diagonally).
        const BattlePoint from = CellCentrePosition(*n->cell);
        const BattlePoint to = CellCentrePosition(*next->cell);
        const BattlePoint mid{from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2};
        const int image = GetRouteArrowImage(dx, dy);
        const ScreenPlace at = BattlePosToScreen(mid);
        const int k = s_arrowCursor;
        // The ring of 64 slots holds two full batches of 32, so a new batch overwrites the one
        // before last and leaves the previous one to fade out.
        s_arrowCursor = (s_arrowCursor + 1) % kRouteArrowEffects;
        StopArrow(k);
        s_arrows[k] = StartMarker(&s_arrowLooks[image - kFirstRouteArrowImage], at.depth, at.point);
        s_arrowImages[k] = image;
        ++placed;
    }
}

} // namespace

void ResetRouteArrows()
{
    // A full timer makes the next ShowRouteArrows place arrows without a second's wait.
    s_arrowTimer = kRouteArrowPeriod;
    for (int k = 0; k < kRouteArrowEffects; ++k) {
        StopArrow(k);
    }
    s_arrowCursor = 0;
}

void ShowRouteArrows(BattleState* s, int32_t frameTime)
{
    if (s->unattendedNow != 0 || GetBattleUnitManager()->units == nullptr) {
        return;
    }
    // A negative frame time counts as 0, so the timer never runs backward.
    s_arrowTimer += MaxInt(frameTime, 0);
    if (s_arrowTimer < kRouteArrowPeriod) {
        return;
    }
    // The excess is dropped: 990 + 30 restarts at 0, not at 20. The timer restarts even with no
    // single unit selected, so a unit selected later waits for the next full period.
    s_arrowTimer = 0;
    if (const CUnitFormation* u = OnlySelectedUnit()) {
        PlaceArrows(*u);
    }
}

int32_t GetRouteArrowTimer()
{
    return s_arrowTimer;
}

int CountRouteArrows(int* images, int capacity)
{
    int count = 0;
    // Route order: from the oldest slot the ring will write over next.
    for (int i = 0; i < kRouteArrowEffects; ++i) {
        const int k = (s_arrowCursor + i) % kRouteArrowEffects;
        if (IsOurArrow(s_arrows[k])) {
            // Counting goes on past the capacity, so the result may exceed the number of images
            // written; a null array just counts.
            if (images != nullptr && count < capacity) {
                images[count] = s_arrowImages[k];
            }
            ++count;
        }
    }
    return count;
}
