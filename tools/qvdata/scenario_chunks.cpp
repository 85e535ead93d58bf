// The record blocks of a scenario file, chunk by chunk, written through the world's own setters
// into a world object and taken from its tables, so the game reads them with the same layout
// code. Slots no source row fills get the values the game's own reset gives them, so that no
// empty slot points at record 0 of another table.
#include "tools/qvdata/scenario_chunks.h"

#include <algorithm>
#include <memory>

#include "host/bytes.h"
#include "tools/qvdata/faces.h"
#include "tools/qvdata/world_sources.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/new_officer_file.h"

namespace qvtool {

namespace {

// Written into link fields because 0 is a real record number.
constexpr int kNone = -1;

// Copies the block out, because the world it belongs to is destroyed when the maker returns.
template <class Span> std::vector<uint8_t> BytesOf(Span block)
{
    return std::vector<uint8_t>(block.begin(), block.end());
}

// The first source value the world would store differently (a setter's clamp): the builder
// refuses it rather than write something the data did not say.
class CStoreCheck {
public:
    // Compares the source number with what the world's getter gives back. If the source says 300
    // and the getter returns 255, the error reads "value 300 is stored as 255 by the world,
    // refused". Filling goes on after a refusal; only the first one is kept.
    void Stored(const CSourceTable& t, const SourceRow& row, const char* field, int64_t stored)
    {
        const int64_t given = t.Int(row, field);
        if (stored != given && !m_refused) {
            m_refused = true;
            m_error = t.ErrorAt(row, field,
                                "value " + std::to_string(given) + " is stored as " + std::to_string(stored) +
                                    " by the world, refused");
        }
    }
    // For faults a getter cannot show, such as a text that is too long. It follows the same rule:
    // the first refusal wins.
    void Refuse(const CSourceTable& t, const SourceRow& row, const char* field, const std::string& why)
    {
        if (!m_refused) {
            m_refused = true;
            m_error = t.ErrorAt(row, field, why);
        }
    }
    bool Refused() const { return m_refused; }
    const SourceError& Error() const { return m_error; }

private:
    // Set once and not cleared, so one check serves exactly one world.
    bool m_refused = false;
    SourceError m_error;
};

// Narrows the table's 64-bit number to the int the setters take. Stored compares against the
// 64-bit value, so for a checked column a number too large for int is caught there.
int I(const CSourceTable& t, const SourceRow& row, const char* field)
{
    return int(t.Int(row, field));
}

// The pointer is borrowed from the table's text and is handed straight to a setter, not kept.
const char* T(const CSourceTable& t, const SourceRow& row, const char* field)
{
    return t.Text(row, field).c_str();
}

// A number column that goes through a setter and is read back, so a clamp the data did not ask for is
// refused.
template <class Record> struct CheckedColumn {
    // The source column's name, then the setter and getter of the same field; a mismatched pair
    // would make good data look refused.
    const char* field;
    void (Record::*set)(int);
    int (Record::*get)() const;
};

// Writes a list of number columns into one record, in list order. N comes from the array itself,
// so adding a line to a column list is all a new field needs. Columns stored outside such a list
// are checked only where Stored is called for them by hand.
template <class Record, size_t N>
void StoreColumns(const CSourceTable& t, const SourceRow& row, Record& r, const CheckedColumn<Record> (&columns)[N],
                  CStoreCheck& check)
{
    for (const CheckedColumn<Record>& c : columns) {
        (r.*c.set)(I(t, row, c.field));
        // Read back at once through the record's own getter, so a clamp or a field too narrow for
        // the number shows up.
        check.Stored(t, row, c.field, (r.*c.get)());
    }
}

// Writes the scenario's own fields at the front of the header. The city colours in the same block
// are added later by FillHeaderCityColours, because they depend on other tables.
void FillHeader(CGameData& g, const WorldSources& w, int scenario, CStoreCheck& check)
{
    const CSourceTable& t = w.scenarios;
    // The row is used without a null check: the scenario number must be one the table has.
    const SourceRow& row = *t.Find(scenario);
    g.SetScenarioNumber(scenario);
    g.SetStartYear(I(t, row, "start_year"));
    check.Stored(t, row, "start_year", g.GetStartYear());
    g.SetStartMonthIndex(I(t, row, "start_month"));
    check.Stored(t, row, "start_month", g.GetStartMonthIndex());
    g.SetAllOfficersScenario(I(t, row, "all_officers") != 0);
    // The flag comes back as 1 or 0, so a source value of 2 would be refused, although it counts
    // as true.
    check.Stored(t, row, "all_officers", g.IsAllOfficersScenario() ? 1 : 0);
    g.SetScenarioTitle(T(t, row, "title"));
    // The description follows the title's 21 bytes; "\\n" in the source is a line break.
    constexpr size_t kDescriptionAt = 25, kDescriptionBytes = 467;
    // Walked by character: a second byte may be 0x5C, the backslash.
    const std::string& source = t.Text(row, "description");
    std::string description;
    for (size_t i = 0; i < source.size(); ++i) {
        const uint8_t b = uint8_t(source[i]);
        // The lead byte ranges of Shift_JIS. Such a byte and the one after it are copied as a
        // pair, so 0x95 0x5C followed by the letter n stays as it is and does not turn into a line
        // break.
        if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < source.size()) {
            description += source.substr(i, 2);
            ++i;
        } else if (b == '\\' && i + 1 < source.size() && source[i + 1] == 'n') {
            // Two source characters become one byte, so the length test below measures the text as
            // it will be stored.
            description += '\n';
            ++i;
        } else {
            description += char(b);
        }
    }
    // The field has 467 bytes and one must remain for the closing zero, so 466 fit and 467 are
    // refused.
    if (description.size() >= kDescriptionBytes) {
        check.Refuse(t, row, "description", "longer than 466 bytes");
        return;
    }
    std::span<uint8_t> header = g.HeaderBlock();
    // Zeroing the whole field first gives the text its terminator and leaves nothing behind it.
    // The field ends at 25 + 467 = 492, just where the city colours begin.
    std::fill(header.begin() + kDescriptionAt, header.begin() + kDescriptionAt + kDescriptionBytes, uint8_t(0));
    std::copy(description.begin(), description.end(), header.begin() + kDescriptionAt);
}

// The scenario list previews who holds which city: the holder's colour index per city, -1 for none.
void FillHeaderCityColours(CGameData& g)
{
    constexpr size_t kCityColoursAt = 492;
    std::span<uint8_t> header = g.HeaderBlock();
    // Four bytes a city from offset 492: city 3 lies at 504 to 507. The second condition stops the
    // loop before a write would pass the end of the header.
    for (int i = 0; i < kCityCount && kCityColoursAt + 4 * size_t(i) + 4 <= header.size(); ++i) {
        const CCity* city = g.GetCity(i);
        // Through this world's own records: the city's corps, then the corps' force.
        const int corps = city != nullptr ? city->GetDistrictIndex() : -1;
        // Each index is tested against its table's size before the lookup, so a city without a
        // corps, or a corps without a force, falls through to -1.
        const CDistrict* district = corps >= 0 && corps < kDistrictCount ? g.GetDistrict(corps) : nullptr;
        const int holder = district != nullptr ? district->GetForceIndex() : -1;
        const CForce* force = holder >= 0 && holder < kForceCount ? g.GetForce(holder) : nullptr;
        const int32_t colour = force != nullptr && force->IsValid() ? force->GetColorIndex() : -1;
        // Minus one becomes 0xFFFFFFFF, stored as four 0xFF bytes.
        host::WriteLE32(header.data() + kCityColoursAt + 4 * size_t(i), uint32_t(colour));
    }
}

// Sets the values that belong to the game as a whole, not to one record. Like FillHeader, it needs
// the scenario's row to exist.
void FillGameBlock(CGameData& g, const WorldSources& w, int scenario, CStoreCheck& check)
{
    const CSourceTable& t = w.scenarios;
    const SourceRow& row = *t.Find(scenario);
    g.SetGameSeed(I(t, row, "seed"));
    check.Stored(t, row, "seed", g.GetGameSeed());
    g.ClearTurnOrder();
    int turn = 0;
    for (const SourceRow& f : w.forces.rows) {
        // Forces take their turns in the order of the source rows, not by id: rows with ids 4, 0
        // and 2 give that same order.
        g.SetTurnOrderEntry(turn++, I(w.forces, f, "id"));
    }
    g.SetEmperorId(I(t, row, "emperor"));
    check.Stored(t, row, "emperor", g.GetEmperorId());
    // No coalition stands and no petition offers are open at the start, and no source column says
    // otherwise.
    g.SetCoalitionTarget(kNone);
    g.ClearPetitionOffers();
}

// Fills one record for each source row, found by the row's id, so the order of the rows does not
// matter. Links, gates and approach sources are fixed groups of slots, written one by one.
void FillCities(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    const CSourceTable& t = w.cities;
    for (const SourceRow& row : t.rows) {
        CCity& c = *g.GetCity(I(t, row, "id"));
        c.SetIndex(I(t, row, "id"));
        c.SetName(T(t, row, "name"));
        c.SetNameReading(T(t, row, "reading"));
        c.SetCityFlag(I(t, row, "capital") != 0);
        c.SetProvince(I(t, row, "province"));
        const std::vector<int64_t>& links = t.List(row, "links");
        for (int k = 0; k < 6; ++k) {
            // All six slots are written: links 3 and 7 go to slots 0 and 1, and slots 2 to 5 get
            // -1. Left at zero, they would name city 0 as a neighbour.
            c.SetAdjacentId(k, k < int(links.size()) ? int(links[size_t(k)]) : kNone);
        }
        static constexpr CheckedColumn<CCity> kColumns[] = {
            {"region", &CCity::SetRegion, &CCity::GetRegion},
            {"type", &CCity::SetCityType, &CCity::GetCityType},
            {"slots", &CCity::SetHouseSlotCount, &CCity::GetHouseSlotCount},
            {"district", &CCity::SetDistrict, &CCity::GetDistrictIndex},
            {"governor", &CCity::SetGovernor, &CCity::GetGovernorId},
            {"troops", &CCity::SetTroops, &CCity::GetTroops},
            {"wounded", &CCity::SetWounded, &CCity::GetWounded},
            {"rams", &CCity::SetRams, &CCity::GetRams},
            {"catapults", &CCity::SetCatapults, &CCity::GetCatapults},
            {"pass", &CCity::SetPassDefense, &CCity::GetPassDefense},
        };
        StoreColumns(t, row, c, kColumns, check);
        const char* gates[3] = {"gate1", "gate2", "gate3"};
        for (int k = 0; k < 3; ++k) {
            // The three gates share one indexed setter, which does not fit a CheckedColumn, so the
            // check is made by hand.
            c.SetGateDefense(k, I(t, row, gates[k]));
            check.Stored(t, row, gates[k], c.GetGateDefense(k));
        }
        c.SetOutputFlags(I(t, row, "output_a") != 0, I(t, row, "output_b") != 0);
        const int defence = I(t, row, "defence_map");
        const int approach = I(t, row, "approach_map");
        // A negative approach map means the city has none of its own, and the defence map serves
        // for both.
        c.SetBattleMaps(defence, approach >= 0 ? approach : defence);
        check.Stored(t, row, "defence_map", c.GetDefenceMap());
        const std::vector<int64_t>& from = t.List(row, "approach_from");
        for (int k = 0; k < 3; ++k) {
            // As with the links, unused slots are set to -1 so that they do not mean city 0.
            c.SetApproachSource(k, k < int(from.size()) ? int(from[size_t(k)]) : kNone);
        }
    }
}

// Turns the three bonus columns into indexed outputs: 0 gold, 1 food, 2 recruits. These values go
// in without a read-back.
void FillCityTypes(CGameData& g, const WorldSources& w)
{
    const CSourceTable& t = w.cityTypes;
    for (const SourceRow& row : t.rows) {
        CCityType& c = *g.GetCityType(I(t, row, "id"));
        c.SetNumber(I(t, row, "id"));
        c.SetName(T(t, row, "name"));
        c.SetOutputBonus(0, I(t, row, "gold_bonus"));
        c.SetOutputBonus(1, I(t, row, "food_bonus"));
        c.SetOutputBonus(2, I(t, row, "recruit_bonus"));
        c.SetDescription(T(t, row, "description"));
    }
}

void FillDistricts(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    for (int i = 0; i < kDistrictCount; ++i) {
        // A free district, as the game's own initialisation leaves it.
        g.GetDistrict(i)->SetIndex(i);
        g.GetDistrict(i)->Init();
    }
    const CSourceTable& t = w.districts;
    for (const SourceRow& row : t.rows) {
        CDistrict& d = *g.GetDistrict(I(t, row, "id"));
        static constexpr CheckedColumn<CDistrict> kColumns[] = {
            {"force", &CDistrict::SetForce, &CDistrict::GetForceIndex},
            {"commander", &CDistrict::SetCommander, &CDistrict::GetCommanderId},
            {"gold", &CDistrict::SetGold, &CDistrict::GetGold},
            {"food", &CDistrict::SetFood, &CDistrict::GetFood},
            {"attack_policy", &CDistrict::SetAttackPolicy, &CDistrict::GetAttackPolicy},
            {"attack_target", &CDistrict::SetAttackTarget, &CDistrict::GetAttackTarget},
            {"transport_policy", &CDistrict::SetTransportPolicy, &CDistrict::GetTransportPolicy},
            {"transport_target", &CDistrict::SetTransportTarget, &CDistrict::GetTransportTarget},
        };
        // Runs after every district has been initialised, so the source's values are the last
        // written.
        StoreColumns(t, row, d, kColumns, check);
        const std::vector<int64_t>& permits = t.List(row, "permits");
        for (int k = 0; k < 8; ++k) {
            // An empty list permits everything: all eight flags become 1. Any other list must hold
            // all eight values, because each is read by position.
            d.SetSettingFlag(k, permits.empty() ? 1 : int(permits[size_t(k)]));
        }
    }
}

// Works in three passes: every slot is made free, then the source rows are written over their
// slots, then the forces get their impressions of each other. Each pass relies on the one before.
void FillForces(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    for (int i = 0; i < kForceCount; ++i) {
        // A free force slot: no ruler, no links, no treaties.
        CForce& f = *g.GetForce(i);
        f.SetIndex(i);
        f.Init();
        f.SetRequestTarget(kNone);
        for (int k = 0; k < 35; ++k) {
            // A free slot gets the cap 5 for all 35 technologies; a force with a source row has it
            // overwritten below.
            f.SetTechnologyCap(k, 5);
        }
    }
    const CSourceTable& t = w.forces;
    for (const SourceRow& row : t.rows) {
        CForce& f = *g.GetForce(I(t, row, "id"));
        static constexpr CheckedColumn<CForce> kColumns[] = {
            {"ruler", &CForce::SetRuler, &CForce::GetRulerId},
            {"kingdom", &CForce::SetKingdom, &CForce::GetKingdomIndex},
            {"colour", &CForce::SetColorIndex, &CForce::GetColorIndex},
            {"fame", &CForce::SetFameBase, &CForce::GetFameBase},
        };
        StoreColumns(t, row, f, kColumns, check);
        for (int k = 0; k < 35; ++k) {
            // One source number serves as the cap for every technology of the force.
            f.SetTechnologyCap(k, I(t, row, "tech_cap"));
        }
        // The column holds the other force's id, and a negative one means no treaty; the months
        // are then not stored at all. The truce below works the same way.
        if (I(t, row, "ally") >= 0) {
            f.SetAllianceMonths(I(t, row, "ally"), I(t, row, "alliance_months"));
        }
        if (I(t, row, "truce") >= 0) {
            f.SetCeasefireMonths(I(t, row, "truce"), I(t, row, "ceasefire_months"));
        }
    }
    // Every force starts with its own impression of each other force of the scenario (a free slot
    // keeps "none"): without one, envoys would be met as by strangers.
    for (const SourceRow& row : t.rows) {
        CForce& f = *g.GetForce(I(t, row, "id"));
        for (const SourceRow& other : t.rows) {
            // Both loops walk the same rows, so comparing addresses is enough to leave out the
            // force itself. Three forces make six calls, two for each force.
            if (&other != &row) {
                // The value comes from the row of the force that holds the impression, so it has
                // the same opinion of all others at the start.
                f.SetImpression(I(t, other, "id"), I(t, row, "impression"));
            }
        }
    }
}

// All 20 records get their number, also those without a source row; only rows in the table bring a
// name and texts.
void FillSkills(CGameData& g, const WorldSources& w)
{
    for (int i = 0; i < 20; ++i) {
        g.GetSkill(i)->SetNumber(i);
    }
    for (const SourceRow& row : w.skills.rows) {
        CSkill* skill = g.GetSkill(I(w.skills, row, "id"));
        skill->SetName(T(w.skills, row, "name"));
        skill->SetReading(T(w.skills, row, "reading"));
        skill->SetDescription(T(w.skills, row, "description"));
    }
}

void FillKingdoms(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    for (int i = 0; i < 37; ++i) {
        g.GetKingdom(i)->SetIndex(i);
        // Every kingdom starts without kin, since a zero would name kingdom 0; rows then set their
        // own.
        g.GetKingdom(i)->SetKin(kNone);
    }
    const CSourceTable& t = w.kingdoms;
    for (const SourceRow& row : t.rows) {
        CKingdom& k = *g.GetKingdom(I(t, row, "id"));
        k.SetName(T(t, row, "name"));
        k.SetNameReading(T(t, row, "reading"));
        k.SetDescription(T(t, row, "description"));
        k.SetKin(I(t, row, "kin"));
        check.Stored(t, row, "kin", k.GetKin());
    }
}

// Fills a counted table, of which only the records in use are written to the chunk.
void FillTroopTypes(CGameData& g, const WorldSources& w)
{
    const CSourceTable& t = w.troopTypes;
    // The count is the number of rows, so the ids must run from 0 without gaps. It must be set
    // before the records are reached, and MakeScenarioChunks later cuts the block by it.
    g.CHeikaElement::SetCount(int(t.rows.size()));
    for (const SourceRow& row : t.rows) {
        CHeika& h = g.CHeikaElement::Object(I(t, row, "id"));
        h.SetNumber(I(t, row, "id"));
        h.SetName(T(t, row, "name"));
        h.SetNameReading(T(t, row, "reading"));
        h.SetAttack(I(t, row, "attack"));
        h.SetIndirectAttack(I(t, row, "indirect"));
        h.SetDestruction(I(t, row, "destruction"));
        h.SetDefence(I(t, row, "defence"));
        h.SetMobility(I(t, row, "mobility"));
        h.SetRange(I(t, row, "range"));
        h.SetFirstStrikeDelay(I(t, row, "first_strike"));
        h.SetAttackInterval(I(t, row, "interval"));
        h.SetVolleyInterval(I(t, row, "volley"));
        h.SetDescription(T(t, row, "description"));
    }
}

// The two skills are stored without a check, while kind, level, cost, outputs and ability are read
// back. Cities refer to these records by id in their facility lists.
void FillDesigns(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    const CSourceTable& t = w.designs;
    for (const SourceRow& row : t.rows) {
        CHouseDesign& d = *g.GetHouseDesign(I(t, row, "id"));
        d.SetIndex(I(t, row, "id"));
        d.SetName(T(t, row, "name"));
        d.SetNameReading(T(t, row, "reading"));
        d.SetSkill(0, I(t, row, "skill1"));
        d.SetSkill(1, I(t, row, "skill2"));
        d.SetDescription(T(t, row, "description"));
        static constexpr CheckedColumn<CHouseDesign> kColumns[] = {
            {"kind", &CHouseDesign::SetKind, &CHouseDesign::GetKind},
            {"level", &CHouseDesign::SetLevel, &CHouseDesign::GetLevel},
            {"cost", &CHouseDesign::SetCost, &CHouseDesign::GetCost},
            {"output", &CHouseDesign::SetOutputType, &CHouseDesign::GetOutputType},
            {"base_output", &CHouseDesign::SetBaseOutput, &CHouseDesign::GetBaseOutput},
            {"ability", &CHouseDesign::SetAbilityKind, &CHouseDesign::GetAbilityKind},
        };
        StoreColumns(t, row, d, kColumns, check);
    }
}

// Empties every slot first, then puts each city's facilities into its own run of slots.
void FillFacilitySlots(CGameData& g, const WorldSources& w)
{
    for (int i = 0; i < kHouseCount; ++i) {
        CHouse& h = *g.GetHouse(i);
        h.SetIndex(i);
        h.SetDesign(kNone); // empty slot
        h.SetState(kNone);
    }
    for (const SourceRow& row : w.cities.rows) {
        const std::vector<int64_t>& built = w.cities.List(row, "facilities");
        for (size_t k = 0; k < built.size(); ++k) {
            // A city's slots lie together: facility k of city 2 goes to 2 * kHouseSlotsPerCity +
            // k. A list longer than kHouseSlotsPerCity would reach into the next city's slots, so
            // it must not exceed that length.
            CHouse& h = *g.GetHouse(I(w.cities, row, "id") * kHouseSlotsPerCity + int(k));
            h.SetDesign(int(built[k]));
            // The slot was reset to state -1 above; this marks the facility as finished from the
            // first turn.
            h.MarkBuilt();
        }
    }
}

// No source has results, so all 480 records are only numbered and their references set to -1.
void FillResults(CGameData& g)
{
    for (int i = 0; i < 480; ++i) {
        CResult& r = *g.GetResult(i);
        r.SetIndex(i);
        r.SetDistrict(kNone);
        r.SetDesign(kNone);
        r.SetPerson(kNone);
        r.SetOutcome(kNone);
    }
}

// A scenario starts with no army on the way: every record is free, with no commander, no units in
// its ten places and no city or district.
void FillArmies(CGameData& g)
{
    for (int i = 0; i < kGunzeiCount; ++i) {
        CGunzei& a = *g.GetGunzei(i);
        a.SetIndex(i);
        a.SetCommander(kNone); // free slot
        for (int k = 0; k < 10; ++k) {
            a.SetButaiId(k, kNone);
        }
        a.SetDistrict(kNone);
        a.SetHomeCity(kNone);
        a.SetTargetCity(kNone);
        a.SetCityField(kNone);
        a.SetSpareValue(0, kNone);
        a.SetSpareValue(1, kNone);
    }
}

void FillUnits(CGameData& g)
{
    for (int i = 0; i < kButaiCount; ++i) {
        CButai& u = *g.GetButai(i);
        // The reset comes first, so that the leader written after it is what stays.
        u.ResetUnit();
        u.SetLeader(kNone);
    }
}

// No commands are pending at the start; each record keeps just its number.
void FillCommandRecords(CGameData& g)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit& a = *g.GetActionUnit(i);
        a.SetIndex(i);
        a.Init(); // free record
    }
}

