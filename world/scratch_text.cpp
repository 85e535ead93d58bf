/*
 * Hands out 256-byte text buffers in turn from a static ring and appends text and decimal numbers
 * to them without passing a given capacity. A buffer is handed out again on the sixteenth take
 * after its own, so a caller that needs its text longer must copy it.
 */
#include "world/scratch_text.h"

#include <array>
#include <cstring>

namespace {

constexpr int kScratchSlots = 16;
std::array<std::array<char, 256>, kScratchSlots> s_scratch{};
int s_next = 0;

} // namespace

char* TakeWorldScratch()
{
    char* slot = s_scratch[s_next].data();
    s_next = (s_next + 1) % kScratchSlots;
    slot[0] = '\0';
    return slot;
}

void AppendBounded(char* dst, const char* src, size_t capacity)
{
    size_t used = std::strlen(dst);
    // The + 1 reserves the terminator: a capacity of 4 admits three bytes and the rest of src is
    // dropped.
    while (*src != '\0' && used + 1 < capacity) {
        dst[used++] = *src++;
    }
    dst[used] = '\0';
}

void AppendNumber(char* dst, long value, size_t capacity)
{
    char digits[24];
    int n = 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest long, whose
    // negation does not fit a long.
    unsigned long v = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // Digits come out lowest first and are reversed below; the loop runs once even for 0, which
    // gives "0".
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char text[26];
    int t = 0;
    if (value < 0) {
        text[t++] = '-';
    }
    while (n > 0) {
        text[t++] = digits[--n];
    }
    text[t] = '\0';
    AppendBounded(dst, text, capacity);
}
