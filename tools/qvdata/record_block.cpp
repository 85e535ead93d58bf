/*
 * Packs field values into one flat byte buffer, lowest byte first, whatever the host's own byte
 * order. Words, bytes and texts are placed by record and offset, while a bit field reads its whole
 * word back, replaces its own bits and stores the word again.
 */
#include "tools/qvdata/record_block.h"

#include <cassert>

namespace qvtool {

void CRecordBlock::SetWord(int record, int word, uint32_t value)
{
    const size_t at = At(record, word * 4);
    assert(at + 4 <= m_bytes.size());
    m_bytes[at] = uint8_t(value);
    m_bytes[at + 1] = uint8_t(value >> 8);
    m_bytes[at + 2] = uint8_t(value >> 16);
    m_bytes[at + 3] = uint8_t(value >> 24);
}

uint32_t CRecordBlock::GetWord(int record, int word) const
{
    const size_t at = At(record, word * 4);
    return uint32_t(m_bytes[at]) | uint32_t(m_bytes[at + 1]) << 8 | uint32_t(m_bytes[at + 2]) << 16 |
           uint32_t(m_bytes[at + 3]) << 24;
}

void CRecordBlock::SetBits(int record, int word, int shift, int width, int64_t value)
{
    assert(width >= 1 && shift + width <= 32);
    // Width 32 is a case of its own because shifting a 32-bit value by 32 is undefined. Shift 4,
    // width 3 and value -1 give mask 0x70.
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1) << shift;
    const uint32_t bits = (uint32_t(uint64_t(value)) << shift) & mask;
    SetWord(record, word, (GetWord(record, word) & ~mask) | bits);
}

void CRecordBlock::SetByte(int record, int offset, uint8_t value)
{
    m_bytes[At(record, offset)] = value;
}

void CRecordBlock::SetText(int record, int offset, int size, const std::string& text)
{
    assert(int(text.size()) < size);
    for (int i = 0; i < size; ++i) {
        m_bytes[At(record, offset + i)] = i < int(text.size()) ? uint8_t(text[size_t(i)]) : 0;
    }
}

} // namespace qvtool