// The force a person serves at the start, -1 for none.
int ForceOfPerson(const WorldSources& w, int64_t person)
{
    // Reads the source tables, not the world, because FillItems runs before the persons are
    // written.
    const SourceRow* p = w.persons.Find(person);
    // Only status 3 counts as serving. A person in any other state gives -1, even when the row
    // names a district.
    if (p == nullptr || w.persons.Int(*p, "status") != 3) {
        return kNone;
    }
    const SourceRow* d = w.districts.Find(w.persons.Int(*p, "district"));
    return d != nullptr ? int(w.districts.Int(*d, "force")) : kNone;
}

// Marks all 300 items as lost and unowned, then fills in those the source describes. The last step
// picks the state: holder 12 gives 1, no holder gives 0, and a special item gives 2 even when it
// has a holder.
void FillItems(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    for (int i = 0; i < 300; ++i) {
        CItem& it = *g.GetItem(i);
        it.SetIndex(i);
        it.SetSkill(kNone);
        it.SetOwnerForce(kNone);
        it.SetHolder(kNone);
        it.SetCityIndex(kNone); // lies nowhere
        it.SetState(2);         // lost
    }
    const CSourceTable& t = w.items;
    for (const SourceRow& row : t.rows) {
        CItem& it = *g.GetItem(I(t, row, "id"));
        // Kept apart because three things hang on it: the owning force, the state, and the checked
        // holder column below.
        const int holder = I(t, row, "holder");
        it.SetName(T(t, row, "name")); // word 1, the validity word, is the name's start
        it.SetNameReading(T(t, row, "reading"));
        it.SetSkill(I(t, row, "skill"));
        // The owner is not a source column but follows from the holder: person 12, serving in a
        // district of force 3, gives force 3. A holder who serves nobody leaves the item without
        // an owning force.
        it.SetOwnerForce(holder >= 0 ? ForceOfPerson(w, holder) : kNone);
        static constexpr CheckedColumn<CItem> kColumns[] = {
            {"kind", &CItem::SetKind, &CItem::GetKind},
            {"effect", &CItem::SetAbilityKind, &CItem::GetAbilityKind},
            {"amount", &CItem::SetBonusValue, &CItem::GetBonusValue},
            {"value", &CItem::SetValue, &CItem::GetValue},
            {"holder", &CItem::SetHolder, &CItem::GetHolderId},
            {"city", &CItem::SetCityIndex, &CItem::GetCityIndex},
        };
        StoreColumns(t, row, it, kColumns, check);
        // The picture number is computed from the sources and the item's row, not read as a plain
        // column here.
        it.SetPictureId(ItemPictureNumber(w, row));
        // Owned, lying in its city, or (a special treasure) out of the world until a new game asks.
        it.SetState(I(t, row, "special") != 0 ? 2 : holder >= 0 ? 1 : 0);
    }
}

