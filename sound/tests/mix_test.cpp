#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

using soundtest::Render;
using soundtest::Rms;
using soundtest::ToneLevel;

// Tests render the real mix of the loopback device.
class MixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_device.Open(), kOvslOk) << "the loopback device";
        OvslEffectPoolParams params;
        params.slots = 1;
        params.voices = 66;
        params.records2D = 14;
        params.records3D = 52;
        ASSERT_EQ(m_pool.Create(&m_device, params), kOvslOk);
    }
    void TearDown() override
    {
        m_pool.Destroy();
        m_device.Close();
    }
    // Sound 0: a 1 kHz sine at half scale, 1 s; sound 1 the same, looping; sound 2 with limit 2.
    void SetSineBank(float minDistance = 1.0f, float maxDistance = 1000.0f)
    {
        std::vector<qvsound::BankSoundSpec> sounds(3);
        for (size_t i = 0; i < sounds.size(); ++i) {
            qvsound::BankSoundSpec& s = sounds[i];
            s.present = true;
            s.minDistance = minDistance;
            s.maxDistance = maxDistance;
            qvsound::BankLayerSpec l;
            l.pcm = soundtest::Sine(48000, 1000.0, 1000, 0.5);
            l.loop = i == 1;
            s.layers.push_back(l);
            s.instanceLimit = i == 2 ? 2 : 0;
        }
        qvsound::BuildBank(sounds, 0, m_header, m_data);
        ASSERT_EQ(m_pool->SetBank(0, 0, GetBankFileBody(m_header, "_HBW"), GetBankFileBody(m_data, "_DBW")), kOvslOk);
    }
    soundtest::Mix PlayAndRender(const OvslEffectRequest& request, uint32_t ms, bool is3D = false)
    {
        uint32_t handle = 0;
        EXPECT_EQ(is3D ? m_pool->PlayEffect3D(kEffectOwnDistances, request, &handle)
                       : m_pool->PlayEffect(0, request, &handle),
                  kOvslOk);
        soundtest::Mix mix = Render(m_device, m_now, ms);
        m_pool->StopEffect(handle, kStopAtOnce, 0);
        m_pool->ReleaseEffect(handle);
        Render(m_device, m_now, 20);
        return mix;
    }

    OvslDevice m_device;
    soundtest::EffectPoolBlock m_pool;
    std::vector<uint8_t> m_header, m_data;
    uint32_t m_now = 5000;
};

TEST_F(MixTest, AnEffectSoundsAtItsVolumePanAndPitch)
{
    SetSineBank();
    OvslEffectRequest full;
    const soundtest::Mix a = PlayAndRender(full, 200);
    OvslEffectRequest half = full;
    half.volume = 0.5f;
    const soundtest::Mix b = PlayAndRender(half, 200);
    const double ra = Rms(a, 2, 50, 200), rb = Rms(b, 2, 50, 200);
    ASSERT_GT(ra, 0.05);
    EXPECT_NEAR(rb / ra, 0.5, 0.03); // the volume is a linear gain

    // Each channel at its gain of the pan: -3 dB each in the middle, and so on.
    const double channel = Rms(a, 0, 50, 200);
    EXPECT_NEAR(channel, 0.5 / std::sqrt(2.0) * 0.707131, 0.003);
    EXPECT_NEAR(Rms(a, 1, 50, 200), channel, 0.001);
    for (const float pan : {-1.0f, -0.5f, 0.25f, 1.0f}) {
        OvslEffectRequest panned = full;
        panned.pan = pan;
        const soundtest::Mix m = PlayAndRender(panned, 200);
        float left = 0.0f, right = 0.0f;
        OvslPanGains(pan, &left, &right);
        EXPECT_NEAR(Rms(m, 0, 50, 200), 0.5 / std::sqrt(2.0) * left, 0.003) << pan;
        EXPECT_NEAR(Rms(m, 1, 50, 200), 0.5 / std::sqrt(2.0) * right, 0.003) << pan;
    }

    OvslEffectRequest up = full;
    up.pitch = 1.0f; // an octave up: 2 kHz
    const soundtest::Mix u = PlayAndRender(up, 200);
    EXPECT_GT(ToneLevel(u, 2000.0, 50, 200), 5.0 * ToneLevel(u, 1000.0, 50, 200));
    EXPECT_GT(ToneLevel(a, 1000.0, 50, 200), 5.0 * ToneLevel(a, 2000.0, 50, 200));
}

