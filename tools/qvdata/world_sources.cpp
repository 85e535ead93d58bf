#include "tools/qvdata/world_sources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace qvtool {

namespace {

struct TableSlot {
    const char* name;
    CSourceTable WorldSources::*table;
};

constexpr TableSlot kTables[] = {
    {"scenarios", &WorldSources::scenarios},
    {"cities", &WorldSources::cities},
    {"city_types", &WorldSources::cityTypes},
    {"districts", &WorldSources::districts},
    {"forces", &WorldSources::forces},
    {"kingdoms", &WorldSources::kingdoms},
    {"persons", &WorldSources::persons},
    {"new_officers", &WorldSources::newOfficers},
    {"skills", &WorldSources::skills},
    {"designs", &WorldSources::designs},
    {"troop_types", &WorldSources::troopTypes},
    {"ranks", &WorldSources::ranks},
    {"items", &WorldSources::items},
    {"recollection_kinds", &WorldSources::recollectionKinds},
    {"name_parts", &WorldSources::nameParts},
    {"petitions", &WorldSources::petitions},
    {"technologies", &WorldSources::technologies},
    {"secret_strategies", &WorldSources::secretStrategies},
    {"tactics", &WorldSources::tactics},
    {"duel_cards", &WorldSources::duelCards},
    {"balance", &WorldSources::balance},
};

constexpr int kStatusServing = 3;
constexpr int kStatusCaptive = 4;
constexpr int kStatusDead = 5;
constexpr int kStatusNotTakingPart = 5;
constexpr int kMaxDistrictsPerForce = 4;

bool Fail(SourceError& error, const CSourceTable& t, const SourceRow& row, const char* field, const std::string& m)
{
    error = t.ErrorAt(row, field, m);
    return false;
}

bool CheckLinks(const WorldSources& w, SourceError& error)
{
    // Each row's own faults first, so a broken row is named rather than its neighbours.
    for (const SourceRow& row : w.cities.rows) {
        std::set<int64_t> seen;
        for (int64_t to : w.cities.List(row, "links")) {
            if (to == w.cities.Int(row, "id")) {
                return Fail(error, w.cities, row, "links", "a city cannot link to itself");
            }
            if (!seen.insert(to).second) {
                return Fail(error, w.cities, row, "links", "city " + std::to_string(to) + " is linked twice");
            }
        }
    }
    for (const SourceRow& row : w.cities.rows) {
        const int64_t id = w.cities.Int(row, "id");
        const std::vector<int64_t>& links = w.cities.List(row, "links");
        for (int64_t to : links) {
            const SourceRow* other = w.cities.Find(to);
            const std::vector<int64_t>& back = w.cities.List(*other, "links");
            if (std::find(back.begin(), back.end(), id) == back.end()) {
                return Fail(error, w.cities, row, "links",
                            "city " + std::to_string(to) + " does not link back to city " + std::to_string(id));
            }
        }
        if (int64_t(w.cities.List(row, "facilities").size()) > w.cities.Int(row, "slots")) {
            return Fail(error, w.cities, row, "facilities", "more facilities than the city's slots");
        }
    }
    return true;
}

// A battle takes its gates from the first city naming its map, so every map belongs to one city.
bool CheckBattleMaps(const WorldSources& w, SourceError& error)
{
    std::map<int64_t, int64_t> owner;
    for (const SourceRow& row : w.cities.rows) {
        const int64_t id = w.cities.Int(row, "id");
        const std::vector<int64_t>& links = w.cities.List(row, "links");
        const std::vector<int64_t>& from = w.cities.List(row, "approach_from");
        for (size_t k = 0; k < from.size(); ++k) {
            if (std::find(links.begin(), links.end(), from[k]) == links.end()) {
                return Fail(error, w.cities, row, "approach_from",
                            "city " + std::to_string(from[k]) + " is not a neighbour of city " + std::to_string(id));
            }
            if (std::find(from.begin(), from.begin() + long(k), from[k]) != from.begin() + long(k)) {
                return Fail(error, w.cities, row, "approach_from",
                            "city " + std::to_string(from[k]) + " is named twice");
            }
        }
        const int64_t approach = w.cities.Int(row, "approach_map");
        if ((approach >= 0) != !from.empty()) {
            return Fail(error, w.cities, row, "approach_map", "an approach map and its approach cities go together");
        }
        for (const char* field : {"defence_map", "approach_map"}) {
            const int64_t map = w.cities.Int(row, field);
            if (map < 0) {
                continue;
            }
            if (!owner.emplace(map, id).second) {
                return Fail(error, w.cities, row, field,
                            "battle map " + std::to_string(map) + " is already city " + std::to_string(owner[map]) +
                                "'s");
            }
        }
    }
    return true;
}

bool ListsTroopType(const WorldSources& w, const SourceRow& tactic, int64_t troop)
{
    const std::vector<int64_t>& troops = w.tactics.List(tactic, "troop_types");
    return std::find(troops.begin(), troops.end(), troop) != troops.end();
}

// A troop type no tactic lists (siege) keeps whatever tactic the row names: it is never used.
bool TroopTypeHasTactics(const WorldSources& w, int64_t troop)
{
    return std::any_of(w.tactics.rows.begin(), w.tactics.rows.end(),
                       [&](const SourceRow& tactic) { return ListsTroopType(w, tactic, troop); });
}

bool CheckPersons(const WorldSources& w, SourceError& error)
{
    for (const SourceRow& row : w.persons.rows) {
        const int64_t troop = w.persons.Int(row, "troop_type");
        const SourceRow* tactic = w.tactics.Find(w.persons.Int(row, "tactic"));
        if (tactic != nullptr && !ListsTroopType(w, *tactic, troop) && TroopTypeHasTactics(w, troop)) {
            return Fail(error, w.persons, row, "tactic",
                        "tactic " + w.tactics.Text(*tactic, "name") + " may not be used by troop type " +
                            std::to_string(troop));
        }
        const int64_t status = w.persons.Int(row, "status");
        const int64_t district = w.persons.Int(row, "district");
        const int64_t city = w.persons.Int(row, "city");
        if (w.persons.Int(row, "debut") < w.persons.Int(row, "birth") ||
            w.persons.Int(row, "death") < w.persons.Int(row, "birth")) {
            return Fail(error, w.persons, row, "debut", "debut and death must not come before birth");
        }
        if (status == kStatusServing || status == kStatusCaptive) {
            if (district < 0) {
                return Fail(error, w.persons, row, "district", "a serving officer or captive needs a district");
            }
        } else if (district >= 0) {
            return Fail(error, w.persons, row, "district", "only serving officers and captives belong to a district");
        }
        if (status != kStatusDead && status != 6 && city < 0) {
            return Fail(error, w.persons, row, "city", "a living person needs a city");
        }
        if (status == kStatusServing) {
            const SourceRow* c = w.cities.Find(city);
            if (w.cities.Int(*c, "district") != district) {
                return Fail(error, w.persons, row, "city",
                            "city " + std::to_string(city) + " is not in the officer's district " +
                                std::to_string(district));
            }
        }
        const int64_t id = w.persons.Int(row, "id");
        for (const char* field : {"father", "mother", "sworn"}) {
            if (w.persons.Int(row, field) == id && std::string(field) != "sworn") {
                return Fail(error, w.persons, row, field, "a person cannot be his own parent");
            }
        }
    }
    return true;
}

const SourceRow* ServingIn(const WorldSources& w, int64_t person, int64_t district)
{
    const SourceRow* p = w.persons.Find(person);
    if (p == nullptr || w.persons.Int(*p, "status") != kStatusServing || w.persons.Int(*p, "district") != district) {
        return nullptr;
    }
    return p;
}

bool CheckOffices(const WorldSources& w, SourceError& error)
{
    for (const SourceRow& row : w.districts.rows) {
        const int64_t commander = w.districts.Int(row, "commander");
        if (commander >= 0 && ServingIn(w, commander, w.districts.Int(row, "id")) == nullptr) {
            return Fail(error, w.districts, row, "commander",
                        "person " + std::to_string(commander) + " does not serve in this district");
        }
        const std::vector<int64_t>& permits = w.districts.List(row, "permits");
        if (!permits.empty() && permits.size() != 8) {
            return Fail(error, w.districts, row, "permits", "give all eight permission flags or none");
        }
    }
    for (const SourceRow& row : w.forces.rows) {
        const int64_t force = w.forces.Int(row, "id");
        int districts = 0;
        bool rulerInForce = false;
        for (const SourceRow& d : w.districts.rows) {
            if (w.districts.Int(d, "force") == force) {
                ++districts;
                rulerInForce |= ServingIn(w, w.forces.Int(row, "ruler"), w.districts.Int(d, "id")) != nullptr;
            }
        }
        if (districts == 0 || districts > kMaxDistrictsPerForce) {
            return Fail(error, w.forces, row, "id",
                        "a force needs 1 to 4 districts, this one has " + std::to_string(districts));
        }
        if (!rulerInForce) {
            return Fail(error, w.forces, row, "ruler", "the ruler does not serve in a district of this force");
        }
        // A treaty binds two forces both ways for the same months: each side must name the other.
        static constexpr const char* kTreaties[][2] = {{"ally", "alliance_months"}, {"truce", "ceasefire_months"}};
        for (const auto& [partnerField, monthsField] : kTreaties) {
            const int64_t partner = w.forces.Int(row, partnerField);
            const int64_t months = w.forces.Int(row, monthsField);
            if ((partner < 0) != (months == 0)) {
                return Fail(error, w.forces, row, monthsField, "give the partner and its months together");
            }
            if (partner < 0) {
                continue;
            }
            if (partner == force) {
                return Fail(error, w.forces, row, partnerField, "a force cannot make a treaty with itself");
            }
            const SourceRow* other = nullptr;
            for (const SourceRow& r : w.forces.rows) {
                other = w.forces.Int(r, "id") == partner ? &r : other;
            }
            if (other == nullptr || w.forces.Int(*other, partnerField) != force ||
                w.forces.Int(*other, monthsField) != months) {
                return Fail(error, w.forces, row, partnerField,
                            "force " + std::to_string(partner) + " must name this force back with the same months");
            }
        }
    }
    for (const SourceRow& row : w.cities.rows) {
        const int64_t governor = w.cities.Int(row, "governor");
        if (governor < 0) {
            continue;
        }
        const SourceRow* p = ServingIn(w, governor, w.cities.Int(row, "district"));
        if (p == nullptr || w.persons.Int(*p, "city") != w.cities.Int(row, "id")) {
            return Fail(error, w.cities, row, "governor",
                        "person " + std::to_string(governor) + " does not serve in this city");
        }
    }
    return true;
}

std::map<std::string, const CSourceTable*> TablesByName(const WorldSources& world)
{
    std::map<std::string, const CSourceTable*> byName;
    for (const TableSlot& slot : kTables) {
        byName[slot.name] = &(world.*slot.table);
    }
    return byName;
}

// How a scenario's own table is laid over the shared one; the columns that stay shared.
struct OverlaySlot {
    const char* name;
    bool replaces;
    std::vector<std::string> shared;
};

const OverlaySlot* FindOverlaySlot(const std::string& name)
{
    static const OverlaySlot kOverlays[] = {
        {"forces", true, {}},
        {"districts", true, {}},
        {"cities",
         false,
         {"name", "reading", "x", "y", "region", "links", "defence_map", "approach_map", "approach_from"}},
        {"persons", false, {"surname", "given", "reading", "courtesy", "courtesy_reading", "sex", "face", "birth"}},
        {"items", false, {"name", "reading"}},
    };
    for (const OverlaySlot& slot : kOverlays) {
        if (name == slot.name) {
            return &slot;
        }
    }
    return nullptr;
}

bool LayOver(CSourceTable& table, const CSourceTable& over, const OverlaySlot& slot, SourceError& error)
{
    const TableSchema& schema = *table.schema;
    for (size_t c = 0; c < schema.columns.size(); ++c) {
        const std::vector<std::string>& shared = slot.shared;
        if (over.named[c] && std::find(shared.begin(), shared.end(), schema.columns[c].name) != shared.end()) {
            error = {over.path, 0, schema.columns[c].name, "this column is shared by every scenario"};
            return false;
        }
    }
    for (const SourceRow& row : over.rows) {
        SourceRow laid = row;
        laid.path = over.path;
        const SourceRow* base = table.Find(row.cells[0].value);
        if (base == nullptr) {
            for (size_t c = 0; c < schema.columns.size(); ++c) {
                if (!over.named[c] && schema.columns[c].required) {
                    return Fail(error, over, row, schema.columns[c].name.c_str(),
                                "a row the shared table lacks needs every required column");
                }
            }
            table.rows.push_back(std::move(laid));
            continue;
        }
        for (size_t c = 0; c < schema.columns.size(); ++c) {
            if (!over.named[c]) {
                laid.cells[c] = base->cells[c];
            }
        }
        *std::find_if(table.rows.begin(), table.rows.end(), [base](const SourceRow& r) { return &r == base; }) =
            std::move(laid);
    }
    std::sort(table.rows.begin(), table.rows.end(),
              [](const SourceRow& a, const SourceRow& b) { return a.cells[0].value < b.cells[0].value; });
    return true;
}

} // namespace

