// The record blocks of a scenario file, chunk by chunk. Slots no source row fills get the values
// the game's own reset gives them, so that no empty slot points at record 0 of another table.
#include "tools/qvdata/scenario_chunks.h"

#include "tools/qvdata/record_block.h"
#include "tools/qvdata/world_sources.h"

namespace qvtool {

namespace {

constexpr int kNone = -1;

std::vector<uint8_t> HeaderChunk(const WorldSources& w, int scenario)
{
    CRecordBlock b(1, kScenarioHeaderBytes);
    const SourceRow& row = *w.scenarios.Find(scenario);
    b.SetBits(0, 0, 0, 8, scenario);
    b.SetBits(0, 0, 12, 10, w.scenarios.Int(row, "start_year"));
    b.SetBits(0, 0, 22, 5, w.scenarios.Int(row, "start_month"));
    b.SetText(0, 4, 64, w.scenarios.Text(row, "title"));
    return b.Bytes();
}

std::vector<uint8_t> GameBlockChunk(const WorldSources& w, int scenario)
{
    CRecordBlock b(1, kGameBlockBytes);
    const SourceRow& row = *w.scenarios.Find(scenario);
    b.SetBits(0, 25, 8, 16, w.scenarios.Int(row, "seed"));
    int turn = 0;
    for (int i = 0; i < 40; ++i) {
        b.SetWord(0, 26 + i, uint32_t(kNone));
    }
    for (const SourceRow& f : w.forces.rows) {
        b.SetWord(0, 26 + turn++, uint32_t(w.forces.Int(f, "id")));
    }
    b.SetBits(0, 66, 0, 12, w.scenarios.Int(row, "emperor"));
    b.SetBits(0, 66, 12, 7, kNone); // no coalition
    for (int i = 0; i < 6; ++i) {
        b.SetWord(0, 118 + i, uint32_t(kNone)); // no petitions offered
    }
    return b.Bytes();
}

std::vector<uint8_t> CityChunk(const WorldSources& w)
{
    CRecordBlock b(40, 128);
    for (const SourceRow& row : w.cities.rows) {
        const CSourceTable& t = w.cities;
        const int i = int(t.Int(row, "id"));
        b.SetBits(i, 0, 0, 7, i);
        b.SetText(i, 4, 7, t.Text(row, "name"));
        b.SetText(i, 11, 13, t.Text(row, "reading"));
        b.SetBits(i, 6, 0, 4, t.Int(row, "region"));
        b.SetBits(i, 6, 4, 1, t.Int(row, "capital"));
        b.SetBits(i, 6, 5, 5, t.Int(row, "province"));
        const std::vector<int64_t>& links = t.List(row, "links");
        for (int k = 0; k < 6; ++k) {
            b.SetWord(i, 7 + k, uint32_t(k < int(links.size()) ? links[size_t(k)] : kNone));
        }
        b.SetBits(i, 13, 0, 4, t.Int(row, "type"));
        b.SetBits(i, 13, 4, 5, t.Int(row, "slots"));
        b.SetBits(i, 18, 0, 7, t.Int(row, "district"));
        b.SetBits(i, 18, 7, 12, t.Int(row, "governor"));
        b.SetBits(i, 19, 0, 21, t.Int(row, "troops"));
        b.SetBits(i, 20, 0, 21, t.Int(row, "wounded"));
        b.SetBits(i, 20, 21, 11, t.Int(row, "rams"));
        b.SetBits(i, 21, 0, 11, t.Int(row, "catapults"));
        b.SetWord(i, 22, uint32_t(t.Int(row, "gate1")));
        b.SetWord(i, 23, uint32_t(t.Int(row, "gate2")));
        b.SetWord(i, 24, uint32_t(t.Int(row, "gate3")));
        b.SetBits(i, 25, 0, 13, t.Int(row, "pass"));
        b.SetBits(i, 25, 21, 1, t.Int(row, "output_a"));
        b.SetBits(i, 25, 22, 1, t.Int(row, "output_b"));
    }
    return b.Bytes();
}

std::vector<uint8_t> CityTypeChunk(const WorldSources& w)
{
    CRecordBlock b(5, 128);
    for (const SourceRow& row : w.cityTypes.rows) {
        const CSourceTable& t = w.cityTypes;
        const int i = int(t.Int(row, "id"));
        b.SetBits(i, 0, 0, 4, i);
        b.SetText(i, 4, 20, t.Text(row, "name"));
        b.SetWord(i, 6, uint32_t(t.Int(row, "gold_bonus")));
        b.SetWord(i, 7, uint32_t(t.Int(row, "food_bonus")));
        b.SetWord(i, 8, uint32_t(t.Int(row, "recruit_bonus")));
        b.SetText(i, 48, 80, t.Text(row, "description"));
    }
    return b.Bytes();
}

std::vector<uint8_t> DistrictChunk(const WorldSources& w)
{
    CRecordBlock b(40, 64);
    for (int i = 0; i < 40; ++i) {
        // A free district, as the game's own initialisation leaves it.
        b.SetBits(i, 0, 0, 7, i);
        b.SetBits(i, 0, 7, 7, kNone);
        b.SetBits(i, 0, 14, 12, kNone);
        b.SetBits(i, 3, 3, 7, kNone);
        b.SetBits(i, 3, 13, 7, kNone);
    }
    for (const SourceRow& row : w.districts.rows) {
        const CSourceTable& t = w.districts;
        const int i = int(t.Int(row, "id"));
        b.SetBits(i, 0, 7, 7, t.Int(row, "force"));
        b.SetBits(i, 0, 14, 12, t.Int(row, "commander"));
        b.SetWord(i, 1, uint32_t(t.Int(row, "gold")));
        b.SetWord(i, 2, uint32_t(t.Int(row, "food")));
        b.SetBits(i, 3, 0, 3, t.Int(row, "attack_policy"));
        b.SetBits(i, 3, 3, 7, t.Int(row, "attack_target"));
        b.SetBits(i, 3, 10, 3, t.Int(row, "transport_policy"));
        b.SetBits(i, 3, 13, 7, t.Int(row, "transport_target"));
        const std::vector<int64_t>& permits = t.List(row, "permits");
        for (int k = 0; k < 8; ++k) {
            b.SetWord(i, 4 + k, permits.empty() ? 1u : uint32_t(permits[size_t(k)]));
        }
    }
    return b.Bytes();
}

void ForceChunks(const WorldSources& w, std::vector<uint8_t>& main, std::vector<uint8_t>& second)
{
    CRecordBlock m(40, 800);
    CRecordBlock s(40, 184);
    for (int i = 0; i < 40; ++i) {
        // A free force slot: ruler all ones, no links, no treaties.
        m.SetBits(i, 0, 0, 7, i);
        m.SetBits(i, 0, 7, 12, kNone);
        m.SetBits(i, 1, 0, 7, kNone);
        m.SetBits(i, 38, 0, 12, kNone);
        for (int k = 0; k < 35; ++k) {
            m.SetWord(i, 39 + k, 5);
        }
        m.SetBits(i, 74, 0, 12, kNone);
        for (int k = 0; k < 3; ++k) {
            m.SetWord(i, 75 + k, uint32_t(kNone));
        }
        m.SetBits(i, 78, 0, 7, kNone);
        for (int k = 0; k < 40; ++k) {
            m.SetWord(i, 79 + k, uint32_t(kNone));
        }
        s.SetBits(i, 0, 0, 7, kNone);
        s.SetBits(i, 0, 7, 7, kNone);
        s.SetBits(i, 1, 10, 7, kNone);
        for (int k = 0; k < 40; ++k) {
            s.SetWord(i, 2 + k, uint32_t(kNone));
        }
    }
    for (const SourceRow& row : w.forces.rows) {
        const CSourceTable& t = w.forces;
        const int i = int(t.Int(row, "id"));
        m.SetBits(i, 0, 7, 12, t.Int(row, "ruler"));
        m.SetBits(i, 1, 0, 7, t.Int(row, "kingdom"));
        m.SetBits(i, 0, 20, 7, t.Int(row, "colour"));
        m.SetWord(i, 2, uint32_t(t.Int(row, "fame")));
        for (int k = 0; k < 35; ++k) {
            m.SetWord(i, 39 + k, uint32_t(t.Int(row, "tech_cap")));
        }
    }
    main = m.Bytes();
    second = s.Bytes();
}

std::vector<uint8_t> NamedChunk(const CSourceTable& t, int count, int recordBytes, int nameBytes, int idWidth)
{
    CRecordBlock b(count, recordBytes);
    for (int i = 0; i < count; ++i) {
        b.SetBits(i, 0, 0, idWidth, i);
    }
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetText(i, 4, nameBytes, t.Text(row, "name"));
    }
    return b.Bytes();
}

std::vector<uint8_t> KingdomChunk(const WorldSources& w)
{
    CRecordBlock b(37, 96);
    const CSourceTable& t = w.kingdoms;
    for (int i = 0; i < 37; ++i) {
        b.SetBits(i, 0, 0, 12, i);
        b.SetBits(i, 19, 0, 12, kNone);
    }
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetText(i, 4, 5, t.Text(row, "name"));
        b.SetText(i, 9, 5, t.Text(row, "reading"));
        b.SetText(i, 14, 62, t.Text(row, "description"));
        b.SetBits(i, 19, 0, 12, t.Int(row, "kin"));
    }
    return b.Bytes();
}

