/*
 * Turns four commented text tables into little-endian binary tables, one resource each. Rows are
 * read with their line numbers, checked for range and repeats, and written into zeroed buffers at
 * a place computed from their keys, so the order of the rows does not matter and a key left out
 * keeps its default. The route points get a second check against the field maps: gates must be met
 * on the right face and each way must lead out of the defender's camp. The results enter the
 * caller's map only after every table has passed.
 */
#include "tools/qvdata/battle_ai_tables.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "battle/sim/map/battle_grid.h"
#include "host/bytes.h"
#include "tools/qvdata/battle_maps.h"

namespace qvtool {

namespace {

constexpr int kFieldRecords = 30; // fields 1-27 and the special fields s1-s3
constexpr int kOrdinaryFields = 27;
constexpr int kMapRecordBytes = 60;
constexpr int kTactics = 69;
constexpr int kTacticChecks = 24;
constexpr uint32_t kKnownMapFlags = 0x7;
constexpr int kRoutePoints = 10;
constexpr int kRoutePointBytes = 60;
constexpr uint32_t kKnownRouteFlags = 0xfff; // the run-time bits are the game's own
constexpr int kNoPoint = 255;

// The lines of a source without comments, each with its line number.
bool ReadRows(const std::string& path, const std::string& name, std::vector<std::pair<int, std::string>>& rows,
              std::string& error)
{
    // Blank and comment-only lines are dropped but still counted, so the numbers in error messages
    // match the source. Rows are appended, which is why a caller that reuses the vector clears it
    // first.
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + name;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            rows.emplace_back(number, line);
        }
    }
    return true;
}

// Base 0 lets a cell be decimal, hexadecimal (0x1f) or octal (010 reads as 8). The whole cell must
// be used up, so 12x is refused; a cell that is no number or overflows throws in stoll and also
// ends as false.
bool ReadInt(std::istringstream& cells, long long& out)
{
    std::string cell;
    if (!(cells >> cell)) {
        return false;
    }
    size_t used = 0;
    try {
        out = std::stoll(cell, &used, 0);
    } catch (...) {
        return false;
    }
    return used == cell.size();
}

// A row of exactly n whole numbers.
template <size_t n> bool ReadInts(const std::string& text, long long (&out)[n])
{
    std::istringstream cells(text);
    for (long long& v : out) {
        if (!ReadInt(cells, v)) {
            return false;
        }
    }
    // Anything left after the last number makes the row too long.
    std::string rest;
    return !(cells >> rest);
}

// Record index of a field name: 1..27, or s1..s3; -1 for anything else.
int FieldRecord(const std::string& field)
{
    // The special fields follow the ordinary ones: s1 is record 27 and s3 record 29, while field
    // 27 is record 26. The limit of three digits keeps stoi from overflowing.
    if (field.size() == 2 && field[0] == 's' && field[1] >= '1' && field[1] <= '3') {
        return kOrdinaryFields + (field[1] - '1');
    }
    if (!field.empty() && field.find_first_not_of("0123456789") == std::string::npos && field.size() < 4) {
        const int n = std::stoi(field);
        return n >= 1 && n <= kOrdinaryFields ? n - 1 : -1;
    }
    return -1;
}