// All 120 records start free, marked by kind -1, because 0 would be a real kind.
void FillRecollections(CGameData& g)
{
    for (int i = 0; i < 120; ++i) {
        g.GetKaisouData(i)->SetIndex(i);
        g.GetKaisouData(i)->SetKind(kNone); // free slot
    }
}

void FillRanks(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    const CSourceTable& t = w.ranks;
    for (const SourceRow& row : t.rows) {
        CRank& r = *g.GetRank(I(t, row, "id"));
        // The id doubles as the sort key, so the ranks' order is decided by how the source numbers
        // them.
        r.SetSortKey(I(t, row, "id"));
        r.SetName(T(t, row, "name"));
        r.SetNameReading(T(t, row, "reading"));
        static constexpr CheckedColumn<CRank> kColumns[] = {
            {"troop_bonus", &CRank::SetTroopBonus, &CRank::GetTroopBonus},
            {"ability_target", &CRank::SetAbilityTarget, &CRank::GetAbilityTarget},
            {"ability_bonus", &CRank::SetAbilityBonus, &CRank::GetAbilityBonus},
            {"grade", &CRank::SetGrade, &CRank::GetGrade},
        };
        StoreColumns(t, row, r, kColumns, check);
        // The source column is turned into a plain yes or no: any value but 0 keeps the rank from
        // being granted.
        r.SetNotGrantable(I(t, row, "ruler_only") != 0);
    }
}

