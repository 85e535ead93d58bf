/*
 * Runs the computer's strategic turn for a force by passing its corps, one after another, through
 * a fixed sequence of decision objects. The decisions belong to one manager for its whole life,
 * but can be reached through GetAlgo only between BindStrategyAlgos and ClearStrategyAlgos, so the
 * free functions at the end wrap their work in that pair. Before each corps the map is condensed
 * into situation tables, which the decisions read through GetSituationTables. The facility reach
 * table is refreshed more often, before every step.
 */
#include "strategy/ai/strategy_algo_manager.h"

#include <algorithm>
#include <array>
#include <new>

#include "game/game.h"
#include "game/main_screen_control.h"
#include "platform/err_log_file.h"
#include "strategy/ai/decision_algos.h"
#include "strategy/ai/haizoku_algo.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/commands/command_exec.h"
#include "ui/text/text_utils.h"
#include "ui/widget/balloon_info.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"

// The numbers index the bound table and so must agree with StrategyAlgoIndex and with the order in
// Algos::At. There is one step more than there are algos because 17 is listed twice.
const int kStrategyStepOrder[kStrategyStepCount] = {0,  17, 1,  2,  3,  4,  5,  6,  7,  8, 9,
                                                    10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// Defined here so that the header needs none of the decision classes. The manager owns the objects
// through this struct, and the pointers handed out stay valid until the manager is destroyed.
struct CStrategyAlgoManager::Algos {
    CStrategyHoryoShobatsuAlgo horyoShobatsu;
    CStrategyHaikaShobatsuAlgo haikaShobatsu;
    CStrategyKanshakuAlgo kanshaku;
    CStrategyHoubiAlgo houbi;
    CStrategyKazouAlgo kazou;
    CStrategyKankokuAlgo kankoku;
    CStrategyShutsujinAlgo shutsujin;
    CStrategyHisakuHatsudouAlgo hisakuHatsudou;
    CStrategyKensakuAlgo kensaku;
    CStrategyHisakuKaihatsuAlgo hisakuKaihatsu;
    CStrategyGihouKenkyuuAlgo gihouKenkyuu;
    CStrategyBusshiKoushouAlgo busshiKoushou;
    CStrategyDoumeiAlgo doumei;
    CStrategyIdouAlgo idou;
    CStrategyYusouAlgo yusou;
    CStrategyTouyouTansakuAlgo touyouTansaku;
    CStrategySeizouAlgo seizou;
    CStrategyHaizokuAlgo haizoku;
    CStrategyKensetsuAlgo kensetsu;
    CStrategyZouchikuAlgo zouchiku;

    CStrategyBaseAlgo* At(int i)
    {
        // The position in this array is the algo index: kAlgoIdou is 13, so &idou must stay at
        // position 13. Inserting or moving an entry means changing the enum and the step order
        // with it.
        CStrategyBaseAlgo* const all[kStrategyAlgoCount] = {
            &horyoShobatsu,  &haikaShobatsu, &kanshaku,       &houbi,        &kazou,         &kankoku, &shutsujin,
            &hisakuHatsudou, &kensaku,       &hisakuKaihatsu, &gihouKenkyuu, &busshiKoushou, &doumei,  &idou,
            &yusou,          &touyouTansaku, &seizou,         &haizoku,      &kensetsu,      &zouchiku};
        return i >= 0 && i < kStrategyAlgoCount ? all[i] : nullptr;
    }
};

namespace {

std::unique_ptr<CStrategyAlgoManager> s_manager;
// Served when there is no manager. The weakest-neighbour column needs the sentinel here too, since
// a plain zero would read as a hostile neighbour without troops.
const SituationTables s_emptyTables = [] {
    SituationTables t;
    t.weakestHostileNeighbourTroops.fill(kNoHostileNeighbourTroops);
    return t;
}();

bool IsLeavePending()
{
    return GetGame()->GetLeaveRequest() != kLeaveNone;
}

} // namespace

CStrategyAlgoManager::CStrategyAlgoManager() : m_algos(new Algos)
{
    m_tables.weakestHostileNeighbourTroops.fill(kNoHostileNeighbourTroops);
}

// Defaulted here rather than in the header because unique_ptr can delete Algos only where that
// type is complete.
CStrategyAlgoManager::~CStrategyAlgoManager() = default;

int CStrategyAlgoManager::BindStrategyAlgos()
{
    // Every embedded object gets both its table entry and its manager pointer, so binding again
    // simply writes the same values.
    for (int i = 0; i < kStrategyAlgoCount; ++i) {
        m_algoTable[size_t(i)] = m_algos->At(i);
        m_algoTable[size_t(i)]->SetManager(this);
    }
    return 1;
}

void CStrategyAlgoManager::ClearStrategyAlgos()
{
    // Only the table is emptied; the decision objects live on and keep their manager pointer. From
    // here GetAlgo gives null, and RunStrategyAI would skip every step.
    m_algoTable.fill(nullptr);
}

CStrategyBaseAlgo* CStrategyAlgoManager::GetAlgo(int index) const
{
    return index >= 0 && index < kStrategyAlgoCount ? m_algoTable[size_t(index)] : nullptr;
}

CStrategyBaseAlgo* CStrategyAlgoManager::GetEmbeddedAlgo(int index) const
{
    return m_algos->At(index);
}

int CStrategyAlgoManager::GetBaseBuildCost(int entry) const
{
    // The entry is a position in kBaseBuildCostDesigns, not a design number: entry 2 is the cost
    // of design 10. Costs are 0 until the first table build and for entries out of range.
    return entry >= 0 && entry < kBaseBuildCostCount ? m_baseBuildCost[size_t(entry)] : 0;
}

void CStrategyAlgoManager::RunStrategyAI(CForce* force, MainScreenHolder* screen)
{
    if (force == nullptr) {
        return;
    }
    int count = 0;
    CDistrict* const* corps = force->GetDistricts(&count);
    // The list may change under a decision (a corps dissolved by a lost city): work on a copy.
    std::array<CDistrict*, kDistrictCount> list{};
    count = std::min(count, kDistrictCount);
    std::copy(corps, corps + count, list.begin());
    for (int d = 0; d < count; ++d) {
        // Rebuilt for each corps because the decisions of the one before may have changed owners,
        // troops and front lines.
        BuildSituationTables(force);
        CDistrict* district = list[size_t(d)];
        // The copied list can be out of date by now, so a corps that has passed to another force
        // is left out, as is the one the player's ruler leads himself.
        if (district == nullptr || district->GetForceIndex() != force->GetIndex() ||
            district->IsPlayerRulerDistrict()) {
            continue;
        }
        for (int step = 0; step < kStrategyStepCount; ++step) {
            // Refreshed before every step, not once per corps, so that each decision sees the
            // reach as the previous step left it.
            MarkHostileFacilityReach(force);
            CStrategyBaseAlgo* algo = GetAlgo(kStrategyStepOrder[step]);
            if (algo == nullptr) {
                continue;
            }
            algo->RunForDistrict(district, screen);
            FlowFrameStep();
            // Asked after each decision and its frame, so that no further step of this corps
            // starts once a leave has been requested.
            if (IsLeavePending()) {
                break;
            }
        }
    }
    // A watcher's pointer may have raised a tooltip over the map meanwhile.
    if (IsSpectatorMode() != 0) {
        HideBalloonTooltip();
    }
}

// Runs the kAlgoIdou decision alone over the force's corps, without a screen. It needs the algos
// bound and does nothing but build tables otherwise. Unlike RunStrategyAI it does not pass over
// the corps of the player's ruler.
void CStrategyAlgoManager::RunMoveAI(CForce* force)
{
    if (force == nullptr) {
        return;
    }
    int count = 0;
    CDistrict* const* corps = force->GetDistricts(&count);
    std::array<CDistrict*, kDistrictCount> list{};
    count = std::min(count, kDistrictCount);
    std::copy(corps, corps + count, list.begin());
    for (int d = 0; d < count; ++d) {
        BuildSituationTables(force);
        if (CStrategyBaseAlgo* algo = GetAlgo(kAlgoIdou); algo != nullptr && list[size_t(d)] != nullptr) {
            MarkHostileFacilityReach(force);
            algo->RunForDistrict(list[size_t(d)], nullptr);
        }
    }
}

void CStrategyAlgoManager::BuildSituationTables(const CForce* force)
{
    if (force == nullptr) {
        return;
    }
    ++m_tableBuilds;
    const int own = force->GetIndex();
    SituationTables& t = m_tables;
    // The reset below clears every column, but this one is filled by MarkHostileFacilityReach and
    // not by this build, so it is carried across.
    const CityTable reach = t.hostileFacilityReach;
    t = SituationTables();
    t.hostileFacilityReach = reach;
    t.weakestHostileNeighbourTroops.fill(kNoHostileNeighbourTroops);
    for (int i = 0; i < kBaseBuildCostCount; ++i) {
        const CHouseDesign* design = GetHouseDesign(kBaseBuildCostDesigns[i]);
        // A design that cannot be found is priced at 0, which a reader cannot tell from a free
        // one.
        m_baseBuildCost[size_t(i)] = design == nullptr ? 0 : CHouseDesign::GetBuildCost(nullptr, design);
    }
    // A city's strength scans every action unit; each is asked once however many hostile
    // neighbours it borders.
    std::array<int, kCityCount> strength{};
    std::array<bool, kCityCount> strengthKnown{};
    auto strengthOf = [&](const CCity* n) {
        const size_t i = size_t(n->GetIndex());
        if (!strengthKnown[i]) {
            strength[i] = n->GetStrength();
            strengthKnown[i] = true;
        }
        return strength[i];
    };
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr) {
            continue;
        }
        int front = 0;
        int real = 0;
        city->GetFrontLineState(&front, &real);
        t.frontLine[size_t(c)] = front;
        t.realFrontLine[size_t(c)] = real;
        const int f = city->GetForceIndex();
        const CForce* owner = GetForce(f);
        // The owner test also guards the index: only a city with an existing force may write to
        // the force columns.
        if (owner != nullptr && front != 0) {
            t.frontLineCityCount[size_t(f)] += 1;
        }
        for (int s = 0; s < 6; ++s) {
            const CCity* n = GetCity(city->GetAdjacentId(s));
            if (n == nullptr) {
                continue;
            }
            const int nf = n->GetForceIndex();
            // The mark goes on the neighbour, not on the city being scanned: it tells the running
            // force which of its own cities touch another owner's front line. This is the only
            // column that depends on the running force.
            if (front != 0 && f != own && nf == own) {
                t.besideForeignFrontLine[size_t(n->GetIndex())] = 1;
            }
            if (owner == nullptr) {
                continue;
            }
            // Hostility is judged from the scanned city's owner, so the columns hold good for
            // every force's cities. A treaty about to end already counts as hostile.
            if (owner->IsHostileOrTreatyEnding(nf)) {
                t.hostileNeighbourCount[size_t(c)] += 1;
                t.hostileBorder[size_t(c)] = 1;
                // The sentinel makes the first hostile neighbour win: with neighbours of 8000 and
                // 5000 troops the value goes from 1000000 to 8000 to 5000. A city with no hostile
                // neighbour keeps 1000000.
                t.weakestHostileNeighbourTroops[size_t(c)] =
                    std::min(t.weakestHostileNeighbourTroops[size_t(c)], n->GetTroops());
                t.hostileNeighbourStrength[size_t(c)] += strengthOf(n);
            }
            t.holdsBorderCity[size_t(f)] = 1;
        }
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const int f = city == nullptr ? -1 : city->GetForceIndex();
        if (GetForce(f) == nullptr) {
            continue;
        }
        // A city can be on the front line and on a hostile border at once; its troops then count
        // in both sums, so the two must not be added together.
        if (t.frontLine[size_t(c)] != 0) {
            t.frontLineTroops[size_t(f)] += city->GetTroops();
        }
        if (t.hostileBorder[size_t(c)] != 0) {
            t.borderTroops[size_t(f)] += city->GetTroops();
        }
    }
}