// Eight bytes written as "a,b,c,d,e,f,g,h".
bool ReadBytes8(std::istringstream& cells, uint8_t* out)
{
    std::string cell;
    if (!(cells >> cell)) {
        return false;
    }
    std::istringstream items(cell);
    std::string item;
    int n = 0;
    while (std::getline(items, item, ',')) {
        // The count is tested before the byte is stored, so a ninth item cannot write past out. On
        // failure out may already hold the first items.
        if (n >= 8 || item.empty() || item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        const int v = std::stoi(item);
        if (v > 255) {
            return false;
        }
        out[n++] = uint8_t(v);
    }
    return n == 8;
}

constexpr int kCampNear = 6; // cells from a camp's centre that count as at the camp

struct Cell {
    int x = 0, y = 0;
};

// The squared distance is enough, as distances are only compared with each other, and it keeps the
// arithmetic in whole numbers.
int Distance2(Cell a, Cell b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The defender walks each way of a field out of its camp, the attacker the other way in: a way must
// start at the defender's camp and lead ever farther from it, ending nearer the attacker's camp
// than it starts. rows holds the source line of each point given (0 none).
bool CheckWays(const std::string& name, const std::string& sourceDir, const std::vector<uint8_t>& points,
               const std::vector<int>& rows, std::string& error)
{
    std::map<int, BattleFieldSource> fields;
    if (!ReadBattleFieldSources(sourceDir, fields, error)) {
        return false;
    }
    for (int record = 0; record < kFieldRecords; ++record) {
        // The map sources are keyed from 1, with the special fields after the ordinary ones, so
        // record 0 is field 1 and record 27 is s1 under key 28.
        const auto field = fields.find(record + 1);
        if (field == fields.end()) {
            continue;
        }
        const BattleMapSource& map = field->second.source;
        const int attacker = AttackerSlot(map, field->second.reversed);
        // camp[0] is the defender's and camp[1] the attacker's. A headquarters is given by its
        // top-left corner and covers 8 x 8 cells, so adding 4 gives its middle.
        const Cell camp[2] = {{map.hq[1 - attacker][0] + 4, map.hq[1 - attacker][1] + 4},
                              {map.hq[attacker][0] + 4, map.hq[attacker][1] + 4}};
        // A gate is met on one face only, its west face when its way in runs east or west and its
        // north face when it runs south or north: its way in must run east or south, through a wall
        // that runs across it, away from the attacker's camp.
        std::unique_ptr<BattleMapLayout> layout;
        const auto isWall = [&layout](int x, int y) {
            return x >= 0 && y >= 0 && x < 258 && y < 256 &&
                   (GetTerrainClass(layout->types[x][y]).flags & kCellWall) != 0;
        };
        for (int i = 0; i < kRoutePoints; ++i) {
            const size_t at = size_t(record) * kRoutePoints + size_t(i);
            const uint8_t* p = points.data() + at * kRoutePointBytes;
            const Cell cell{int(host::ReadLE32(p)), int(host::ReadLE32(p + 4))};
            const int facing = int(host::ReadLE32(p + 52));
            for (const auto& gate : map.gates) {
                // A gate covers 2 x 2 cells; a point on any of the four is a point at that gate.
                // Points without a source row are skipped.
                if (rows[at] == 0 || cell.x < gate.x || cell.x > gate.x + 1 || cell.y < gate.y || cell.y > gate.y + 1) {
                    continue;
                }
                const std::string where = name + ":" + std::to_string(rows[at]) + ": the gate at " +
                                          std::to_string(gate.x) + "," + std::to_string(gate.y) + " of field " +
                                          field->second.number;
                if (facing != 0 && facing != 2) {
                    error = where + " is met on its west or north face only: its way in runs east or south (0 or 2)";
                    return false;
                }
                // The map is painted on the first point found at a gate and kept for the other
                // points of the field, since painting goes over the whole world grid.
                if (layout == nullptr) {
                    layout = std::make_unique<BattleMapLayout>();
                    PaintBattleMap(map, *layout);
                }
                // The wall goes on beside the gate along its face, and the ground before the face is open.
                const bool across = facing == 0 ? isWall(gate.x, gate.y - 1) && !isWall(gate.x - 1, gate.y)
                                                : isWall(gate.x - 1, gate.y) && !isWall(gate.x, gate.y - 1);
                if (!across) {
                    error = where + " does not stand in a wall across its way in";
                    return false;
                }
                // Its face looks out of the walls' enclosure; a wall that encloses nothing (a pass)
                // is met from the attacker's side.
                const auto zones = [&layout](int x, int y) {
                    // The zones cover the field alone, so world cells are shifted to grid cells
                    // first; a cell off the grid has no zone bits.
                    const int gx = x - kFieldFirstWorldCell, gy = y - kFieldFirstWorldCell;
                    return gx >= 0 && gy >= 0 && gx < kGridSize && gy < kGridSize ? layout->zones[gx * kGridSize + gy]
                                                                                  : uint8_t(0);
                };
                // Cells one step before the face and just behind the two-cell gate. The way is
                // outward when the front has no zone bit the back lacks: front 1 and back 3 pass
                // (1 & ~3 is 0), front 3 and back 1 fail (2 is left). With equal zones the
                // attacker's camp must lie on the front side.
                const uint8_t before = facing == 0 ? zones(gate.x - 1, gate.y) : zones(gate.x, gate.y - 1);
                const uint8_t behind = facing == 0 ? zones(gate.x + 2, gate.y) : zones(gate.x, gate.y + 2);
                const bool outward = before != behind ? (before & ~behind) == 0
                                                      : (facing == 0 ? camp[1].x < gate.x : camp[1].y < gate.y);
                if (!outward) {
                    error = where + " is met from inside its walls";
                    return false;
                }
            }
        }
        for (int way = 0; way < 8; ++way) {
            // Inverts the table: order[place] is the point that stands at that place of the way.
            // Places count from 1, as 0 in the record means the point is not on the way; hence the
            // extra element.
            std::vector<int> order(kRoutePoints + 1, -1);
            int count = 0;
            int firstRow = 0;
            for (int i = 0; i < kRoutePoints; ++i) {
                const size_t at = size_t(record) * kRoutePoints + size_t(i);
                const int place = points[at * kRoutePointBytes + 32 + size_t(way)];
                if (place == 0 || rows[at] == 0) {
                    continue;
                }
                firstRow = firstRow == 0 ? rows[at] : firstRow;
                // This test has to come before order is indexed, as the byte can be as high as
                // 255.
                if (place > kRoutePoints) {
                    error = name + ":" + std::to_string(rows[at]) + ": way " + std::to_string(way + 1) + " of field " +
                            field->second.number + " has more places than points";
                    return false;
                }
                if (order[size_t(place)] >= 0) {
                    error = name + ":" + std::to_string(rows[at]) + ": place " + std::to_string(place) + " of way " +
                            std::to_string(way + 1) + " of field " + field->second.number + " is given twice";
                    return false;
                }
                order[size_t(place)] = i;
                ++count;
            }
            if (count == 0) {
                continue;
            }
            const std::string where = name + ":" + std::to_string(firstRow) + ": way " + std::to_string(way + 1) +
                                      " of field " + field->second.number;
            std::vector<Cell> cells;
            // Places must run from 1 to count without a gap. With places 1, 2 and 4 the count is 3
            // and order[3] is still -1, so place 3 is reported as missing.
            for (int place = 1; place <= count; ++place) {
                const int i = order[size_t(place)];
                if (i < 0) {
                    error = where + " has no place " + std::to_string(place);
                    return false;
                }
                const uint8_t* p = points.data() + (size_t(record) * kRoutePoints + size_t(i)) * kRoutePointBytes;
                cells.push_back({int(host::ReadLE32(p)), int(host::ReadLE32(p + 4))});
                // The distance must grow strictly; a point exactly as far from the camp as the one
                // before it is refused too.
                if (place > 1 && Distance2(cells.back(), camp[0]) <= Distance2(cells[cells.size() - 2], camp[0])) {
                    error = where + " turns back toward the defender's camp at point " + std::to_string(i);
                    return false;
                }
            }
            // Measured along each axis, so the start may lie anywhere in a square around the
            // camp's middle, six cells each way inclusive.
            if (std::abs(cells[0].x - camp[0].x) > kCampNear || std::abs(cells[0].y - camp[0].y) > kCampNear) {
                error = where + " does not start at the defender's camp";
                return false;
            }
            // A way of one point starts and ends at the same cell, so it cannot come nearer and is
            // excused.
            if (count > 1 && Distance2(cells.back(), camp[1]) >= Distance2(cells[0], camp[1])) {
                error = where + " does not lead toward the attacker's camp";
                return false;
            }
        }
    }
    return true;
}

// Builds ten records of 60 bytes for each field. A record holds the cell at 0 and 4, four lists of
// eight bytes from 8 to 39, the flags at 40, the two linked points at 44 and 48 and the facing at
// 52; the last word stays zero. The fourth list, at 32, is the one CheckWays reads as the places
// on the eight ways.
bool MakeRoutePoints(const std::string& sourceDir, std::vector<uint8_t>& points, std::string& error)
{
    const std::string name = "data/battle/route_points.txt";
    std::vector<std::pair<int, std::string>> rows;
    if (!ReadRows(sourceDir + "/battle/route_points.txt", name, rows, error)) {
        return false;
    }
    points.assign(size_t(kFieldRecords) * kRoutePoints * kRoutePointBytes, 0);
    // A point not given lies off the grid: it has no object and stays out of the lines.
    for (int r = 0; r < kFieldRecords * kRoutePoints; ++r) {
        uint8_t* p = points.data() + size_t(r) * kRoutePointBytes;
        host::WriteLE32(p + 44, kNoPoint);
        host::WriteLE32(p + 48, kNoPoint);
    }
    // Line numbers start at 1, so 0 can mean that no row gave the point; the same table later lets
    // CheckWays name the line at fault.
    std::vector<int> givenAt(size_t(kFieldRecords) * kRoutePoints, 0); // source line of each point
    for (const auto& [line, text] : rows) {
        std::istringstream cells(text);
        std::string field;
        cells >> field;
        const int record = FieldRecord(field);
        long long v[7] = {};
        bool ok = record >= 0;
        for (long long& x : v) {
            // Once a cell fails, the later ones are no longer read; the zeros left in v are
            // harmless because ok is tested first below.
            ok = ok && ReadInt(cells, x);
        }
        uint8_t bytes[32] = {};
        for (int k = 0; k < 4; ++k) {
            ok = ok && ReadBytes8(cells, bytes + 8 * k);
        }
        std::string rest;
        const auto pointIndex = [](long long x) { return x == kNoPoint || (x >= 0 && x < kRoutePoints); };
        // The sign of the flags is tested before the cast to unsigned, and the point number before
        // it is used to index givenAt.
        if (!ok || (cells >> rest) || v[0] < 0 || v[0] >= kRoutePoints || v[1] < 64 || v[1] > 191 || v[2] < 64 ||
            v[2] > 191 || v[3] < 0 || (uint64_t(v[3]) & ~uint64_t(kKnownRouteFlags)) != 0 || !pointIndex(v[4]) ||
            !pointIndex(v[5]) || v[6] < 0 || v[6] > 3) {
            error =
                name + ":" + std::to_string(line) +
                ": a field, a point (0-9), its cell (64-191), flags (0-0xfff), the points behind and to fall back to "
                "(0-9, 255), a facing (0-3) and four lists of eight bytes";
            return false;
        }
        const size_t at = size_t(record) * kRoutePoints + size_t(v[0]);
        // Point 4 of field 3 is element 2 * 10 + 4 = 24, so its record starts at byte 1440.
        if (givenAt[at] != 0) {
            error = name + ":" + std::to_string(line) + ": point " + std::to_string(v[0]) + " of field " + field +
                    " is given twice";
            return false;
        }
        givenAt[at] = line;
        uint8_t* p = points.data() + at * kRoutePointBytes;
        host::WriteLE32(p, uint32_t(v[1]));
        host::WriteLE32(p + 4, uint32_t(v[2]));
        std::copy(bytes, bytes + 32, p + 8);
        host::WriteLE32(p + 40, uint32_t(v[3]));
        host::WriteLE32(p + 44, uint32_t(v[4]));
        host::WriteLE32(p + 48, uint32_t(v[5]));
        host::WriteLE32(p + 52, uint32_t(v[6]));
    }
    // The ways can be judged only when all rows are in, because the points of one way may be given
    // in any order.
    return CheckWays(name, sourceDir, points, givenAt, error);
}

} // namespace

// Builds the four tables in local buffers, stopping at the first error with its file and line in
// error.
bool MakeBattleAITableResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                                std::string& error)
{
    const std::string mapsName = "data/battle/ai_maps.txt";
    std::vector<std::pair<int, std::string>> rows;
    if (!ReadRows(sourceDir + "/battle/ai_maps.txt", mapsName, rows, error)) {
        return false;
    }
    // A row fills only the first word of its 60-byte record. A field that is not listed keeps
    // flags of 0.
    std::vector<uint8_t> maps(size_t(kFieldRecords) * kMapRecordBytes, 0);
    std::vector<bool> seen(kFieldRecords, false);
    for (const auto& [line, text] : rows) {
        std::istringstream cells(text);
        std::string field;
        long long flags = 0;
        cells >> field;
        int record = -1;
        if (field.size() == 2 && field[0] == 's' && field[1] >= '1' && field[1] <= '3') {
            record = kOrdinaryFields + (field[1] - '1');
        } else if (!field.empty() && field.find_first_not_of("0123456789") == std::string::npos && field.size() < 4) {
            const int n = std::stoi(field);
            record = n >= 1 && n <= kOrdinaryFields ? n - 1 : -1;
        }
        std::string rest;
        if (record < 0 || !ReadInt(cells, flags) || flags < 0 || (uint64_t(flags) & ~uint64_t(kKnownMapFlags)) != 0 ||
            (cells >> rest)) {
            error = mapsName + ":" + std::to_string(line) + ": a field (1-27, s1-s3) and its flags (0-7)";
            return false;
        }
        if (seen[size_t(record)]) {
            error = mapsName + ":" + std::to_string(line) + ": field " + field + " is given twice";
            return false;
        }
        seen[size_t(record)] = true;
        host::WriteLE32(maps.data() + size_t(record) * kMapRecordBytes, uint32_t(flags));
    }
    const std::string tacticsName = "data/battle/tactic_ai.txt";
    rows.clear();
    if (!ReadRows(sourceDir + "/battle/tactic_ai.txt", tacticsName, rows, error)) {
        return false;
    }
    // Eight bytes for each tactic: the bonus, then the check. A tactic without a row keeps zero
    // for both.
    std::vector<uint8_t> tactics(size_t(kTactics) * 8, 0);
    std::vector<bool> given(kTactics, false);
    for (const auto& [line, text] : rows) {
        long long v[3] = {};
        const bool read = ReadInts(text, v);
        const long long id = v[0], bonus = v[1], check = v[2];
        // The result of the read is tested first, since a short row leaves zeros in v that would
        // pass as tactic 0.
        if (!read || id < 0 || id >= kTactics || bonus < -1000 || bonus > 1000 || check < 0 || check >= kTacticChecks) {
            error = tacticsName + ":" + std::to_string(line) + ": a tactic (0-68), its bonus and its check (0-23)";
            return false;
        }
        if (given[size_t(id)]) {
            error = tacticsName + ":" + std::to_string(line) + ": tactic " + std::to_string(id) + " is given twice";
            return false;
        }
        given[size_t(id)] = true;
        // A negative bonus is stored in two's complement: -5 becomes 0xFFFFFFFB.
        host::WriteLE32(tactics.data() + 8 * size_t(id), uint32_t(int32_t(bonus)));
        host::WriteLE32(tactics.data() + 8 * size_t(id) + 4, uint32_t(check));
    }
    const std::string pairsName = "data/battle/tactic_pairs.txt";
    rows.clear();
    if (!ReadRows(sourceDir + "/battle/tactic_pairs.txt", pairsName, rows, error)) {
        return false;
    }
    std::vector<uint8_t> pairs(size_t(kTactics) * kTactics * 4, 0);
    std::vector<bool> paired(size_t(kTactics) * kTactics, false);
    for (const auto& [line, text] : rows) {
        long long v[3] = {};
        const bool read = ReadInts(text, v);
        const long long first = v[0], next = v[1], value = v[2];
        if (!read || first < 0 || first >= kTactics || next < 0 || next >= kTactics || value < -100 || value > 100) {
            error = pairsName + ":" + std::to_string(line) + ": two tactics (0-68) and a value (-100-100)";
            return false;
        }
        // The table is ordered by the first tactic, so the pair 2 5 is element 2 * 69 + 5 = 143,
        // at byte 572. Order matters: 5 2 is a different pair.
        const size_t at = size_t(first) * kTactics + size_t(next);
        if (paired[at]) {
            error = pairsName + ":" + std::to_string(line) + ": the pair " + std::to_string(first) + " " +
                    std::to_string(next) + " is given twice";
            return false;
        }
        paired[at] = true;
        host::WriteLE32(pairs.data() + 4 * at, uint32_t(int32_t(value)));
    }
    std::vector<uint8_t> points;
    if (!MakeRoutePoints(sourceDir, points, error)) {
        return false;
    }
    // Nothing is stored before this point, so a failure in any of the sources leaves the caller's
    // map as it was.
    stored[kAiMapFlagsResourceId] = std::move(maps);
    stored[kAiRoutePointsResourceId] = std::move(points);
    stored[kTacticAIResourceId] = std::move(tactics);
    stored[kTacticPairResourceId] = std::move(pairs);
    return true;
}

} // namespace qvtool
