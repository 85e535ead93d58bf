#pragma once

#include <cstdint>

// The keyed XOR stream every stored block passes through (save blocks, scenario and
// balance-parameter chunks). Every reader and writer of those files takes its constants from here.
constexpr uint32_t kScrambleMultiplier = 0x2F6B4E8Du; // = 1 mod 4: full period with an odd addend
constexpr uint32_t kScrambleAddend = 0x3A9D1F27u;
constexpr uint32_t kScrambleFileKey = 0x51A7C3E9u; // save blocks, scenario and balance chunks
// The balance parameters' own second pass: with the file key again the two XOR passes would cancel
// and the parameters would lie in the file in the clear.
constexpr uint32_t kScrambleAdjustParamKey = 0x6C0E9B35u;

// XORs length bytes of buffer in place with the stream of key; applying it twice restores them.
void ScrambleBuffer(uint32_t length, uint8_t* buffer, uint32_t key);

// The generator state after the last call (tests count draws with it).
uint32_t GetScrambleState();
