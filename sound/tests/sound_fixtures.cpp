/*
 * Drives a sound device step by step and turns the rendered samples into numbers a test can
 * compare. Render appends blocks to a Mix, and Rms and ToneLevel read windows of it, in
 * milliseconds from the start of that Mix and not from the caller's clock. The other helpers
 * supply sine samples, memory for an effect pool and the engine system.
 */
#include "sound/tests/sound_fixtures.h"

#include <cmath>

#include "host/audio_device.h"
#include "ovgl/system.h"
#include "sound/library/ovsl_interface.h"

namespace soundtest {

Mix Render(OvslDevice& device, uint32_t& now, uint32_t ms)
{
    Mix mix;
    constexpr uint32_t kStep = 10;
    const int frames = int(host::audio::kMixRate * kStep / 1000);
    // A length that is not a multiple of 10 is rounded up: 25 ms runs three steps and moves now by
    // 30.
    for (uint32_t t = 0; t < ms; t += kStep) {
        device.Update(0, now);
        device.WaitStreamCommands(2000); // the stream cores carry out on their own threads
        const size_t at = mix.frames.size();
        mix.frames.resize(at + size_t(frames) * 2);
        host::audio::RenderMix(mix.frames.data() + at, frames);
        now += kStep;
    }
    return mix;
}

int32_t EffectPoolBlock::Create(OvslDevice* device, const OvslEffectPoolParams& params)
{
    Destroy();
    const size_t size = OvslGetEffectPoolSize(&params);
    // Rounds up to whole aligned units, with one to spare when the size divides evenly: with
    // 16-byte units, 100 bytes take 7.
    m_block.reset(new std::max_align_t[size / sizeof(std::max_align_t) + 1]);
    return OvslCreateEffectPool(&m_pool, device, &params, m_block.get(), size);
}

void EffectPoolBlock::Destroy()
{
    // The pool lives inside m_block, so it is destroyed before that memory is freed.
    OvslDestroyEffectPool(m_pool);
    m_pool = nullptr;
    m_block.reset();
}

double Rms(const Mix& mix, int channel, uint32_t fromMs, uint32_t toMs)
{
    // Multiplying before dividing keeps parts of a second: 500 ms is half of kMixRate, where 500 /
    // 1000 alone would be 0.
    const size_t a = size_t(host::audio::kMixRate) * fromMs / 1000, b = size_t(host::audio::kMixRate) * toMs / 1000;
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = a; i < b && i < mix.FrameCount(); ++i) {
        for (int c = 0; c < 2; ++c) {
            if (channel == 2 || channel == c) {
                const double v = mix.frames[2 * i + size_t(c)] / 32768.0;
                sum += v * v;
                ++n;
            }
        }
    }
    return n != 0 ? std::sqrt(sum / double(n)) : 0.0;
}

double ToneLevel(const Mix& mix, double hz, uint32_t fromMs, uint32_t toMs)
{
    const size_t a = size_t(host::audio::kMixRate) * fromMs / 1000, b = size_t(host::audio::kMixRate) * toMs / 1000;
    const double w = 2.0 * M_PI * hz / host::audio::kMixRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    size_t n = 0;
    for (size_t i = a; i < b && i < mix.FrameCount(); ++i, ++n) {
        const double s = mix.frames[2 * i] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    if (n == 0) {
        return 0.0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A over n frames of whole periods leaves sqrt(power) near A * n / 2,
    // hence the factor 2 / n.
    return 2.0 * std::sqrt(power) / double(n); // the amplitude of that tone
}

namespace {
// Never destroyed, as in the game: what was allocated through the system lives on with it.
alignas(64) uint8_t s_engineBlock[96u << 20];
} // namespace

EngineSystem::EngineSystem()
{
    if (ovgl::GetSystem() == nullptr) {
        ovgl::CreateSystem(s_engineBlock, sizeof(s_engineBlock), &ovgl::kEngineSystemConfig);
    }
}

bool EngineSystem::IsReady() const
{
    return ovgl::GetSystem() != nullptr && ovgl::GetSystem()->GetFileSystem() != nullptr;
}

std::vector<int16_t> Sine(uint32_t rate, double hz, uint32_t ms, double amplitude)
{
    std::vector<int16_t> out(size_t(rate) * ms / 1000);
    for (size_t i = 0; i < out.size(); ++i) {
        // An amplitude of 1.0 peaks at 32767; a larger one would leave the 16-bit range.
        out[i] = int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate)));
    }
    return out;
}

} // namespace soundtest
