#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tools/pack/pack_writer.h"

namespace qvpack {

// Places resources by id into the seven pack files, each pack holding one entry for every id of
// its range (ids without a resource get an empty entry).
class CPackSetWriter {
public:
    explicit CPackSetWriter(uint32_t blockSize = CPackWriter::kDefaultBlockSize) : m_blockSize(blockSize) {}

    // false for an id outside 0..1339.
    bool SetCompressed(int id, std::span<const uint8_t> data);
    bool SetStored(int id, std::span<const uint8_t> bytes);

    // The bytes of pack index 0..6.
    std::vector<uint8_t> BuildPack(int pack) const;
    // Writes the seven files into folder (which ends in a separator); false when one fails.
    bool WriteFiles(const std::string& folder) const;

private:
    struct Entry {
        bool compressed;
        std::vector<uint8_t> bytes;
    };
    uint32_t m_blockSize;
    std::map<int, Entry> m_entries;
};

} // namespace qvpack