void FillDuelCards(CGameData& g, const WorldSources& w)
{
    const CSourceTable& t = w.duelCards;
    for (const SourceRow& row : t.rows) {
        // Word 0 bits 0-4 the class, words 4-11 the strength against classes 0-7.
        CSingleCombatCard* card = g.GetSingleCombatCard(I(t, row, "id"));
        card->SetCardClass(int(I(t, row, "class")));
        const std::vector<int64_t>& strength = t.List(row, "strength");
        // At most eight values are taken. A shorter list leaves the remaining strengths as the new
        // world has them.
        for (size_t k = 0; k < strength.size() && k < 8; ++k) {
            // The values go through a 32-bit signed type, so a negative strength stays negative.
            card->SetStrengthAgainst(int(k), int(int32_t(strength[k])));
        }
    }
}

// Checks kind and troop type by reading them back; the other numbers are stored as given. The two
// requirements are pairs: need1 belongs to threshold1, need2 to threshold2.
void FillTechnologies(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    const CSourceTable& t = w.technologies;
    for (const SourceRow& row : t.rows) {
        CTechnology& c = *g.GetTechnology(I(t, row, "id"));
        c.SetName(T(t, row, "name")); // word 1, the validity word, is the name's start
        c.SetReading(T(t, row, "reading"));
        c.SetKind(I(t, row, "kind"));
        check.Stored(t, row, "kind", c.GetKind());
        c.SetGroup(I(t, row, "group"));
        c.SetRequiredHeika(I(t, row, "troop_type"));
        check.Stored(t, row, "troop_type", c.GetRequiredHeika());
        c.SetRequirementAbility(0, I(t, row, "need1"));
        c.SetRequirementAbility(1, I(t, row, "need2"));
        c.SetRequirementThreshold(0, I(t, row, "threshold1"));
        c.SetRequirementThreshold(1, I(t, row, "threshold2"));
        const char* texts[5] = {"text0", "text1", "text2", "text3", "text4"};
        for (int k = 0; k < 5; ++k) {
            // The five columns fill text slots 0 to 4 in this order, so the array's order must
            // match the numbers in the column names.
            c.SetText(k, T(t, row, texts[k]));
        }
        c.SetShownValue(I(t, row, "shown_value"));
        c.SetDescription(T(t, row, "description"));
    }
}

