/*
 * Turns the library's free functions into checked calls on the device, effect pool, stream player
 * and stream set objects. A create call clears the out pointer, checks its arguments, constructs
 * the object in the caller's block with placement new, and publishes the pointer only after the
 * object's own Open or Create has succeeded. The device comes first, because the other three are
 * created against it. The remaining calls reject null objects, and for streams also values out of
 * range, then pass the object's result back. No state or lock is kept here, so what survives
 * between calls lives in the objects themselves.
 */
#include "sound/library/ovsl_interface.h"

#include <new>

#include "host/clock.h"
#include "platform/err_log_file.h"

namespace {

// Only presence and size are tested. Placement new also needs the block to be aligned for the type
// built in it, which the caller has to provide.
bool HasRoom(const void* out, const void* memory, size_t size, size_t needed)
{
    return out != nullptr && memory != nullptr && size >= needed;
}

// A pool or set made in the caller's memory for the device; when its Create fails it is taken down
// again and out stays none.
template <class T, class Params>
int32_t CreateInMemory(T** out, OvslDevice* device, const Params* params, void* memory, size_t size, size_t needed)
{
    // Cleared before the checks, so a caller that ignores the error code still finds null instead
    // of an old pointer.
    if (out != nullptr) {
        *out = nullptr;
    }
    // For null params the callers' size query gives 0, so the size test alone would let them
    // through; the separate params test is what stops them before they are dereferenced below.
    if (device == nullptr || params == nullptr || !HasRoom(out, memory, size, needed)) {
        return kOvslBadArgument;
    }
    T* object = new (memory) T();
    // Create is given the size of the whole block, not just the bytes needed, and it counts from
    // the start of the object.
    const int32_t result = object->Create(device, *params, size);
    if (result != kOvslOk) {
        // The destructor is called by hand because the object came from placement new; delete
        // would try to free memory that belongs to the caller.
        object->~T();
        return result;
    }
    *out = object;
    return kOvslOk;
}

// The output layouts the mix has: mono, stereo, and the 4, 5 and 6 channel masks.
bool IsOutputLayout(uint16_t channels, uint16_t bits)
{
    const bool layout = channels == 1 || channels == 2 || channels == 4 || channels == 5 || channels == 6;
    // Both parts must hold: 6 channels at 16 bits pass, while 3 channels at 16 bits or 2 channels
    // at 24 bits do not.
    return layout && (bits == 8 || bits == 16);
}

} // namespace

size_t OvslGetDeviceSize(const OvslDeviceParams*)
{
    return sizeof(OvslDevice);
}

int32_t OvslCreateDevice(OvslDevice** out, const OvslDeviceParams* params, void* memory, size_t size)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    // The order matters: params is tested for null first, so the algorithm is read only from a
    // real structure.
    if (params == nullptr || !HasRoom(out, memory, size, OvslGetDeviceSize(params)) || params->algorithm3D > 3) {
        return kOvslBadArgument;
    }
    // An unsupported format counts as a device failure, not a bad argument. It is caught before
    // construction, so there is nothing to destroy on this path.
    if (!IsOutputLayout(params->channels, params->bitsPerSample)) {
        LogLine("sound: the output format has no channel layout\n");
        return kOvslDeviceFailed;
    }
    OvslDevice* device = new (memory) OvslDevice();
    // Whatever code Open fails with, the caller sees kOvslDeviceFailed.
    if (device->Open() != kOvslOk) {
        device->~OvslDevice();
        return kOvslDeviceFailed;
    }
    *out = device;
    return kOvslOk;
}

void OvslDestroyDevice(OvslDevice* device)
{
    if (device != nullptr) {
        device->~OvslDevice(); // clears the attachment slots and closes the output
    }
}

// The time is read once per call and handed to the device, so one update works from a single time
// value.
int32_t OvslUpdate(OvslDevice* device, uint32_t flags)
{
    return device != nullptr ? device->Update(flags, host::TimeGetTime()) : kOvslNotOpen;
}

