#include "tools/pack/pack_writer.h"

#include <algorithm>
#include <fstream>

#include "host/bytes.h"
#include "tools/pack/resource_compressor.h"

namespace qvpack {

namespace {

uint64_t AlignUp(uint64_t value, uint32_t unit)
{
    return (value + unit - 1) / unit * unit;
}

} // namespace

CPackWriter::CPackWriter(uint32_t blockSize) : m_blockSize(std::max<uint32_t>(blockSize, 1)) {}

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
    const size_t n = m_entries.size();
    uint64_t offset = AlignUp(16 + 8 * uint64_t(n), m_blockSize);
    uint64_t total = offset;
    for (const std::vector<uint8_t>& entry : m_entries) {
        total = AlignUp(total + entry.size(), m_blockSize);
    }
    std::vector<uint8_t> out(size_t(total), 0);
    out[0] = 'L';
    out[1] = 'I';
    out[2] = 'N';
    out[3] = 'K';
    host::WriteLE32(out.data() + 4, uint32_t(n));
    host::WriteLE32(out.data() + 8, m_blockSize);
    for (size_t k = 0; k < n; ++k) {
        const std::vector<uint8_t>& entry = m_entries[k];
        host::WriteLE32(out.data() + 16 + 8 * k, uint32_t(offset / m_blockSize));
        host::WriteLE32(out.data() + 20 + 8 * k, uint32_t(entry.size()));
        std::copy(entry.begin(), entry.end(), out.begin() + std::ptrdiff_t(offset));
        offset = AlignUp(offset + entry.size(), m_blockSize);
    }
    return out;
}

bool CPackWriter::WriteFile(const std::string& path) const
{
    return WriteBytes(path, Build());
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
