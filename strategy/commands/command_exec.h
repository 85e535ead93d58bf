#pragma once

#include "world/person.h"

class CActionUnit;
struct MainScreenHolder;

constexpr int kCommandActionSlots = 20;
constexpr int kCommandTypeCount = 14; // types 0-13 have an action

enum : int {
    kExecFinished = 0,
    kExecContinues = 1,
    kExecAborted = 2,
    kExecNoMember = 3,
};

// One action per command kind; the singletons live for the whole run.
class CCmdActionBase {
public:
    virtual ~CCmdActionBase() = default;
    // kExecFinished, kExecContinues, kExecAborted or kExecNoMember.
    virtual int Execute(CActionUnit* record, MainScreenHolder* screen) = 0;
    // The members back in the record's city, then the record released.
    virtual void Cancel(CActionUnit* record);
    void RecordHouseYield(CActionUnit* record, int houseSlot);
};

using CommandActionTable = CCmdActionBase* const*;

// Fills the table (entries 0-13) and resets the tallies; returns the table.
CommandActionTable InitCommandActions();

int RunActionUnit(CActionUnit* record, CommandActionTable table, MainScreenHolder* screen);
bool IsLeaveRequested();
void CancelActionUnitOfType(CActionUnit* record, CommandActionTable table);
void ReleasePersonFromCommands(int person, CommandActionTable table);

// Phase executors, called by the month start and every force's turn.
void ExecuteMoneyRecords(CommandActionTable table);
void ExecuteFoodRecords(CommandActionTable table);
void ExecuteTravelPhase(CommandActionTable table, int force, MainScreenHolder* screen);
void ExecuteWorkPhase(int force, MainScreenHolder* screen, CommandActionTable table);
void ExecuteForceMovesNow(CommandActionTable table, int force);

// The flow's seams: the travel phase and the work phase of a force's turn.
void ExecuteForceCommands(int force, MainScreenHolder* holder);
void ExecuteDistrictCommands(int force, MainScreenHolder* holder);
// The month start's money pass over command record index (types 0 and 1, the posted officer's
// yield); any other record, or none, is left alone.
void RunCollectMoneyAction(int record);
// The event redistribution's money step: the force's money records (type 0) run through the same
// action, re-recording this month's gold of its postings. Records at facilities that yield troops
// or fame are left for the month start: their yield is added at once and would count twice.
void RunForceMoneyAction(int force);

// Loyalty lost to one force's schemes over its work phase, applied once at the phase's end.
struct PlotLoyaltyTally {
    int force = -1;
    int points[kPersonCount] = {};
    int total = 0;

    void Begin(int actingForce);
    void Add(int person, int points);
    // Lowers the loyalty of every person with points and tells the player of his victims.
    void Apply();
};
PlotLoyaltyTally& GetPlotLoyaltyTally();

// Record creators: none when no record is free.
struct PostRequest {
    int person = -1;
    int houseSlot = -1;
};
CActionUnit* CreateMoneyRecord(const PostRequest& request);
CActionUnit* CreateFoodRecord(const PostRequest& request);
CActionUnit* CreateBoheiRecord(const PostRequest& request);
CActionUnit* CreateJyunsatsuRecord(const PostRequest& request);
CActionUnit* CreateSeizouRecord(int person, int weaponKind, int houseSlot);
struct MoveRequest {
    int leader = -1;
    int district = -1;
    int city = -1;
    int targetCity = -1;
    int turns = 0;
};
CActionUnit* CreateIdouRecord(const MoveRequest& request);
// A free record, cleared with its index kept; none (and a log line) when every record is in use.
CActionUnit* TakeFreeActionUnit();

// Tests.
void ResetCommandExec();
