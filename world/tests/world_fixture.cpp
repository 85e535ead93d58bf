/*
 * Puts the global game tables into known states for tests and serves scenario chunks from memory.
 * BuildSmallWorld first empties everything through ClearWorld, then adds forces, districts, cities
 * and persons through the Fixture builders. The builders set only part of a record and count on
 * the values ClearWorld left, such as -1 in free adjacency slots. Links between records are
 * rebuilt once at the end, so a test that adds records with the builders has to call
 * RebuildWorldLinks itself.
 */
#include "world/tests/world_fixture.h"

#include <algorithm>

#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/world_links.h"

// Adding an id again replaces its bytes but keeps its first place in the order.
void CMemoryChunkSource::Add(int id, std::vector<uint8_t> bytes)
{
    if (m_chunks.find(id) == m_chunks.end()) {
        m_order.push_back(id);
    }
    m_chunks[id] = std::move(bytes);
}

int CMemoryChunkSource::GetChunkId(int position) const
{
    // As unsigned, a negative position becomes very large, so one comparison covers both ends.
    return unsigned(position) < m_order.size() ? m_order[size_t(position)] : -1;
}

// An unknown id gives 0, the same as a chunk without bytes.
uint32_t CMemoryChunkSource::GetChunkSize(int id) const
{
    const auto it = m_chunks.find(id);
    return it == m_chunks.end() ? 0 : uint32_t(it->second.size());
}

bool CMemoryChunkSource::ReadChunk(int id, std::span<uint8_t> out)
{
    const auto it = m_chunks.find(id);
    // The buffer must have exactly the chunk's size; a larger one is refused too, and nothing is
    // written on failure.
    if (it == m_chunks.end() || out.size() != it->second.size()) {
        return false;
    }
    std::copy(it->second.begin(), it->second.end(), out.begin());
    return true;
}

// The index must name an existing parameter, since the record is used without a null check.
void SetParam(int index, int value)
{
    GetAdjustParamTable()->GetAdjustParam(index)->SetValue(value);
}

// Clears the records first and then writes the values that mean "none". The second step is needed
// because 0 is a valid number for a person, city, district or force: a cleared father id would
// name person 0.
void ClearWorld()
{
    CGameData* world = GetGameData();
    world->ClearAllRecords();
    GetAdjustParamTable()->ClearAll();
    world->Reset();
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* unit = GetActionUnit(i);
        unit->SetIndex(i);
        unit->Init();
    }
    for (int i = 0; i < kButaiCount; ++i) {
        GetButai(i)->ResetUnit();
        GetButai(i)->SetLeader(-1);
    }
    for (int i = 0; i < kGunzeiCount; ++i) {
        GetGunzei(i)->Reset();
    }
    for (int i = 0; i < kCityCount; ++i) {
        CCity* city = GetCity(i);
        city->SetIndex(i);
        city->SetDistrict(-1);
        city->SetGovernor(-1);
        // FixtureLink looks for -1 to find a free slot, so all six must be set.
        for (int s = 0; s < 6; ++s) {
            city->SetAdjacentId(s, -1);
        }
        for (int g = 0; g < 3; ++g) {
            city->SetGateDefense(g, -1);
        }
        city->SetPassDefense(-1);
        // Type 4 is the ordinary city, the last entry of the table in GetCityTypeText.
        city->SetCityType(4);
    }
    for (int i = 0; i < kDistrictCount; ++i) {
        CDistrict* district = GetDistrict(i);
        district->SetIndex(i);
        district->Init();
    }
    for (int i = 0; i < kForceCount; ++i) {
        CForce* force = GetForce(i);
        force->SetIndex(i);
        force->Init();
    }
    for (int i = 0; i < kHouseCount; ++i) {
        CHouse* house = GetHouse(i);
        house->SetIndex(i);
        house->SetDesign(-1);
        house->SetState(-1);
    }
    for (int i = 0; i < 300; ++i) {
        CItem* item = GetItem(i);
        item->SetHolder(-1);
        item->SetOwnerForce(-1);
        item->SetCityIndex(-1);
    }
    for (int i = 0; i < kPersonCount; ++i) {
        CPerson* person = GetPerson(i);
        person->SetId(i);
        person->SetRankField(-1);
        person->SetBloodKinId(-1);
        person->SetFatherId(-1);
        person->SetMotherId(-1);
        person->SetSwornBrotherId(-1);
        for (int s = 0; s < 3; ++s) {
            person->SetSpouseId(s, -1);
        }
        for (int s = 0; s < 5; ++s) {
            person->SetLikedId(s, -1);
            person->SetDislikedId(s, -1);
        }
        person->SetDistrictIndex(-1);
        person->SetLocation(-1);
        person->SetWorkHouseIndex(-1);
        person->SetRefusedForce(-1);
    }
    // A turn order entry with all bits set reads as -1, no force; a 0 would name force 0.
    for (int f = 0; f < kTurnOrderLength; ++f) {
        world->Game().SetWord(26 + f, 0xFFFFFFFFu);
    }
    // Two fields share word 66: 12 bits from bit 0 and 7 bits from bit 12. All ones in a field
    // means none.
    world->Game().SetBits(66, 0, 12, 0xFFF); // no emperor
    world->Game().SetBits(66, 12, 7, 0x7F);  // no coalition
    ClearOfferedPetitions();
    RebuildWorldLinks();
}

