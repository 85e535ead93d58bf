#include "sound/library/ovsl_adpcm.h"

namespace {

constexpr int kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kMaxStepIndex = 88;

struct Channel {
    int predictor = 0;
    int index = 0;
};

int Clamp16(int v)
{
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

int DecodeNibble(Channel& c, int nibble)
{
    const int step = kStepTable[c.index];
    const int diff = (step * (2 * (nibble & 7) + 1)) >> 3;
    c.predictor = Clamp16((nibble & 8) ? c.predictor - diff : c.predictor + diff);
    c.index += kIndexTable[nibble & 7];
    c.index = c.index < 0 ? 0 : (c.index > kMaxStepIndex ? kMaxStepIndex : c.index);
    return c.predictor;
}

// Bytes of one block that holds n samples per channel. Mono: the head and n / 2 bytes of nibbles,
// the last word cut after its last nibble. With more channels the words alternate between them, so
// each channel's nibbles take whole words (channels x (n / 2 + 4) bytes would cut the words the
// encoder writes whenever n - 1 is no multiple of 8).
size_t BlockBytes(uint32_t n, int channels)
{
    if (channels == 1) {
        return 4 + size_t(n / 2);
    }
    const uint32_t words = (n - 1 + 7) / 8;
    return size_t(channels) * (4 + 4 * size_t(words));
}

} // namespace

size_t ImaAdpcmDataSize(uint32_t frames, int channels, int samplesPerBlock)
{
    if (channels < 1 || samplesPerBlock < 1 || frames == 0) {
        return 0;
    }
    const uint32_t n = uint32_t(samplesPerBlock);
    const size_t full = frames / n;
    const uint32_t rest = frames % n;
    return full * BlockBytes(n, channels) + (rest != 0 ? BlockBytes(rest, channels) : 0);
}

bool DecodeImaAdpcm(const uint8_t* data, size_t size, int channels, int samplesPerBlock, uint32_t frames, int16_t* out)
{
    if (data == nullptr || out == nullptr || channels < 1 || channels > 8 || samplesPerBlock < 1 ||
        (samplesPerBlock & 1) == 0 || ImaAdpcmDataSize(frames, channels, samplesPerBlock) > size) {
        return false;
    }
    uint32_t done = 0;
    const uint8_t* p = data;
    while (done < frames) {
        const uint32_t n = frames - done < uint32_t(samplesPerBlock) ? frames - done : uint32_t(samplesPerBlock);
        Channel state[8];
        for (int ch = 0; ch < channels; ++ch) {
            const uint8_t* head = p + 4 * ch;
            state[ch].predictor = int16_t(uint16_t(head[0] | head[1] << 8));
            state[ch].index = head[2] > kMaxStepIndex ? 0 : head[2]; // a bad index counts as 0
            out[size_t(done) * channels + ch] = int16_t(state[ch].predictor);
        }
        const uint8_t* words = p + 4 * channels;
        const uint32_t wordCount = (n - 1 + 7) / 8;
        for (uint32_t w = 0; w < wordCount; ++w) {
            for (int ch = 0; ch < channels; ++ch) {
                const uint8_t* word = words + 4 * (size_t(w) * channels + ch);
                for (int k = 0; k < 8; ++k) {
                    const uint32_t sample = 1 + w * 8 + uint32_t(k);
                    if (sample >= n) {
                        break;
                    }
                    const int nibble = (word[k / 2] >> ((k & 1) * 4)) & 0xF;
                    out[(size_t(done) + sample) * channels + ch] = int16_t(DecodeNibble(state[ch], nibble));
                }
            }
        }
        p += BlockBytes(n, channels);
        done += n;
    }
    return true;
}

size_t EncodeImaAdpcm(const int16_t* pcm, uint32_t frames, int channels, int samplesPerBlock, uint8_t* out)
{
    if (pcm == nullptr || out == nullptr || channels < 1 || channels > 8 || samplesPerBlock < 1 ||
        (samplesPerBlock & 1) == 0) {
        return 0;
    }
    uint8_t* p = out;
    uint32_t done = 0;
    Channel state[8];
    while (done < frames) {
        const uint32_t n = frames - done < uint32_t(samplesPerBlock) ? frames - done : uint32_t(samplesPerBlock);
        for (int ch = 0; ch < channels; ++ch) {
            // Each block restarts at the exact sample; the step index carries on from the last block.
            const int first = pcm[size_t(done) * channels + ch];
            state[ch].predictor = first;
            p[4 * ch] = uint8_t(first & 0xFF);
            p[4 * ch + 1] = uint8_t((first >> 8) & 0xFF);
            p[4 * ch + 2] = uint8_t(state[ch].index);
            p[4 * ch + 3] = 0;
        }
        uint8_t* words = p + 4 * channels;
        const size_t blockBytes = BlockBytes(n, channels);
        for (size_t i = 4 * size_t(channels); i < blockBytes; ++i) {
            p[i] = 0; // a mono block may end inside its last word
        }
        const uint32_t wordCount = (n - 1 + 7) / 8;
        for (uint32_t w = 0; w < wordCount; ++w) {
            for (int ch = 0; ch < channels; ++ch) {
                uint8_t* word = words + 4 * (size_t(w) * channels + ch);
                for (int k = 0; k < 8; ++k) {
                    const uint32_t sample = 1 + w * 8 + uint32_t(k);
                    if (sample >= n) {
                        break;
                    }
                    const int target = pcm[(size_t(done) + sample) * channels + ch];
                    const int step = kStepTable[state[ch].index];
                    int delta = target - state[ch].predictor;
                    int nibble = 0;
                    if (delta < 0) {
                        nibble = 8;
                        delta = -delta;
                    }
                    int q = (4 * delta) / step; // the magnitude nearest the decoder's (2m + 1) / 8 steps
                    nibble |= q > 7 ? 7 : q;
                    DecodeNibble(state[ch], nibble);
                    word[k / 2] |= uint8_t(nibble << ((k & 1) * 4));
                }
            }
        }
        p += blockBytes;
        done += n;
    }
    return size_t(p - out);
}
