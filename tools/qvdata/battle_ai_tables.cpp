#include "tools/qvdata/battle_ai_tables.h"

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
    stored[kAiMapFlagsResourceId] = std::move(maps);
    stored[kTacticAIResourceId] = std::move(tactics);
    return true;
}

} // namespace qvtool