void CStrategyAlgoManager::MarkHostileFacilityReach(const CForce* force)
{
    if (force == nullptr) {
        return;
    }
    ++m_reachBuilds;
    MarkFacilityReach(m_tables.hostileFacilityReach);
}

bool CreateStrategyAlgoManager()
{
    // The new manager is made before reset deletes the old one, so a second call replaces the
    // manager and pointers taken from the earlier one become invalid.
    s_manager.reset(new (std::nothrow) CStrategyAlgoManager);
    if (s_manager == nullptr) {
        LogLine("strategy AI: the manager could not be made");
        return false;
    }
    return true;
}

void DestroyStrategyAlgoManager()
{
    s_manager.reset();
}

CStrategyAlgoManager* GetStrategyAlgoManager()
{
    return s_manager.get();
}

bool HasStrategyAlgoManager()
{
    return s_manager != nullptr;
}

void RunStrategyAiForForce(int force, MainScreenHolder* screen)
{
    CStrategyAlgoManager* manager = GetStrategyAlgoManager();
    if (manager == nullptr) {
        return;
    }
    // The bracket must enclose the run, since RunStrategyAI takes its decisions from the bound
    // table. An unknown force number ends in its null test and the table is still cleared.
    manager->BindStrategyAlgos();
    manager->RunStrategyAI(GetForce(force), screen);
    manager->ClearStrategyAlgos();
}

