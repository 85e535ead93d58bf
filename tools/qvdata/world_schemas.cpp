// The columns of every world table. Ranges are those of the record fields the values go to.
#include "tools/qvdata/world_sources.h"

namespace qvtool {

namespace {

// Bounds a city's troops and its wounded separately; nothing in the schema ties one to the other.
constexpr int64_t kMaxTroops = 1'000'000;

TableSchema ScenariosSchema()
{
    // The highest id stands twice in a schema, as the upper bound of the id column and again after
    // the column list, so both must change together. A column that holds another table's id also
    // names that table, and Opt carries the value used as the column's default.
    return {"scenarios",
            // The header keeps 20 bytes of title and 466 of description; a card shows 14 bytes of title.
            {Int("id", 0, 15), Text("title", 14), Int("start_year", 0, 1023), Int("start_month", 0, 11),
             Opt(Int("seed", 0, 0xFFFF), 1), Opt(Int("emperor", -1, 999, "persons"), -1),
             Opt(Int("all_officers", 0, 1), 0), Text("description", 466, false)},
            15,
            false};
}

TableSchema CitiesSchema()
{
    // The facilities list holds up to 12 designs, the same as the largest slots value, but a city
    // with fewer slots is not held to its own number here. Gates, pass and approach map use -1 for
    // none, since 0 is a valid value for them.
    return {"cities",
            {Int("id", 0, 39), Text("name", 6), Text("reading", 12, false), Int("x", 0, 639), Int("y", 0, 479),
             Int("region", 0, 5), Opt(Int("province", 0, 31), 0), Opt(Int("capital", 0, 1), 0),
             Int("type", 0, 4, "city_types"), Int("slots", 0, 12), Int("district", -1, 39, "districts"),
             Opt(Int("governor", -1, 999, "persons"), -1), Int("troops", 0, kMaxTroops),
             Opt(Int("wounded", 0, kMaxTroops), 0), Opt(Int("rams", 0, 500), 0), Opt(Int("catapults", 0, 500), 0),
             Opt(Int("gate1", -1, 800), -1), Opt(Int("gate2", -1, 800), -1), Opt(Int("gate3", -1, 800), -1),
             Opt(Int("pass", -1, 1200), -1),
             // The battle maps (field maps 0..44): where the city is defended, and where an army coming
             // from one of the approach sources is met instead.
             Int("defence_map", 0, 44), Opt(Int("approach_map", -1, 44), -1), List("approach_from", 0, 39, 3, "cities"),
             Opt(Int("output_a", 0, 1), 0), Opt(Int("output_b", 0, 1), 0), List("links", 0, 39, 6, "cities"),
             List("facilities", 0, 39, 12, "designs")},
            39,
            true};
}

TableSchema CityTypesSchema()
{
    // The ids 0 to 4 are the same range as the type column of the cities table; a new type needs
    // both widened.
    return {"city_types",
            {Int("id", 0, 4), Text("name", 19), Int("gold_bonus", -100, 1000), Int("food_bonus", -100, 1000),
             Int("recruit_bonus", -100, 1000), Text("description", 79)},
            4,
            true};
}

TableSchema DistrictsSchema()
{
    // The force column starts at 0, so a district must belong to a force, while the commander may
    // be -1. The permits are a list of up to eight 0 or 1 values, not ids of a table.
    return {"districts",
            {Int("id", 0, 39), Int("force", 0, 39, "forces"), Int("commander", -1, 999, "persons"),
             Int("gold", 0, 10'000'000), Int("food", 0, 10'000'000), Opt(Int("attack_policy", 0, 2), 0),
             Opt(Int("attack_target", -1, 39, "cities"), -1), Opt(Int("transport_policy", 0, 2), 0),
             Opt(Int("transport_target", -1, 39, "cities"), -1), List("permits", 0, 1, 8)},
            39,
            false};
}

TableSchema ForcesSchema()
{
    // A ruler is required, but kingdom may be -1. The treaty defaults, partner -1 with 0 months,
    // describe a force that opens with no treaty.
    return {"forces",
            {Int("id", 0, 39), Int("ruler", 0, 999, "persons"), Int("kingdom", -1, 36, "kingdoms"),
             Int("fame", 0, 9'999), Int("colour", 0, 127), Opt(Int("tech_cap", 0, 100), 5),
             Opt(Int("impression", 0, 100), 50),
             // A treaty the scenario opens with: the partner force and the months left (both sides alike).
             Opt(Int("ally", -1, 39, "forces"), -1), Opt(Int("alliance_months", 0, 60), 0),
             Opt(Int("truce", -1, 39, "forces"), -1), Opt(Int("ceasefire_months", 0, 60), 0)},
            39,
            false};
}

TableSchema KingdomsSchema()
{
    // The last id, 36, is also the upper bound of the kingdom column in the forces table.
    return {"kingdoms",
            {Int("id", 0, 36), Text("name", 4), Text("reading", 4, false), Text("description", 61, false),
             Opt(Int("kin", -1, 4'095), -1)},
            36,
            false};
}

// The byte positions fit the text lengths with one byte to spare after each: 4 + 4 + 1 = 9 for the
// reading and 9 + 6 + 1 = 16 for the description. The bound 19 is repeated in the skill columns of
// other tables, so a twentieth id means changing those too.
TableSchema SkillsSchema()
{
    // Name, reading and description fill the record's fields at bytes 4, 9 and 16.
    return {"skills", {Int("id", 0, 19), Text("name", 4), Text("reading", 6), Text("description", 60)}, 19, true};
}

TableSchema TroopTypesSchema()
{
    // The upper bounds 127, 255, 2'047 and 262'143 are the largest unsigned values of 7, 8, 11 and
    // 18 bits; raising one means the record field must be wider as well.
    return {"troop_types",
            {Int("id", 0, 4), Text("name", 4), Text("reading", 14, false), Opt(Int("attack", 0, 2'047), 0),
             Opt(Int("indirect", 0, 2'047), 0), Opt(Int("destruction", 0, 2'047), 0), Opt(Int("defence", 0, 2'047), 0),
             Opt(Int("mobility", 0, 127), 0), Opt(Int("range", 0, 255), 0), Opt(Int("first_strike", 0, 262'143), 0),
             Opt(Int("interval", 0, 262'143), 0), Opt(Int("volley", 0, 262'143), 0), Text("description", 51, false)},
            4,
            true};
}

TableSchema DesignsSchema()
{
    // Kind, output and ability are written out even when they are -1, while the two skills default
    // to it. Level starts at 1, so 0 is out of range.
    return {"designs",
            {Int("id", 0, 39), Text("name", 6), Text("reading", 12, false), Int("kind", -1, 7), Int("level", 1, 5),
             Int("cost", 0, 32'767), Int("output", -1, 3), Int("base_output", 0, 16'383), Int("ability", -1, 7),
             Opt(Int("skill1", -1, 19, "skills"), -1), Opt(Int("skill2", -1, 19, "skills"), -1),
             Text("description", 51, false)},
            39,
            true};
}

// The person columns; the special officers of the default new-officer file use them too.
TableSchema PersonColumnsSchema(const char* name, int firstId, int lastId)
{
    // firstId narrows only the id column; lastId also becomes the highest id of the table. The
    // four abilities start at 1, not 0. Columns that point to persons stop at 999, so a higher id
    // can exist in the table but cannot be named as kin, spouse or liked person. The skills list
    // has room for all 20 skill ids.
    return {name,
            {Int("id", firstId, lastId),
             Text("surname", 4),
             Text("given", 4),
             Text("reading", 24),
             Text("courtesy", 4, false),
             Text("courtesy_reading", 12, false),
             Int("sex", 0, 1),
             Int("face", 0, 1'999),
             Int("birth", 0, 1'023),
             Int("debut", 0, 1'023),
             Int("death", 0, 1'023),
             Opt(Int("death_cause", 0, 1), 0),
             Int("leadership", 1, 100),
             Int("war", 1, 100),
             Int("intelligence", 1, 100),
             Int("politics", 1, 100),
             Opt(Int("troop_type", 0, 4, "troop_types"), 0),
             Opt(Int("tactic", 0, 68, "tactics"), 0),
             List("skills", 0, 19, 20, "skills"),
             Opt(Int("bravery", 0, 3), 1),
             Opt(Int("rank", -1, 81, "ranks"), -1),
             Int("status", 0, 6),
             Int("compatibility", 0, 149),
             Opt(Int("kin", -1, 999, "persons"), -1),
             Opt(Int("father", -1, 999, "persons"), -1),
             Opt(Int("mother", -1, 999, "persons"), -1),
             List("spouses", 0, 999, 3, "persons"),
             Opt(Int("sworn", -1, 999, "persons"), -1),
             List("likes", 0, 999, 5, "persons"),
             List("dislikes", 0, 999, 5, "persons"),
             Opt(Int("speech", 0, 16), 0),
             Opt(Int("voice", 0, 44), 0),
             Opt(Int("duty", 0, 4), 2),
             Opt(Int("loyalty", 0, 100), 0),
             Opt(Int("salary", 0, 5'000), 0),
             Opt(Int("joined", 0, 350), 0),
             Opt(Int("district", -1, 39, "districts"), -1),
             Opt(Int("city", -1, 39, "cities"), -1),
             Opt(Int("grade", 0, 3), 0)},
            lastId,
            false};
}

TableSchema PersonsSchema()
{
    // Room for 1500 ids, more than the 0 to 999 that the person references of the world tables
    // accept.
    return PersonColumnsSchema("persons", 0, 1499);
}

TableSchema NewOfficersSchema()
{
    // These 150 ids lie inside the range of the persons table but above 999, so person reference
    // columns cannot point to them.
    return PersonColumnsSchema("new_officers", 1150, 1299);
}

TableSchema ItemsSchema()
{
    // Effect defaults to 15, the top of its range, rather than 0. Amount spans a signed 11-bit
    // value and value a signed 8-bit one. Holder and city both default to -1, and the schema does
    // not stop a row from setting both.
    return {"items",
            {Int("id", 0, 299), Text("name", 12), Text("reading", 14, false), Int("kind", 0, 63),
             Opt(Int("effect", 0, 15), 15), Opt(Int("amount", -1'024, 1'023), 0),
             Opt(Int("skill", -1, 19, "skills"), -1), Opt(Int("value", -128, 127), 0),
             Opt(Int("holder", -1, 999, "persons"), -1), Opt(Int("city", -1, 39, "cities"), -1),
             Opt(Int("special", 0, 1), 0), Opt(Int("picture", -1, 178), -1)},
            299,
            false};
}

TableSchema RecollectionKindsSchema()
{
    // Limit has no default and starts at 1, so a kind with a limit of 0 is out of range. Portrait
    // defaults to 1, unlike the other two flags.
    return {"recollection_kinds",
            {Int("id", 0, 99), Text("name", 27), Opt(Int("category", 0, 255), 0), Int("limit", 1, 63),
             Opt(Int("keep_player", 0, 1), 0), Opt(Int("player_only", 0, 1), 0), Opt(Int("portrait", 0, 1), 1),
             Opt(Int("score", -512, 511), 0), Opt(Int("picture", -1, 510), -1)},
            99,
            false};
}

TableSchema NamePartsSchema()
{
    // Surname and given are separate flags, as are male and female, so one part can serve in both
    // roles and for both sexes.
    return {"name_parts",
            {Int("id", 0, 399), Text("name", 4), Text("reading", 14, false), Int("surname", 0, 1), Int("given", 0, 1),
             Int("male", 0, 1), Int("female", 0, 1)},
            399,
            false};
}

TableSchema PetitionsSchema()
{
    // Gold and food stop at 65'535, the largest unsigned 16-bit value. A petition without a skill
    // or an officer keeps -1, since 0 is a real id in both tables.
    return {"petitions",
            {Int("id", 0, 99), Text("title", 27), Int("ability", 0, 15), Int("fame_needed", 0, 9'999),
             Opt(Int("gold", 0, 65'535), 0), Opt(Int("food", 0, 65'535), 0), Opt(Int("difficulty", 0, 2), 0),
             Opt(Int("growth", 0, 31), 0), Opt(Int("skill", -1, 19, "skills"), -1), Opt(Int("fame_reward", 0, 511), 0),
             Opt(Int("officer", -1, 999, "persons"), -1)},
            99,
            false};
}

TableSchema RanksSchema()
{
    // The last id, 81, is also the upper bound of the rank column of persons, where -1 stands for
    // no rank.
    return {"ranks",
            {Int("id", 0, 81), Text("name", 8), Text("reading", 22, false), Int("grade", 0, 15),
             Int("troop_bonus", 0, 30'000), Int("ability_target", 0, 3), Int("ability_bonus", 0, 15),
             Opt(Int("ruler_only", 0, 1), 0)},
            81,
            false};
}

TableSchema TechnologiesSchema()
{
    // Two need and threshold pairs, each defaulting to -1 and 0, so a technology may have none,
    // one or two. The five texts are separate columns, not a list, so each keeps its own position
    // when another is empty.
    return {"technologies",
            {Int("id", 0, 21), Text("name", 8), Text("reading", 10, false), Int("kind", 0, 34),
             Opt(Int("troop_type", -1, 4), -1), Opt(Int("need1", -1, 3), -1), Opt(Int("threshold1", 0, 200), 0),
             Opt(Int("need2", -1, 3), -1), Opt(Int("threshold2", 0, 200), 0), Text("text0", 20, false),
             Text("text1", 20, false), Text("text2", 20, false), Text("text3", 20, false), Text("text4", 20, false),
             Opt(Int("shown_value", -128, 127), 0), Opt(Int("group", 0, 15), 0), Text("description", 60, false)},
            21,
            false};
}

TableSchema SecretStrategiesSchema()
{
    // Several defaults are not 0: leaving the columns out gives 6 for develop_months and
    // effect_length, 10 for command_cost and 1 for developers. Key_skill is separate from the list
    // of up to three skills, and nothing here requires it to be in that list.
    return {"secret_strategies",
            {Int("id", 0, 19), Text("name", 8), Text("reading", 9, false), Text("description", 44, false),
             Int("cost", 0, 65'535), Opt(Int("develop_months", 0, 127), 6), Opt(Int("effect_length", 0, 524'287), 6),
             Opt(Int("command_cost", 0, 511), 10), List("skills", 0, 19, 3, "skills"), Opt(Int("flag", 0, 1), 0),
             Opt(Int("developers", 1, 3), 1), Opt(Int("ai_priority", 0, 127), 0),
             Opt(Int("threat_priority", 0, 127), 0), Opt(Int("key_skill", -1, 19, "skills"), -1),
             Opt(Int("assistant", 0, 1), 0)},
            19,
            true};
}

TableSchema TacticsSchema()
{
    // The effect columns span a signed 20-bit value. Of the three area columns only the distance
    // may be negative. The troop list accepts ids 0 to 2, although the troop_types table goes up
    // to 4.
    return {"tactics",
            {Int("id", 0, 68), Text("name", 10), Text("reading", 14, false), Text("description", 65, false),
             Opt(Int("base_effect", -524'288, 524'287), 0), Opt(Int("coefficient", -524'288, 524'287), 0),
             Opt(Int("scales_with", 0, 3), 3), Opt(Int("damage_factor", -128, 127), 0), Opt(Int("command", 0, 511), 10),
             Opt(Int("area_height", 0, 32'766), 0), Opt(Int("area_width", 0, 32'766), 0),
             Opt(Int("area_distance", -32'766, 32'766), 0), List("troop_types", 0, 2, 3, "troop_types")},
            68,
            false};
}

TableSchema DuelCardsSchema()
{
    // Strength is a list of up to eight values and may be negative; class spans a signed 5-bit
    // value.
    return {"duel_cards",
            {Int("id", 0, 7), Text("name", 20, false), Int("class", -16, 15), List("strength", -9999, 9999, 8)},
            7,
            false};
}

TableSchema BalanceSchema()
{
    // The value may be any 32-bit signed integer, so the schema's range cannot catch an
    // implausible setting; the meaning column is there for the reader.
    return {"balance", {Int("id", 0, 517), Int("value", INT32_MIN, INT32_MAX), Text("meaning", 600, false)}, 517, true};
}

std::vector<TableSchema> MakeSchemas()
{
    // A new table must be added here too: the lookup by name searches this list and nothing else.
    return {ScenariosSchema(),   CitiesSchema(),       CityTypesSchema(),         DistrictsSchema(), ForcesSchema(),
            KingdomsSchema(),    SkillsSchema(),       TroopTypesSchema(),        DesignsSchema(),   PersonsSchema(),
            NewOfficersSchema(), ItemsSchema(),        RecollectionKindsSchema(), NamePartsSchema(), PetitionsSchema(),
            RanksSchema(),       TechnologiesSchema(), SecretStrategiesSchema(),  TacticsSchema(),   DuelCardsSchema(),
            BalanceSchema()};
}

} // namespace

const std::vector<TableSchema>& WorldTableSchemas()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // callers. Being const, the list cannot grow and move its elements.
    static const std::vector<TableSchema> schemas = MakeSchemas();
    return schemas;
}

// Looks a table up by its exact, case-sensitive name with a plain walk over the list.
const TableSchema* FindWorldTableSchema(const std::string& name)
{
    for (const TableSchema& schema : WorldTableSchemas()) {
        if (schema.name == name) {
            // Points into the shared list, so the caller must not delete it and may keep it.
            return &schema;
        }
    }
    // An unknown name gives null, which the caller has to check before use.
    return nullptr;
}

} // namespace qvtool
