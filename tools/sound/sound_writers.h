#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/engine/atslw_format.h"

// Writers of the sound formats, shared by the data builder and the readers' tests: sample banks
// (".whd"/".wbd"), Ogg Vorbis streams (libvorbisenc), ".zvs" stream files and voice containers.
namespace qvsound {

struct BankLayerSpec {
    uint32_t rate = 48000;
    int channels = 1;
    bool adpcm = false;
    int samplesPerBlock = 505; // ADPCM
    std::vector<int16_t> pcm;  // interleaved 16-bit
    bool loop = false;
    uint32_t loopStart = 0;
    int16_t volume = 0; // hundredths of a decibel
    uint16_t pitchFactor = 4096;
    int16_t pan = 0;
    uint8_t flags = 0; // beyond the loop bit
    int choiceId = 0;
    float volumeVariation = 0.0f, pitchVariation = 0.0f;
    uint16_t delay = 0;
};

struct BankSoundSpec {
    bool present = false;
    uint8_t flags = 0;
    int priority = 50;
    int instanceLimit = 0;
    int exclusionClass = 0, classLimit = 0, choiceCount = 0;
    float minDistance = 1.0f, maxDistance = 100.0f;
    uint16_t autoStop = 0, fadeIn = 0, fadeOut = 0;
    std::vector<BankLayerSpec> layers;
};

// Both files of a bank whose sounds are numbered by their index.
void BuildBank(const std::vector<BankSoundSpec>& sounds, int priorityBias, std::vector<uint8_t>& header,
               std::vector<uint8_t>& data);

// An Ogg Vorbis stream of the PCM; each comment is "NAME=value".
std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& pcm, int channels, uint32_t rate,
                                  const std::vector<std::string>& comments, float quality = 0.3f);
// Form 1 ".zvs": the head, then the payload with its first 256 bytes scrambled.
std::vector<uint8_t> BuildZvs(const std::vector<uint8_t>& ogg, uint32_t loopStart, bool playOnce,
                              uint32_t channelMask = 0);
// A voice container: the "_L4V" head, one entry, the stream file.
std::vector<uint8_t> BuildVoiceContainer(const std::vector<uint8_t>& stream);

// Interactive music (".atslw"). "ATSP": nodes over segments, each segment an Ogg Vorbis stream.
struct AtspSegmentSpec {
    std::vector<uint8_t> ogg;
    int32_t startLead = 0; // ms
    int32_t length = 0;    // ms
};
std::vector<uint8_t> BuildAtsp(const std::vector<AtspNode>& nodes, const std::vector<AtspSegmentSpec>& segments,
                               uint32_t leadTime);

// "ATSL": entries with transitions and their rules.
struct AtslTransitionSpec {
    int target = 0;
    std::vector<AtslRule> rules;
};
struct AtslEntrySpec {
    int32_t key = 0;
    std::vector<uint8_t> ogg;
    uint32_t rate = 44100, loopStart = 0, loopLength = 0;
    int32_t startLead = 0;
    std::vector<AtslTransitionSpec> transitions;
};
std::vector<uint8_t> BuildAtsl(const std::vector<AtslEntrySpec>& entries, uint32_t leadTime);

// Synthesis: a tone with an attack and decay envelope, mono.
std::vector<int16_t> SynthTone(uint32_t rate, float hz, uint32_t ms, float amplitude, float decayPerSecond = 0.0f);

} // namespace qvsound
