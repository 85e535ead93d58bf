#pragma once

// The reader of the message files: the file read whole (up to 512 KiB) through the engine's file
// system, then entry 0 of its packed container unpacked.

#include <cstdint>
#include <memory>

#include "ui/message/message_file.h"

class CLw2MemFile;

class CQorvuMessageFileAccess : public CMessageFileAccess {
public:
    CQorvuMessageFileAccess();
    ~CQorvuMessageFileAccess() override;

    int Open(const char* path) override;
    void Close() override;
    uint32_t GetSize() override;
    uint32_t Read(uint8_t* buffer) override;
    int Init() override;
    void Shutdown() override;

    // A container in caller memory, not copied; it must stay until Close.
    int OpenMemory(const uint8_t* data, uint32_t size);

private:
    std::unique_ptr<uint8_t[]> m_buffer; // 512 KiB while loading
    std::unique_ptr<CLw2MemFile> m_container;
};
