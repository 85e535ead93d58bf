#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The sample banks: a header file (".whd", tag "_HBW") that describes the sounds and a data file
// (".wbd", tag "_DBW") with their samples. Both begin with a 12-byte head {tag, "0000", u32 file
// size}; the body follows. Every offset and size is checked against the bodies before use.

constexpr size_t kBankHeadSize = 12;
constexpr int kBankMaxSounds = 128;
constexpr int kBankMaxBias = 100;
constexpr size_t kBankSoundHeadSize = 28;
constexpr size_t kBankLayerSize = 52;

constexpr uint8_t kBankFlagValid = 0x80;
constexpr uint8_t kSoundFlagPolite = 0x10;
constexpr uint8_t kSoundFlagRandomChoice = 0x20;
constexpr uint8_t kLayerFlagLoop = 0x01;
constexpr uint8_t kLayerFlagSharedRandom = 0x10;

struct BankLayer {
    uint32_t rate = 0;
    int channels = 0;
    bool bits16 = false;
    bool adpcm = false;
    int samplesPerBlock = 0;
    uint32_t channelMask = 0;
    uint32_t frames = 0;
    uint32_t dataOffset = 0;
    uint32_t loopStart = 0;
    uint8_t flags = 0;
    int choiceId = 0;
    int16_t volume = 0; // hundredths of a decibel
    uint16_t pitchFactor = 4096;
    int16_t pan = 0;
    float volumeVariation = 0.0f;
    float pitchVariation = 0.0f;
    uint16_t delay = 0, delayAdd = 0;
};

struct BankSound {
    uint8_t flags = 0;
    int priority = 0;
    int layerCount = 0;
    int instanceLimit = 0;
    int exclusionClass = 0;
    int classLimit = 0;
    int choiceCount = 0;
    float minDistance = 1.0f, maxDistance = 1.0e9f;
    uint16_t autoStop = 0, autoStopAdd = 0;
    uint16_t fadeIn = 0, fadeInAdd = 0;
    uint16_t fadeOut = 0, fadeOutAdd = 0;
};

// The body of a file whose head carries the tag and "0000" and whose size word matches; empty otherwise.
std::span<const uint8_t> GetBankFileBody(std::span<const uint8_t> file, const char tag[4]);

// The header body's own checks: the valid flag, the bias and the count.
bool IsBankHeaderValid(std::span<const uint8_t> header);
int GetBankSoundCount(std::span<const uint8_t> header);
int GetBankPriorityBias(std::span<const uint8_t> header);
// false for a number without a sound or a record that does not lie inside the header.
bool ReadBankSound(std::span<const uint8_t> header, int number, BankSound& sound);
bool ReadBankLayer(std::span<const uint8_t> header, int number, int layer, BankLayer& out);
// Bytes of a layer's samples in the data body (ADPCM: its blocks); 0 for a bad format.
size_t GetBankLayerDataSize(const BankLayer& layer);
// Decodes a layer to 16-bit PCM (8-bit and ADPCM converted). false when its data lies outside the body.
bool DecodeBankLayer(const BankLayer& layer, std::span<const uint8_t> data, int16_t* out);
