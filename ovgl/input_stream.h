#pragma once

#include <cstdint>

#include "ovgl/file_system.h"

namespace ovgl {

// A read-only, forward-moving byte source. A class that implements only ReadByte gets working
// Skip and Read.
class IInputStream {
public:
    virtual ~IInputStream() = default;
    virtual uint32_t Close() { return 0; }
    // The number of bytes skipped.
    virtual uint32_t Skip(uint32_t count);
    // 1 when a byte was read, 0 at the end or on failure.
    virtual uint32_t ReadByte(uint8_t* outByte) = 0;
    // The number of bytes stored at buffer + offset.
    virtual uint32_t Read(void* buffer, uint32_t offset, uint32_t count);
};

// Over a block of memory it never copies or frees.
class CByteArrayInputStream : public IInputStream {
public:
    CByteArrayInputStream() = default;
    // 1, or 0 without change when base is null.
    int Attach(const void* base, uint32_t offset, uint32_t size);
    uint32_t Close() override;
    uint32_t Skip(uint32_t count) override;
    uint32_t ReadByte(uint8_t* outByte) override;
    uint32_t Read(void* buffer, uint32_t offset, uint32_t count) override;

    uint32_t GetPosition() const { return m_position; }
    uint32_t GetSize() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
};

// Over a file of the system's file system.
class CSimpleFileInputStream : public IInputStream {
public:
    CSimpleFileInputStream() = default;
    ~CSimpleFileInputStream() override;
    // 1 or 0; opens with modeFlags plus the read bit and waits.
    int Open(const char* path, uint32_t modeFlags, int priority, int ignored);
    uint32_t Close() override;
    uint32_t Skip(uint32_t count) override;
    uint32_t ReadByte(uint8_t* outByte) override;
    uint32_t Read(void* buffer, uint32_t offset, uint32_t count) override;

    FileHandle GetHandle() const { return m_handle; }

private:
    FileHandle m_handle = 0;
};

} // namespace ovgl
