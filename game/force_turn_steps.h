#pragma once

class CForce;
struct MainScreenHolder;

// The steps of every force's turn; the month turns say which kind of turn calls which. A null
// force (or a missing ruler, district or city) does nothing.
void ShowTurnStartMessage(int city);
void ApplyActiveHisakuIncome(CForce* force);
void RunFacilityFinds(CForce* force);
void RunFameGainEvent(CForce* force);
void RunFacilityTraining(CForce* force);
void AddIdleFacilityRecruits(int forceIndex);
void ReportHostilePlans(CForce* force, MainScreenHolder* holder);
void CheckDelegatedOrders(CForce* force);
void PromoteRulerRank(CForce* force);
void DropRecruitsAlreadyServing(CForce* force);
void ClearActedFlags(CForce* force);
void RecordFacilityStates(CForce* force);