// A stereo layer is balanced like a mono one: each of its channels at that channel's gain of the
// pan, -3 dB each in the middle, and nothing of one channel reaches the other.
TEST_F(MixTest, AStereoEffectTakesEachChannelsGainOfThePan)
{
    const std::vector<int16_t> loud = soundtest::Sine(48000, 1000.0, 1000, 0.5),
                               soft = soundtest::Sine(48000, 1000.0, 1000, 0.25);
    std::vector<qvsound::BankSoundSpec> sounds(1);
    sounds[0].present = true;
    qvsound::BankLayerSpec l;
    l.channels = 2;
    for (size_t i = 0; i < loud.size(); ++i) { // the left channel twice as loud as the right
        l.pcm.push_back(loud[i]);
        l.pcm.push_back(soft[i]);
    }
    sounds[0].layers.push_back(l);
    qvsound::BuildBank(sounds, 0, m_header, m_data);
    ASSERT_EQ(m_pool->SetBank(0, 0, GetBankFileBody(m_header, "_HBW"), GetBankFileBody(m_data, "_DBW")), kOvslOk);
    for (const float pan : {0.0f, -1.0f, -0.5f, 0.25f, 1.0f}) {
        OvslEffectRequest request;
        request.pan = pan;
        const soundtest::Mix m = PlayAndRender(request, 200);
        float left = 0.0f, right = 0.0f;
        OvslPanGains(pan, &left, &right);
        EXPECT_NEAR(Rms(m, 0, 50, 200), 0.5 / std::sqrt(2.0) * left, 0.003) << pan;
        EXPECT_NEAR(Rms(m, 1, 50, 200), 0.25 / std::sqrt(2.0) * right, 0.003) << pan;
    }
}

TEST_F(MixTest, A3DVoiceFallsOffWithDistanceBetweenNearAndFar)
{
    SetSineBank();
    OvslListenerParams listener;
    ASSERT_EQ(m_device.SetListener(listener, 0x7F), kOvslOk);
    auto levelAt = [this](float distance) {
        OvslEffectRequest request;
        request.position[2] = -distance; // straight ahead
        request.minDistance = 10.0f;
        request.maxDistance = 40.0f;
        return Rms(PlayAndRender(request, 200, true), 2, 50, 200);
    };
    const double near = levelAt(5.0f), atNear = levelAt(10.0f), twice = levelAt(20.0f), past = levelAt(50.0f);
    ASSERT_GT(atNear, 0.02);
    EXPECT_NEAR(near / atNear, 1.0, 0.05);  // inside the near distance: full level
    EXPECT_NEAR(twice / atNear, 0.5, 0.05); // near / distance
    EXPECT_LT(past, 0.001);                 // muted beyond the far distance
}

TEST_F(MixTest, InstanceLimitEndsTheOlderCopyAndAPlayWithoutHandleFreesItsRecord)
{
    SetSineBank();
    OvslEffectRequest request;
    request.sound = 2;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(m_pool->PlayEffect(0, request, nullptr), kOvslOk);
        Render(m_device, m_now, 20);
    }
    EXPECT_EQ(m_pool->GetActiveVoiceCount(), 2);
    // Fourteen plain records: none stays held after the voices end.
    request.sound = 0;
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(m_pool->PlayEffect(0, request, nullptr), kOvslOk) << i;
        Render(m_device, m_now, 10);
        if (i % 10 == 9) {
            Render(m_device, m_now, 1100);
        }
    }
}