int32_t OvslSetListener(OvslDevice* device, const OvslListenerParams* listener, uint32_t flags)
{
    if (device == nullptr || !device->IsOpen()) {
        return kOvslNotOpen;
    }
    // Without a listener the call succeeds only if none of the low seven flag bits is set: flags
    // 0x80 gives kOvslOk and changes nothing, flags 0x81 gives kOvslBadArgument.
    if (listener == nullptr) {
        return (flags & 0x7Fu) == 0 ? kOvslOk : kOvslBadArgument;
    }
    return device->SetListener(*listener, flags);
}

int32_t OvslGetListener(OvslDevice* device, OvslListenerParams* out)
{
    return device != nullptr ? device->GetListener(out) : kOvslNotOpen;
}

int32_t OvslSetDucking(OvslDevice* device, float level, uint32_t duckMs, uint32_t restoreMs)
{
    return device != nullptr ? device->SetDucking(level, duckMs, restoreMs) : kOvslNotOpen;
}

// Null params give 0, which is not a usable block size; the create call refuses them separately.
size_t OvslGetEffectPoolSize(const OvslEffectPoolParams* params)
{
    return params != nullptr ? OvslEffectPool::GetSize(*params) : 0;
}

int32_t OvslCreateEffectPool(OvslEffectPool** out, OvslDevice* device, const OvslEffectPoolParams* params, void* memory,
                             size_t size)
{
    return CreateInMemory(out, device, params, memory, size, OvslGetEffectPoolSize(params));
}

void OvslDestroyEffectPool(OvslEffectPool* pool)
{
    if (pool != nullptr) {
        pool->~OvslEffectPool();
    }
}

int32_t OvslSetBank(OvslEffectPool* pool, int group, int slot, std::span<const uint8_t> header,
                    std::span<const uint8_t> data)
{
    return pool != nullptr ? pool->SetBank(group, slot, header, data) : kOvslBadArgument;
}

int32_t OvslGetBank(OvslEffectPool* pool, int group, int slot, std::span<const uint8_t>* header,
                    std::span<const uint8_t>* data)
{
    return pool != nullptr ? pool->GetBank(group, slot, header, data) : kOvslBadArgument;
}

int32_t OvslClearBank(OvslEffectPool* pool, int group, int slot)
{
    return pool != nullptr ? pool->ClearBank(group, slot) : kOvslBadArgument;
}

// The request is passed by reference, so it must be tested here; the values inside it go to the
// pool unchecked.
int32_t OvslPlayEffect(OvslEffectPool* pool, uint32_t flags, const OvslEffectRequest* request, uint32_t* handle)
{
    return pool != nullptr && request != nullptr ? pool->PlayEffect(flags, *request, handle) : kOvslBadArgument;
}

int32_t OvslPlayEffect3D(OvslEffectPool* pool, uint32_t flags, const OvslEffectRequest* request, uint32_t* handle)
{
    return pool != nullptr && request != nullptr ? pool->PlayEffect3D(flags, *request, handle) : kOvslBadArgument;
}

// From here on the effect calls take a handle, and a null pool is reported as kOvslBadHandle,
// where the bank and play calls report kOvslBadArgument.
int32_t OvslStopEffect(OvslEffectPool* pool, uint32_t handle, uint32_t mode, uint32_t ms)
{
    return pool != nullptr ? pool->StopEffect(handle, mode, ms) : kOvslBadHandle;
}

int32_t OvslSetEffectVolume(OvslEffectPool* pool, uint32_t handle, float volume)
{
    return pool != nullptr ? pool->SetEffectVolume(handle, volume) : kOvslBadHandle;
}

int32_t OvslSetEffect3D(OvslEffectPool* pool, uint32_t handle, const float position[4], float minDistance,
                        float maxDistance, uint32_t flags)
{
    return pool != nullptr ? pool->SetEffect3D(handle, position, minDistance, maxDistance, flags) : kOvslBadHandle;
}