// Troops follow from the index, so city 2 has 12,000 and cities can be told apart. Only the first
// gate is set; the other two keep -1.
void FixtureCity(int index, int district, const char* name)
{
    CCity* city = GetCity(index);
    city->SetName(name);
    city->SetDistrict(district);
    city->SetHouseSlotCount(4);
    city->SetTroops(10'000 + 1'000 * index);
    city->SetGateDefense(0, 400);
}

// Enters the link on both sides, in the first free slot of each. A side whose six slots are taken
// stays as it is, and a repeated link takes another slot.
void FixtureLink(int a, int b)
{
    for (int s = 0; s < 6; ++s) {
        if (GetCity(a)->GetAdjacentId(s) == -1) {
            GetCity(a)->SetAdjacentId(s, b);
            break;
        }
    }
    for (int s = 0; s < 6; ++s) {
        if (GetCity(b)->GetAdjacentId(s) == -1) {
            GetCity(b)->SetAdjacentId(s, a);
            break;
        }
    }
}

// The four abilities fall in steps of 5, so 90 gives 90, 85, 80 and 75; pass at least 15 to keep
// the last from going negative. Birth year and compatibility come from the id: person 40 is born
// in 160 and has compatibility 280 % 150, or 130.
void FixturePerson(int id, const char* surname, const char* given, int status, int district, int city, int ability)
{
    CPerson* person = GetPerson(id);
    person->SetSurname(surname);
    person->SetGivenName(given);
    person->SetNameReading(given);
    person->SetStatusField(status);
    person->SetDistrictIndex(district);
    person->SetLocation(city);
    person->SetBaseLeadership(ability);
    person->SetBaseWarPower(ability - 5);
    person->SetBaseIntelligence(ability - 10);
    person->SetBasePolitics(ability - 15);
    person->SetBirthYear(160 + id % 20);
    person->SetDeathYearField(240);
    person->SetLoyalty(80);
    person->SetSalary(100 + id);
    person->SetJoinYear(185);
    person->SetCompatibility(id * 7 % 150);
}

// Also enters the force in the turn order that ClearWorld emptied, so call it once for a force.
void FixtureForce(int index, int ruler, bool player)
{
    CForce* force = GetForce(index);
    force->SetRuler(ruler);
    force->SetPlayer(player);
    force->SetKingdom(index);
    force->SetFameBase(1000 + 100 * index);
    AddForceToTurnOrder(index);
}

void FixtureDistrict(int index, int force, int commander)
{
    CDistrict* district = GetDistrict(index);
    district->SetForce(force);
    district->SetCommander(commander);
    district->SetGold(5000 + index);
    district->SetFood(8000 + index);
}

CActionUnit* FixtureCommand(int type, int personId)
{
    const CPerson* person = GetPerson(personId);
    // A free record is looked for only when the person exists, and none is changed on the way to a
    // null result.
    CActionUnit* unit = person != nullptr ? FindFreeActionUnit(GetActionUnitTable()) : nullptr;
    if (unit == nullptr) {
        return nullptr;
    }
    // A command has five member places; the person takes the first and -1 leaves the others empty.
    const int members[5] = {personId, -1, -1, -1, -1};
    unit->FillWithFacility(type, members, person->GetDistrictIndex(), person->GetCityIndex(), -1, 3, false, 0, 0, 0,
                           false, -1, 0, -1);
    return unit;
}

