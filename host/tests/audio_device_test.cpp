#include "host/audio_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace host::audio;

constexpr int kFrames = 4800; // 100 ms

std::vector<int16_t> Sine(size_t frames, double amplitude)
{
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        out[i] = int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * 500.0 * double(i) / kMixRate)));
    }
    return out;
}

// The loopback device mixes only when asked, so a test reads the exact frames a source gave.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenDevice());
        ASSERT_TRUE(IsLoopback());
    }
    void TearDown() override { CloseDevice(); }

    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> mix(size_t(frames) * 2);
        RenderMix(mix.data(), frames);
        return mix;
    }
    // The buffer as the source's one buffer or queued on it, then played.
    static bool PlayBuffer(uint32_t source, uint32_t buffer, bool queued)
    {
        if (queued) {
            if (!QueueBuffer(source, buffer)) {
                return false;
            }
        } else {
            SetSourceBuffer(source, buffer, false);
        }
        Play(source);
        return true;
    }
    // Plays the sound out; a queued buffer comes back by its own id and leaves the queue empty.
    void EndPlay(uint32_t source, uint32_t buffer, bool queued)
    {
        Render(480);
        if (queued) {
            uint32_t done[4] = {};
            EXPECT_EQ(UnqueueProcessed(source, done, 4), 1);
            EXPECT_EQ(done[0], buffer);
            EXPECT_EQ(GetQueuedCount(source), 0);
        }
        DeleteSource(source);
        DeleteBuffer(buffer);
    }
    // The largest difference of the two channels from the sound at their gains, past the start's
    // gain ramp, at the mixer's own delay (found here: 48 frames with this library).
    static int Deviation(const std::vector<int16_t>& mix, const std::vector<int16_t>& pcm, float left, float right)
    {
        int best = 1 << 30;
        for (size_t delay = 0; delay < 256; ++delay) {
            int worst = 0;
            for (size_t i = 480; i < pcm.size() && 2 * (i + delay) + 1 < mix.size() && worst < best; ++i) {
                const size_t at = 2 * (i + delay);
                worst = std::max(worst, std::abs(int(mix[at]) - int(std::lround(pcm[i] * double(left)))));
                worst = std::max(worst, std::abs(int(mix[at + 1]) - int(std::lround(pcm[i] * double(right)))));
            }
            best = std::min(best, worst);
        }
        return best;
    }
};

// A mono sound placed by channel gains reaches each channel at exactly its gain (times the source's
// gain), in the one-buffer and the queued form; the library's own panning would spread it.
TEST_F(AudioDeviceTest, AMonoSoundTakesEachChannelsGain)
{
    const std::vector<int16_t> pcm = Sine(kFrames, 0.5);
    struct Case {
        float left, right, gain;
    };
    const Case cases[] = {
        {0.70713f, 0.70713f, 1.0f}, // the middle: -3 dB each
        {0.92470f, 0.38327f, 1.0f}, // half left
        {1.0f, 0.0f, 1.0f},         // hard left: the right channel silent
        {0.0f, 1.0f, 0.5f},         // hard right at half volume
        {0.25f, 0.5f, 0.8f},
    };
    for (const bool queued : {false, true}) {
        for (const Case& c : cases) {
            const uint32_t buffer = CreateBuffer(pcm.data(), pcm.size(), 1, kMixRate);
            const uint32_t source = CreateSource();
            ASSERT_NE(buffer, 0u);
            ASSERT_NE(source, 0u);
            SetChannelGains(source, c.left, c.right);
            SetGain(source, c.gain);
            ASSERT_TRUE(PlayBuffer(source, buffer, queued));
            const std::vector<int16_t> mix = Render(kFrames);
            EXPECT_LE(Deviation(mix, pcm, c.left * c.gain, c.right * c.gain), 2)
                << c.left << " " << c.right << " queued " << queued;
            EndPlay(source, buffer, queued);
        }
    }
}

