/*
 * Runs the small people on the city screen: it lays out a city's roads and houses, puts walkers on
 * the roads, gives houses residents to match their state, and moves and removes them all. The
 * state sits in one manager in static storage, whose citizen pools are reused instead of
 * allocated. A build must come first, since it fills the network that spawning reads. Each update
 * then advances active citizens before houses swap residents, and release despawns citizens before
 * the network goes.
 */
#include "strategy/screen/citizen_manager.h"

#include <algorithm>
#include <new>

#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/obj_manager.h"
#include "host/clock.h"
#include "strategy/screen/city_road_tables.h"
#include "strategy/screen/city_screen_layout.h"
#include "ui/text/text_utils.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"

namespace {

constexpr uint32_t kMaxFrameGap = 500;
constexpr int32_t kResidentPeriod = 48;
constexpr int kResidentRows = 3;
constexpr int kResidentModes = 3;
constexpr int kModeNone = 3;
constexpr int kFacilityKinds = 8;
constexpr int kParamWalkerBase = 434;
constexpr int kParamWalkerFacilities = 435;
constexpr int kParamWalkerGrade = 436;
constexpr int kLowTerrainHeightCorner = 256;

CitizenManager* s_manager = nullptr;

// One resident of a house. A list stops at the first row with kind 7, one 3 or facing -1, or after
// kResidentRows rows, so a full list has no end row.
struct ResidentRow {
    int kind;
    int one;
    int32_t dx, dy; // pixels from the house
    int facing;
};

constexpr ResidentRow kEnd{7, 3, 0, 0, -1};

// clang-format off
constexpr ResidentRow kHouseResidentTable[kFacilityKinds][kResidentModes][kResidentRows] = {
    {{{0, 1, 0, -50, 0}, {0, 1, 50, 100, 4}, kEnd},
     {{0, 1, 0, -50, 0}, {0, 1, 50, 100, 3}, kEnd},
     {{0, 1, 0, -50, 0}, {0, 1, 50, 100, 4}, {1, 1, -125, 125, 3}}},
    {{{2, 1, -100, -100, 2}, {2, 1, 50, 100, 8}, kEnd},
     {{2, 1, -100, -100, 2}, {2, 1, 50, 100, 10}, kEnd},
     {{1, 1, 25, -150, 3}, {2, 1, 50, 100, 8}, kEnd}},
    {{{4, 1, -50, -25, 9}, {4, 1, -25, 50, 9}, kEnd},
     {{4, 1, -75, -50, 3}, {4, 1, -50, 0, 3}, {4, 1, 50, -25, 9}},
     {{1, 1, 0, -50, 8}, {4, 1, 25, 75, 9}, kEnd}},
    {{{1, 1, 0, -5, 0}, {1, 1, 75, 50, 8}, kEnd},
     {{1, 1, -25, -5, 0}, {1, 1, 50, 50, 8}, kEnd},
     {{1, 1, 50, -5, 8}, kEnd, kEnd}},
    {{{5, 1, 0, -25, 0}, {0, 1, 25, 0, 7}, kEnd},
     {{5, 1, 0, -25, 0}, {0, 1, 25, 0, 7}, kEnd},
     {{5, 1, 0, 0, 2}, {1, 1, 50, 50, 4}, kEnd}},
    {{{5, 1, 75, 100, 4}, kEnd, kEnd},
     {{5, 1, -100, 100, 7}, kEnd, kEnd},
     {{5, 1, -100, 100, 7}, {1, 1, 150, 100, 7}, kEnd}},
    {{{3, 1, 25, 35, 6}, kEnd, kEnd},
     {{3, 1, 25, 35, 6}, kEnd, kEnd},
     {{1, 1, 25, 35, 8}, kEnd, kEnd}},
    {{{5, 1, -50, 50, 6}, kEnd, kEnd},
     {{5, 1, -50, 50, 6}, kEnd, kEnd},
     {{5, 1, -50, 150, 6}, {1, 1, 0, 100, 7}, kEnd}},
};
// clang-format on

// Artisans at work: a site under construction, or an empty lot with an upgrade count.
constexpr ResidentRow kDefaultResidents[kResidentRows] = {{1, 1, -100, -50, 11}, {1, 1, -50, 100, 3}, kEnd};

CitizenManager& Manager()
{
    if (s_manager == nullptr) {
        ConstructCitizenManager();
    }
    return *s_manager;
}

CCitizenBaseObj* Walker(CitizenManager& m, int kind, int i)
{
    switch (kind) {
    case kCitizenMerchant:
        return &m.merchants[i];
    case kCitizenArtisan:
        return &m.artisans[i];
    case kCitizenFarmer:
        return &m.farmers[i];
    case kCitizenTraveller:
        return &m.travellers[i];
    case kCitizenSoldier:
        return &m.soldiers[i];
    case kCitizenOfficial:
        return &m.officials[i];
    default:
        return &m.obstacles[i];
    }
}

int PoolSize(int kind)
{
    return kind == kCitizenObstacle ? kCitizenObstacleCount : kCitizenWalkersPerKind;
}

// Calls f for each citizen of the kinds in order.
template <typename F> void ForKinds(std::initializer_list<int> kinds, F f)
{
    CitizenManager& m = Manager();
    for (int kind : kinds) {
        for (int i = 0; i < PoolSize(kind); ++i) {
            f(*Walker(m, kind, i));
        }
    }
}

// The ruler's title grade of the city's force; 0 when any link is missing.
int RulerGrade(const CCity* city)
{
    const CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    const CRank* rank = ruler != nullptr ? GetRank(ruler->GetRankIndex()) : nullptr;
    return rank != nullptr ? rank->GetGrade() : 0;
}

// The ground of the shown terrain in [y][x] order, for the points' heights.
void CopyTerrainHeights(CitizenManager& m)
{
    for (int y = 0; y < kTerrainHeightSide; ++y) {
        for (int x = 0; x < kTerrainHeightSide; ++x) {
            m.heights[y * kTerrainHeightSide + x] = GetTerrainHeight(x, y);
        }
    }
}

// Where house k stands: one cell right and down of its building's cell. A facility without an
// object of the loaded terrain stands by the design's intersections instead.
RoadPoint HousePosition(const CitizenManager& m, int k, const CHouse* facility, int facilityCount)
{
    const CBtlObjManager* objects = GetBtlObjManager();
    const int id = GetFacilityObjectId(k, facility, facilityCount);
    if (objects != nullptr && id >= 0 && id < objects->m_recordCount) {
        const MapObjectRecord& r = objects->m_records[id];
        return RoadPoint{((r.cellX + 1) * kTerrainCellPixels) << kMapUnitShift, ((r.cellY + 1) * kTerrainCellPixels)
                                                                                    << kMapUnitShift};
    }
    const int points = m.network.m_pointCount;
    if (points <= 0) {
        return RoadPoint{};
    }
    const RoadPoint p = m.network.m_points[(k * 5 + 3) % points].m_position;
    return RoadPoint{p.x + (75 << kMapUnitShift), p.y + (75 << kMapUnitShift)};
}

// Deals walkers to the kinds in turn and draws a road for each, longer roads being likelier. The
// obstacles' turns are passed over and a full pool drops walkers quietly, so fewer may appear than
// asked for.
void PlaceWalkers(CitizenManager& m, int walkers)
{
    const int roads = m.network.m_roadCount;
    int32_t cum[kCityRoadNodeCap] = {};
    int32_t total = 0;
    for (int i = 0; i < roads; ++i) {
        if (m.network.m_roads[i].m_active != 0) {
            // Each road's share is its length plus one, so a road of length zero can still be
            // drawn. cum holds running totals: lengths 99 and 199 give 100 and 300.
            total += m.network.m_roads[i].GetLength() + 1;
            cum[i] = total;
        }
    }
    for (int k = 0; k < walkers; ++k) {
        const int kind = k % kCitizenKindCount;
        if (kind == kCitizenObstacle) {
            continue;
        }
        const int32_t e = SeededRandom(uint32_t(total), kind, k, 0, 0);
        int l = -1;
        int32_t before = 0;
        for (int i = 0; i < roads; ++i) {
            // The first running total above e names the road, and before is where its share
            // starts. With totals 100 and 300, e = 150 gives road 1 and before = 100.
            if (e < cum[i]) {
                l = i;
                break;
            }
            before = cum[i];
        }
        if (l == -1) {
            l = 0;
            before = roads > 0 ? cum[roads - 1] : 0;
        }
        CCitizenRoad& road = m.network.m_roads[l];
        if (road.m_active == 0) {
            continue;
        }
        const int32_t g = SeededRandom(2, k, kind, 0, 0);
        const int32_t length = std::max(1, road.GetLength());
        // Turns the place within the share into 1/256ths of the road: 50 into a length of 199
        // gives 12800 / 199 = 64. The share is one longer than the road, so its last place would
        // give 256 without the clamp.
        const int32_t along = std::clamp(((e - before) * 256) / length, 0, 255);
        const int32_t period = ((2 - g) * 48 + g * 32) / 2;
        SpawnRoadCitizen(kind, along, period, &road);
    }
}

int DesignOf(const CHouse* facility)
{
    return facility == nullptr || facility->IsEmpty() ? -1 : facility->GetDesignIndex();
}

} // namespace