void FillSecretStrategies(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    const CSourceTable& t = w.secretStrategies;
    // The count is the number of rows, so ids have to run from 0 without gaps; a higher id would
    // lie past the count and be cut from the chunk.
    g.CHisakuElement::SetCount(int(t.rows.size()));
    for (const SourceRow& row : t.rows) {
        const int i = I(t, row, "id");
        CHisaku& h = g.CHisakuElement::Object(i);
        h.SetIndex(i);
        h.SetName(T(t, row, "name")); // word 1, the validity word, is the name's start
        h.SetNameReading(T(t, row, "reading"));
        h.SetDescription(T(t, row, "description"));
        h.SetCost(I(t, row, "cost"));
        check.Stored(t, row, "cost", h.GetCost());
        h.SetDevelopMonths(I(t, row, "develop_months"));
        const std::vector<int64_t>& skills = t.List(row, "skills");
        for (int k = 0; k < 3; ++k) {
            // Up to three skills; unused places get -1 because skill 0 exists.
            h.SetSkill(k, k < int(skills.size()) ? int(skills[size_t(k)]) : kNone);
        }
        h.SetCommandCost(I(t, row, "command_cost"));
        check.Stored(t, row, "command_cost", h.GetCommandCost());
        h.SetFlagged(I(t, row, "flag") != 0);
        h.SetExtraRequirement(I(t, row, "developers"));
        h.SetEffectMonths(I(t, row, "effect_length"));
        h.SetAiPriority(I(t, row, "ai_priority"));
        h.SetAiThreatPriority(I(t, row, "threat_priority"));
        h.SetKeySkill(I(t, row, "key_skill"));
        h.SetUsesAssistant(I(t, row, "assistant") != 0);
        // The list shows the stratagems by id, whatever the order of the source rows.
        h.SetListOrder(i);
    }
}

