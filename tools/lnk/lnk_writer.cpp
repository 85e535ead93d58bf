/*
 * Packs byte blocks into LINK containers, whose offset table lets a reader find each entry. The
 * scenario builders order the chunks, put their ids in entry 0, scramble copies of the data and
 * leave the packing to BuildLinkContainer. The parameter builder adds its own scrambling pass and
 * then goes the same way.
 */
#include "tools/lnk/lnk_writer.h"

#include <algorithm>

#include "game/scramble.h"
#include "host/bytes.h"

namespace {

constexpr uint32_t kHeaderChunkId = 149;

} // namespace

std::vector<uint8_t> BuildLinkContainer(std::span<const std::vector<uint8_t>> entries)
{
    std::vector<uint8_t> out = {'L', 'I', 'N', 'K'};
    const uint32_t n = uint32_t(entries.size());
    host::AppendLE32(out, n);
    // The table follows 8 bytes of magic and count. Two entries of 5 and 3 bytes give offsets 20,
    // 25 and 28.
    uint32_t offset = 8 + 4 * (n + 1);
    for (const std::vector<uint8_t>& entry : entries) {
        host::AppendLE32(out, offset);
        offset += uint32_t(entry.size());
    }
    // The extra offset is the end of the last entry, so each size is the difference of two
    // neighbours.
    host::AppendLE32(out, offset);
    for (const std::vector<uint8_t>& entry : entries) {
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

std::vector<uint8_t> BuildScenarioContainer(std::span<const LinkChunk> given)
{
    std::vector<LinkChunk> chunks(given.begin(), given.end());
    // A stable partition keeps the remaining chunks in the caller's order. It must come before the
    // id table is built, so that id i describes entry i + 1.
    std::stable_partition(chunks.begin(), chunks.end(), [](const LinkChunk& c) { return c.id == kHeaderChunkId; });
    std::vector<std::vector<uint8_t>> entries;
    entries.reserve(chunks.size() + 1);
    std::vector<uint8_t> ids;
    for (const LinkChunk& chunk : chunks) {
        host::AppendLE32(ids, chunk.id);
    }
    entries.push_back(std::move(ids));
    for (const LinkChunk& chunk : chunks) {
        std::vector<uint8_t> bytes = chunk.bytes;
        ScrambleBuffer(uint32_t(bytes.size()), bytes.data(), kScrambleFileKey);
        entries.push_back(std::move(bytes));
    }
    return BuildLinkContainer(entries);
}

std::vector<uint8_t> BuildScenarioContainer(const std::map<uint32_t, std::vector<uint8_t>>& byId)
{
    std::vector<LinkChunk> chunks;
    // The map iterates in ascending id order, which keeps the output reproducible.
    for (const auto& [id, bytes] : byId) {
        chunks.push_back({id, bytes});
    }
    return BuildScenarioContainer(chunks);
}

std::vector<uint8_t> BuildAdjustParamContainer(std::span<const uint8_t> params)
{
    LinkChunk chunk;
    chunk.id = 127;
    chunk.bytes.assign(params.begin(), params.end());
    // This pass uses a different key and comes before the file key pass, so a reader must undo the
    // two in reverse order.
    ScrambleBuffer(uint32_t(chunk.bytes.size()), chunk.bytes.data(), kScrambleAdjustParamKey);
    return BuildScenarioContainer(std::span<const LinkChunk>(&chunk, 1));
}