CitizenManager& GetCitizenManager()
{
    return Manager();
}

// The storage keeps its address, so a reference to the manager still points at it after a second
// call, but the state behind it is new. The old object is destroyed before its bytes are reused.
void ConstructCitizenManager()
{
    // Fixed storage for the run: made once, constructed again in place by tests.
    alignas(CitizenManager) static unsigned char storage[sizeof(CitizenManager)];
    if (s_manager != nullptr) {
        s_manager->~CitizenManager();
    }
    s_manager = new (storage) CitizenManager();
}

// Adds a share from facilities and ruler grade to a base. With a base of 20 and weights of 100 and
// 50, a type 0 city with 6 facilities and grade 4 gets a = 100 * 8 = 800 and b = 200, so 20 +
// 160000 / 10000 = 36.
int CountCityWalkers(const CCity* city)
{
    const int l = city != nullptr && city->GetCityType() == 0 ? 2 : 0;
    const int m = city != nullptr ? city->CountFacilities(true) : 0;
    const int g = RulerGrade(city);
    const int64_t a = std::max<int64_t>(1, int64_t(GetAdjustParamValue(kParamWalkerFacilities)) * (l + m));
    // The floor of 1 keeps a grade of 0 from cancelling the facility factor.
    const int64_t b = std::max<int64_t>(1, int64_t(GetAdjustParamValue(kParamWalkerGrade)) * g);
    return int(GetAdjustParamValue(kParamWalkerBase) + (a * b) / 10000);
}

