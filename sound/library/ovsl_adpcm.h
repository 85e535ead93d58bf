#pragma once

#include <cstddef>
#include <cstdint>

// IMA ADPCM as the banks store it: per block and channel a 4-byte head {i16 first sample, step
// index, one byte unused}, then the nibbles in 4-byte words that alternate between the channels,
// 8 samples a word, low nibble first. A block holds samplesPerBlock samples per channel (odd); the
// last block holds what remains. A mono block ends after its last nibble's byte.

// Bytes that `frames` frames take.
size_t ImaAdpcmDataSize(uint32_t frames, int channels, int samplesPerBlock);
// Decodes to interleaved 16-bit. false (out untouched past what was written) when the arguments
// are bad or the data is shorter than the frames need.
bool DecodeImaAdpcm(const uint8_t* data, size_t size, int channels, int samplesPerBlock, uint32_t frames, int16_t* out);
// Our encoder of the same layout (the data builder and the tests): the same step and index
// tables, so that decoding reproduces its prediction exactly.
size_t EncodeImaAdpcm(const int16_t* pcm, uint32_t frames, int channels, int samplesPerBlock, uint8_t* out);