// A copy fading out is still one of the sounding copies: a polite sound at the limit gives way to it.
TEST_F(MixTest, ACopyFadingOutStillCountsTowardsTheInstanceLimit)
{
    std::vector<qvsound::BankSoundSpec> sounds(1);
    sounds[0].present = true;
    sounds[0].flags = kSoundFlagPolite;
    sounds[0].instanceLimit = 1;
    qvsound::BankLayerSpec l;
    l.pcm = soundtest::Sine(48000, 1000.0, 2000, 0.5);
    sounds[0].layers.push_back(l);
    qvsound::BuildBank(sounds, 0, m_header, m_data);
    ASSERT_EQ(m_pool->SetBank(0, 0, GetBankFileBody(m_header, "_HBW"), GetBankFileBody(m_data, "_DBW")), kOvslOk);
    OvslEffectRequest request;
    uint32_t first = 0, second = 0;
    ASSERT_EQ(m_pool->PlayEffect(0, request, &first), kOvslOk);
    Render(m_device, m_now, 50);
    ASSERT_EQ(m_pool->StopEffect(first, kStopOverTime, 1000), kOvslOk);
    Render(m_device, m_now, 50);
    ASSERT_EQ(m_pool->GetActiveVoiceCount(), 1) << "fading out";
    ASSERT_EQ(m_pool->PlayEffect(0, request, &second), kOvslOk);
    Render(m_device, m_now, 20);
    int32_t status = -1;
    ASSERT_EQ(m_pool->GetEffectStatus(second, &status), kOvslOk);
    EXPECT_EQ(status, kEffectSilent) << "refused while the first copy still sounds";
    EXPECT_EQ(m_pool->GetActiveVoiceCount(), 1);
    m_pool->ReleaseEffect(first);
    m_pool->ReleaseEffect(second);
}

// A play that must give way for want of voices gives up every layer, not one voice of them.
TEST_F(MixTest, AStolenPlayEndsWithAllItsLayers)
{
    m_pool.Destroy();
    OvslEffectPoolParams params;
    params.slots = 1;
    params.voices = 2;
    params.records2D = 4;
    params.records3D = 1;
    ASSERT_EQ(m_pool.Create(&m_device, params), kOvslOk);
    std::vector<qvsound::BankSoundSpec> sounds(2);
    for (size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].present = true;
        for (double hz : i == 0 ? std::vector<double>{440.0, 880.0} : std::vector<double>{1000.0}) {
            qvsound::BankLayerSpec l;
            l.pcm = soundtest::Sine(48000, hz, 2000, 0.3);
            sounds[i].layers.push_back(l);
        }
    }
    qvsound::BuildBank(sounds, 0, m_header, m_data);
    ASSERT_EQ(m_pool->SetBank(0, 0, GetBankFileBody(m_header, "_HBW"), GetBankFileBody(m_data, "_DBW")), kOvslOk);
    OvslEffectRequest request;
    uint32_t chord = 0, single = 0;
    ASSERT_EQ(m_pool->PlayEffect(0, request, &chord), kOvslOk);
    Render(m_device, m_now, 50);
    ASSERT_EQ(m_pool->GetActiveVoiceCount(), 2);
    request.sound = 1;
    ASSERT_EQ(m_pool->PlayEffect(0, request, &single), kOvslOk);
    const soundtest::Mix mix = Render(m_device, m_now, 300);
    EXPECT_EQ(m_pool->GetActiveVoiceCount(), 1);
    int32_t status = -1;
    ASSERT_EQ(m_pool->GetEffectStatus(chord, &status), kOvslOk);
    EXPECT_EQ(status, kEffectSilent);
    EXPECT_GT(ToneLevel(mix, 1000.0, 100, 300), 0.05);
    EXPECT_LT(ToneLevel(mix, 440.0, 100, 300), 0.01);
    EXPECT_LT(ToneLevel(mix, 880.0, 100, 300), 0.01);
    m_pool->ReleaseEffect(chord);
    m_pool->ReleaseEffect(single);
}