// The order of the tests decides: a designed building in state 0 reports none even with months
// remaining, while an empty lot with months remaining gets 2. RefreshResidents gives both the
// default artisans, because just one of kind and mode is missing.
int GetHouseResidentMode(const CHouse* facility)
{
    if (facility == nullptr) {
        return kModeNone;
    }
    const int design = DesignOf(facility);
    const int state = facility->GetState();
    const int upgrade = facility->GetMonthsRemaining();
    if (design != -1 && state == 0) {
        return kModeNone; // under construction: the default artisans
    }
    if (upgrade > 0) {
        return 2;
    }
    if (design != -1 && state == 1) {
        return facility->IsMaxLevel() ? 1 : 0;
    }
    return kModeNone;
}

// Replaces the residents only when design or mode differs from the cached pair, so the call in
// each update usually ends at the first test.
void CCitizenHouse::RefreshResidents()
{
    const CHouse* facility = m_facility;
    const int design = DesignOf(facility);
    const int mode = GetHouseResidentMode(facility);
    if (design == m_cachedDesign && mode == m_cachedMode) {
        return;
    }
    for (CCitizenBaseObj*& occupant : m_occupants) {
        if (occupant != nullptr) {
            CCitizenBaseObj* c = occupant;
            occupant = nullptr;
            if (c->m_active != 0) {
                c->Despawn();
            }
        }
    }
    const int kind = design != -1 && facility != nullptr ? facility->GetKind() : -1;
    const ResidentRow* rows = nullptr;
    const bool noKind = kind == -1;
    const bool noMode = mode == kModeNone;
    // With kind and mode both missing nobody is shown, with just one missing the default artisans
    // come, and with both present the table is used, where mode is sure to be 0 to 2.
    if (noKind && noMode) {
        rows = nullptr;
    } else if (noKind != noMode) {
        rows = kDefaultResidents;
    } else if (kind >= 0 && kind < kFacilityKinds) {
        rows = kHouseResidentTable[kind][mode];
    }
    for (int i = 0; rows != nullptr && i < kResidentRows; ++i) {
        const ResidentRow& row = rows[i];
        if (row.kind == 7 || row.one == 3 || row.facing == -1) {
            break;
        }
        // A null result is stored as an empty slot. The cache below is set all the same, so a
        // resident that could not be spawned is not tried again until design or mode changes.
        m_occupants[i] =
            SpawnHouseResident(row.kind, this, RoadPoint{row.dx << kMapUnitShift, row.dy << kMapUnitShift}, row.facing);
    }
    m_cachedDesign = design;
    m_cachedMode = mode;
}

