#pragma once

#include <cstdint>

// The sound library's result codes and the small records every part of it shares.

constexpr int32_t kOvslOk = 0;
constexpr int32_t kOvslNotOpen = -1;
constexpr int32_t kOvslNoSlot = -2;
constexpr int32_t kOvslNotStarted = -3;
constexpr int32_t kOvslDeviceFailed = -4;
constexpr int32_t kOvslBadArgument = -5;
constexpr int32_t kOvslBadHandle = -6;
constexpr int32_t kOvslNoRecord = -7;
constexpr int32_t kOvslAlreadyOpen = -8;
constexpr int32_t kOvslOpenFailed = -9;
constexpr int32_t kOvslReadFailed = -10;

constexpr int32_t kOvslSilentVolume = -10000; // hundredths of a decibel

// A linear fade: started by storing from, to and the duration with a restart pending; the owner's
// next step takes its start time.
struct OvslFade {
    uint32_t duration = 0; // ms, 0 idle
    uint32_t start = 0;
    float from = 1.0f;
    float to = 1.0f;
    float current = 1.0f;
    bool restartPending = false;

    void Begin(float fromLevel, float toLevel, uint32_t ms);
    void Set(float level); // at once, no fade
    // Takes the start time when a restart is pending. true when current changed.
    bool Step(uint32_t now);
    bool IsRunning() const { return duration != 0; }
};

// The library's random generator (one per object that draws).
struct OvslRandom {
    uint32_t seed = 1;
    uint32_t Next(); // 0..0x7FFF
    int Between(int a, int b);
    float Unit(); // [0, 1]
};

// Linear gain to hundredths of a decibel, truncated and clamped to [-10000, 0].
int32_t OvslGainToVolume(float gain);
// Hundredths of a decibel back to a linear gain (the host mixes linear gains).
float OvslVolumeToGain(int32_t volume);
// A 2-D pan in [-1, 1] to the gains of the left and right channels (-3 dB each in the middle).
void OvslPanGains(float pan, float* left, float* right);
// An octave offset (clamped to [-2, 1]) to the 12-bit frequency factor, 4096 unchanged.
uint32_t OvslPitchFactor(float octaves);
// The pan of a bank layer: signed hundredths of a decibel to [-1, 1].
float OvslBankPan(int16_t value);