void FillTactics(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    const CSourceTable& t = w.tactics;
    // Counted table: as many records as the highest id needs.
    g.CTacticsElement::SetCount(t.rows.empty() ? 0 : I(t, t.rows.back(), "id") + 1);
    for (const SourceRow& row : t.rows) {
        const int i = I(t, row, "id");
        CTactics& c = g.CTacticsElement::Object(i);
        c.SetIndex(i);
        c.SetName(T(t, row, "name"));
        c.SetNameReading(T(t, row, "reading"));
        c.SetDescription(T(t, row, "description"));
        c.SetCommandCost(I(t, row, "command"));
        for (int64_t troop : t.List(row, "troop_types")) {
            // Only the listed troop types are switched on; the others stay off because the world's
            // tables start zeroed.
            c.SetUsableBy(int(troop), true);
        }
        static constexpr CheckedColumn<CTactics> kColumns[] = {
            {"damage_factor", &CTactics::SetDamageFactor, &CTactics::GetDamageFactor},
            {"base_effect", &CTactics::SetBaseEffect, &CTactics::GetBaseEffect},
            {"coefficient", &CTactics::SetEffectCoefficient, &CTactics::GetEffectCoefficient},
            {"scales_with", &CTactics::SetEffectAbility, &CTactics::GetEffectAbility},
            {"area_height", &CTactics::SetAreaHeight, &CTactics::GetAreaHeight},
            {"area_width", &CTactics::SetAreaWidth, &CTactics::GetAreaWidth},
            {"area_distance", &CTactics::SetAreaDistance, &CTactics::GetAreaDistance},
        };
        StoreColumns(t, row, c, kColumns, check);
    }
}

// The three yes-or-no columns are stored as flags, and the remaining numbers go in without a
// read-back.
void FillRecollectionKinds(CGameData& g, const WorldSources& w)
{
    const CSourceTable& t = w.recollectionKinds;
    for (const SourceRow& row : t.rows) {
        CKaisouDataKind& k = *g.GetKaisouDataKind(I(t, row, "id"));
        k.SetCategory(I(t, row, "category"));
        k.SetName(T(t, row, "name")); // word 1, the validity word, is the name's start
        k.SetLimit(I(t, row, "limit"));
        k.SetKeepPlayer(I(t, row, "keep_player") != 0);
        k.SetPlayerOnly(I(t, row, "player_only") != 0);
        k.SetPortrait(I(t, row, "portrait") != 0);
        k.SetScore(I(t, row, "score"));
        k.SetPicture(I(t, row, "picture"));
    }
}

void FillNameParts(CGameData& g, const WorldSources& w)
{
    const CSourceTable& t = w.nameParts;
    for (const SourceRow& row : t.rows) {
        CMakeName& n = *g.GetMakeName(I(t, row, "id"));
        n.SetIndex(I(t, row, "id"));
        n.SetName(T(t, row, "name"));
        n.SetNameReading(T(t, row, "reading"));
        // Four independent flags in the order surname, given name, male, female; one part may
        // serve in several of these ways.
        n.SetUsage(I(t, row, "surname") != 0, I(t, row, "given") != 0, I(t, row, "male") != 0,
                   I(t, row, "female") != 0);
    }
}

// Closes all 100 records first, with ability 15 and no officer, so a record without a source row
// cannot be chosen. Rows then open their own records by writing a real ability.
void FillPetitions(CGameData& g, const WorldSources& w, CStoreCheck& check)
{
    for (int i = 0; i < 100; ++i) {
        CPetition& p = *g.GetPetition(i);
        p.SetIndex(i);
        p.SetAbility(15); // not selectable
        p.SetOfficer(kNone);
    }
    const CSourceTable& t = w.petitions;
    for (const SourceRow& row : t.rows) {
        CPetition& p = *g.GetPetition(I(t, row, "id"));
        p.SetTitle(T(t, row, "title"));
        p.SetAbility(I(t, row, "ability"));
        p.SetFameNeeded(I(t, row, "fame_needed"));
        p.SetGold(I(t, row, "gold"));
        p.SetFood(I(t, row, "food"));
        p.SetDifficulty(I(t, row, "difficulty"));
        p.SetGrowth(I(t, row, "growth"));
        p.SetSkill(I(t, row, "skill"));
        p.SetFameReward(I(t, row, "fame_reward"));
        p.SetOfficer(I(t, row, "officer"));
        check.Stored(t, row, "officer", p.GetOfficer());
    }
}