// Searches the pool once round from the last hit: a cursor at 62 of 64 tries 62, 63, 0, 1 and so
// on. The citizen is not marked as taken, so it must be spawned before the next call or the same
// one comes back. Null means an unknown kind or a full pool.
CCitizenBaseObj* TakeFreeCitizen(int kind)
{
    if (kind < 0 || kind >= kCitizenKindCount) {
        return nullptr;
    }
    CitizenManager& m = Manager();
    const int n = PoolSize(kind);
    const int start = std::clamp(m.cursors[kind], 0, n - 1);
    for (int j = 0; j < n; ++j) {
        const int i = (start + j) % n;
        if (Walker(m, kind, i)->m_active == 0) {
            m.cursors[kind] = i;
            return Walker(m, kind, i);
        }
    }
    return nullptr;
}

CCitizenBaseObj* SpawnRoadCitizen(int kind, int32_t along, int32_t period, CCitizenRoad* road)
{
    CCitizenBaseObj* c = TakeFreeCitizen(kind);
    if (c == nullptr || c->Spawn(road, along, RoadPoint{}, period, kPlaceOnRoad) == 0) {
        return nullptr;
    }
    return c;
}

CCitizenBaseObj* SpawnHouseResident(int kind, CCitizenHouse* house, RoadPoint offset, int facing)
{
    if (kind < 0 || kind >= kCitizenObstacle) {
        return nullptr;
    }
    CCitizenBaseObj* c = TakeFreeCitizen(kind);
    if (c == nullptr || c->Spawn(house, facing, offset, kResidentPeriod, kPlaceAtHouse) == 0) {
        return nullptr;
    }
    return c;
}

int BuildCityRoadNetwork(int city, CHouse* const* facilities, int facilityCount, ovgl::IMemoryAllocator* allocator)
{
    CCity* c = GetCity(city);
    const int design = GetCityDesign(city);
    if (facilities == nullptr || allocator == nullptr || c == nullptr || design < 0) {
        return 0;
    }
    CitizenManager& m = Manager();
    m.lastUpdate = host::TimeGetTime();
    m.city = c;
    m.allocator = allocator;
    // The order from here on matters: shaping alters the terrain, the copy picks up the altered
    // heights, the network reads that copy, and obstacles, houses and walkers need the finished
    // network.
    ApplyTerrainShaping(design);
    CopyTerrainHeights(m);
    m.network.Build(design, m.heights, kTerrainHeightSide, kTerrainHeightSide);
    const CityObstacleEntry* obstacles = GetCityObstacleTable(design);
    for (int j = 0; obstacles != nullptr && j < kCitizenObstacleCount; ++j) {
        const CityObstacleEntry& o = obstacles[j];
        // The list ends at the first negative field, at a road index out of range or at an
        // inactive road. The range test has to come before m_roads is read.
        if (o.road < 0 || o.x < 0 || o.y < 0 || o.radius < 0 || o.road >= kCityRoadNodeCap ||
            m.network.m_roads[o.road].m_active == 0) {
            break;
        }
        m.obstacles[j].Spawn(&m.network.m_roads[o.road], o.radius, RoadPoint{o.x, o.y}, 0, kPlaceObstacle);
    }
    const int houses = std::min(facilityCount, kCitizenHouseCount);
    for (int k = 0; k < houses; ++k) {
        if (CHouse* facility = facilities[k]) {
            m.network.m_houses[k].Setup(facility, HousePosition(m, k, facility, facilityCount), m.heights,
                                        kTerrainHeightSide, kTerrainHeightSide);
        }
    }
    PlaceWalkers(m, CountCityWalkers(c));
    return 1;
}