// The automatic stop counts from the play's start, so a delay before the sound shortens what is heard.
TEST_F(MixTest, TheAutomaticStopCountsTheDelayIn)
{
    std::vector<qvsound::BankSoundSpec> sounds(1);
    sounds[0].present = true;
    sounds[0].autoStop = 300;
    qvsound::BankLayerSpec l;
    l.pcm = soundtest::Sine(48000, 1000.0, 2000, 0.5);
    l.delay = 200;
    sounds[0].layers.push_back(l);
    qvsound::BuildBank(sounds, 0, m_header, m_data);
    ASSERT_EQ(m_pool->SetBank(0, 0, GetBankFileBody(m_header, "_HBW"), GetBankFileBody(m_data, "_DBW")), kOvslOk);
    ASSERT_EQ(m_pool->PlayEffect(0, OvslEffectRequest(), nullptr), kOvslOk);
    const soundtest::Mix mix = Render(m_device, m_now, 600);
    EXPECT_LT(Rms(mix, 2, 0, 180), 0.001) << "the delay";
    EXPECT_GT(Rms(mix, 2, 220, 280), 0.05);
    EXPECT_LT(Rms(mix, 2, 350, 600), 0.001) << "stopped 300 ms after the start, not after the delay";
}

std::vector<uint8_t> TwoPartStream(bool loops)
{
    // 0.5 s at 440 Hz, then 0.5 s at 880 Hz; the loop goes back to the second part.
    std::vector<int16_t> a = soundtest::Sine(48000, 440.0, 500, 0.4);
    const std::vector<int16_t> b = soundtest::Sine(48000, 880.0, 500, 0.4);
    a.insert(a.end(), b.begin(), b.end());
    return qvsound::BuildZvs(qvsound::EncodeVorbis(a, 1, 48000, {}, 0.5f), 24000, !loops);
}

TEST_F(MixTest, AMusicTrackLoopsAtItsLoopPoint)
{
    OvslStreamPlayer player;
    ASSERT_EQ(player.Create(&m_device), kOvslOk);
    const std::vector<uint8_t> looping = TwoPartStream(true);
    OvslStreamPlayParams params;
    params.loopCount = -1;
    ASSERT_EQ(player.Play(looping, 0, params), kOvslOk);
    const soundtest::Mix mix = Render(m_device, m_now, 2500);
    EXPECT_GT(ToneLevel(mix, 440.0, 100, 400), 0.1);
    for (uint32_t at : {1100u, 1600u, 2100u}) { // the intro never comes back
        EXPECT_GT(ToneLevel(mix, 880.0, at, at + 300), 0.1) << at;
        EXPECT_LT(ToneLevel(mix, 440.0, at, at + 300), 0.02) << at;
    }
    EXPECT_NE(player.GetStatus() & kStreamStarted, 0u);

    const std::vector<uint8_t> once = TwoPartStream(false);
    ASSERT_EQ(player.Play(once, 0, params), kOvslOk);
    const soundtest::Mix single = Render(m_device, m_now, 1600);
    EXPECT_LT(Rms(single, 2, 1200, 1600), 0.001);
    EXPECT_EQ(player.GetStatus(), 0u);
    player.Destroy();
}

TEST_F(MixTest, ACrossfadeLowersOneStreamWhileTheOtherRises)
{
    OvslStreamPlayer a, b;
    ASSERT_EQ(a.Create(&m_device), kOvslOk);
    ASSERT_EQ(b.Create(&m_device), kOvslOk);
    std::vector<int16_t> low = soundtest::Sine(48000, 330.0, 3000, 0.4),
                         high = soundtest::Sine(48000, 990.0, 3000, 0.4);
    const std::vector<uint8_t> fa = qvsound::BuildZvs(qvsound::EncodeVorbis(low, 1, 48000, {}, 0.5f), 0, true);
    const std::vector<uint8_t> fb = qvsound::BuildZvs(qvsound::EncodeVorbis(high, 1, 48000, {}, 0.5f), 0, true);
    OvslStreamPlayParams params;
    ASSERT_EQ(a.Play(fa, 0, params), kOvslOk);
    Render(m_device, m_now, 300);
    a.Stop(1000);
    params.fadeInMs = 1000;
    ASSERT_EQ(b.Play(fb, 0, params), kOvslOk);
    const soundtest::Mix mix = Render(m_device, m_now, 1500);
    const double aStart = ToneLevel(mix, 330.0, 0, 150), aMid = ToneLevel(mix, 330.0, 450, 550);
    const double bStart = ToneLevel(mix, 990.0, 0, 150), bMid = ToneLevel(mix, 990.0, 450, 550);
    const double bEnd = ToneLevel(mix, 990.0, 1200, 1400);
    EXPECT_GT(aStart, 0.2);
    EXPECT_NEAR(aMid / aStart, 0.5, 0.12);
    EXPECT_NEAR(bMid / bEnd, 0.5, 0.12);
    EXPECT_LT(bStart, 0.1 * bEnd);
    EXPECT_LT(ToneLevel(mix, 330.0, 1200, 1400), 0.01);
    EXPECT_EQ(a.GetStatus(), 0u);
    a.Destroy();
    b.Destroy();
}

