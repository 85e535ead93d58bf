#pragma once

#include <cstdint>

#include "ovgl/input_stream.h"
#include "platform/resources/a_file.h"

// One resource decompressed into a block of arena 2, read from memory; held until Close.
class CArchiveInputStream : public ovgl::CByteArrayInputStream {
public:
    CArchiveInputStream() = default;
    ~CArchiveInputStream() override;

    // 1 when the whole resource was decompressed into the held copy.
    int OpenResource(int id);
    uint32_t Close() override;

    const uint8_t* GetHeldCopy() const { return m_copy; }

private:
    uint8_t* m_copy = nullptr;
};

// One resource's stored bytes read in place from its pack (no decompression): picture containers
// and raw pictures.
class CResManFileInputStream : public ovgl::IInputStream {
public:
    CResManFileInputStream() = default;
    ~CResManFileInputStream() override;

    int Open(int id);
    uint32_t Close() override;
    uint32_t Skip(uint32_t count) override;
    uint32_t SeekTo(uint32_t offset);
    uint32_t ReadByte(uint8_t* out) override;
    uint32_t Read(void* buffer, uint32_t offset, uint32_t count) override;
    // The count read; at the end of the resource fewer than count. wait is ignored (resource reads
    // always wait).
    uint32_t ReadWithWait(void* buffer, uint32_t offset, uint32_t count, int wait);

    CFileResMan& GetFile() { return m_file; }

private:
    CFileResMan m_file;
};
