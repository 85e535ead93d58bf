#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "world/chunk_source.h"

// A scenario file in memory: chunk ids in table order with their clear bytes.
class CMemoryChunkSource : public IScenarioChunkSource {
public:
    void Add(int id, std::vector<uint8_t> bytes);
    int GetChunkCount() const override { return int(m_order.size()); }
    int GetChunkId(int position) const override;
    uint32_t GetChunkSize(int id) const override;
    bool ReadChunk(int id, std::span<uint8_t> out) override;

private:
    std::vector<int> m_order;
    std::map<int, std::vector<uint8_t>> m_chunks;
};

// Every table emptied the way a scenario marks "nothing": forces unused, districts without force,
// cities without district, free command records and armies, empty facility slots, persons with
// no name, items held by nobody; balance parameters zeroed; links rebuilt.
void ClearWorld();

// The small world shared by the world tests and later test programs (all through the setters):
//   forces 0 (player, ruler 0), 1 (ruler 10), 2 (ruler 20); force 3-39 unused;
//   districts 0 (force 0, commander 0), 1 (force 0, commander 1), 2 (force 1, commander 10),
//             3 (force 2, commander 20);
//   cities 0,1 -> district 0; 2 -> district 1; 3 -> district 2; 4 -> district 3; 5 has no district;
//   adjacency 0-1, 1-2, 2-3, 3-4, 4-5, 1-5;
//   persons 0-3 serve force 0 (0 in city 0, 1 in city 2, 2 and 3 in city 1), 10-11 force 1 (city 3),
//           20 force 2 (city 4), 30 free in city 5, 31 captive of district 0 in city 0,
//           40 not yet appeared.
// The year starts at 190, month index 0; the game seed is 1234.
void BuildSmallWorld();

namespace fixture {
constexpr int kPlayerForce = 0;
constexpr int kForceB = 1;
constexpr int kForceC = 2;
constexpr int kFreePerson = 30;
constexpr int kCaptivePerson = 31;
constexpr int kUnappearedPerson = 40;
} // namespace fixture

// Patterned test blocks: gives each record of a table of records its own slot as its id (the low
// 7 bits of its first word), as the loaders require of cities, forces and districts.
void MarkOwnIds(std::span<uint8_t> block, int recordBytes);
// The same over the world's city, force and district tables.
void MarkWorldOwnIds();

// Sets one balance parameter.
void SetParam(int index, int value);

// The builders BuildSmallWorld uses, for tests that want more of the same.
void FixtureCity(int index, int district, const char* name);
void FixtureLink(int cityA, int cityB);
void FixturePerson(int id, const char* surname, const char* given, int status, int district, int city, int ability);
void FixtureForce(int index, int ruler, bool player);
void FixtureDistrict(int index, int force, int commander);
// The person on a command of the type (kAction...) from his own city, in the first free record,
// as the command dialogs give one; none when no record is free or no such person.
class CActionUnit;
CActionUnit* FixtureCommand(int type, int personId);
