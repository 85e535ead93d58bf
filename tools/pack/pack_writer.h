#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvpack {

// Builds one "LINK" pack: a 16-byte header, an 8-byte entry per resource (first block, stored
// size), then each entry's bytes starting on a block boundary. The output depends only on the
// entries and the block size.
class CPackWriter {
public:
    static constexpr uint32_t kDefaultBlockSize = 16;

    explicit CPackWriter(uint32_t blockSize = kDefaultBlockSize);

    // Appends an entry compressed for the decompressing readers; returns its index.
    int AddCompressed(std::span<const uint8_t> data);
    // Appends an entry kept exactly as given (pictures read in place); returns its index.
    int AddStored(std::span<const uint8_t> bytes);

    int GetEntryCount() const { return int(m_entries.size()); }
    std::vector<uint8_t> Build() const;
    // Writes Build() to path; false when the file cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    uint32_t m_blockSize;
    std::vector<std::vector<uint8_t>> m_entries;
};

// Where a pack's entries of these sizes start, its whole size, and its head: the header, the
// entry table and the padding before the first entry. A writer that streams the entries puts
// each at its offset with zero bytes between; CPackWriter::Build lays its packs out the same way.
struct PackLayout {
    std::vector<uint8_t> head;
    std::vector<uint64_t> offsets;
    uint64_t total = 0;
};
PackLayout LayOutPack(std::span<const uint64_t> sizes, uint32_t blockSize);

// Writes bytes to path, replacing the file; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace qvpack