int32_t OvslReleaseEffect(OvslEffectPool* pool, uint32_t handle)
{
    return pool != nullptr ? pool->ReleaseEffect(handle) : kOvslBadHandle;
}

int32_t OvslGetEffectStatus(OvslEffectPool* pool, uint32_t handle, int32_t* out)
{
    return pool != nullptr ? pool->GetEffectStatus(handle, out) : kOvslBadHandle;
}

size_t OvslGetStreamPlayerSize()
{
    return sizeof(OvslStreamPlayer);
}

int32_t OvslCreateStreamPlayer(OvslStreamPlayer** out, OvslDevice* device, const OvslStreamPlayerParams* params,
                               void* memory, size_t size)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (device == nullptr || params == nullptr || !HasRoom(out, memory, size, OvslGetStreamPlayerSize())) {
        return kOvslBadArgument;
    }
    // Zero is replaced before the range test, so 0 passes as 8 while 4 is refused.
    const uint32_t segments = params->segmentCount == 0 ? 8 : params->segmentCount;
    if (params->ringCapacity < 131072 || params->ringCapacity > 4194304 || segments < 5 || segments > 20) {
        return kOvslBadArgument;
    }
    OvslStreamPlayer* player = new (memory) OvslStreamPlayer();
    // The caller's ring is handed over before Create. If SetRing refuses it, the player is
    // destroyed without having been created on the device.
    if (params->ringMemory != nullptr &&
        !player->SetRing(static_cast<uint8_t*>(params->ringMemory), params->ringCapacity)) {
        player->~OvslStreamPlayer();
        return kOvslBadArgument;
    }
    const int32_t result = player->Create(device);
    if (result != kOvslOk) {
        player->~OvslStreamPlayer();
        return result;
    }
    *out = player;
    return kOvslOk;
}

void OvslDestroyStreamPlayer(OvslStreamPlayer* player)
{
    if (player != nullptr) {
        player->~OvslStreamPlayer(); // stops the stream, detaches
    }
}

// The error for a null player is negative, so a caller testing for a slot below 0 catches it too.
int32_t OvslGetStreamPlayerSlot(OvslStreamPlayer* player)
{
    return player != nullptr ? player->GetSlot() : kOvslBadArgument;
}

int32_t OvslPlayStream(OvslStreamPlayer* player, std::span<const uint8_t> file, uint32_t offset,
                       const OvslStreamPlayParams* params)
{
    if (player == nullptr || params == nullptr || file.empty() || params->fadeInMs > kMaxFadeMs) {
        return kOvslBadArgument;
    }
    // The volume counts only when its flag is set; without the flag, a volume of 5 is let through.
    // The range is written as a negated test so that NaN, which fails both comparisons, is refused
    // as well.
    if ((params->flags & kStreamUseVolume) && !(params->volume >= 0.0f && params->volume <= 1.0f)) {
        return kOvslBadArgument;
    }
    if ((params->flags & kStreamUsePitch) && !(params->pitch >= -2.0f && params->pitch <= 1.0f)) {
        return kOvslBadArgument;
    }
    return player->Play(file, offset, *params);
}

int32_t OvslPlayStream(OvslStreamPlayer* player, COvslStrFile* file, uint32_t offset,
                       const OvslStreamPlayParams* params)
{
    // IsOpen is reached only after the null test, and takes the place of the empty-span test in
    // the other overload.
    if (player == nullptr || params == nullptr || file == nullptr || !file->IsOpen() || params->fadeInMs > kMaxFadeMs) {
        return kOvslBadArgument;
    }
    if ((params->flags & kStreamUseVolume) && !(params->volume >= 0.0f && params->volume <= 1.0f)) {
        return kOvslBadArgument;
    }
    if ((params->flags & kStreamUsePitch) && !(params->pitch >= -2.0f && params->pitch <= 1.0f)) {
        return kOvslBadArgument;
    }
    return player->Play(file, offset, *params);
}

