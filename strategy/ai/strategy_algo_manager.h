#pragma once

#include <array>
#include <memory>

#include "world/table_counts.h"

class CCity;
class CForce;
class CStrategyBaseAlgo;
struct MainScreenHolder;

constexpr int kStrategyAlgoCount = 20;
constexpr int kStrategyStepCount = 21;
constexpr int kNoHostileNeighbourTroops = 1'000'000;

enum StrategyAlgoIndex : int {
    kAlgoHoryoShobatsu = 0,
    kAlgoHaikaShobatsu = 1,
    kAlgoKanshaku = 2,
    kAlgoHoubi = 3,
    kAlgoKazou = 4,
    kAlgoKankoku = 5,
    kAlgoShutsujin = 6,
    kAlgoHisakuHatsudou = 7,
    kAlgoKensaku = 8,
    kAlgoHisakuKaihatsu = 9,
    kAlgoGihouKenkyuu = 10,
    kAlgoBusshiKoushou = 11,
    kAlgoDoumei = 12,
    kAlgoIdou = 13,
    kAlgoYusou = 14,
    kAlgoTouyouTansaku = 15,
    kAlgoSeizou = 16,
    kAlgoHaizoku = 17,
    kAlgoKensetsu = 18,
    kAlgoZouchiku = 19,
};

// The order of one corps's run: posting runs second and again nineteenth.
extern const int kStrategyStepOrder[kStrategyStepCount];

using CityTable = std::array<int, kCityCount>;
using ForceTable = std::array<int, kForceCount>;

// What the decisions read instead of rescanning the map, from the running force's viewpoint.
struct SituationTables {
    CityTable frontLine{};
    CityTable realFrontLine{};
    CityTable besideForeignFrontLine{};
    CityTable hostileBorder{};
    CityTable hostileNeighbourCount{};
    CityTable hostileFacilityReach{};
    CityTable weakestHostileNeighbourTroops{};
    CityTable hostileNeighbourStrength{};
    ForceTable frontLineCityCount{};
    ForceTable frontLineTroops{};
    ForceTable borderTroops{};
    ForceTable holdsBorderCity{};
};

constexpr int kBaseBuildCostCount = 7;
// The designs whose base costs the manager keeps, in the order of its table.
constexpr int kBaseBuildCostDesigns[kBaseBuildCostCount] = {0, 1, 10, 20, 35, 15, 30};

class CStrategyAlgoManager {
public:
    CStrategyAlgoManager();
    ~CStrategyAlgoManager();
    CStrategyAlgoManager(const CStrategyAlgoManager&) = delete;
    CStrategyAlgoManager& operator=(const CStrategyAlgoManager&) = delete;

    int BindStrategyAlgos();
    void ClearStrategyAlgos();
    void RunStrategyAI(CForce* force, MainScreenHolder* screen);
    void RunMoveAI(CForce* force);
    void BuildSituationTables(const CForce* force);
    void MarkHostileFacilityReach(const CForce* force);

    // The bound decision of an algo index (none outside the bracket).
    CStrategyBaseAlgo* GetAlgo(int index) const;
    // The embedded decision object, bound or not.
    CStrategyBaseAlgo* GetEmbeddedAlgo(int index) const;
    const SituationTables& Tables() const { return m_tables; }
    int GetBaseBuildCost(int entry) const;
    // How often the situation tables were built (for tests and the benchmark).
    int GetTableBuildCount() const { return m_tableBuilds; }
    int GetReachBuildCount() const { return m_reachBuilds; }

private:
    struct Algos;
    std::unique_ptr<Algos> m_algos;
    std::array<CStrategyBaseAlgo*, kStrategyAlgoCount> m_algoTable{};
    SituationTables m_tables;
    std::array<int, kBaseBuildCostCount> m_baseBuildCost{};
    int m_tableBuilds = 0;
    int m_reachBuilds = 0;
};

// The one manager of the run: made at start-up, none when that failed (the AI then does nothing).
bool CreateStrategyAlgoManager();
void DestroyStrategyAlgoManager();
CStrategyAlgoManager* GetStrategyAlgoManager();

// The flow's seams: a force's whole AI run, and the posting planner over one city.
bool HasStrategyAlgoManager();
void RunStrategyAiForForce(int force, MainScreenHolder* screen);
void AutoHaizokuCityWithManager(int city);
// The event command's redistribution: moves now, the force's money step, then the postings of every
// city of the force.
void RunForceRedistribution(int force);

// The situation tables of the running decision (empty ones without a manager).
const SituationTables& GetSituationTables();
