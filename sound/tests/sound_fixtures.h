#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"

// What the sound tests share: the loopback mix rendered in steps of the device update, and
// measures of a stereo block.
namespace soundtest {

struct Mix {
    std::vector<int16_t> frames; // interleaved stereo at the mix rate
    size_t FrameCount() const { return frames.size() / 2; }
};

// Runs the device update every 10 ms of virtual time and renders `ms` of the mix; now advances.
Mix Render(OvslDevice& device, uint32_t& now, uint32_t ms);
// Root mean square of one channel (0 left, 1 right, 2 both) over [fromMs, toMs).
double Rms(const Mix& mix, int channel, uint32_t fromMs, uint32_t toMs);
// The power of one frequency (Goertzel) in the left channel over [fromMs, toMs), normalised.
double ToneLevel(const Mix& mix, double hz, uint32_t fromMs, uint32_t toMs);
// An effect pool built in a block of its own through the library's create call.
class EffectPoolBlock {
public:
    ~EffectPoolBlock() { Destroy(); }
    int32_t Create(OvslDevice* device, const OvslEffectPoolParams& params);
    void Destroy();
    OvslEffectPool* operator->() { return m_pool; }
    OvslEffectPool* Get() { return m_pool; }

private:
    std::unique_ptr<std::max_align_t[]> m_block;
    OvslEffectPool* m_pool = nullptr;
};

// Makes sure the engine's system object with its file system exists, as the game makes it at
// start-up: stream files read through it. It stays for the rest of the process.
class EngineSystem {
public:
    EngineSystem();
    bool IsReady() const;
};

// A sine, mono, 16-bit.
std::vector<int16_t> Sine(uint32_t rate, double hz, uint32_t ms, double amplitude);

} // namespace soundtest
