#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ovgl/system.h"
#include "sound/engine/sound_stream_file.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/library/ovsl_stream_set.h"

namespace ovgl {

class IInputStream;
class IMemoryAllocator;
class CSoundDevice;
template <class T> T* LoadBankPart(CSoundDevice* device, IInputStream& stream, const char* tag, size_t align);

inline constexpr AllocationRecord kSoundObjectRecord{15, 0, 0};

// A resource whose count only its owner changes, on one thread.
class CSoundPlainResource : public CResource {
public:
    int32_t AddRef() { return ++m_refCount; }
    // At 0 runs Release. Returns the new count.
    int32_t ReleaseRef();
};

struct SoundDeviceParams {
    OvslDevice* existingDevice = nullptr; // adopted, not owned
    uint32_t sampleRate = 48000;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;
    uint32_t libraryFlags = 0;
    CSoundDevice* existing = nullptr;
};

// The one sound device of the process. Every other sound object holds its pointer and must be
// released before it.
class CSoundDevice : public CSafeResource {
public:
    void Release() override;
    OvslDevice* GetLibraryDevice() { return m_device; }
    IMemoryAllocator* GetAllocator() { return m_allocator; }

private:
    friend CSoundDevice* CreateSoundDevice(const SoundDeviceParams* params, IMemoryAllocator* allocator);
    IMemoryAllocator* m_allocator = nullptr;
    OvslDevice* m_device = nullptr;
    bool m_ownsDevice = false;
};

// The process-wide device with one more reference; a later call ignores its parameters. Null when
// the allocator is not thread-safe or the library device cannot be opened.
CSoundDevice* CreateSoundDevice(const SoundDeviceParams* params, IMemoryAllocator* allocator);
CSoundDevice* GetSoundDevice();

// A bank file's body (after its 12-byte head), kept in the same block as the object.
class CSoundBankHeaderData : public CSoundPlainResource {
public:
    void Release() override;
    std::span<const uint8_t> GetBody() const { return {m_body, m_size}; }

private:
    template <class T> friend T* LoadBankPart(CSoundDevice*, IInputStream&, const char*, size_t);
    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    const uint8_t* m_body = nullptr;
    size_t m_size = 0;
};

class CSoundBankData : public CSoundPlainResource {
public:
    void Release() override;
    std::span<const uint8_t> GetBody() const { return {m_body, m_size}; }

private:
    template <class T> friend T* LoadBankPart(CSoundDevice*, IInputStream&, const char*, size_t);
    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    const uint8_t* m_body = nullptr;
    size_t m_size = 0;
};

// Read from a ".whd" ("_HBW") or ".wbd" ("_DBW") stream; null for a bad head or a short read.
CSoundBankHeaderData* LoadSoundBankHeader(CSoundDevice* device, IInputStream& stream);
CSoundBankData* LoadSoundBankData(CSoundDevice* device, IInputStream& stream);

// The effect pool with the bank resources its slots refer to.
class CSoundEffectManager : public CSoundPlainResource {
public:
    void Release() override;
    OvslEffectPool* GetPool() { return m_pool; }
    // The slot takes a reference to each; false (nothing changed) when either is missing or the pool refuses.
    bool SetBank(CSoundBankHeaderData* header, CSoundBankData* data, int slot);
    void ClearBank(int group, int slot);
    void ClearAllBanks();
    CSoundBankHeaderData* GetBankHeader(int group, int slot);
    CSoundBankData* GetBankData(int group, int slot);

private:
    friend CSoundEffectManager* CreateSoundEffectManager(CSoundDevice* device, const OvslEffectPoolParams& params);
    struct Slot {
        CSoundBankHeaderData* header = nullptr;
        CSoundBankData* data = nullptr;
    };
    Slot* FindSlot(int group, int slot);

    CSoundDevice* m_device = nullptr;
    OvslEffectPool* m_pool = nullptr;
    OvslEffectPoolParams m_params;
    Slot* m_slots = nullptr; // groups x slots, in the block after the pool
};

CSoundEffectManager* CreateSoundEffectManager(CSoundDevice* device, const OvslEffectPoolParams& params);

class CSoundStreamPlayer : public CSoundPlainResource {
public:
    void Release() override;
    OvslStreamPlayer* GetPlayer() { return m_player; }

private:
    friend CSoundStreamPlayer* CreateSoundStreamPlayer(CSoundDevice* device);
    CSoundDevice* m_device = nullptr;
    OvslStreamPlayer* m_player = nullptr;
    void* m_block = nullptr; // starts with the ring, before the object
};

CSoundStreamPlayer* CreateSoundStreamPlayer(CSoundDevice* device);

// A voice container ("_L4V"), held wholly in memory or streamed from its file through the engine's
// file system: then only its kept part (head and entry table) is in memory and streams read the
// rest from the file in pieces. Its
// stream file holds the container while any stream reads from it.
class CSoundStreamset : public CSafeResource {
public:
    void Release() override;
    // The part in memory: the whole container, or the kept part of a streamed one.
    std::span<const uint8_t> GetData() const { return {m_data, m_size}; }
    CSoundStreamFile* GetStreamFile() { return &m_file; }
    bool IsStreamed() const { return !m_file.IsMemory(); }

private:
    friend CSoundStreamset* ReadSoundStreamset(CSoundDevice* device, const char* path, IInputStream& stream);
    class CMySoundStreamFile : public CSoundStreamFile {
    public:
        CSoundStreamset* m_owner = nullptr;

    protected:
        void OnFirstReference() override { m_owner->AddRef(); }
        void OnLastRelease() override { m_owner->ReleaseRef(); }
    };
    CSoundDevice* m_device = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    CMySoundStreamFile m_file;
};

constexpr size_t kStreamsetHeadSize = 24;
// Null for a bad head, a total size below the head or above the limit, or a short read.
CSoundStreamset* LoadSoundStreamset(CSoundDevice* device, IInputStream& stream);
// Streams from the file at the path; `stream` gives the head and the kept part. Null (with a log
// line) also for a null path, a kept size outside the head and the total, a file that cannot be
// opened or one shorter than its head says.
CSoundStreamset* OpenSoundStreamset(CSoundDevice* device, const char* path, IInputStream& stream);

constexpr int kInMemoryStreamChannels = 4;

// Four stream channels that play from stream data; a channel holds its data until it plays
// other data or the player is released.
class CSoundInMemoryStreamPlayer : public CSoundPlainResource {
public:
    void Release() override;
    OvslStreamPlayer* GetChannel(int channel);
    OvslStreamSet* GetStreamSet() { return m_set; }
    int32_t PlayChannel(int channel, CSoundStreamset* data, uint32_t offset, const OvslStreamPlayParams& params);
    CSoundStreamset* GetChannelData(int channel);

private:
    friend CSoundInMemoryStreamPlayer* CreateSoundInMemoryStreamPlayer(CSoundDevice* device);
    CSoundDevice* m_device = nullptr;
    OvslStreamSet* m_set = nullptr; // in the block after the object
    CSoundStreamset* m_data[kInMemoryStreamChannels] = {};
};

CSoundInMemoryStreamPlayer* CreateSoundInMemoryStreamPlayer(CSoundDevice* device);

} // namespace ovgl
