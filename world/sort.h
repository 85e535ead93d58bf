#pragma once

#include <cstddef>
#include <cstdint>

class CCity;
class CDistrict;
class CForce;
class CPerson;
class CTechnology;

// A key value with no value; it sorts as the largest.
constexpr int kNoSortValue = 2147483647;

// Sort context: callers set these before a sort; the key functions read them.
void SetSortReferencePerson(const CPerson* person);
void SetSortReferenceCity(const CCity* city);
void SetSortReferenceDistrict(const CDistrict* district);
void SetSortReferenceForce(const CForce* force);
void SetSortReferenceTechnology(const CTechnology* technology);
using PersonValueCallback = int (*)(const CPerson* person);
void SetSortPersonValueCallback(PersonValueCallback callback);
void SetPersonSortValue(int value, int person);
void SetForceSortValue(int value, int force);
void SetCitySortValue(int value, int city);
void SetHouseSortValue(int value, int slot);
void SetHisakuSortValue(int value, int hisaku);
// Clears every reference, callback and custom value (tests and a new game).
void ResetSortContext();

// Drivers: count ids are reordered in place by the keys in turn; an order flag per key
// (nonzero ascending, zero descending). Equal objects keep their input order. Returns 1; 0 (the
// list untouched) when count is outside the table or an id names no object.
int SortPersonIds(int count, int* ids, const int* keys, const int* orders, int keyCount, int referenceId,
                  const int* keyParams);
