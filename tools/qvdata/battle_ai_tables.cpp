#include "tools/qvdata/battle_ai_tables.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/bytes.h"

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

// Record index of a field name: 1..27, or s1..s3; -1 for anything else.
int FieldRecord(const std::string& field)
{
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
    std::vector<bool> seen(size_t(kFieldRecords) * kRoutePoints, false);
    for (const auto& [line, text] : rows) {
        std::istringstream cells(text);
        std::string field;
        cells >> field;
        const int record = FieldRecord(field);
        long long v[7] = {};
        bool ok = record >= 0;
        for (long long& x : v) {
            ok = ok && ReadInt(cells, x);
        }
        uint8_t bytes[32] = {};
        for (int k = 0; k < 4; ++k) {
            ok = ok && ReadBytes8(cells, bytes + 8 * k);
        }
        std::string rest;
        const auto pointIndex = [](long long x) { return x == kNoPoint || (x >= 0 && x < kRoutePoints); };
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
        if (seen[at]) {
            error = name + ":" + std::to_string(line) + ": point " + std::to_string(v[0]) + " of field " + field +
                    " is given twice";
            return false;
        }
        seen[at] = true;
        uint8_t* p = points.data() + at * kRoutePointBytes;
        host::WriteLE32(p, uint32_t(v[1]));
        host::WriteLE32(p + 4, uint32_t(v[2]));
        std::copy(bytes, bytes + 32, p + 8);
        host::WriteLE32(p + 40, uint32_t(v[3]));
        host::WriteLE32(p + 44, uint32_t(v[4]));
        host::WriteLE32(p + 48, uint32_t(v[5]));
        host::WriteLE32(p + 52, uint32_t(v[6]));
    }
    return true;
}

} // namespace

bool MakeBattleAITableResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                                std::string& error)
{
    const std::string mapsName = "data/battle/ai_maps.txt";
    std::vector<std::pair<int, std::string>> rows;
    if (!ReadRows(sourceDir + "/battle/ai_maps.txt", mapsName, rows, error)) {
        return false;
    }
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
    std::vector<uint8_t> tactics(size_t(kTactics) * 8, 0);
    std::vector<bool> given(kTactics, false);
    for (const auto& [line, text] : rows) {
        std::istringstream cells(text);
        long long id = 0;
        long long bonus = 0;
        long long check = 0;
        std::string rest;
        if (!ReadInt(cells, id) || !ReadInt(cells, bonus) || !ReadInt(cells, check) || (cells >> rest) || id < 0 ||
            id >= kTactics || bonus < -1000 || bonus > 1000 || check < 0 || check >= kTacticChecks) {
            error = tacticsName + ":" + std::to_string(line) + ": a tactic (0-68), its bonus and its check (0-23)";
            return false;
        }
        if (given[size_t(id)]) {
            error = tacticsName + ":" + std::to_string(line) + ": tactic " + std::to_string(id) + " is given twice";
            return false;
        }
        given[size_t(id)] = true;
        host::WriteLE32(tactics.data() + 8 * size_t(id), uint32_t(int32_t(bonus)));
        host::WriteLE32(tactics.data() + 8 * size_t(id) + 4, uint32_t(check));
    }
    std::vector<uint8_t> points;
    if (!MakeRoutePoints(sourceDir, points, error)) {
        return false;
    }
    stored[kAiMapFlagsResourceId] = std::move(maps);
    stored[kAiRoutePointsResourceId] = std::move(points);
    stored[kTacticAIResourceId] = std::move(tactics);
    return true;
}

} // namespace qvtool