// Must run before FillPersonRows, which writes only the values its rows give and relies on the -1
// already standing in unused relation slots. Both the scenarios and the new officers' file start
// from it.
void ClearPersons(CGameData& g)
{
    for (int i = 0; i < kPersonCount; ++i) {
        // An empty slot: no names (so not valid), dead, related to nobody, nowhere.
        CPerson& p = *g.GetPerson(i);
        p.SetId(i);
        p.SetRankField(kNone);
        // A zeroed record would carry status 0 instead, so the status is written for every slot,
        // used or not.
        p.SetStatusField(kStatusDead);
        p.SetBloodKinId(kNone);
        p.SetFatherId(kNone);
        p.SetMotherId(kNone);
        // Three spouses here, and five liked and five disliked persons below, are the slots the
        // source lists have to fit into.
        for (int k = 0; k < 3; ++k) {
            p.SetSpouseId(k, kNone);
        }
        p.SetSwornBrotherId(kNone);
        for (int k = 0; k < 5; ++k) {
            p.SetLikedId(k, kNone);
            p.SetDislikedId(k, kNone);
        }
        p.SetDistrictIndex(kNone);
        p.SetLocation(kNone);
        p.SetWorkHouseIndex(kNone);
        p.SetRefusedForce(kNone);
    }
}

// Takes the table as an argument, so the scenario's officers and the new officers go through the
// same code. Every number column is read back, and a value the person's record cannot hold is
// refused.
void FillPersonRows(CGameData& g, const CSourceTable& t, CStoreCheck& check)
{
    for (const SourceRow& row : t.rows) {
        CPerson& p = *g.GetPerson(I(t, row, "id"));
        p.SetGivenName(T(t, row, "given"));
        p.SetSurname(T(t, row, "surname"));
        p.SetNameReading(T(t, row, "reading"));
        p.SetCourtesyName(T(t, row, "courtesy"));
        p.SetCourtesyNameReading(T(t, row, "courtesy_reading"));
        static constexpr CheckedColumn<CPerson> kColumns[] = {
            {"sex", &CPerson::SetSex, &CPerson::GetSex},
            {"face", &CPerson::SetFaceId, &CPerson::GetFaceId},
            {"birth", &CPerson::SetBirthYear, &CPerson::GetBirthYear},
            {"debut", &CPerson::SetDebutYear, &CPerson::GetDebutYear},
            {"death", &CPerson::SetDeathYearField, &CPerson::GetDeathYearField},
            {"death_cause", &CPerson::SetCauseOfDeath, &CPerson::GetCauseOfDeath},
            {"leadership", &CPerson::SetBaseLeadership, &CPerson::GetBaseLeadership},
            {"war", &CPerson::SetBaseWarPower, &CPerson::GetBaseWarPower},
            {"intelligence", &CPerson::SetBaseIntelligence, &CPerson::GetBaseIntelligence},
            {"politics", &CPerson::SetBasePolitics, &CPerson::GetBasePolitics},
            {"troop_type", &CPerson::SetHeikaIndex, &CPerson::GetHeikaIndex},
            {"tactic", &CPerson::SetTacticsIndex, &CPerson::GetTacticsIndex},
            {"bravery", &CPerson::SetBravery, &CPerson::GetBravery},
            {"rank", &CPerson::SetRankField, &CPerson::GetRankIndex},
            {"status", &CPerson::SetStatusField, &CPerson::GetStatus},
            {"compatibility", &CPerson::SetCompatibility, &CPerson::GetCompatibility},
            {"kin", &CPerson::SetBloodKinId, &CPerson::GetBloodKinId},
            {"father", &CPerson::SetFatherId, &CPerson::GetFatherId},
            {"mother", &CPerson::SetMotherId, &CPerson::GetMotherId},
            {"sworn", &CPerson::SetSwornBrotherId, &CPerson::GetSwornBrotherId},
            {"speech", &CPerson::SetSpeechStyle, &CPerson::GetSpeechStyle},
            {"voice", &CPerson::SetVoiceType, &CPerson::GetVoiceType},
            {"duty", &CPerson::SetSenseOfDuty, &CPerson::GetSenseOfDuty},
            {"loyalty", &CPerson::SetLoyalty, &CPerson::GetLoyaltyField},
            {"salary", &CPerson::SetSalary, &CPerson::GetSalaryField},
            {"joined", &CPerson::SetJoinYear, &CPerson::GetJoinYear},
            {"district", &CPerson::SetDistrictIndex, &CPerson::GetDistrictIndex},
            {"city", &CPerson::SetLocation, &CPerson::GetLocation}, // location code: in city n
            {"grade", &CPerson::SetGrade, &CPerson::GetGrade},
        };
        StoreColumns(t, row, p, kColumns, check);
        // The list names only the skills the person has; the others keep the zero they started
        // with.
        for (int64_t skill : t.List(row, "skills")) {
            p.SetSkill(1, int(skill));
        }
        const std::vector<int64_t>& spouses = t.List(row, "spouses");
        // Writes just the entries given: one spouse fills slot 0, and slots 1 and 2 keep the -1
        // from ClearPersons. Likes and dislikes follow the same pattern.
        for (size_t k = 0; k < spouses.size(); ++k) {
            p.SetSpouseId(int(k), int(spouses[k]));
        }
        const std::vector<int64_t>& likes = t.List(row, "likes");
        for (size_t k = 0; k < likes.size(); ++k) {
            p.SetLikedId(int(k), int(likes[k]));
        }
        const std::vector<int64_t>& dislikes = t.List(row, "dislikes");
        for (size_t k = 0; k < dislikes.size(); ++k) {
            p.SetDislikedId(int(k), int(dislikes[k]));
        }
    }
}

} // namespace

