#pragma once

#include <cstdint>

#include "ovgl/packed_decoder.h"
#include "platform/file.h"

namespace ovgl {
class IMemoryAllocator;
}

// A packed container held in memory: a 16-byte header, the 256-byte symbol table of the decoder,
// then entries of {stored size, size, data offset} (big-endian), then the data. Only entry 0 is read.
class CLw2MemFile : public CFile {
public:
    static constexpr uint32_t kHeaderSize = 272;

    CLw2MemFile() = default;
    ~CLw2MemFile() override;

    // With copy set the container is copied into a block of the allocator (the root one when none);
    // else it is borrowed. 1 when the container has an entry table.
    int Attach(ovgl::IMemoryAllocator* allocator, uint32_t size, const void* container, int copy);
    // Writes entry 0 (copied or unpacked) to out, which holds GetEntrySize() bytes; its size, or 0
    // when there is no entry or its data is bad.
    uint32_t ReadEntry(void* out);
    uint32_t GetEntrySize() const;
    int GetEntryCount() const { return m_entryCount; }

private:
    void Release();
    bool ReadEntryTable(uint32_t* stored, uint32_t* size, uint32_t* offset) const;

    uint8_t m_header[kHeaderSize] = {};
    ovgl::PackedBitReader m_reader;
    int m_entryCount = 0;
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    int m_ownsData = 0;
    uint32_t m_position = 0;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};