bool LoadScenarioWorld(const std::string& folder, const WorldSources& shared, int scenario, WorldSources& world,
                       SourceError& error)
{
    namespace fs = std::filesystem;
    world = shared;
    const fs::path own = fs::path(folder) / ("scenario" + std::to_string(scenario));
    std::error_code ec;
    if (!fs::is_directory(own, ec)) {
        return true;
    }
    for (const auto& entry : fs::directory_iterator(own, ec)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".tsv" && FindOverlaySlot(name) == nullptr) {
            error = {entry.path().string(), 0, "", "table " + name + " is shared by every scenario"};
            return false;
        }
    }
    for (const TableSlot& slot : kTables) {
        const OverlaySlot* overlay = FindOverlaySlot(slot.name);
        if (overlay == nullptr || !fs::exists(own / (std::string(slot.name) + ".tsv"), ec)) {
            continue;
        }
        CSourceTable& table = world.*slot.table;
        if (overlay->replaces) {
            if (!LoadSourceTable(own.string(), *table.schema, table, error)) {
                return false;
            }
            continue;
        }
        CSourceTable over;
        if (!LoadSourceTable(own.string(), *table.schema, over, error, true) ||
            !LayOver(table, over, *overlay, error)) {
            return false;
        }
    }
    return CheckReferences(TablesByName(world), error) && CheckWorldRules(world, error);
}