std::vector<uint8_t> TroopTypeChunk(const WorldSources& w)
{
    const CSourceTable& t = w.troopTypes;
    CRecordBlock b(int(t.rows.size()), 96);
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetBits(i, 0, 0, 7, i);
        b.SetText(i, 4, 5, t.Text(row, "name"));
        b.SetText(i, 9, 15, t.Text(row, "reading"));
        b.SetBits(i, 6, 0, 11, t.Int(row, "attack"));
        b.SetBits(i, 6, 11, 11, t.Int(row, "indirect"));
        b.SetBits(i, 7, 0, 11, t.Int(row, "destruction"));
        b.SetBits(i, 7, 11, 11, t.Int(row, "defence"));
        b.SetBits(i, 7, 22, 8, t.Int(row, "mobility"));
        b.SetByte(i, 32, uint8_t(t.Int(row, "range")));
        b.SetText(i, 44, 52, t.Text(row, "description"));
    }
    return b.Bytes();
}

std::vector<uint8_t> DesignChunk(const WorldSources& w)
{
    CRecordBlock b(40, 92);
    for (const SourceRow& row : w.designs.rows) {
        const CSourceTable& t = w.designs;
        const int i = int(t.Int(row, "id"));
        b.SetWord(i, 0, uint32_t(i));
        b.SetText(i, 4, 7, t.Text(row, "name"));
        b.SetText(i, 11, 13, t.Text(row, "reading"));
        b.SetWord(i, 8, uint32_t(t.Int(row, "skill1")));
        b.SetWord(i, 9, uint32_t(t.Int(row, "skill2")));
        b.SetText(i, 40, 52, t.Text(row, "description"));
        b.SetBits(i, 6, 0, 5, t.Int(row, "kind"));
        b.SetBits(i, 6, 5, 4, t.Int(row, "level"));
        b.SetBits(i, 6, 9, 15, t.Int(row, "cost"));
        b.SetBits(i, 6, 24, 5, t.Int(row, "output"));
        b.SetBits(i, 7, 0, 15, t.Int(row, "base_output"));
        b.SetBits(i, 7, 15, 4, t.Int(row, "ability"));
    }
    return b.Bytes();
}

