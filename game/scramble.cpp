/*
 * XORs a buffer with a keyed generator whose draws also decide whether one or two bytes come next,
 * so restoring needs the same key and the same length.
 */
#include "game/scramble.h"

namespace {

// Shared and unlocked: the window thread is the only caller.
uint32_t s_state = 0;

uint32_t Draw()
{
    s_state = s_state * kScrambleMultiplier + kScrambleAddend; // wraps on purpose
    return s_state >> 16;
}

} // namespace

void ScrambleBuffer(uint32_t length, uint8_t* buffer, uint32_t key)
{
    s_state = key;
    if (buffer == nullptr) {
        return;
    }
    uint32_t i = 0;
    while (i < length) {
        // A single remaining byte skips the choice draw, keeping the write inside the buffer.
        if (length - i >= 2 && (Draw() & 1u) != 0) {
            const uint32_t v = Draw();
            buffer[i] ^= uint8_t(v);
            buffer[i + 1] ^= uint8_t(v >> 8);
            i += 2;
        } else {
            const uint32_t v = Draw();
            buffer[i] ^= uint8_t((v & 0xFFu) ^ ((v >> 8) & 0xFFu));
            i += 1;
        }
    }
}

uint32_t GetScrambleState()
{
    return s_state;
}
