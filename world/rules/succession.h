#pragma once

// Death, heirs, kinship and district transfers.
void KillPerson(int personId, int successorId, int quiet, int noTitleRecord);
void PassOnSwornBrotherhood(int personId);
void SetKinGrudge(int offenderId, int victimId);
// 0 none, 1 blood kin, 2 sworn brothers, 3 spouses, 4 parent and child; without anyForce persons
// of different forces are no kin.
int GetKinshipDegree(int a, int b, int anyForce);
int GetRelationToRuler(int personId);
int CollectSwornBrothers(int personId, int* out);
int GetCompatibilityClass(int a, int b);
int ChooseSuccessor(const int* ids, int count, int preferCommanders);
int ChooseDistrictSuccessor(int district, int excluded);
int RankRulerSuccessors(int forceIndex, int excluded, int* out);
// The player's pick of an heir (through the player port); when he declines or picks someone not
// ranked, the first ranked candidate is taken.
int AskPlayerForSuccessor(int force, int deadPersonId);
void TransferPersonToDistrict(int newStatus, int personId, int district, int location, int quietStatus,
                              int quietCommand, int quietRecords);
void UpdatePersonDistrict(int personId, int district, int skipCommanders, int quiet);
void ReturnPersonToForce(int personId, int quiet);
void MarryPersons(int a, int b);