std::vector<uint8_t> FacilitySlotChunk(const WorldSources& w)
{
    CRecordBlock b(480, 20);
    for (int i = 0; i < 480; ++i) {
        b.SetBits(i, 0, 0, 10, i);
        b.SetBits(i, 0, 10, 8, kNone); // empty slot
        b.SetBits(i, 0, 18, 4, kNone);
    }
    for (const SourceRow& row : w.cities.rows) {
        const std::vector<int64_t>& built = w.cities.List(row, "facilities");
        for (size_t k = 0; k < built.size(); ++k) {
            const int slot = int(w.cities.Int(row, "id")) * 12 + int(k);
            b.SetBits(slot, 0, 10, 8, built[k]);
            b.SetBits(slot, 0, 18, 4, 1); // finished
        }
    }
    return b.Bytes();
}

std::vector<uint8_t> ResultChunk()
{
    CRecordBlock b(480, 32);
    for (int i = 0; i < 480; ++i) {
        b.SetBits(i, 0, 0, 10, i);
        b.SetBits(i, 0, 10, 7, kNone);
        b.SetBits(i, 0, 17, 7, kNone);
        b.SetBits(i, 1, 0, 12, kNone);
        b.SetBits(i, 1, 12, 5, kNone);
    }
    return b.Bytes();
}

