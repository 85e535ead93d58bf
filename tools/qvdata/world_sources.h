#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/qvdata/hop_table.h"
#include "tools/qvdata/source_table.h"

namespace qvtool {

// Every source table of the default world, loaded and checked against each other.
struct WorldSources {
    CSourceTable scenarios;
    CSourceTable cities;
    CSourceTable cityTypes;
    CSourceTable districts;
    CSourceTable forces;
    CSourceTable kingdoms;
    CSourceTable persons;
    CSourceTable newOfficers;
    CSourceTable skills;
    CSourceTable designs;
    CSourceTable troopTypes;
    CSourceTable ranks;
    CSourceTable items;
    CSourceTable recollectionKinds;
    CSourceTable nameParts;
    CSourceTable petitions;
    CSourceTable technologies;
    CSourceTable secretStrategies;
    CSourceTable tactics;
    CSourceTable duelCards;
    CSourceTable balance;
};

// The table formats, by table name ("cities", "persons", ...).
const std::vector<TableSchema>& WorldTableSchemas();
const TableSchema* FindWorldTableSchema(const std::string& name);

// Loads data/<table>.tsv for every table, then checks ids across tables and the world's own rules
// (links both ways, rulers in their force, governors in their city, ...).
bool LoadWorldSources(const std::string& folder, WorldSources& world, SourceError& error);
bool CheckWorldRules(const WorldSources& world, SourceError& error);

// The world of one scenario: the shared tables with the scenario's own folder, <folder>/scenario<n>/,
// laid over them, and checked as a whole like the shared world. There a forces or districts table
// replaces the shared one; a cities, persons or items table names rows by id, and the columns its
// header gives replace those cells of the shared row (a new id needs every required column). The
// columns the shared pictures, faces and biographies are drawn from (names, map sites, links, faces)
// are not laid over. Without a folder the scenario is the shared world.
bool LoadScenarioWorld(const std::string& folder, const WorldSources& shared, int scenario, WorldSources& world,
                       SourceError& error);

CityLinks GetCityLinks(const WorldSources& world);

// Scenario chunks by id, each the record block the game reads, written through the world's own
// setters into a world object of its own. A source value the world would store differently is
// refused with its file, line and field.
bool MakeScenarioChunks(const WorldSources& world, int scenario, std::map<uint32_t, std::vector<uint8_t>>& chunks,
                        SourceError& error);
// The same for callers that know the sources are sound; empty when a value is refused.
std::map<uint32_t, std::vector<uint8_t>> MakeScenarioChunks(const WorldSources& world, int scenario);

// The default new-officer file: persons 1000..1299 with the special officers of new_officers.tsv.
bool MakeNewOfficerFileBytes(const WorldSources& world, std::vector<uint8_t>& bytes, SourceError& error);

// The 518 balance parameters, 8 bytes each: the index and the value.
std::vector<uint8_t> MakeAdjustParamBlock(const WorldSources& world);

} // namespace qvtool