void UpdateCitizens()
{
    UpdateCitizensAt(host::TimeGetTime());
}

void UpdateCitizensAt(uint32_t now)
{
    CitizenManager& m = Manager();
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32. A clock that
    // steps back gives a huge gap, which the cap turns into 500.
    uint32_t t = now - m.lastUpdate;
    t = t > kMaxFrameGap ? kMaxFrameGap : t;
    ForKinds({kCitizenObstacle, kCitizenMerchant, kCitizenArtisan, kCitizenFarmer, kCitizenTraveller, kCitizenSoldier,
              kCitizenOfficial},
             [t](CCitizenBaseObj& c) {
                 if (c.m_active != 0) {
                     c.Update(t);
                 }
             });
    // Houses come after the citizens, so a resident spawned here gets its first Update in the next
    // call.
    for (CCitizenHouse& house : m.network.m_houses) {
        if (house.m_active != 0) {
            house.RefreshResidents();
        }
    }
    m.lastUpdate = now;
}

// Citizens are despawned while the roads and points are still set up, in the reverse of the update
// order. Clearing city makes IsAmbienceCityPlayers answer 0 until the next build.
void ReleaseCityRoadNetwork()
{
    CitizenManager& m = Manager();
    for (CCitizenHouse& house : m.network.m_houses) {
        if (house.m_active != 0) {
            house.Deactivate();
        }
    }
    ForKinds({kCitizenOfficial, kCitizenSoldier, kCitizenTraveller, kCitizenFarmer, kCitizenArtisan, kCitizenMerchant,
              kCitizenObstacle},
             [](CCitizenBaseObj& c) {
                 if (c.m_active != 0) {
                     c.Despawn();
                 }
             });
    m.network.Release();
    m.city = nullptr;
    m.allocator = nullptr;
}

void HitTestCitizens(FieldPoint point)
{
    ForKinds({kCitizenObstacle, kCitizenMerchant, kCitizenArtisan, kCitizenFarmer, kCitizenTraveller, kCitizenSoldier,
              kCitizenOfficial},
             [point](CCitizenBaseObj& c) {
                 if (c.m_active != 0) {
                     c.HitTest(point);
                 }
             });
}

int IsAmbienceCityPlayers()
{
    const CCity* city = Manager().city;
    return city != nullptr && city->IsPlayerCity() ? 1 : 0;
}

void SetCitizenScreenPlacement(FieldPoint offset, int32_t pictureWidth)
{
    CitizenManager& m = Manager();
    m.screenOffset = offset;
    m.pictureWidth = pictureWidth > 0 ? pictureWidth : 1920;
}

void ProjectCitizenPoint(RoadPoint position, FieldPoint* screen, uint32_t* depth)
{
    const CitizenManager& m = Manager();
    const int32_t px = position.x >> kMapUnitShift;
    const int32_t py = position.y >> kMapUnitShift;
    // The projection is laid out on the 1920-wide picture; the shown one is scaled to the view.
    const PicturePoint p = WorldToPicture(0, 0, px, py);
    const int32_t x = int32_t(int64_t(p.x) * m.pictureWidth / 1920);
    const int32_t y = int32_t(int64_t(p.y) * m.pictureWidth / 1920);
    if (screen != nullptr) {
        *screen = FieldPoint{x + m.screenOffset.x, y + m.screenOffset.y};
    }
    // Depth uses the unscaled row, so it does not change with the shown width: row 110 gives 110 *
    // 256 / 11 + 1 = 2561. Rows above the picture count as 0 and give 1, and the mask keeps the
    // value within 24 bits.
    if (depth != nullptr) {
        // The city picture's depth grows down the picture by 256 every 11 rows of the 1440 rows.
        const int32_t row = std::max<int32_t>(0, p.y);
        *depth = uint32_t(row * 256 / 11 + 1) & 0xFFFFFFu;
    }
}