std::vector<uint8_t> ArmyChunk()
{
    CRecordBlock b(42, 80);
    for (int i = 0; i < 42; ++i) {
        b.SetBits(i, 0, 0, 11, i);
        b.SetBits(i, 0, 11, 12, kNone); // free slot
        for (int k = 0; k < 10; ++k) {
            b.SetWord(i, 1 + k, uint32_t(kNone));
        }
        b.SetBits(i, 11, 0, 7, kNone);
        b.SetBits(i, 11, 7, 7, kNone);
        b.SetBits(i, 11, 14, 8, kNone);
        b.SetBits(i, 14, 21, 7, kNone);
        b.SetBits(i, 14, 28, 3, kNone);
        b.SetBits(i, 15, 0, 3, kNone);
    }
    return b.Bytes();
}

std::vector<uint8_t> UnitChunk()
{
    CRecordBlock b(1300, 28);
    for (int i = 0; i < 1300; ++i) {
        b.SetBits(i, 0, 0, 12, kNone);
        b.SetBits(i, 1, 16, 8, 100);
        b.SetBits(i, 1, 24, 3, kNone);
        b.SetBits(i, 2, 0, 12, kNone);
    }
    return b.Bytes();
}

std::vector<uint8_t> CommandRecordChunk()
{
    CRecordBlock b(1300, 60);
    for (int i = 0; i < 1300; ++i) {
        b.SetBits(i, 0, 0, 12, i);
        b.SetBits(i, 0, 12, 7, kNone); // free record
        for (int k = 0; k < 5; ++k) {
            b.SetWord(i, 1 + k, uint32_t(kNone));
        }
        b.SetBits(i, 6, 0, 7, kNone);
        b.SetBits(i, 6, 7, 7, kNone);
        b.SetBits(i, 9, 23, 4, kNone);
        b.SetBits(i, 10, 0, 7, kNone);
        b.SetBits(i, 10, 7, 12, kNone);
    }
    return b.Bytes();
}

// The force a person serves at the start, -1 for none.
int64_t ForceOfPerson(const WorldSources& w, int64_t person)
{
    const SourceRow* p = w.persons.Find(person);
    if (p == nullptr || w.persons.Int(*p, "status") != 3) {
        return kNone;
    }
    const SourceRow* d = w.districts.Find(w.persons.Int(*p, "district"));
    return d != nullptr ? w.districts.Int(*d, "force") : kNone;
}