void BuildSmallWorld()
{
    ClearWorld();
    CGameData* world = GetGameData();
    CRecordView header(world->HeaderBlock().data());
    // Word 0 of the header holds the year in 10 bits from bit 12 and, right above it, the month
    // index in 5 bits from bit 22.
    header.SetBits(0, 12, 10, 190);
    header.SetBits(0, 22, 5, 0);
    // A fixed seed makes results that depend on it repeatable.
    world->SetGameSeed(1234);

    FixtureForce(0, 0, true);
    FixtureForce(1, 10, false);
    FixtureForce(2, 20, false);
    FixtureDistrict(0, 0, 0);
    FixtureDistrict(1, 0, 1);
    FixtureDistrict(2, 1, 10);
    FixtureDistrict(3, 2, 20);

    FixtureCity(0, 0, "北砦");
    FixtureCity(1, 0, "東浜");
    FixtureCity(2, 1, "西原");
    FixtureCity(3, 2, "南谷");
    FixtureCity(4, 3, "高嶺");
    FixtureCity(5, -1, "霧野");
    // The links form a ring of cities 1 to 5, with city 0 attached to city 1 only. There are two
    // ways from city 1 to city 4, through 5 or through 2 and 3.
    FixtureLink(0, 1);
    FixtureLink(1, 2);
    FixtureLink(2, 3);
    FixtureLink(3, 4);
    FixtureLink(4, 5);
    FixtureLink(1, 5);

    FixturePerson(0, "蒼", "一", kStatusServing, 0, 0, 90);
    FixturePerson(1, "蒼", "二", kStatusServing, 1, 2, 70);
    FixturePerson(2, "朱", "三", kStatusServing, 0, 1, 60);
    FixturePerson(3, "朱", "四", kStatusServing, 0, 1, 50);
    FixturePerson(10, "白", "十", kStatusServing, 2, 3, 85);
    FixturePerson(11, "白", "拾", kStatusServing, 2, 3, 40);
    FixturePerson(20, "玄", "廿", kStatusServing, 3, 4, 75);
    FixturePerson(30, "野", "卅", kStatusFree, -1, 5, 65);
    FixturePerson(31, "囚", "丗", kStatusCaptive, 0, 0, 55);
    FixturePerson(40, "未", "冊", kStatusNotYetAppeared, -1, -1, 45);
    GetPerson(1)->SetFatherId(0);
    // Sworn brothers are joined by a common id, so person 2 carries his own number as well.
    GetPerson(3)->SetSwornBrotherId(2);
    GetPerson(2)->SetSwornBrotherId(2);
    // Each governor is located in the city he governs; city 5 has no district and keeps -1.
    GetCity(0)->SetGovernor(0);
    GetCity(1)->SetGovernor(2);
    GetCity(2)->SetGovernor(1);
    GetCity(3)->SetGovernor(10);
    GetCity(4)->SetGovernor(20);

    // ClearWorld linked an empty world, so the links are built again from the fields set since.
    RebuildWorldLinks();
}

// Bit 7 of the first byte is kept and the slot fills the rest: slot 5 over FF gives 85. The table
// must have at most 128 records, or the slot would reach bit 7. An incomplete record at the end is
// not touched.
void MarkOwnIds(std::span<uint8_t> block, int recordBytes)
{
    for (size_t r = 0; (r + 1) * size_t(recordBytes) <= block.size(); ++r) {
        uint8_t& first = block[r * size_t(recordBytes)];
        first = uint8_t((first & 0x80u) | r);
    }
}

void MarkWorldOwnIds()
{
    CGameData* world = GetGameData();
    // The world inherits a Block from each table's element class, so the class name selects which
    // table is meant.
    MarkOwnIds(world->CCityElement::Block(), CCityElement::kRecordBytes);
    MarkOwnIds(world->CForceElement::Block(), CForceElement::kRecordBytes);
    MarkOwnIds(world->CDistrictElement::Block(), CDistrictElement::kRecordBytes);
}
