#pragma once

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
inline void SetSortContextPerson(const CPerson* person)
{
    SetSortReferencePerson(person);
}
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
inline int SortActionUnits(int count, int* ids, const int* keys, const int* orders, int keyCount)
{
    return SortActionUnitIds(count, ids, keys, orders, keyCount);
}
int SortForceIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortCityIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortHouseIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortHisakuIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount);
int SortItemIndexes(int count, int* ids, const int* keys, const int* orders); // two keys
int SortRankIndexes(int count, int* ids, int key, int order);                 // one key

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

// Priority comparers for the demand lists.
int CompareFlagged(const int* values, int i, int j);
int CompareMembership(const int* list, int n, int x, int y);

// The services of other subsystems the keys use are WorldHooks::countPersonsAtHand and
// getListCityTurns.