std::vector<uint8_t> ItemChunk(const WorldSources& w)
{
    constexpr int kNoSkill = 511;
    CRecordBlock b(300, 60);
    for (int i = 0; i < 300; ++i) {
        b.SetWord(i, 0, uint32_t(i));
        b.SetBits(i, 8, 21, 9, kNoSkill);
        b.SetBits(i, 9, 17, 7, kNone);  // no owner force
        b.SetBits(i, 10, 0, 12, kNone); // no holder
        b.SetBits(i, 10, 12, 7, kNone); // lies nowhere
        b.SetBits(i, 10, 19, 3, 2);     // lost
    }
    const CSourceTable& t = w.items;
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        const int64_t holder = t.Int(row, "holder");
        b.SetText(i, 4, 13, t.Text(row, "name")); // word 1, the validity word, is the name's start
        b.SetText(i, 17, 15, t.Text(row, "reading"));
        b.SetBits(i, 8, 0, 6, t.Int(row, "kind"));
        b.SetBits(i, 8, 6, 4, t.Int(row, "effect"));
        b.SetBits(i, 8, 10, 11, t.Int(row, "amount"));
        b.SetBits(i, 8, 21, 9, t.Int(row, "skill") < 0 ? kNoSkill : t.Int(row, "skill"));
        b.SetBits(i, 9, 0, 8, t.Int(row, "value"));
        b.SetBits(i, 9, 17, 7, holder >= 0 ? ForceOfPerson(w, holder) : kNone);
        b.SetBits(i, 10, 0, 12, holder);
        b.SetBits(i, 10, 12, 7, t.Int(row, "city"));
        b.SetBits(i, 10, 19, 3, holder >= 0 ? 1 : 0); // owned, or lying in its city
    }
    return b.Bytes();
}

std::vector<uint8_t> RecollectionChunk()
{
    CRecordBlock b(120, 232);
    for (int i = 0; i < 120; ++i) {
        b.SetBits(i, 0, 0, 9, i);
        b.SetBits(i, 0, 9, 8, kNone); // free slot
    }
    return b.Bytes();
}

std::vector<uint8_t> RankChunk(const WorldSources& w)
{
    CRecordBlock b(82, 104);
    const CSourceTable& t = w.ranks;
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetWord(i, 0, uint32_t(i));
        b.SetText(i, 4, 24, t.Text(row, "name"));
        b.SetBits(i, 7, 0, 16, t.Int(row, "troop_bonus"));
        b.SetBits(i, 7, 16, 3, t.Int(row, "ability_target"));
        b.SetBits(i, 7, 19, 5, t.Int(row, "ability_bonus"));
        b.SetBits(i, 8, 16, 5, t.Int(row, "grade"));
        b.SetBits(i, 8, 21, 1, t.Int(row, "ruler_only"));
    }
    return b.Bytes();
}

std::vector<uint8_t> TechnologyChunk(const WorldSources& w)
{
    CRecordBlock b(22, 244);
    const CSourceTable& t = w.technologies;
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetText(i, 4, 32, t.Text(row, "name")); // word 1, the validity word, is the name's start
        b.SetBits(i, 0, 0, 7, t.Int(row, "kind"));
        b.SetBits(i, 48, 0, 4, t.Int(row, "group"));
        b.SetBits(i, 48, 10, 4, t.Int(row, "troop_type"));
        b.SetWord(i, 49, uint32_t(t.Int(row, "need1")));
        b.SetWord(i, 50, uint32_t(t.Int(row, "need2")));
        b.SetWord(i, 51, uint32_t(t.Int(row, "threshold1")));
        b.SetWord(i, 52, uint32_t(t.Int(row, "threshold2")));
        const char* texts[5] = {"text0", "text1", "text2", "text3", "text4"};
        for (int k = 0; k < 5; ++k) {
            b.SetText(i, 85 + 21 * k, 21, t.Text(row, texts[k]));
        }
        b.SetByte(i, 213, uint8_t(t.Int(row, "shown_value")));
    }
    return b.Bytes();
}

