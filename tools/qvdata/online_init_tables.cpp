/*
 * Repacks fixed-size records from the scenario chunks into the smaller fixed-size entries of the
 * online tables, then writes the resulting parts into one file. Each converter returns its entries
 * and reports their number through count, while the balance block is copied unchanged. Output
 * buffers start zeroed, so entry bytes that no converter sets stay zero.
 */
#include "tools/qvdata/online_init_tables.h"

#include <algorithm>
#include <map>

#include "host/bytes.h"
#include "tools/qvdata/scenario_chunks.h"
#include "world/record_bits.h"

namespace qvtool {
namespace {

// Each entry holds what the world's online overwrite sets, read back from the data set's records.
std::vector<uint8_t> SecretPlanEntries(std::vector<uint8_t> records, int& count)
{
    // Integer division drops an incomplete record at the end, and an empty chunk gives a count of
    // 0 and an empty table.
    count = int(records.size() / 116);
    std::vector<uint8_t> out(size_t(count) * 16);
    for (int i = 0; i < count; ++i) {
        const CRecordView r(records.data() + size_t(i) * 116);
        uint8_t* e = out.data() + size_t(i) * 16;
        host::WriteLE32(e + 4, r.Bits(22, 9, 20));
        e[8] = r.Bits(21, 19, 7) != 0 ? 1 : 0;
        // Hundreds are cut toward zero and then clamped to the signed byte: 1250 becomes 12, and
        // 20000 becomes 200 and is stored as 127.
        e[9] = uint8_t(int8_t(std::clamp(r.Signed(17, 0, 17) / 100, -128, 127)));
    }
    return out;
}

std::vector<uint8_t> TacticEntries(std::vector<uint8_t> records, int& count)
{
    count = int(records.size() / 168);
    std::vector<uint8_t> out(size_t(count) * 60);
    for (int i = 0; i < count; ++i) {
        uint8_t* bytes = records.data() + size_t(i) * 168;
        const CRecordView r(bytes);
        uint8_t* e = out.data() + size_t(i) * 60;
        e[24] = uint8_t(r.Bits(20, 0, 9));
        e[25] = uint8_t(r.Bits(20, 9, 3));
        // The cast keeps the two's complement pattern, so -1 is written as four FF bytes.
        host::WriteLE32(e + 4, uint32_t(r.Signed(21, 0, 21)));
        host::WriteLE32(e + 8, uint32_t(r.Signed(22, 0, 21)));
        host::WriteLE32(e + 12, uint32_t(r.Signed(23, 0, 21)));
        e[27] = uint8_t(r.Bits(23, 21, 8));
        // Eleven bytes go over unchanged to 28-38, ending just before the field at 39.
        std::copy(bytes + 96, bytes + 107, e + 28);
        host::WriteLE32(e + 16, uint32_t(r.Signed(27, 0, 20)));
        host::WriteLE32(e + 20, uint32_t(r.Signed(28, 0, 20)));
        e[39] = uint8_t(r.Bits(28, 20, 2));
        // Five single-bit flags spread to one byte each, at 40-44.
        for (int s = 0; s < 5; ++s) {
            e[40 + s] = uint8_t(r.Bits(28, 22 + s, 1));
        }
        e[45] = uint8_t(r.Bits(28, 27, 3));
        e[51] = bytes[136] != 0 ? 1 : 0;
        e[52] = uint8_t(r.Bits(34, 8, 5));
    }
    return out;
}

std::vector<uint8_t> TroopTypeEntries(std::vector<uint8_t> records, int& count)
{
    count = int(records.size() / 96);
    std::vector<uint8_t> out(size_t(count) * 32);
    for (int i = 0; i < count; ++i) {
        const CRecordView r(records.data() + size_t(i) * 96);
        uint8_t* e = out.data() + size_t(i) * 32;
        // Only bytes 4, 5 and 12-31 of an entry are filled here.
        e[4] = uint8_t(r.Bits(7, 22, 8));
        e[5] = uint8_t(r.Bits(8, 0, 8));
        host::WriteLE16(e + 12, r.Bits(6, 0, 11));
        host::WriteLE16(e + 14, r.Bits(6, 11, 11));
        host::WriteLE16(e + 16, r.Bits(7, 0, 11));
        host::WriteLE16(e + 18, r.Bits(7, 11, 11));
        host::WriteLE32(e + 20, r.Bits(8, 8, 18));
        host::WriteLE32(e + 24, r.Bits(9, 0, 18));
        host::WriteLE32(e + 28, r.Bits(10, 0, 18));
    }
    return out;
}

} // namespace

std::vector<OnlineInitPart> MakeOnlineInitParts(const WorldSources& world)
{
    // The troop types, plans and tactics are the shared world's: every scenario has the same.
    std::map<uint32_t, std::vector<uint8_t>> chunks = MakeScenarioChunks(world, 1);
    if (chunks.empty()) {
        return {};
    }
    // Sized up front, so the count references passed to the converters below stay valid.
    std::vector<OnlineInitPart> parts(4);
    parts[0].part = 0;
    parts[0].bytes.assign(24, 0);
    const std::vector<uint8_t> balance = MakeAdjustParamBlock(world);
    parts[0].bytes.insert(parts[0].bytes.end(), balance.begin(), balance.end());
    // Taken after the insert so that it includes the head: a 100-byte block gives 124.
    parts[0].count = int(parts[0].bytes.size());
    parts[1].part = 3;
    // Indexing the map yields an empty chunk when the key is absent, which becomes a part with
    // count 0.
    parts[1].bytes = SecretPlanEntries(chunks[kChunkSecretStrategies], parts[1].count);
    parts[2].part = 4;
    parts[2].bytes = TacticEntries(chunks[kChunkTactics], parts[2].count);
    parts[3].part = 5;
    parts[3].bytes = TroopTypeEntries(chunks[kChunkTroopTypes], parts[3].count);
    return parts;
}

std::vector<uint8_t> BuildOnlineInitTablesFile(const std::vector<OnlineInitPart>& parts)
{
    std::vector<uint8_t> file;
    for (const OnlineInitPart& p : parts) {
        // An offset rather than a pointer, since resize may move the buffer. A part with 32 bytes
        // takes 44 in the file, so a reader steps to the next one by 12 plus the byte size.
        const size_t at = file.size();
        file.resize(at + 12);
        host::WriteLE32(file.data() + at, uint32_t(p.part));
        host::WriteLE32(file.data() + at + 4, uint32_t(p.count));
        host::WriteLE32(file.data() + at + 8, uint32_t(p.bytes.size()));
        file.insert(file.end(), p.bytes.begin(), p.bytes.end());
    }
    return file;
}

} // namespace qvtool
