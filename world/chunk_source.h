#pragma once

#include <cstdint>
#include <span>

// What the world reads a scenario or balance-parameter file through. The container reader
// (LINK offsets, id table, unscrambling) implements it; the world never opens files itself.
class IScenarioChunkSource {
public:
    virtual ~IScenarioChunkSource() = default;

    // Number of positions in the file's chunk id table.
    virtual int GetChunkCount() const = 0;
    // The chunk id at table position i; -1 outside the table.
    virtual int GetChunkId(int position) const = 0;
    // Byte size of the chunk with that id; 0 when absent.
    virtual uint32_t GetChunkSize(int id) const = 0;
    // Reads the whole chunk, unscrambled, into out (out.size() == GetChunkSize(id)).
    // False when the id is absent or the read fails.
    virtual bool ReadChunk(int id, std::span<uint8_t> out) = 0;
};