int32_t OvslStopStream(OvslStreamPlayer* player, uint32_t ms, uint32_t curve)
{
    // The limit itself is allowed: kMaxFadeMs passes and one millisecond more is refused. The
    // curve is handed on unchecked.
    if (player == nullptr || ms > kMaxFadeMs) {
        return kOvslBadArgument;
    }
    return player->Stop(ms, curve);
}

int32_t OvslPauseStream(OvslStreamPlayer* player, uint32_t ms)
{
    return player != nullptr && ms <= kMaxFadeMs ? player->Pause(ms) : kOvslBadArgument;
}

int32_t OvslResumeStream(OvslStreamPlayer* player, uint32_t ms)
{
    return player != nullptr && ms <= kMaxFadeMs ? player->Resume(ms) : kOvslBadArgument;
}

int32_t OvslSetStreamOuterVolume(OvslStreamPlayer* player, float volume, uint32_t ms)
{
    // Negated for NaN as in OvslPlayStream, but here the volume is always checked, since no flag
    // can switch it off.
    if (player == nullptr || !(volume >= 0.0f && volume <= 1.0f) || ms > kMaxFadeMs) {
        return kOvslBadArgument;
    }
    return player->SetOuterVolume(volume, ms);
}

int32_t OvslSetStreamVolume(OvslStreamPlayer* player, float volume, uint32_t ms)
{
    if (player == nullptr || !(volume >= 0.0f && volume <= 1.0f) || ms > kMaxFadeMs) {
        return kOvslBadArgument;
    }
    return player->SetVolume(volume, ms);
}

int32_t OvslSetStreamPitch(OvslStreamPlayer* player, float pitch, uint32_t ms)
{
    if (player == nullptr || !(pitch >= -2.0f && pitch <= 1.0f) || ms > kMaxFadeMs) {
        return kOvslBadArgument;
    }
    return player->SetPitch(pitch, ms);
}

int32_t OvslSetStreamLoopCount(OvslStreamPlayer* player, int32_t count)
{
    return player != nullptr ? player->SetLoopCount(count) : kOvslBadArgument;
}

int32_t OvslSetStreamLoop(OvslStreamPlayer* player, bool loop)
{
    // On becomes a count of -1 and off a count of 0, and the null test is left to the count call.
    return OvslSetStreamLoopCount(player, loop ? -1 : 0);
}

int32_t OvslGetStreamStatus(OvslStreamPlayer* player, OvslStreamStatus* out)
{
    if (player == nullptr || out == nullptr) {
        return kOvslBadArgument;
    }
    // A player without a slot returns before GetStatus, so the caller's structure keeps its old
    // contents and must not be read after kOvslNotStarted.
    if (player->GetSlot() < 0) {
        return kOvslNotStarted;
    }
    player->GetStatus(out);
    return kOvslOk;
}

uint32_t OvslGetStreamState(OvslStreamPlayer* player)
{
    // The result is a state, not an error code, so a null player gives 0 instead of a negative
    // value.
    return player != nullptr ? player->GetStatus() : 0;
}

size_t OvslGetStreamSetSize(const OvslStreamSetParams* params)
{
    return params != nullptr ? OvslStreamSet::GetSize(*params) : 0;
}

int32_t OvslCreateStreamSet(OvslStreamSet** out, OvslDevice* device, const OvslStreamSetParams* params, void* memory,
                            size_t size)
{
    // Shares the pool's creation path, so a set whose Create fails is destroyed and its error code
    // returned unchanged.
    return CreateInMemory(out, device, params, memory, size, OvslGetStreamSetSize(params));
}

void OvslDestroyStreamSet(OvslStreamSet* set)
{
    if (set != nullptr) {
        set->~OvslStreamSet();
    }
}
