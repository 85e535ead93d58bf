/*
 * Supplies the sound code's small arithmetic: linear fades over millisecond times, a seeded random
 * sequence, and conversions between linear gain, hundredths of a decibel, pan and pitch factor. A
 * fade is loaded by Begin() and moved on by Step(), while the conversions keep no state and clamp
 * their input or result. The pan gains are built on the two volume conversions and carry their
 * truncation.
 */
#include "sound/library/ovsl_types.h"

#include <cmath>

void OvslFade::Begin(float fromLevel, float toLevel, uint32_t ms)
{
    from = fromLevel;
    to = toLevel;
    duration = ms;
    if (ms == 0) {
        current = toLevel;
        restartPending = false;
    } else {
        current = fromLevel;
        // No clock is read here: the first Step() stamps the start, so a wait before it costs the
        // fade none of its length.
        restartPending = true;
    }
}

void OvslFade::Set(float level)
{
    from = to = current = level;
    duration = 0;
    restartPending = false;
}

bool OvslFade::Step(uint32_t now)
{
    if (duration == 0) {
        return false;
    }
    if (restartPending) {
        start = now;
        restartPending = false;
    }
    const float before = current;
    // Unsigned subtraction gives the right elapsed time even when the millisecond clock wraps past
    // zero.
    const uint32_t elapsed = now - start;
    if (elapsed < duration) {
        current = from + (to - from) * float(elapsed) / float(duration);
    } else {
        current = to;
        duration = 0;
    }
    return current != before;
}

uint32_t OvslRandom::Next()
{
    seed = seed * 214013u + 2531011u; // wraps on purpose
    return (seed >> 16) & 0x7FFFu;
}

int OvslRandom::Between(int a, int b)
{
    // Dividing by 32768, one more than the largest draw, keeps the fraction below 1, so for a <= b
    // the result covers a..b with both ends included.
    return a + int(float(Next()) / 32768.0f * float(b - a + 1));
}

float OvslRandom::Unit()
{
    return float(Next()) / 32767.0f;
}

int32_t OvslGainToVolume(float gain)
{
    // Written as a negated test so that NaN also ends up silent.
    if (!(gain > 0.00001f)) {
        return kOvslSilentVolume;
    }
    // A gain of 0.5 gives -602.06, truncated to -602.
    const int32_t v = int32_t(2000.0 * std::log10(double(gain)));
    return v < kOvslSilentVolume ? kOvslSilentVolume : (v > 0 ? 0 : v);
}

float OvslVolumeToGain(int32_t volume)
{
    if (volume <= kOvslSilentVolume) {
        return 0.0f;
    }
    return float(std::pow(10.0, double(volume > 0 ? 0 : volume) / 2000.0));
}

void OvslPanGains(float pan, float* left, float* right)
{
    // The pan as two values: an attenuation of both channels and a further attenuation of the far
    // one (negative pans lower the right channel, positive the left), each in hundredths of a decibel.
    const double p = pan != pan ? 0.0 : (pan < -1.0f ? -1.0 : (pan > 1.0f ? 1.0 : double(pan)));
    int32_t attenuation = -301, far = 0;
    if (p <= -1.0 || p >= 1.0) {
        attenuation = 0;
        far = kOvslSilentVolume;
    } else if (p != 0.0) {
        // For p = 0.5 the angle is 67.5 degrees: the near right side gets -68 and the far left
        // side -68 - 765 = -833, gains of about 0.92 and 0.38.
        const double a = (std::fabs(p) + 1.0) * M_PI / 4.0;
        attenuation = OvslGainToVolume(float(std::sin(a)));
        far = OvslGainToVolume(float(std::cos(a) / std::sin(a)));
    }
    const float nearGain = OvslVolumeToGain(attenuation);
    const int32_t farVolume = attenuation + far;
    const float farGain = OvslVolumeToGain(farVolume < kOvslSilentVolume ? kOvslSilentVolume : farVolume);
    *left = p > 0.0 ? farGain : nearGain;
    *right = p < 0.0 ? farGain : nearGain;
}

uint32_t OvslPitchFactor(float octaves)
{
    const double x = octaves < -2.0f ? -2.0 : (octaves > 1.0f ? 1.0 : double(octaves));
    // Half an octave up gives 4096 * 1.4142 = 5792; the clamp bounds the factor to 1024..8192.
    return uint32_t(4096.0 * std::exp2(x));
}

float OvslBankPan(int16_t value)
{
    if (value == 0) {
        return 0.0f;
    }
    if (value <= -9600) {
        return -1.0f;
    }
    if (value >= 9600) {
        return 1.0f;
    }
    // -602 gives 10^-0.301 - 1, about -0.5; the positive side mirrors it.
    if (value < 0) {
        return float(std::pow(10.0, value * 0.0005) - 1.0);
    }
    return float(1.0 - std::pow(10.0, -value * 0.0005));
}
