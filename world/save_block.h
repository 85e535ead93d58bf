#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The world writes and reads its save as a sequence of fixed-size blocks. The save-slot file
// wraps these (scrambling each block, the byte sum, the header); memory versions are below.
class ISaveBlockSink {
public:
    virtual ~ISaveBlockSink() = default;
    virtual bool WriteBlock(std::span<const uint8_t> block) = 0;
};

class ISaveBlockSource {
public:
    virtual ~ISaveBlockSource() = default;
    // Fills out completely or fails; a failed read leaves out untouched.
    virtual bool ReadBlock(std::span<uint8_t> out) = 0;
};

// Appends every block to one byte buffer.
class CMemorySaveSink : public ISaveBlockSink {
public:
    explicit CMemorySaveSink(std::vector<uint8_t>& out) : m_out(out) {}
    bool WriteBlock(std::span<const uint8_t> block) override
    {
        m_out.insert(m_out.end(), block.begin(), block.end());
        return true;
    }

private:
    std::vector<uint8_t>& m_out;
};

// Reads blocks one after another from a byte buffer.
class CMemorySaveSource : public ISaveBlockSource {
public:
    explicit CMemorySaveSource(std::span<const uint8_t> in) : m_in(in) {}
    bool ReadBlock(std::span<uint8_t> out) override
    {
        if (out.size() > m_in.size() - m_offset) {
            return false;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = m_in[m_offset + i];
        }
        m_offset += out.size();
        return true;
    }
    size_t GetOffset() const { return m_offset; }

private:
    std::span<const uint8_t> m_in;
    size_t m_offset = 0;
};
