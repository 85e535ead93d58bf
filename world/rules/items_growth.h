#pragma once

class CDistrict;
class CForce;
class CPerson;

// Where an item goes: lost; dropped in a seeded city (no force, no person); held by a person;
// or kept in a force's storage.
void TransferItem(int item, int force, int person, int lose);
int CollectUnownedItemsInCity(int* out, int city);
int CollectForceItems(int force, int* out);
int CalcItemSearchChance(int personId, int item);
int CalcPersonSearchChance(int effort, int personId);

// A chronicle record; texts are cut to 12 bytes (never splitting a character).
void AddKaisouRecord(int kind, int force, int city, int person, int playerFlag, int value, const char* text1,
                     const char* text2, const char* text3);
int CountKaisouOfKind(int kind);
int FindKaisouOfKindZero();

// Kingdoms 35 and 36 are never handed out; ids up to this bound are.
constexpr int kFreeKingdomLimit = 35;
// The named kingdoms below kFreeKingdomLimit that no valid force bears (without 0-4 when asked).
int CollectFreeKingdomIds(int* count, int* ids, int skipFirstFive);
int GetAbilitySortColumn(int kind);
const char* GetAbilityName(int kind);

// Who addresses whom familiarly or respectfully.
namespace speech {
bool SpeaksDownTo(int a, int b);
bool SpeaksUpTo(int a, int b);
} // namespace speech
bool IsSameForce(int a, int b);
bool IsNotYoungerThan(int a, int b);
bool IsYoungerThan(int a, int b);

// The player's force and ruler; none / -1 while spectating (the player port).
CForce* GetPlayerForce();
int GetPlayerForceIndex();
CDistrict* GetPlayerRulerDistrict();
int GetPlayerRulerDistrictIndex();
CPerson* GetPlayerRuler();
int GetPlayerRulerCityIndex();

void GrowPersonAbility(int kind, int mode, int personId, int amount, int skill, int announce, int report);
int CanRulerTakeHigherTitle(int force);
int CanRulerTakeImperialTitle(int force);
// out[82]: the person for each rank or -1; returns the number of appointments.
int PlanRankAppointments(int district, int reuseHolders, int* out);
int PickBestIntelligence(int* ids, int count);
void AddAchievementPoint(int force, int counter);
void RecordKnownOfficers(int force);
int CalcItemRewardLoyaltyGain(int personId, int value, int count, int penalty, int* gain, int skipPayCheck);
void SortPersonsForAbility(int* ids, int count, int kind, int technology, int force);