// A stream has a pan control only when it is mono and its play does not give it up: a stereo
// stream, or a mono one played with 0x40, keeps its channels' balance and the pan only attenuates
// both alike (-3 dB in the middle, nothing at the sides).
TEST_F(MixTest, AStreamWithoutPanControlIsOnlyAttenuatedByThePan)
{
    const std::vector<int16_t> loud = soundtest::Sine(48000, 440.0, 2000, 0.4),
                               soft = soundtest::Sine(48000, 440.0, 2000, 0.2);
    std::vector<int16_t> both;
    for (size_t i = 0; i < loud.size(); ++i) {
        both.push_back(loud[i]);
        both.push_back(soft[i]);
    }
    const std::vector<uint8_t> stereo = qvsound::BuildZvs(qvsound::EncodeVorbis(both, 2, 48000, {}, 0.8f), 0, true);
    const std::vector<uint8_t> mono = qvsound::BuildZvs(qvsound::EncodeVorbis(loud, 1, 48000, {}, 0.8f), 0, true);
    struct Case {
        const std::vector<uint8_t>* file;
        uint32_t flags;
        float pan;
        double left, right; // the channels' levels before the pan
        bool balanced;      // the pan gives each channel its own gain
    };
    const double amp = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {&stereo, 0, 0.0f, 0.4 * amp, 0.2 * amp, false},
        {&stereo, 0, -0.5f, 0.4 * amp, 0.2 * amp, false},
        {&stereo, 0, 1.0f, 0.4 * amp, 0.2 * amp, false},
        {&mono, kStreamNoPanControl, -0.5f, 0.4 * amp, 0.4 * amp, false},
        {&mono, 0, -0.5f, 0.4 * amp, 0.4 * amp, true},
    };
    for (const Case& c : cases) {
        OvslStreamPlayer player;
        ASSERT_EQ(player.Create(&m_device), kOvslOk);
        OvslStreamPlayParams params;
        params.flags = c.flags;
        ASSERT_EQ(player.Play(*c.file, 0, params), kOvslOk);
        ASSERT_EQ(player.SetPan(c.pan), kOvslOk);
        const soundtest::Mix mix = Render(m_device, m_now, 600);
        float left = 0.0f, right = 0.0f;
        OvslPanGains(c.pan, &left, &right);
        if (!c.balanced) {
            left = right = std::max(left, right);
        }
        EXPECT_NEAR(Rms(mix, 0, 300, 600), c.left * left, 0.006) << c.pan << " flags " << c.flags;
        EXPECT_NEAR(Rms(mix, 1, 300, 600), c.right * right, 0.006) << c.pan << " flags " << c.flags;
        player.Destroy();
        Render(m_device, m_now, 50);
    }
}

