/*
 * Holds a packed container in memory, borrowed or copied, and gives out its first entry, either as
 * stored or decoded. Attach drops what was held, keeps the first 272 bytes in m_header and checks
 * that the entry table is there. ReadEntry then reads the table again from m_data and decodes with
 * the symbol table kept in m_header. Reads answer 0 until Attach has counted at least one entry.
 */
#include "platform/lw2_mem_file.h"

#include <cstring>

#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"

using host::ReadBE32;

CLw2MemFile::~CLw2MemFile()
{
    Release();
}

void CLw2MemFile::Release()
{
    // A borrowed container is only forgotten, so its owner must keep it alive while it is
    // attached.
    if (m_ownsData != 0 && m_data != nullptr && m_allocator != nullptr) {
        m_allocator->Free(const_cast<uint8_t*>(m_data));
    }
    m_data = nullptr;
    m_size = 0;
    m_ownsData = 0;
    m_entryCount = 0;
}

bool CLw2MemFile::ReadEntryTable(uint32_t* stored, uint32_t* size, uint32_t* offset) const
{
    if (m_data == nullptr || m_size < kHeaderSize + 12) {
        return false;
    }
    const uint8_t* e = m_data + kHeaderSize;
    *stored = ReadBE32(e);
    *size = ReadBE32(e + 4);
    // An offset with the top bit set becomes 0, which Attach counts as no entries: it still
    // returns 1, but reads give 0.
    uint32_t o = ReadBE32(e + 8);
    *offset = (o & 0x80000000u) != 0 ? 0 : o;
    return true;
}

int CLw2MemFile::Attach(ovgl::IMemoryAllocator* allocator, uint32_t size, const void* container, int copy)
{
    Release();
    if (container == nullptr) {
        return 0;
    }
    if (copy != 0) {
        ovgl::IMemoryAllocator* a = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
        void* block = a != nullptr ? a->AllocZeroed(size, &ovgl::kProgramRecord) : nullptr;
        if (block == nullptr) {
            return 0;
        }
        std::memcpy(block, container, size);
        m_data = static_cast<const uint8_t*>(block);
        // Keeps the allocator really used, so that Release frees the block where it came from.
        m_allocator = a;
    } else {
        m_data = static_cast<const uint8_t*>(container);
        m_allocator = nullptr;
    }
    m_size = size;
    m_ownsData = copy;
    m_position = 0;
    uint32_t head = size < kHeaderSize ? size : kHeaderSize;
    std::memset(m_header, 0, sizeof m_header);
    std::memcpy(m_header, m_data, head);
    m_position = head;
    if (size < kHeaderSize) {
        return 0;
    }
    uint32_t stored = 0, entrySize = 0, offset = 0;
    if (!ReadEntryTable(&stored, &entrySize, &offset)) {
        m_position = size;
        return 0; // the table itself is cut off
    }
    m_position += 12;
    // The first entry's data follows the table, so its offset gives the table's length: 296 means
    // (296 - 272) / 12 = 2 entries.
    m_entryCount = offset > kHeaderSize ? int((offset - kHeaderSize) / 12) : 0;
    return 1;
}

uint32_t CLw2MemFile::GetEntrySize() const
{
    uint32_t stored = 0, size = 0, offset = 0;
    if (m_entryCount <= 0 || !ReadEntryTable(&stored, &size, &offset)) {
        return 0;
    }
    return size;
}

uint32_t CLw2MemFile::ReadEntry(void* out)
{
    uint32_t stored = 0, size = 0, offset = 0;
    if (m_entryCount <= 0 || out == nullptr || !ReadEntryTable(&stored, &size, &offset)) {
        return 0;
    }
    if (offset > m_size - 1) {
        offset = m_size - 1;
    }
    uint32_t available = m_size - offset;
    if (stored == size) {
        uint32_t n = size < available ? size : available;
        std::memcpy(out, m_data + offset, n);
        return size;
    }
    // The stored bytes never reach past the container, whatever the table says.
    uint32_t source = stored < available ? stored : available;
    int r =
        ovgl::DecodePackedStream(m_data + offset, source, &m_reader, m_header + 16, static_cast<uint8_t*>(out), size);
    if (r < 0) {
        LogLine("packed container: entry data is cut off or corrupt\n");
        return 0;
    }
    return size;
}