// A stereo sound keeps its two channels apart, each at its own channel's gain, in the one-buffer
// and the queued form; a mono source placed in 3-D afterwards is the library's again and sounds in
// both channels.
TEST_F(AudioDeviceTest, StereoTakesEachChannelsGainAndA3DPlacingTakesTheSourceBack)
{
    const std::vector<int16_t> mono = Sine(kFrames, 0.5);
    std::vector<int16_t> stereo(mono.size() * 2, 0);
    for (size_t i = 0; i < mono.size(); ++i) {
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = int16_t(mono[i] / 2); // the right channel at half the left's level
    }
    struct Case {
        float left, right;
    };
    const Case cases[] = {{0.70713f, 0.70713f}, {0.9f, 0.3f}, {0.2f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (const bool queued : {false, true}) {
        for (const Case& c : cases) {
            const uint32_t buffer = CreateBuffer(stereo.data(), mono.size(), 2, kMixRate);
            const uint32_t source = CreateSource();
            ASSERT_NE(buffer, 0u);
            SetChannelGains(source, c.left, c.right);
            ASSERT_TRUE(PlayBuffer(source, buffer, queued));
            const std::vector<int16_t> mix = Render(kFrames);
            EXPECT_LE(Deviation(mix, mono, c.left, c.right * 0.5f), 2)
                << c.left << " " << c.right << " queued " << queued;
            EndPlay(source, buffer, queued);
        }
    }

    const uint32_t monoBuffer = CreateBuffer(mono.data(), mono.size(), 1, kMixRate);
    const uint32_t placed = CreateSource();
    SetSourceBuffer(placed, monoBuffer, false);
    SetChannelGains(placed, 1.0f, 0.0f);
    const float ahead[3] = {0.0f, 0.0f, -1.0f};
    Set3D(placed, ahead, 1.0f, 100.0f, 1.0f);
    Play(placed);
    const std::vector<int16_t> placedMix = Render(kFrames);
    double left = 0.0, right = 0.0;
    for (size_t i = 480; i < size_t(kFrames); ++i) {
        left += std::abs(placedMix[2 * i]);
        right += std::abs(placedMix[2 * i + 1]);
    }
    EXPECT_GT(right, 0.5 * left) << "straight ahead sounds in both channels";
    EXPECT_GT(left, 0.5 * right);
    Stop(placed);
    EXPECT_FALSE(IsPlaying(placed));
    DeleteSource(placed);
    DeleteBuffer(monoBuffer);
}

// Wider layouts are taken in their wave order and mixed down to the two output channels by where
// each channel stands: a front or back left channel sounds on the left, the centre in the middle;
// channel counts without a layout are refused.
TEST_F(AudioDeviceTest, FourFiveAndSixChannelSoundsAreMixedByTheirLayout)
{
    const std::vector<int16_t> tone = Sine(kFrames, 0.5);
    enum Side { kLeft, kMiddle, kRight };
    struct Case {
        int channels, sounding; // the one channel that carries the tone
        Side side;
    };
    const Case cases[] = {
        {4, 0, kLeft},   // front left
        {4, 3, kRight},  // back right
        {5, 1, kRight},  // front right
        {5, 2, kMiddle}, // front centre
        {5, 3, kLeft},   // back left
        {6, 2, kMiddle}, // front centre
        {6, 4, kLeft},   // back left, after the bass channel
        {6, 5, kRight},  // back right
    };
    for (const bool queued : {false, true}) {
        for (const Case& c : cases) {
            std::vector<int16_t> pcm(tone.size() * size_t(c.channels), 0);
            for (size_t i = 0; i < tone.size(); ++i) {
                pcm[i * size_t(c.channels) + size_t(c.sounding)] = tone[i];
            }
            const uint32_t buffer = CreateBuffer(pcm.data(), tone.size(), c.channels, kMixRate);
            ASSERT_NE(buffer, 0u) << c.channels << " channels";
            const uint32_t source = CreateSource();
            SetChannelGains(source, 1.0f, 1.0f); // as a stream without a pan control is placed
            ASSERT_TRUE(PlayBuffer(source, buffer, queued));
            const std::vector<int16_t> mix = Render(kFrames);
            double left = 0.0, right = 0.0;
            for (size_t i = 480; i < size_t(kFrames); ++i) {
                left += std::abs(mix[2 * i]) / 32768.0;
                right += std::abs(mix[2 * i + 1]) / 32768.0;
            }
            const double total = (left + right) / double(kFrames - 480);
            EXPECT_GT(total, 0.1) << c.channels << " channels, channel " << c.sounding << " sounds";
            switch (c.side) {
            case kLeft:
                EXPECT_GT(left, 2.0 * right) << c.channels << "/" << c.sounding;
                break;
            case kRight:
                EXPECT_GT(right, 2.0 * left) << c.channels << "/" << c.sounding;
                break;
            case kMiddle:
                EXPECT_NEAR(left / right, 1.0, 0.05) << c.channels << "/" << c.sounding;
                break;
            }
            DeleteSource(source);
            DeleteBuffer(buffer);
        }
    }
    const std::vector<int16_t> three(tone.size() * 3, 0);
    EXPECT_EQ(CreateBuffer(three.data(), tone.size(), 3, kMixRate), 0u) << "three channels: no layout";
    EXPECT_EQ(CreateBuffer(three.data(), tone.size() / 3, 7, kMixRate), 0u);
}

// The sound threads stream while the frame step ends effect voices: buffers and sources are made,
// queued, taken back and deleted on three threads at once, as a stream player, the mixer and the
// effect pool do. The device's own books of buffers and sources must hold (a race on them broke the
// heap). The batches vary in size, so the books grow and shrink while the others read them.
TEST_F(AudioDeviceTest, BuffersAndSourcesMayBeMadeAndDeletedOnThreeThreadsAtOnce)
{
    const std::vector<int16_t> pcm = Sine(64, 0.5);
    constexpr int kRounds = 1500;
    std::atomic<bool> go{false};
    auto stream = [&] {
        while (!go.load()) {
        }
        const uint32_t source = CreateSource();
        for (int i = 0; i < kRounds; ++i) {
            for (int n = 0; n < 1 + i % 24; ++n) {
                QueueBuffer(source, CreateBuffer(pcm.data(), pcm.size(), 1 + n % 2, kMixRate));
            }
            Play(source);
            Stop(source);
            uint32_t done[8] = {};
            while (const int n = UnqueueProcessed(source, done, 8)) {
                for (int k = 0; k < n; ++k) {
                    DeleteBuffer(done[k]);
                }
            }
        }
        DeleteSource(source);
    };
    auto effects = [&] {
        while (!go.load()) {
        }
        for (int i = 0; i < kRounds; ++i) {
            std::vector<uint32_t> buffers, sources;
            for (int n = 0; n < 1 + i % 32; ++n) {
                buffers.push_back(CreateBuffer(pcm.data(), pcm.size(), 2 - n % 2, kMixRate));
                sources.push_back(CreateSource());
                SetChannelGains(sources.back(), 0.5f, 0.25f);
                SetSourceBuffer(sources.back(), buffers.back(), false);
                Play(sources.back());
            }
            for (size_t n = 0; n < buffers.size(); ++n) {
                DeleteSource(sources[n]);
                DeleteBuffer(buffers[n]);
            }
        }
    };
    std::thread streaming(stream);
    std::thread mixing([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < kRounds * 8; ++i) {
            Render(16);
        }
    });
    go.store(true);
    effects();
    streaming.join();
    mixing.join();
    // The books still answer: a new buffer plays on a new source, split to its left channel, and
    // comes back off the queue by its own id (the mixer's limiter may still hold the level down).
    const std::vector<int16_t> tone = Sine(kFrames, 0.5);
    const uint32_t buffer = CreateBuffer(tone.data(), tone.size(), 1, kMixRate);
    const uint32_t source = CreateSource();
    ASSERT_NE(buffer, 0u);
    ASSERT_NE(source, 0u);
    SetChannelGains(source, 1.0f, 0.0f);
    ASSERT_TRUE(PlayBuffer(source, buffer, true));
    const std::vector<int16_t> mix = Render(kFrames);
    double left = 0.0, right = 0.0;
    for (size_t i = 480; i < size_t(kFrames); ++i) {
        left += std::abs(mix[2 * i]);
        right += std::abs(mix[2 * i + 1]);
    }
    EXPECT_GT(left, 1000.0 * right);
    EndPlay(source, buffer, true);
}

} // namespace
