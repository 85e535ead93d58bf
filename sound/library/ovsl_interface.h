#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/library/ovsl_stream_set.h"

// The sound library's public calls. Every object is built in memory the caller gives: a size
// query, a create call (out pointer, device, parameters, memory, size) that builds the object at
// the start of the block, and a destroy call that leaves the memory to the caller. Create fails
// with -5 for a missing out pointer, device or memory or a block below the size; a later failure
// destroys what was built and leaves the out pointer null.

struct OvslDeviceParams {
    uint32_t flags = 0; // 0x100 accept an emulated driver, 0x200 keep a silent buffer playing
    const void* window = nullptr;
    const void* deviceGuid = nullptr; // null: the default output
    uint32_t cooperativeLevel = 0;
    uint32_t sampleRate = 48000;
    uint16_t channels = 2;       // 1, 2, 4, 5 or 6
    uint16_t bitsPerSample = 16; // 8 or 16
    uint32_t softwareFlags = 0;
    uint32_t algorithm3D = 0; // 0..3
};

size_t OvslGetDeviceSize(const OvslDeviceParams* params);
// -5 for bad arguments or a 3-D algorithm above 3; -4 when the output cannot be opened in the
// format (no audio device, a channel count or sample size the output has no layout for).
int32_t OvslCreateDevice(OvslDevice** out, const OvslDeviceParams* params, void* memory, size_t size);
void OvslDestroyDevice(OvslDevice* device);
// flags 0 means every bit; -1 when the device is not open.
int32_t OvslUpdate(OvslDevice* device, uint32_t flags);
int32_t OvslSetListener(OvslDevice* device, const OvslListenerParams* listener, uint32_t flags);
int32_t OvslGetListener(OvslDevice* device, OvslListenerParams* out);
int32_t OvslSetDucking(OvslDevice* device, float level, uint32_t duckMs, uint32_t restoreMs);

size_t OvslGetEffectPoolSize(const OvslEffectPoolParams* params);
int32_t OvslCreateEffectPool(OvslEffectPool** out, OvslDevice* device, const OvslEffectPoolParams* params, void* memory,
                             size_t size);
void OvslDestroyEffectPool(OvslEffectPool* pool);
int32_t OvslSetBank(OvslEffectPool* pool, int group, int slot, std::span<const uint8_t> header,
                    std::span<const uint8_t> data);
int32_t OvslGetBank(OvslEffectPool* pool, int group, int slot, std::span<const uint8_t>* header,
                    std::span<const uint8_t>* data);
int32_t OvslClearBank(OvslEffectPool* pool, int group, int slot);
int32_t OvslPlayEffect(OvslEffectPool* pool, uint32_t flags, const OvslEffectRequest* request, uint32_t* handle);
int32_t OvslPlayEffect3D(OvslEffectPool* pool, uint32_t flags, const OvslEffectRequest* request, uint32_t* handle);
int32_t OvslStopEffect(OvslEffectPool* pool, uint32_t handle, uint32_t mode, uint32_t ms);
int32_t OvslSetEffectVolume(OvslEffectPool* pool, uint32_t handle, float volume);
int32_t OvslSetEffect3D(OvslEffectPool* pool, uint32_t handle, const float position[4], float minDistance,
                        float maxDistance, uint32_t flags);
int32_t OvslReleaseEffect(OvslEffectPool* pool, uint32_t handle);
int32_t OvslGetEffectStatus(OvslEffectPool* pool, uint32_t handle, int32_t* out);

struct OvslStreamPlayerParams {
    uint32_t unused = 0;
    uint32_t ringCapacity = 524288; // 131072..4194304
    void* ringMemory = nullptr;     // the caller's, decoded into by the spooler; none: the player's own
    uint32_t segmentCount = 8;      // 5..20, 0 = 8
};

size_t OvslGetStreamPlayerSize();
// -5 for bad arguments or parameters outside their limits; -2 when every player slot is taken.
int32_t OvslCreateStreamPlayer(OvslStreamPlayer** out, OvslDevice* device, const OvslStreamPlayerParams* params,
                               void* memory, size_t size);
void OvslDestroyStreamPlayer(OvslStreamPlayer* player);
int32_t OvslGetStreamPlayerSlot(OvslStreamPlayer* player);
// -5 without a file, for a volume outside [0, 1] (with 0x100), a pitch outside [-2, 1] (with
// 0x200) or a fade-in above 30000; nothing changes then.
int32_t OvslPlayStream(OvslStreamPlayer* player, std::span<const uint8_t> file, uint32_t offset,
                       const OvslStreamPlayParams* params);
// The same from a stream file, which the play holds until its core has closed the stream; -5 for
// a file that is not open.
int32_t OvslPlayStream(OvslStreamPlayer* player, COvslStrFile* file, uint32_t offset,
                       const OvslStreamPlayParams* params);
int32_t OvslStopStream(OvslStreamPlayer* player, uint32_t ms, uint32_t curve);
int32_t OvslPauseStream(OvslStreamPlayer* player, uint32_t ms);
int32_t OvslResumeStream(OvslStreamPlayer* player, uint32_t ms);
int32_t OvslSetStreamOuterVolume(OvslStreamPlayer* player, float volume, uint32_t ms);
int32_t OvslSetStreamVolume(OvslStreamPlayer* player, float volume, uint32_t ms);
int32_t OvslSetStreamPitch(OvslStreamPlayer* player, float pitch, uint32_t ms);
int32_t OvslSetStreamLoopCount(OvslStreamPlayer* player, int32_t count);
int32_t OvslSetStreamLoop(OvslStreamPlayer* player, bool loop);
int32_t OvslGetStreamStatus(OvslStreamPlayer* player, OvslStreamStatus* out);
uint32_t OvslGetStreamState(OvslStreamPlayer* player);

size_t OvslGetStreamSetSize(const OvslStreamSetParams* params);
int32_t OvslCreateStreamSet(OvslStreamSet** out, OvslDevice* device, const OvslStreamSetParams* params, void* memory,
                            size_t size);
void OvslDestroyStreamSet(OvslStreamSet* set);