void AutoHaizokuCityWithManager(int city)
{
    CStrategyAlgoManager* manager = GetStrategyAlgoManager();
    if (manager == nullptr) {
        return;
    }
    manager->BindStrategyAlgos();
    // The posting decision is fetched inside the bracket, where it is bound. No situation tables
    // are built here; those of the last build stay in place.
    AutoHaizokuForCity(manager->GetAlgo(kAlgoHaizoku), city);
    manager->ClearStrategyAlgos();
}

void RunForceRedistribution(int force)
{
    CStrategyAlgoManager* manager = GetStrategyAlgoManager();
    CForce* f = GetForce(force);
    if (manager == nullptr || f == nullptr || !f->IsValid()) {
        return;
    }
    manager->BindStrategyAlgos();
    // The order matters: the moves are decided first and carried out at once, so that the postings
    // below work with officers where they have arrived.
    manager->RunMoveAI(f);
    ExecuteForceMovesNow(InitCommandActions(), force);
    RunForceMoneyAction(force);
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // Ownership is read afresh for each city after the moves and the money step, not taken
        // from a list made beforehand.
        if (city != nullptr && city->GetForceIndex() == force) {
            AutoHaizokuForCity(manager->GetAlgo(kAlgoHaizoku), c);
        }
    }
    manager->ClearStrategyAlgos();
}

const SituationTables& GetSituationTables()
{
    // The reference is to the manager's live tables, so its contents change with the next build
    // and it must not be kept past DestroyStrategyAlgoManager.
    return s_manager != nullptr ? s_manager->Tables() : s_emptyTables;
}