std::vector<uint8_t> SecretStrategyChunk(const WorldSources& w)
{
    const CSourceTable& t = w.secretStrategies;
    CRecordBlock b(int(t.rows.size()), 116);
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetBits(i, 0, 0, 7, i);
        b.SetText(i, 4, 9, t.Text(row, "name")); // word 1, the validity word, is the name's start
        b.SetText(i, 13, 10, t.Text(row, "reading"));
        b.SetText(i, 23, 45, t.Text(row, "description"));
        b.SetBits(i, 17, 0, 17, t.Int(row, "cost"));
        b.SetBits(i, 17, 17, 7, t.Int(row, "develop_months"));
        const std::vector<int64_t>& skills = t.List(row, "skills");
        for (int k = 0; k < 3; ++k) {
            b.SetWord(i, 18 + k, uint32_t(k < int(skills.size()) ? skills[size_t(k)] : kNone));
        }
        b.SetBits(i, 22, 0, 9, t.Int(row, "command_cost"));
        b.SetBits(i, 22, 8, 1, t.Int(row, "flag"));
        b.SetBits(i, 22, 9, 20, t.Int(row, "effect_months"));
        b.SetBits(i, 24, 0, 6, i); // list order
    }
    return b.Bytes();
}

std::vector<uint8_t> TacticsChunk(const WorldSources& w)
{
    const CSourceTable& t = w.tactics;
    // Counted table: as many records as the highest id needs.
    CRecordBlock b(t.rows.empty() ? 0 : int(t.Int(t.rows.back(), "id")) + 1, 168);
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetByte(i, 0, uint8_t(i));
        b.SetText(i, 4, 26, t.Text(row, "name"));
        b.SetText(i, 30, 66, t.Text(row, "description"));
        b.SetBits(i, 20, 0, 9, t.Int(row, "command"));
        b.SetByte(i, 106, uint8_t(t.Int(row, "damage_factor")));
        b.SetBits(i, 27, 0, 20, t.Int(row, "base_effect"));
        b.SetBits(i, 28, 0, 20, t.Int(row, "coefficient"));
        b.SetBits(i, 28, 20, 2, t.Int(row, "scales_with"));
    }
    return b.Bytes();
}

std::vector<uint8_t> RecollectionKindChunk(const WorldSources& w)
{
    CRecordBlock b(100, 56);
    const CSourceTable& t = w.recollectionKinds;
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetByte(i, 0, uint8_t(t.Int(row, "category")));
        b.SetText(i, 4, 28, t.Text(row, "name")); // word 1, the validity word, is the name's start
        b.SetBits(i, 8, 0, 6, t.Int(row, "limit"));
        b.SetBits(i, 8, 6, 1, t.Int(row, "keep_player"));
        b.SetBits(i, 8, 7, 1, t.Int(row, "player_only"));
        b.SetBits(i, 8, 8, 1, t.Int(row, "portrait"));
        b.SetBits(i, 8, 9, 10, t.Int(row, "score"));
        b.SetBits(i, 8, 19, 9, t.Int(row, "picture"));
    }
    return b.Bytes();
}

std::vector<uint8_t> NamePartChunk(const WorldSources& w)
{
    CRecordBlock b(400, 44);
    const CSourceTable& t = w.nameParts;
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetWord(i, 0, uint32_t(i));
        b.SetText(i, 4, 5, t.Text(row, "name"));
        b.SetText(i, 9, 15, t.Text(row, "reading"));
        b.SetByte(i, 24,
                  uint8_t(t.Int(row, "surname") | t.Int(row, "given") << 1 | t.Int(row, "male") << 3 |
                          t.Int(row, "female") << 4));
    }
    return b.Bytes();
}

std::vector<uint8_t> PetitionChunk(const WorldSources& w)
{
    CRecordBlock b(100, 68);
    const CSourceTable& t = w.petitions;
    for (int i = 0; i < 100; ++i) {
        b.SetBits(i, 0, 0, 9, i);
        b.SetBits(i, 8, 0, 4, 15); // not selectable
        b.SetBits(i, 12, 9, 12, kNone);
    }
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetText(i, 4, 28, t.Text(row, "title"));
        b.SetBits(i, 8, 0, 4, t.Int(row, "ability"));
        b.SetBits(i, 8, 4, 15, t.Int(row, "fame_needed"));
        b.SetBits(i, 9, 0, 17, t.Int(row, "gold"));
        b.SetBits(i, 10, 0, 17, t.Int(row, "food"));
        b.SetBits(i, 11, 0, 16, t.Int(row, "difficulty"));
        b.SetBits(i, 11, 16, 5, t.Int(row, "growth"));
        b.SetBits(i, 11, 21, 9, t.Int(row, "skill"));
        b.SetBits(i, 12, 0, 9, t.Int(row, "fame_reward"));
        b.SetBits(i, 12, 9, 12, t.Int(row, "officer"));
    }
    return b.Bytes();
}