bool LoadWorldSources(const std::string& folder, WorldSources& world, SourceError& error)
{
    for (const TableSlot& slot : kTables) {
        if (!LoadSourceTable(folder, *FindWorldTableSchema(slot.name), world.*slot.table, error)) {
            return false;
        }
    }
    return CheckReferences(TablesByName(world), error) && CheckWorldRules(world, error);
}

bool CheckWorldRules(const WorldSources& world, SourceError& error)
{
    if (world.scenarios.Find(0) == nullptr) {
        error = {world.scenarios.path, 0, "id", "scenario 0, the base every game loads first, is missing"};
        return false;
    }
    for (const SourceRow& row : world.items.rows) {
        const bool held = world.items.Int(row, "holder") >= 0;
        const bool lying = world.items.Int(row, "city") >= 0;
        if (world.items.Int(row, "special") != 0) {
            // A special treasure waits outside the world until a new game lets it in.
            if (held || lying) {
                error = world.items.ErrorAt(row, held ? "holder" : "city",
                                            "a special treasure is neither held nor lying anywhere at the start");
                return false;
            }
            continue;
        }
        if (held == lying) {
            error = world.items.ErrorAt(row, held ? "city" : "holder",
                                        "an item is either held by a person or lies in a city");
            return false;
        }
    }
    for (const SourceRow& row : world.newOfficers.rows) {
        const CSourceTable& t = world.newOfficers;
        // The registration at game start places them; until then they take no part.
        if (t.Int(row, "status") != kStatusNotTakingPart || t.Int(row, "district") != -1 || t.Int(row, "city") != -1) {
            return Fail(error, t, row, "status", "a new officer starts with status 5, no district and no city");
        }
        if (t.Int(row, "debut") < t.Int(row, "birth") || t.Int(row, "death") < t.Int(row, "birth")) {
            return Fail(error, t, row, "debut", "debut and death must not come before birth");
        }
    }
    return CheckLinks(world, error) && CheckBattleMaps(world, error) && CheckPersons(world, error) &&
           CheckOffices(world, error);
}

CityLinks GetCityLinks(const WorldSources& world)
{
    CityLinks links;
    for (auto& row : links) {
        row.fill(-1);
    }
    for (const SourceRow& row : world.cities.rows) {
        const std::vector<int64_t>& l = world.cities.List(row, "links");
        for (size_t i = 0; i < l.size(); ++i) {
            links[size_t(world.cities.Int(row, "id"))][i] = int(l[i]);
        }
    }
    return links;
}

} // namespace qvtool
