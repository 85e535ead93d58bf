#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtool {

// A table's record block as the game stores it: N records of little-endian 32-bit words,
// fields written at their bit positions.
class CRecordBlock {
public:
    CRecordBlock(int count, int recordBytes) : m_recordBytes(recordBytes), m_bytes(size_t(count) * size_t(recordBytes))
    {
    }

    void SetWord(int record, int word, uint32_t value);
    uint32_t GetWord(int record, int word) const;
    // Stores the low `width` bits of value (two's complement, so -1 is all ones).
    void SetBits(int record, int word, int shift, int width, int64_t value);
    void SetByte(int record, int offset, uint8_t value);
    // Copies the text and zero-fills the rest of the field.
    void SetText(int record, int offset, int size, const std::string& text);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    size_t At(int record, int offset) const { return size_t(record) * size_t(m_recordBytes) + size_t(offset); }

    int m_recordBytes;
    std::vector<uint8_t> m_bytes;
};

} // namespace qvtool
