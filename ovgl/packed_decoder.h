#pragma once

#include <cstdint>

namespace ovgl {

// Fills buffer with up to capacity bytes of a file-fed packed stream; the count, 0 at the end.
using PackedBlockSource = int (*)(void* context, uint8_t* buffer, int capacity);

// Bits of a packed stream, most significant first, from memory or from a file in 4,096-byte blocks.
class PackedBitReader {
public:
    void SetMemory(const uint8_t* data, uint32_t size);
    // File blocks share one module buffer: one file-fed reader at a time.
    void SetFile(PackedBlockSource source, void* context);
    // The next n bits (0..31) as a number; -1 when the data ends first.
    int32_t ReadBits(int n);
    // One number of the packed code; -1 when the data ends or the number cannot be held.
    int32_t ReadNumber();

private:
    int ReadBit();

    PackedBlockSource m_fileSource = nullptr;
    void* m_fileContext = nullptr;
    const uint8_t* m_memory = nullptr;
    uint32_t m_memoryLeft = 0;
    uint8_t m_byte = 0;
    int m_bitsLeft = 0;
    const uint8_t* m_block = nullptr;
    uint32_t m_blockLeft = 0;
};

constexpr int kPackedDecodeFailed = -1;

// Unpacks count bytes from source into output: numbers below 256 are symbols[number]; larger ones
// are a distance (number - 256, at least 1) followed by a length number (+3) copying earlier output.
// Returns count, or kPackedDecodeFailed when the data ends early or refers outside the output; it
// never writes past count bytes nor reads past sourceSize.
int DecodePackedStream(const uint8_t* source, uint32_t sourceSize, PackedBitReader* reader, const uint8_t* symbols,
                       uint8_t* output, uint32_t count);

// Our own packer for the data builders and tests: writes the 256-byte symbol table (most frequent
// bytes first) and the packed bits; returns the packed size, or -1 when out is too small.
int EncodePackedStream(const uint8_t* input, uint32_t size, uint8_t* symbolsOut, uint8_t* out, uint32_t outCapacity);

} // namespace ovgl
