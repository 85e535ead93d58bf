#pragma once

#include "world/person.h"

class CCity;
class CDistrict;
class CForce;
class CHouse;
class CPerson;
class CStrategyAlgoManager;
struct MainScreenHolder;

constexpr int kAtHandCapacity = kPersonCount;

// The base of the decision classes: the corps being decided, the manager, and the gates and tests
// several decisions share. Everything here only reads the world.
class CStrategyBaseAlgo {
public:
    CStrategyBaseAlgo() = default;
    virtual ~CStrategyBaseAlgo() = default;
    // Decides and issues this class's commands for the current corps; the screen may be none.
    virtual int Run(MainScreenHolder* screen) = 0;

    int SetManager(CStrategyAlgoManager* manager);
    int RunForDistrict(CDistrict* district, MainScreenHolder* screen);
    CStrategyAlgoManager* GetManager() const { return m_manager; }
    CDistrict* GetDistrict() const { return m_district; }
    void SetDistrict(CDistrict* district) { m_district = district; }
    CForce* GetForce() const;
    // The screen of the run under way (none in the computer's quiet runs and in tests).
    MainScreenHolder* GetScreen() const { return m_screen; }

    // Gates.
    int HasElapsedScaledMonths(int months) const;
    int IsActiveMonthByDifficulty() const;
    int IsActiveMonthByRulerGrade() const;
    int MatchesSortiePolicy(int allowZero) const;
    int IsCommandDelegated(int group) const;
    int MatchesDelegatedPolicy(int value) const;
    bool IsPlayerCorps() const;

    // Resources.
    int HasGold(int amount) const;
    int HasGoldWithBalance(const int* balance, int amount) const;
    int HasDevelopmentMargin() const;

    // Switches a held secret strategy on for a computer corps while the force may use one.
    void TryUseHisaku(int strategy) const;
    // Puts the corps' best affordable officer on the force's active strategy when it is this one
    // and not carried out yet: a fresh carry-out first, else a prolonging one.
    void ProposeActiveHisaku(int strategy) const;

private:
    CStrategyAlgoManager* m_manager = nullptr;
    CDistrict* m_district = nullptr;
    MainScreenHolder* m_screen = nullptr;
};

// Delegation groups of a player's corps, in the order of its eight permission words.
enum DelegationGroup : int {
    kGroupRebuild = 0,
    kGroupRecruit = 1,
    kGroupRams = 2,
    kGroupCatapults = 3,
    kGroupConscription = 4,
    kGroupFame = 5,
    kGroupGold = 6,
    kGroupFood = 7,
};

// Game block values the gates read.
int GetDifficulty();
int GetScenarioMode();

// Facilities.
bool IsHouseUnderConstruction(const CHouse* house);
bool IsHouseFinished(const CHouse* house);
bool IsHouseWorking(const CHouse* house); // holds a design and its officer is in a record
bool IsHouseFinishedAndIdle(const CHouse* house);
int GetPostedActionUnitIndex(const CHouse* house);
int FindFreeFacilitySlot(const CCity* city);
int GetCityNextActionMonth(const CCity* city);
void SetCityNextActionMonth(CCity* city, int month);
int GetCityMonthStamp(const CCity* city);
bool IsCityActionDue(const CCity* city);
// Persons at hand (keepLongWork, excludeSearchers as the world rule takes them); their number.
int CollectAtHand(const CCity* city, int* ids, int keepLongWork, int excludeSearchers);

// Lists and choices.
void CollectTargetCities(const CForce* force, int* count, int* list);
void CollectSpareOfficers(const CForce* force, int* count, int* list);
int PickEnvoy(const CForce* force, int* count, const int* list);
// Sorts the list by politics (ascending, ids descending) and gives its last: the most able talker.
int PickAdviceEnvoy(int count, int* list);
// An envoy's diplomacy order from his own city; 1 when its record was made.
int IssueEnvoy(int envoy, const CForce* target, int intent, int turns);
int GetTurnsFromRulerCity(const CForce* force, int targetCity);
int HasDiplomacyUnderWay(const CForce* force, const CForce* target);
int AnyPersonHasSkill(int skill, const int* persons, int count);
// The turns until a person's current command is done: its turns left (0 when he is in none). The
// record's turns at creation are not added: they say nothing of when he will be free.
int GetRemainingCommandTurns(const CPerson* person);
void CollectNeighbourForces(const CForce* force, int* list, int* count, int hostileOnly);

// Story and date tests.
int IsEventFlagSet(int flag);
int IsDateReached(int year, int month);
int IsStorylineOpen(int skipForceCount);
int IsLateStoryPhase();