int SortActionUnitIds(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortForceIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortCityIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortHouseIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortHisakuIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortItemIndexes(int count, int* ids, const int* keys, const int* orders); // two keys
int SortRankIndexes(int count, int* ids, int key, int order);                 // one key

// Person sort keys: what GetPersonSortKey orders by. Keys above the last give no value.
enum PersonSortKey : int {
    kPersonKeyId = 0,
    kPersonKeyNameReading = 1,
    kPersonKeySex = 2,
    kPersonKeyMaxAbility = 3,
    kPersonKeyAbilityTotal = 4,
    kPersonKeyMaxBaseAbility = 5,
    kPersonKeyBaseAbilityTotal = 6,
    kPersonKeyMaxBaseLeadershipWarPolitics = 7,
    kPersonKeyBestTwoLeadershipIntelligencePolitics = 8,
    kPersonKeyLeadership = 9,
    kPersonKeyIntelligence = 10,
    kPersonKeyWarPower = 11,
    kPersonKeyPolitics = 12,
    kPersonKeyBaseLeadership = 13,
    kPersonKeyBaseIntelligence = 14,
    kPersonKeyBaseWarPower = 15,
    kPersonKeyBasePolitics = 16,
    kPersonKeyLoyalty = 17,
    kPersonKeyNoValue = 18,
    kPersonKeyHeika = 19,
    kPersonKeyTactics = 20,
    kPersonKeyHasParamSkill = 21,
    kPersonKeyRankIndex = 22,
    kPersonKeyRankGrade = 23,
    kPersonKeyMaxCommandTroops = 24,
    kPersonKeyStatus = 25,
    kPersonKeyCompatibilityGap = 26,
    kPersonKeyIsReferenceId = 27,
    kPersonKeySameFatherAsReference = 28,
    kPersonKeyInHisakuDevelopment = 29,
    kPersonKeyInResearch = 30,
    kPersonKeyInActionType3 = 31,
    kPersonKeyInHisakuOrResearch = 32,
    kPersonKeyInActionUnit = 33,
    kPersonKeyInCity = 34,
    kPersonKeyLocation = 35,
    kPersonKeyOfPlayerForce = 36,
    kPersonKeyForceIndex = 37,
    kPersonKeyCityIndex = 38,
    kPersonKeyIsRuler = 39,
    kPersonKeyBirthYear = 40,
    kPersonKeyStatusCategory = 41,
    kPersonKeyGrade = 42,
    kPersonKeyAbilityTotal2 = 43,
    kPersonKeyMaxAbility2 = 44,
    kPersonKeyIsDistrictCommander = 45,
    kPersonKeyIsCityGovernor = 46,
    kPersonKeyCustomValue = 47,
    kPersonKeyStrategistIntelligence = 48,
    kPersonKeyHasSkill9 = 49,
    kPersonKeyIntelligenceReachesParam309 = 50,
    kPersonKeyHasSkill16 = 51,
    kPersonKeyIntelligenceFrom85 = 52,
    kPersonKeyLeadershipForResearch = 53,
    kPersonKeyWarPowerForResearch = 54,
    kPersonKeyIntelligenceForResearch = 55,
    kPersonKeyPoliticsForResearch = 56,
    kPersonKeyInReferenceCity = 57,
    kPersonKeyTreatmentLevel = 58,
    kPersonKeyIsUnderpaid = 59,
    kPersonKeySalary = 60,
    kPersonKeyPaidAtMostDeserved = 61,
    kPersonKeyHasDistrict = 62,
    kPersonKeyBaseLeadershipPlusIntelligence = 63,
    kPersonKeyBaseIntelligencePlusPolitics = 64,
    kPersonKeyKinOfReference = 65,
    kPersonKeyLikedByReference = 66,
    kPersonKeyDeathYear = 67,
    kPersonKeyDesirableToReferenceDistrict = 68,
    kPersonKeyHoldsItem = 69,
    kPersonKeyItemCount = 70,
    kPersonKeyHasUnappearedChild = 71,
    kPersonKeyCommandsHisArmy = 72,
    kPersonKeyIsNotable = 73,
    kPersonKeyWorthAgainstSalary = 74,
    kPersonKeyCallbackValue = 75,
};

// City sort keys: what GetCitySortKey orders by; the keys not listed give 0.
enum CitySortKey : int {
    kCityKeyIndex = 0,
    kCityKeyHasEmptyFacilitySlot = 1,
    kCityKeyIsType0 = 2,
    kCityKeyIsType1 = 3,
    kCityKeyIsType2 = 4,
    kCityKeyIsType3 = 5,
    kCityKeyIsType4 = 6,
    kCityKeyNotOnFrontLine = 7,
    kCityKeyNotOnRealFrontLine = 8,
    kCityKeyNeighbourOnFrontLine = 9,
    kCityKeyAvailablePersons = 10,
    kCityKeyTroops = 11,
    kCityKeyCatapults = 12,
    kCityKeyRams = 13,
    kCityKeyHostileNeighbours = 14,
    kCityKeyKind5Facilities = 17,
    kCityKeyKind5FacilityLevels = 18,
    kCityKeyEmptySlots = 19,
    kCityKeySlotsForKind5 = 20,
    kCityKeyCityFlag = 21,
    kCityKeyGovernedByRuler = 22,
    kCityKeyNotIsolated = 23,
    kCityKeyForceIndex = 24,
    kCityKeyIsReferenceCity = 25,
    kCityKeyCustomValue = 26,
    kCityKeySameForceAsReference = 27,
    kCityKeySameDistrictAsReference = 28,
    kCityKeyInReferenceDistrict = 29,
    kCityKeyOwnForceHopsFromReference = 30,
    kCityKeyAllCityHopsFromReference = 31,
    kCityKeyIsPlayerCity = 32,
    kCityKeyHasOver10000Troops = 33,
    kCityKeyOwnNeighbours = 34,
};

// Command record sort keys (GetActionUnitSortKey).
enum ActionUnitSortKey : int {
    kActionUnitKeyIndex = 0,
    kActionUnitKeyExecutionOrder = 1,
    kActionUnitKeyCity = 2,
    kActionUnitKeyPostedValue = 3, // prepared by SortActionUnitIds
    kActionUnitKeyHasRulerMember = 4,
};

// Force sort keys (GetForceSortKey).
enum ForceSortKey : int {
    kForceKeyIndex = 0,
    kForceKeyPlayerFlag = 1,
    kForceKeyFame = 2,
    kForceKeyTotalTroops = 3,
    kForceKeyCustomValue = 4,
    kForceKeyReferenceLikesRuler = 5,
    kForceKeyCompatibilityDistance = 6,
    kForceKeyTurnsFromListCity = 7,
};

// Facility slot sort keys (GetHouseSortKey).
enum HouseSortKey : int {
    kHouseKeyIndex = 0,
    kHouseKeyInHisakuOrResearch = 1,
    kHouseKeyPostedAway = 2,
    kHouseKeyDesign = 3,
    kHouseKeyNoValue = 4,
    kHouseKeyLevel = 5,
    kHouseKeyIsKind0 = 6,
    kHouseKeyIsKind1 = 7,
    kHouseKeyIsKind2 = 8,
    kHouseKeyIsKind4 = 9,
    kHouseKeyIsKind6 = 10,
    kHouseKeyCustomValue = 11,
};

// Secret plan sort keys (GetHisakuSortKey).
enum HisakuSortKey : int {
    kHisakuKeyIndex = 0,
    kHisakuKeyCost = 1,
    kHisakuKeyWeight = 2,
    kHisakuKeyThreatenedWeight = 3,
    kHisakuKeyListOrder = 4,
    kHisakuKeyCustomValue = 5,
};

// Key functions (exposed for the lists that show a key's value).
int GetPersonSortKey(int key, int keyIndex, const CPerson* person);
int GetActionUnitSortKey(int key, int record);
int GetForceSortKey(int key, const CForce* force);
int GetCitySortKey(int key, const CCity* city);
int GetHouseSortKey(int key, int slot);
int GetHisakuSortKey(int key, int hisaku);
int GetItemSortKey(int key, int item);
int GetRankSortKey(int key, int rank);

// Rows of an information list: 12-byte entries sorted by one column. A comparer returns a value
// above 0 when the right row must come first.
using RowCompare = int (*)(const void* left, const void* right);
struct SortColumnDef {
    RowCompare ascending = nullptr;
    RowCompare descending = nullptr; // optional
};
using SortColumnLookup = const SortColumnDef* (*)(int column);
int SortEntries12(void* rows, int column, int count, SortColumnLookup lookup, bool ascending);
// The same over entries of entrySize bytes (the lists' rows hold a pointer, wider than 12 bytes in
// a 64-bit build).
int SortEntries(void* rows, size_t entrySize, int column, int count, SortColumnLookup lookup, bool ascending);

// Priority comparers for the demand lists.
int CompareFlagged(const int* values, int i, int j);
int CompareMembership(const int* list, int n, int x, int y);

// The information lists' command turns come through the player port.