std::vector<uint8_t> PersonChunk(const WorldSources& w)
{
    CRecordBlock b(kPersonCount, kPersonRecordBytes);
    for (int i = 0; i < kPersonCount; ++i) {
        // An empty slot: no names (so not valid), dead, related to nobody, nowhere.
        b.SetBits(i, 0, 0, 12, i);
        b.SetBits(i, 39, 3, 8, kNone);
        b.SetBits(i, 39, 11, 4, 5);
        b.SetBits(i, 40, 0, 12, kNone);
        b.SetBits(i, 40, 12, 12, kNone);
        b.SetBits(i, 41, 0, 12, kNone);
        for (int k = 0; k < 3; ++k) {
            b.SetWord(i, 42 + k, uint32_t(kNone));
        }
        b.SetBits(i, 45, 0, 12, kNone);
        for (int k = 0; k < 10; ++k) {
            b.SetWord(i, 46 + k, uint32_t(kNone));
        }
        b.SetBits(i, 58, 10, 7, kNone);
        b.SetBits(i, 58, 17, 13, kNone);
        b.SetBits(i, 59, 0, 10, kNone);
        b.SetBits(i, 59, 11, 7, kNone);
    }
    const CSourceTable& t = w.persons;
    for (const SourceRow& row : t.rows) {
        const int i = int(t.Int(row, "id"));
        b.SetText(i, 4, 5, t.Text(row, "given"));
        b.SetText(i, 9, 5, t.Text(row, "surname"));
        b.SetText(i, 14, 25, t.Text(row, "reading"));
        b.SetText(i, 39, 5, t.Text(row, "courtesy"));
        b.SetText(i, 44, 13, t.Text(row, "courtesy_reading"));
        b.SetBits(i, 15, 0, 2, t.Int(row, "sex"));
        b.SetBits(i, 15, 2, 12, t.Int(row, "face"));
        b.SetBits(i, 16, 0, 10, t.Int(row, "birth"));
        b.SetBits(i, 16, 10, 10, t.Int(row, "debut"));
        b.SetBits(i, 16, 20, 10, t.Int(row, "death"));
        b.SetBits(i, 16, 30, 2, t.Int(row, "death_cause"));
        b.SetByte(i, 68, uint8_t(t.Int(row, "leadership")));
        b.SetByte(i, 69, uint8_t(t.Int(row, "war")));
        b.SetByte(i, 70, uint8_t(t.Int(row, "intelligence")));
        b.SetByte(i, 71, uint8_t(t.Int(row, "politics")));
        b.SetBits(i, 18, 0, 5, t.Int(row, "troop_type"));
        b.SetBits(i, 18, 5, 8, t.Int(row, "tactic"));
        for (int64_t skill : t.List(row, "skills")) {
            b.SetWord(i, 19 + int(skill), 1);
        }
        b.SetBits(i, 39, 0, 3, t.Int(row, "bravery"));
        b.SetBits(i, 39, 3, 8, t.Int(row, "rank"));
        b.SetBits(i, 39, 11, 4, t.Int(row, "status"));
        b.SetBits(i, 39, 15, 9, t.Int(row, "compatibility"));
        b.SetBits(i, 40, 0, 12, t.Int(row, "kin"));
        b.SetBits(i, 40, 12, 12, t.Int(row, "father"));
        b.SetBits(i, 41, 0, 12, t.Int(row, "mother"));
        const std::vector<int64_t>& spouses = t.List(row, "spouses");
        for (size_t k = 0; k < spouses.size(); ++k) {
            b.SetWord(i, 42 + int(k), uint32_t(spouses[k]));
        }
        b.SetBits(i, 45, 0, 12, t.Int(row, "sworn"));
        const std::vector<int64_t>& likes = t.List(row, "likes");
        for (size_t k = 0; k < likes.size(); ++k) {
            b.SetWord(i, 46 + int(k), uint32_t(likes[k]));
        }
        const std::vector<int64_t>& dislikes = t.List(row, "dislikes");
        for (size_t k = 0; k < dislikes.size(); ++k) {
            b.SetWord(i, 51 + int(k), uint32_t(dislikes[k]));
        }
        b.SetBits(i, 56, 0, 6, t.Int(row, "speech"));
        b.SetBits(i, 56, 6, 7, t.Int(row, "voice"));
        b.SetBits(i, 56, 21, 4, t.Int(row, "duty"));
        b.SetBits(i, 57, 0, 9, t.Int(row, "loyalty"));
        b.SetBits(i, 57, 9, 16, t.Int(row, "salary"));
        b.SetBits(i, 58, 0, 10, t.Int(row, "joined"));
        b.SetBits(i, 58, 10, 7, t.Int(row, "district"));
        b.SetBits(i, 58, 17, 13, t.Int(row, "city")); // location code: in city n
        b.SetBits(i, 59, 21, 3, t.Int(row, "grade"));
    }
    return b.Bytes();
}

} // namespace