int CountActiveCitizens(int kind)
{
    int n = 0;
    ForKinds({kind}, [&n](CCitizenBaseObj& c) { n += c.m_active != 0 ? 1 : 0; });
    return n;
}

void ApplyTerrainShaping(int design)
{
    ApplyTerrainShapingEntries(GetTerrainShapingTable(design), kCityShapingCap);
}

// Each entry lays one straight run of vertices, along x or along y, by blending between its two
// source vertices. Entries apply in table order, so a later one starts from vertices an earlier
// one has moved.
void ApplyTerrainShapingEntries(const TerrainShapingEntry* table, int count)
{
    for (int i = 0; table != nullptr && i < count; ++i) {
        const TerrainShapingEntry& e = table[i];
        if (e.sx0 == -1 || e.sy0 == -1 || e.sx1 == -1 || e.sy1 == -1) {
            break;
        }
        const int32_t dxs = e.sx1 - e.sx0, dys = e.sy1 - e.sy0;
        const int32_t dxt = e.tx1 - e.tx0, dyt = e.ty1 - e.ty0;
        if ((dxs == 0 && dys == 0) || (dxs > 0 && dys > 0) || (dxt == 0 && dyt == 0) || (dxt > 0 && dyt > 0) ||
            (dxs == 0) != (dxt == 0) || (dys == 0) != (dyt == 0)) {
            continue;
        }
        // The end points and heights are read before the loop writes any vertex, because the
        // target run may overlap the source.
        const PicturePoint p0 = GetProjectionPoint(0, 0, e.sx0, e.sy0);
        const PicturePoint p1 = GetProjectionPoint(0, 0, e.sx1, e.sy1);
        const int32_t h0 =
            GetTerrainHeight(std::min(e.sx0, kLowTerrainHeightCorner), std::min(e.sy0, kLowTerrainHeightCorner));
        const int32_t h1 =
            GetTerrainHeight(std::min(e.sx1, kLowTerrainHeightCorner), std::min(e.sy1, kLowTerrainHeightCorner));
        const bool horizontal = dxs > 0 && dxt > 0;
        if (!horizontal && !(dys > 0 && dyt > 0)) {
            continue;
        }
        const int32_t span = horizontal ? dxs : dys;
        const int32_t from = horizontal ? e.tx0 : e.ty0;
        const int32_t to = horizontal ? e.tx1 : e.ty1;
        for (int32_t v = from; v <= to; ++v) {
            // The weight counts from the source's start, not the target's, so a target covering
            // part of the source keeps its place on the line. With heights 10 and 30 and a span of
            // 4, i0 = 1 gives (10 * 3 + 30) / 4 = 15.
            const int32_t i0 = v - (horizontal ? e.sx0 : e.sy0);
            // The phase goes from 0 at the source's first vertex to 128 at its last, with 64
            // halfway. Squaring the sine drops its sign, and taking the result from y moves the
            // vertex up the picture.
            const uint8_t f = uint8_t((i0 * 128) / span);
            const int32_t s = SineLookup(f);
            const PicturePoint q{(p0.x * (span - i0) + p1.x * i0) / span,
                                 (p0.y * (span - i0) + p1.y * i0) / span - (e.arch * s * s) / 65536};
            const int vx = horizontal ? v : e.tx0;
            const int vy = horizontal ? e.ty0 : v;
            SetProjectionPoint(0, 0, vx, vy, q);
            SetTerrainHeight(vx, vy, (h0 * (span - i0) + h1 * i0) / span);
        }
    }
}