bool MakeScenarioChunks(const WorldSources& w, int scenario, std::map<uint32_t, std::vector<uint8_t>>& chunks,
                        SourceError& error)
{
    // A world of the tool's own, so the game's global world is left alone: its tables come bound
    // and zeroed, and the setters used here touch only their own records (no world reset, which
    // would rebuild the global world's links).
    const std::unique_ptr<CGameData> world = std::make_unique<CGameData>();
    CGameData& g = *world;
    // One check goes through all the fillers, so the error reported is the first one met in the
    // order of the calls below.
    CStoreCheck check;
    FillHeader(g, w, scenario, check);
    FillGameBlock(g, w, scenario, check);
    FillCommandRecords(g);
    FillUnits(g);
    FillCities(g, w, check);
    FillCityTypes(g, w);
    FillDistricts(g, w, check);
    FillForces(g, w, check);
    FillArmies(g);
    FillTroopTypes(g, w);
    FillFacilitySlots(g, w);
    FillDesigns(g, w, check);
    FillItems(g, w, check);
    FillKingdoms(g, w, check);
    // These two calls belong together in this order; the other way round, clearing would wipe out
    // the officers just written.
    ClearPersons(g);
    FillPersonRows(g, w.persons, check);
    FillResults(g);
    FillSkills(g, w);
    FillRecollections(g);
    FillRanks(g, w, check);
    FillTechnologies(g, w, check);
    FillSecretStrategies(g, w, check);
    FillTactics(g, w, check);
    FillDuelCards(g, w);
    FillRecollectionKinds(g, w);
    FillNameParts(g, w);
    FillPetitions(g, w, check);
    // Asked only after all tables are filled. On refusal the caller's chunks are left exactly as
    // they were, since they are cleared further down.
    if (check.Refused()) {
        error = check.Error();
        return false;
    }
    // Needs the cities, districts and forces already filled, as it follows city to district to
    // force, and must come before the header is copied into its chunk.
    FillHeaderCityColours(g);
    chunks.clear();
    chunks[kChunkScenarioHeader] = BytesOf(g.HeaderBlock());
    chunks[kChunkCommandRecords] = BytesOf(g.CActionUnitElement::Block());
    chunks[kChunkUnits] = BytesOf(g.CButaiElement::Block());
    chunks[kChunkCities] = BytesOf(g.CCityElement::Block());
    chunks[kChunkCityTypes] = BytesOf(g.CCityTypeElement::Block());
    chunks[kChunkDistricts] = BytesOf(g.CDistrictElement::Block());
    // No filler above writes this table, so its block goes out as the new world holds it.
    chunks[kChunkEventSaveData] = BytesOf(g.CEventSaveDataElement::Block());
    chunks[kChunkForces] = BytesOf(g.CForceElement::Block());
    // Forces keep their data in two blocks, and each gets a chunk of its own.
    chunks[kChunkForceSeconds] = BytesOf(g.CForceElement::SecondBlock());
    chunks[kChunkGameBlock] = BytesOf(g.GameBlock());
    chunks[kChunkArmies] = BytesOf(g.CGunzeiElement::Block());
    // A counted table: only the records in use are written, at 96 bytes each, so 12 troop types
    // make 1152 bytes.
    chunks[kChunkTroopTypes] = BytesOf(g.CHeikaElement::Block().first(size_t(g.CHeikaElement::GetCount()) * 96));
    chunks[kChunkFacilitySlots] = BytesOf(g.CHouseElement::Block());
    chunks[kChunkFacilityDesigns] = BytesOf(g.CHouseDesignElement::Block());
    chunks[kChunkItems] = BytesOf(g.CItemElement::Block());
    chunks[kChunkKingdoms] = BytesOf(g.CKingdomElement::Block());
    chunks[kChunkPersons] = BytesOf(g.CPersonElement::Block());
    chunks[kChunkResults] = BytesOf(g.CResultElement::Block());
    chunks[kChunkSkills] = BytesOf(g.CSkillElement::Block());
    chunks[kChunkRecollections] = BytesOf(g.CKaisouDataElement::Block());
    chunks[kChunkRanks] = BytesOf(g.CRankElement::Block());
    chunks[kChunkTechnologies] = BytesOf(g.CTechnologyElement::Block());
    // Cut in the same way, at 116 bytes a record.
    chunks[kChunkSecretStrategies] =
        BytesOf(g.CHisakuElement::Block().first(size_t(g.CHisakuElement::GetCount()) * 116));
    chunks[kChunkDuelCards] = BytesOf(g.CSingleCombatCardElement::Block());
    // With a highest id of 41 the count is 42 and the chunk has 42 * 168 = 7056 bytes, gaps in the
    // ids included.
    chunks[kChunkTactics] = BytesOf(g.CTacticsElement::Block().first(size_t(g.CTacticsElement::GetCount()) * 168));
    chunks[kChunkRecollectionKinds] = BytesOf(g.CKaisouDataKindElement::Block());
    chunks[kChunkNameParts] = BytesOf(g.CMakeNameElement::Block());
    chunks[kChunkPetitions] = BytesOf(g.CPetitionElement::Block());
    return true;
}

// Drops the error and returns an empty map when the sources are refused; a caller that must report
// the reason uses the other form.
std::map<uint32_t, std::vector<uint8_t>> MakeScenarioChunks(const WorldSources& w, int scenario)
{
    std::map<uint32_t, std::vector<uint8_t>> chunks;
    SourceError error;
    MakeScenarioChunks(w, scenario, chunks, error);
    return chunks;
}

// Needs no world, only the parameter table by itself. Each row sets the index and value of the
// record with its id; ids without a row stay as the table's constructor leaves them.
std::vector<uint8_t> MakeAdjustParamBlock(const WorldSources& w)
{
    CAdjustParamElement params;
    for (const SourceRow& row : w.balance.rows) {
        const int i = I(w.balance, row, "id");
        params.GetAdjustParam(i)->SetIndex(i);
        params.GetAdjustParam(i)->SetValue(int(w.balance.Int(row, "value")));
    }
    return BytesOf(params.Block());
}

// Builds the file from a world that has nothing but persons: all slots cleared, then the new
// officers' rows written through the same checks as a scenario's.
bool MakeNewOfficerFileBytes(const WorldSources& w, std::vector<uint8_t>& bytes, SourceError& error)
{
    const std::unique_ptr<CGameData> world = std::make_unique<CGameData>();
    CGameData& g = *world;
    CStoreCheck check;
    ClearPersons(g);
    FillPersonRows(g, w.newOfficers, check);
    if (check.Refused()) {
        // Returns before bytes is touched, so the caller's buffer keeps its old content on
        // refusal.
        error = check.Error();
        return false;
    }
    // Puts this table into its reset state before MakeNewOfficerFile turns the world into bytes.
    g.CMakePersonElement::Reset();
    bytes = MakeNewOfficerFile(g);
    return true;
}

} // namespace qvtool