std::map<uint32_t, std::vector<uint8_t>> MakeScenarioChunks(const WorldSources& w, int scenario)
{
    std::map<uint32_t, std::vector<uint8_t>> chunks;
    chunks[kChunkScenarioHeader] = HeaderChunk(w, scenario);
    chunks[kChunkCommandRecords] = CommandRecordChunk();
    chunks[kChunkUnits] = UnitChunk();
    chunks[kChunkCities] = CityChunk(w);
    chunks[kChunkCityTypes] = CityTypeChunk(w);
    chunks[kChunkDistricts] = DistrictChunk(w);
    chunks[kChunkEventSaveData] = std::vector<uint8_t>(1'016, 0);
    ForceChunks(w, chunks[kChunkForces], chunks[kChunkForceSeconds]);
    chunks[kChunkGameBlock] = GameBlockChunk(w, scenario);
    chunks[kChunkArmies] = ArmyChunk();
    chunks[kChunkTroopTypes] = TroopTypeChunk(w);
    chunks[kChunkFacilitySlots] = FacilitySlotChunk(w);
    chunks[kChunkFacilityDesigns] = DesignChunk(w);
    chunks[kChunkItems] = ItemChunk(w);
    chunks[kChunkKingdoms] = KingdomChunk(w);
    chunks[kChunkPersons] = PersonChunk(w);
    chunks[kChunkResults] = ResultChunk();
    chunks[kChunkSkills] = NamedChunk(w.skills, 20, 136, 32, 6);
    chunks[kChunkRecollections] = RecollectionChunk();
    chunks[kChunkRanks] = RankChunk(w);
    chunks[kChunkTechnologies] = TechnologyChunk(w);
    chunks[kChunkSecretStrategies] = SecretStrategyChunk(w);
    chunks[kChunkTactics] = TacticsChunk(w);
    chunks[kChunkRecollectionKinds] = RecollectionKindChunk(w);
    chunks[kChunkNameParts] = NamePartChunk(w);
    chunks[kChunkPetitions] = PetitionChunk(w);
    return chunks;
}

std::vector<uint8_t> MakeAdjustParamBlock(const WorldSources& w)
{
    CRecordBlock b(kAdjustParamCount, 8);
    for (const SourceRow& row : w.balance.rows) {
        const int i = int(w.balance.Int(row, "id"));
        b.SetWord(i, 0, uint32_t(i));
        b.SetWord(i, 1, uint32_t(w.balance.Int(row, "value")));
    }
    return b.Bytes();
}

} // namespace qvtool