// Streams of four to six channels play in their own layout: the tone of one channel comes out
// where that channel stands in the stream's order (front left; the centre, second of five; the
// back right, fifth of six), nothing fails.
TEST_F(MixTest, FourFiveAndSixChannelStreamsPlayInTheirLayout)
{
    const std::vector<int16_t> tone = soundtest::Sine(48000, 440.0, 1500, 0.4);
    struct Case {
        int channels, sounding;
        int side; // -1 left, 0 middle, 1 right
    };
    const Case cases[] = {{4, 0, -1}, {4, 3, 1}, {5, 1, 0}, {5, 2, 1}, {6, 1, 0}, {6, 4, 1}, {6, 3, -1}};
    for (const Case& c : cases) {
        std::vector<int16_t> pcm(tone.size() * size_t(c.channels), 0);
        for (size_t i = 0; i < tone.size(); ++i) {
            pcm[i * size_t(c.channels) + size_t(c.sounding)] = tone[i];
        }
        const std::vector<uint8_t> file =
            qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, c.channels, 48000, {}, 0.8f), 0, true);
        OvslStreamPlayer player;
        ASSERT_EQ(player.Create(&m_device), kOvslOk);
        OvslStreamPlayParams params;
        ASSERT_EQ(player.Play(file, 0, params), kOvslOk) << c.channels;
        const soundtest::Mix mix = Render(m_device, m_now, 600);
        EXPECT_EQ(player.GetStatus() & kStreamFailed, 0u) << c.channels << " channels";
        const double left = Rms(mix, 0, 300, 600), right = Rms(mix, 1, 300, 600);
        EXPECT_GT(left + right, 0.1) << c.channels << " channels sound";
        if (c.side < 0) {
            EXPECT_GT(left, 2.0 * right) << c.channels;
        } else if (c.side > 0) {
            EXPECT_GT(right, 2.0 * left) << c.channels;
        } else {
            EXPECT_NEAR(left / right, 1.0, 0.05) << c.channels;
        }
        player.Destroy();
        Render(m_device, m_now, 50);
    }
}

// A play whose volume, pitch or fade-in lies outside what the stream takes is refused and queues
// nothing; the same values without their flags are not read.
TEST_F(MixTest, AStreamPlayOutsideItsRangesIsRefused)
{
    const std::vector<uint8_t> file =
        qvsound::BuildZvs(qvsound::EncodeVorbis(soundtest::Sine(48000, 440.0, 300, 0.4), 1, 48000, {}, 0.8f), 0, true);
    struct Case {
        uint32_t flags;
        float volume, pitch;
        uint32_t fadeInMs;
        int32_t result;
    };
    const Case cases[] = {
        {kStreamUseVolume, 1.5f, 0.0f, 0, kOvslBadArgument},
        {kStreamUseVolume, -0.1f, 0.0f, 0, kOvslBadArgument},
        {kStreamUseVolume, std::nanf(""), 0.0f, 0, kOvslBadArgument},
        {kStreamUsePitch, 1.0f, 1.5f, 0, kOvslBadArgument},
        {kStreamUsePitch, 1.0f, -2.5f, 0, kOvslBadArgument},
        {0, 1.0f, 0.0f, 30001, kOvslBadArgument},
        {0, 1.5f, 3.0f, 30000, kOvslOk}, // volume and pitch unread without their flags
        {kStreamUseVolume | kStreamUsePitch, 0.0f, -2.0f, 0, kOvslOk},
    };
    for (const Case& c : cases) {
        OvslStreamPlayer player;
        ASSERT_EQ(player.Create(&m_device), kOvslOk);
        OvslStreamPlayParams params;
        params.flags = c.flags;
        params.volume = c.volume;
        params.pitch = c.pitch;
        params.fadeInMs = c.fadeInMs;
        EXPECT_EQ(player.Play(file, 0, params), c.result) << c.flags << " " << c.volume << " " << c.pitch;
        EXPECT_EQ(player.GetStatus() & 3u, c.result == kOvslOk ? 3u : 0u) << "a refused play queues nothing";
        player.Destroy();
    }
}

