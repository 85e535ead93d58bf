// The sound library beside real time: the loopback mix of 66 voices, and Vorbis decoding. The
// "audio_s" counter is seconds of sound made per second of work: above 1 is faster than real time.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/audio_device.h"
#include "sound/library/ovsl_bank.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_interface.h"
#include "sound/library/ovsl_vorbis_loader.h"
#include "tools/sound/sound_writers.h"

namespace {

// Measures two sound paths against real time. The mixing benchmark opens a loopback device, places
// an effect pool in memory it owns, starts 66 looping voices from a one-sound bank built on the
// spot, then advances a clock by hand and pulls 10 ms of mix per pass. The decoding benchmark
// encodes a synthetic stereo stream once and reads it through to its end on each pass.
void BM_Mix66Voices(benchmark::State& state)
{
    setenv("QORVU_HOST", "headless", 1); // the loopback device: the mix runs when asked
    OvslDevice device;
    if (device.Open() != kOvslOk) {
        state.SkipWithError("no loopback device");
        return;
    }
    OvslEffectPoolParams params;
    params.voices = 66;
    params.records2D = 66;
    // The pool lives in this block, which must outlive it. The element type gives the alignment,
    // and the extra element covers the division's remainder: with 16-byte elements, 1000 bytes
    // need 62 + 1.
    std::vector<std::max_align_t> block(OvslGetEffectPoolSize(&params) / sizeof(std::max_align_t) + 1);
    OvslEffectPool* pool = nullptr;
    if (OvslCreateEffectPool(&pool, &device, &params, block.data(), block.size() * sizeof(std::max_align_t)) !=
        kOvslOk) {
        state.SkipWithError("no effect pool");
        return;
    }
    std::vector<qvsound::BankSoundSpec> sounds(1);
    sounds[0].present = true;
    qvsound::BankLayerSpec layer;
    layer.rate = 22050;
    layer.pcm = qvsound::SynthTone(22050, 440.0f, 2000, 0.01f);
    // Looping keeps the voices sounding however many iterations run.
    layer.loop = true;
    sounds[0].layers.push_back(layer);
    std::vector<uint8_t> header, data;
    qvsound::BuildBank(sounds, 0, header, data);
    pool->SetBank(0, 0, GetBankFileBody(header, "_HBW"), GetBankFileBody(data, "_DBW"));
    for (int i = 0; i < 66; ++i) {
        OvslEffectRequest request;
        // Pan goes from -1 at i = 0 through 0 at i = 5 to 1 at i = 10, then repeats; pitch cycles
        // from 0 to 0.6.
        request.pan = float(i % 11) / 5.0f - 1.0f;
        request.pitch = float(i % 7) / 10.0f;
        pool->PlayEffect(0, request, nullptr);
    }
    uint32_t now = 1000;
    std::vector<int16_t> out(480 * 2);
    device.Update(0, now);
    for (auto _ : state) {
        device.Update(0, now);
        host::audio::RenderMix(out.data(), 480); // 10 ms
        // The clock moves by the same 10 ms that 480 stereo frames last, so device time and mixed
        // sound stay in step.
        now += 10;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = pool->GetActiveVoiceCount();
    state.counters["audio_s"] = benchmark::Counter(double(state.iterations()) * 0.01, benchmark::Counter::kIsRate);
    // The pool was created on this device, so it goes first.
    pool->Destroy();
    device.Close();
}
BENCHMARK(BM_Mix66Voices);

void BM_DecodeVorbisStream(benchmark::State& state)
{
    constexpr uint32_t kRate = 44100;
    constexpr uint32_t kSeconds = 5;
    std::vector<int16_t> pcm(size_t(kRate) * kSeconds * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = double(i) / kRate;
        // The peaks add up to at most 12,000, well within 16 bits.
        pcm[2 * i] = int16_t(9000.0 * std::sin(2.0 * M_PI * 220.0 * t) + 3000.0 * std::sin(2.0 * M_PI * 1310.0 * t));
        pcm[2 * i + 1] = int16_t(9000.0 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    const std::vector<uint8_t> zvs = qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, 2, kRate, {}, 0.4f), 0, true);
    std::vector<int16_t> out(8192);
    COvslVorbisStrLoader loader;
    for (auto _ : state) {
        // Reopening starts the stream from the beginning again; otherwise later passes would find
        // it already read out.
        loader.Open(zvs, 0);
        // The size is in bytes: 16,384, or 4,096 stereo frames per read.
        while (loader.Read(out.data(), out.size() * 2) > 0) {
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["audio_s"] = benchmark::Counter(double(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeVorbisStream)->Unit(benchmark::kMillisecond);

} // namespace
