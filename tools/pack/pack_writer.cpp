/*
 * Lays out and writes a single pack. Entries are gathered in order, compressed or as given;
 * LayOutPack works out the head and offsets from their sizes alone, and Build copies the bytes
 * into place.
 */
#include "tools/pack/pack_writer.h"

#include <algorithm>
#include <fstream>

#include "host/bytes.h"
#include "tools/pack/resource_compressor.h"

namespace qvpack {

namespace {

// Divides instead of masking, so the unit need not be a power of two, but it must not be 0. With
// 16, 24 becomes 32 and 32 stays.
uint64_t AlignUp(uint64_t value, uint32_t unit)
{
    return (value + unit - 1) / unit * unit;
}

} // namespace

CPackWriter::CPackWriter(uint32_t blockSize) : m_blockSize(std::max<uint32_t>(blockSize, 1)) {}

// Compression happens at once, so the table later records the compressed size.
int CPackWriter::AddCompressed(std::span<const uint8_t> data)
{
    m_entries.push_back(CompressResource(data));
    return int(m_entries.size()) - 1;
}

int CPackWriter::AddStored(std::span<const uint8_t> bytes)
{
    m_entries.emplace_back(bytes.begin(), bytes.end());
    return int(m_entries.size()) - 1;
}

std::vector<uint8_t> CPackWriter::Build() const
{
    std::vector<uint64_t> sizes;
    sizes.reserve(m_entries.size());
    for (const std::vector<uint8_t>& entry : m_entries) {
        sizes.push_back(entry.size());
    }
    PackLayout layout = LayOutPack(sizes, m_blockSize);
    std::vector<uint8_t> out = std::move(layout.head);
    // Zero-fills everything after the head, so the gaps between entries and after the last need no
    // further work.
    out.resize(size_t(layout.total), 0);
    for (size_t k = 0; k < m_entries.size(); ++k) {
        std::copy(m_entries[k].begin(), m_entries[k].end(), out.begin() + std::ptrdiff_t(layout.offsets[k]));
    }
    return out;
}

bool CPackWriter::WriteFile(const std::string& path) const
{
    return WriteBytes(path, Build());
}

// For sizes 5 and 20 with blocks of 16, the head takes 16 + 2 * 8 = 32 bytes. The entries start at
// 32 and 48, and the total is 68 rounded up to 80.
PackLayout LayOutPack(std::span<const uint64_t> sizes, uint32_t blockSize)
{
    blockSize = std::max<uint32_t>(blockSize, 1);
    const size_t n = sizes.size();
    PackLayout layout;
    uint64_t offset = AlignUp(16 + 8 * uint64_t(n), blockSize);
    layout.head.assign(size_t(offset), 0);
    uint8_t* head = layout.head.data();
    head[0] = 'L';
    head[1] = 'I';
    head[2] = 'N';
    head[3] = 'K';
    host::WriteLE32(head + 4, uint32_t(n));
    host::WriteLE32(head + 8, blockSize);
    layout.offsets.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        // The table holds the start as a block number and the size in bytes without padding.
        host::WriteLE32(head + 16 + 8 * k, uint32_t(offset / blockSize));
        host::WriteLE32(head + 20 + 8 * k, uint32_t(sizes[k]));
        layout.offsets.push_back(offset);
        // An empty entry does not advance the offset, so it shares its start with the next one.
        offset = AlignUp(offset + sizes[k], blockSize);
    }
    layout.total = offset;
    return layout;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

} // namespace qvpack