TEST_F(MixTest, DuckingLowersADuckableStreamOnceAndRestoresIt)
{
    ASSERT_EQ(m_device.SetDucking(0.5f, 100, 500), kOvslOk);
    EXPECT_EQ(m_device.SetDucking(1.5f, 100, 500), kOvslBadArgument);
    m_device.AddDuckingDelta(1);
    m_device.AddDuckingDelta(1);
    Render(m_device, m_now, 200);
    EXPECT_FLOAT_EQ(m_device.GetAppliedLevel(), 0.5f);
    m_device.AddDuckingDelta(-1);
    Render(m_device, m_now, 100);
    EXPECT_FLOAT_EQ(m_device.GetAppliedLevel(), 0.5f); // one still ducks
    m_device.AddDuckingDelta(-1);
    Render(m_device, m_now, 250);
    EXPECT_NEAR(m_device.GetAppliedLevel(), 0.75f, 0.03f); // half way up the 500 ms
    Render(m_device, m_now, 300);
    EXPECT_FLOAT_EQ(m_device.GetAppliedLevel(), 1.0f);
}

TEST(SoundConversionTest, GainPitchAndPanRules)
{
    EXPECT_EQ(OvslGainToVolume(0.5f), -602);
    EXPECT_EQ(OvslGainToVolume(1.5f), 0);
    EXPECT_EQ(OvslGainToVolume(0.0f), -10000);
    EXPECT_EQ(OvslGainToVolume(std::nanf("")), -10000);
    EXPECT_EQ(OvslPitchFactor(0.0f), 4096u);
    EXPECT_EQ(OvslPitchFactor(1.0f), 8192u);
    EXPECT_EQ(OvslPitchFactor(-3.0f), 1024u);
    EXPECT_FLOAT_EQ(OvslBankPan(0), 0.0f);
    EXPECT_FLOAT_EQ(OvslBankPan(-9600), -1.0f);
    EXPECT_FLOAT_EQ(OvslBankPan(9600), 1.0f);
    EXPECT_NEAR(OvslBankPan(-2000), std::pow(10.0, -1.0) - 1.0, 1e-6);
    EXPECT_NEAR(OvslCurveValue(2, 0.5f), std::sin(M_PI / 4), 1e-6);
}

// The pan as two attenuations in whole hundredths of a decibel: of both channels, sin((|p| + 1) pi / 4)
// (-301 in the middle), and of the far channel, cos / sin of the same angle, -10000 at the ends.
TEST(SoundConversionTest, APanGivesEachChannelItsGain)
{
    struct Case {
        float pan;
        double left, right; // 10^(volume / 2000)
    };
    const Case cases[] = {
        {0.0f, 0.707131, 0.707131},          // -301 each
        {std::nanf(""), 0.707131, 0.707131}, // as the middle
        {-0.5f, 0.924698, 0.383266},         // -68; -68 - 765
        {0.5f, 0.383266, 0.924698},          // a right pan lowers the left channel
        {0.25f, 0.555904, 0.831764},         // -160 - 350; -160
        {-0.9f, 0.997700, 0.0785236},        // -2; -2 - 2208
        {-1.0f, 1.0, 0.0},                   // 0; -10000
        {1.5f, 0.0, 1.0},                    // beyond the end: as the end
    };
    for (const Case& c : cases) {
        float left = -1.0f, right = -1.0f;
        OvslPanGains(c.pan, &left, &right);
        EXPECT_NEAR(left, c.left, 1e-5) << c.pan;
        EXPECT_NEAR(right, c.right, 1e-5) << c.pan;
    }
}

// Worked values of the linear fade: the first step takes the start time, the last lands on the target.
TEST(SoundConversionTest, AFadeMovesLinearlyFromItsFirstStep)
{
    OvslFade fade;
    fade.Begin(1.0f, 0.8f, 100);
    EXPECT_FALSE(fade.Step(5000)); // takes the start time
    struct Step {
        uint32_t at;
        float level;
        bool running;
    };
    const Step steps[] = {{5025, 0.95f, true}, {5050, 0.9f, true}, {5099, 0.802f, true}, {5100, 0.8f, false}};
    for (const Step& s : steps) {
        EXPECT_TRUE(fade.Step(s.at)) << s.at;
        EXPECT_NEAR(fade.current, s.level, 1e-5f) << s.at;
        EXPECT_EQ(fade.IsRunning(), s.running) << s.at;
    }
    EXPECT_FALSE(fade.Step(6000)); // idle: nothing moves
    EXPECT_FLOAT_EQ(fade.current, 0.8f);
}

} // namespace
