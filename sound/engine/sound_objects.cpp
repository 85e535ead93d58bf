/*
 * Builds the sound objects the engine works with (the shared device, bank bodies, the effect
 * manager, stream players and voice containers) on top of the ovsl library. A creator checks its
 * input, takes a single block from the device's allocator for the object and the memory the
 * library needs, constructs in place and returns the object with one reference, or null with
 * nothing left allocated. Release runs when the count falls to 0 and undoes this: library part
 * first, then the destructor, then the block. The other objects get their allocator through the
 * device, so it has to exist before them and outlive them.
 */
#include "sound/engine/sound_objects.h"

#include <cstring>
#include <new>

#include "host/bytes.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_interface.h"

namespace ovgl {

namespace {

// Holds no reference of its own. It is written under the reference lock, and the device's Release
// sets it back to null.
CSoundDevice* s_device = nullptr;

// Far above any bank or voice file of the game; a crafted size word must not ask for gigabytes.
constexpr uint32_t kMaxSoundFileSize = 64u << 20;

// The alignment must be a power of two, since the mask clears the low bits: 70 to 16 gives 85 &
// ~15 = 80. An alignment of 1 leaves the size as it is.
constexpr size_t AlignUp(size_t n, size_t a)
{
    return (n + a - 1) & ~(a - 1);
}

// Does nothing while there is no system. The unlock looks the system up again, so it must not come
// or go between the two calls.
void LockReferences()
{
    if (CDX9System* system = GetSystem()) {
        system->GetReferenceLock().Enter();
    }
}

void UnlockReferences()
{
    if (CDX9System* system = GetSystem()) {
        system->GetReferenceLock().Leave();
    }
}

// The 12-byte bank head: tag, "0000", the file size. The body size, or 0 for a bad head.
size_t ReadBankHead(IInputStream& stream, const char tag[4])
{
    uint8_t head[12];
    if (stream.Read(head, 0, sizeof(head)) != sizeof(head) || std::memcmp(head, tag, 4) != 0 ||
        std::memcmp(head + 4, "0000", 4) != 0) {
        return 0;
    }
    // The size word counts the head too: 80 means a body of 68 bytes. A file of just 12 bytes is
    // refused, because a body size of 0 is how failure is reported.
    const uint32_t fileSize = host::ReadLE32(head + 8);
    if (fileSize <= sizeof(head) || fileSize > kMaxSoundFileSize) {
        return 0;
    }
    return fileSize - sizeof(head);
}

} // namespace

// Object and body in one block; null (nothing left allocated) for a bad head or a short read.
template <class T> T* LoadBankPart(CSoundDevice* device, IInputStream& stream, const char* tag, size_t align)
{
    if (device == nullptr) {
        return nullptr;
    }
    const size_t size = ReadBankHead(stream, tag);
    if (size == 0) {
        LogLine("sound: bank file with a bad head\n");
        return nullptr;
    }
    // The object is padded to 16 so that the body behind it starts on a 16-byte boundary. The
    // body's own space is rounded up to align.
    const size_t objectSize = AlignUp(sizeof(T), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    void* block = allocator->AllocAligned(objectSize + AlignUp(size, align), 16, &kSoundObjectRecord);
    if (block == nullptr) {
        LogLine("sound: no memory for a bank\n");
        return nullptr;
    }
    uint8_t* body = static_cast<uint8_t*>(block) + objectSize;
    // ReadBankHead has consumed the 12 head bytes, so the stream now stands at the body. No object
    // exists in the block yet, so a short read only has to free raw memory.
    if (stream.Read(body, 0, uint32_t(size)) != size) {
        LogLine("sound: bank file shorter than its head says\n");
        allocator->Free(block);
        return nullptr;
    }
    // Clears the padding after the body: 70 bytes with align 4 take 72, so 2 bytes are zeroed.
    // With align 1 there is nothing to clear.
    std::memset(body + size, 0, AlignUp(size, align) - size);
    T* part = new (block) T();
    part->m_device = device;
    part->m_allocator = allocator;
    part->m_body = body;
    part->m_size = size;
    part->AddRef();
    return part;
}

// The count is kept in a local because Release frees the object, after which m_refCount can't be
// read. Callers must not touch the object once this returns 0.
int32_t CSoundPlainResource::ReleaseRef()
{
    const int32_t count = --m_refCount;
    if (count == 0) {
        Release();
    }
    return count;
}

void CSoundDevice::Release()
{
    // Copied out first, as the member is gone after the destructor and the block still has to be
    // freed.
    IMemoryAllocator* allocator = m_allocator;
    // An adopted library device stays open for its owner. An own one lies in this object's block,
    // so it must be destroyed before the block is freed.
    if (m_ownsDevice) {
        OvslDestroyDevice(m_device);
    }
    LockReferences();
    // The pointer may already name another device, because CreateSoundDevice can replace it with
    // params->existing. Only this device's own entry is cleared.
    if (s_device == this) {
        s_device = nullptr;
    }
    UnlockReferences();
    this->~CSoundDevice();
    allocator->Free(this);
}

// Chooses in this order: the device given in params->existing, which also becomes the process-wide
// one, then the current process-wide device, then a new one. The allocator argument matters only
// in the last case.
CSoundDevice* CreateSoundDevice(const SoundDeviceParams* params, IMemoryAllocator* allocator)
{
    LockReferences();
    CSoundDevice* device = nullptr;
    if (params != nullptr && params->existing != nullptr) {
        s_device = params->existing;
        device = s_device;
    } else if (s_device != nullptr) {
        device = s_device;
    }
    UnlockReferences();
    if (device != nullptr) {
        device->AddRef();
        return device;
    }
    if (allocator == nullptr) {
        CDX9System* system = GetSystem();
        allocator = system != nullptr ? system->GetEmbeddedAllocator() : nullptr;
    }
    if (allocator == nullptr || allocator->IsThreadSafe() == 0) {
        LogLine("sound: the sound device needs a thread-safe allocator\n");
        return nullptr;
    }
    OvslDevice* existing = params != nullptr ? params->existingDevice : nullptr;
    // The library device opens with these values, software flags 0 and the default 3-D algorithm.
    OvslDeviceParams deviceParams;
    if (params != nullptr) {
        deviceParams.flags = params->libraryFlags;
        deviceParams.sampleRate = params->sampleRate;
        deviceParams.channels = params->channels;
        deviceParams.bitsPerSample = params->bitsPerSample;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundDevice), 16);
    // An adopted library device needs no memory here, so the block then holds the object alone.
    // Otherwise the library device follows the object, and its size depends on the parameters
    // filled in above.
    const size_t deviceSize = existing == nullptr ? OvslGetDeviceSize(&deviceParams) : 0;
    void* block = allocator->AllocAligned(objectSize + deviceSize, 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    device = new (block) CSoundDevice();
    device->m_allocator = allocator;
    if (existing != nullptr) {
        device->m_device = existing;
    } else {
        device->m_ownsDevice = true;
        // On failure the destructor is called directly and not through Release, which would see
        // m_ownsDevice set and destroy a library device that was never created.
        if (OvslCreateDevice(&device->m_device, &deviceParams, static_cast<uint8_t*>(block) + objectSize, deviceSize) !=
            kOvslOk) {
            device->~CSoundDevice();
            allocator->Free(block);
            return nullptr;
        }
    }
    // The caller's reference is counted before the pointer is published, so the process-wide
    // device is never seen with a count of 0.
    device->AddRef();
    LockReferences();
    s_device = device;
    UnlockReferences();
    return device;
}

// Adds no reference. The result is null before the first creation and after the device's Release.
CSoundDevice* GetSoundDevice()
{
    return s_device;
}

// The body shares the object's block, so freeing the object ends every span GetBody has handed
// out.
void CSoundBankHeaderData::Release()
{
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundBankHeaderData();
    allocator->Free(this);
}

void CSoundBankData::Release()
{
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundBankData();
    allocator->Free(this);
}

// Align 1 means the header body gets no padding.
CSoundBankHeaderData* LoadSoundBankHeader(CSoundDevice* device, IInputStream& stream)
{
    return LoadBankPart<CSoundBankHeaderData>(device, stream, "_HBW", 1);
}

// Align 4 rounds the body's space up, with at most 3 zero bytes behind the data.
CSoundBankData* LoadSoundBankData(CSoundDevice* device, IInputStream& stream)
{
    return LoadBankPart<CSoundBankData>(device, stream, "_DBW", 4);
}
void CSoundEffectManager::Release()
{
    // Must come while the pool still exists, since ClearBank calls into it for each slot.
    ClearAllBanks();
    IMemoryAllocator* allocator = m_device->GetAllocator();
    OvslDestroyEffectPool(m_pool);
    this->~CSoundEffectManager();
    allocator->Free(this);
}

CSoundEffectManager::Slot* CSoundEffectManager::FindSlot(int group, int slot)
{
    // Negative values are rejected before the unsigned casts. The slots lie group after group:
    // with 4 slots per group, group 2 slot 1 is index 2 * 4 + 1 = 9.
    if (group < 0 || slot < 0 || uint32_t(group) >= m_params.groups || uint32_t(slot) >= m_params.slots) {
        return nullptr;
    }
    return &m_slots[size_t(group) * m_params.slots + size_t(slot)];
}

bool CSoundEffectManager::SetBank(CSoundBankHeaderData* header, CSoundBankData* data, int slot)
{
    // Banks are set in group 0 only, while clearing and lookup take any group.
    Slot* s = FindSlot(0, slot);
    if (header == nullptr || data == nullptr || s == nullptr) {
        return false;
    }
    // The new references come first: the same resources set again must not be freed on the way.
    header->AddRef();
    data->AddRef();
    // The slot is still untouched here, so a refusal only has to give back the two new references
    // and the old pair stays in place.
    if (m_pool->SetBank(0, slot, header->GetBody(), data->GetBody()) != kOvslOk) {
        header->ReleaseRef();
        data->ReleaseRef();
        return false;
    }
    // Voices play their own decoded copies, so the old bodies may go while those still sound.
    CSoundBankHeaderData* oldHeader = s->header;
    CSoundBankData* oldData = s->data;
    s->header = header;
    s->data = data;
    // Setting the same header again with a count of 1 goes to 2 above and back to 1 here, so its
    // body is never freed in between.
    if (oldHeader != nullptr) {
        oldHeader->ReleaseRef();
    }
    if (oldData != nullptr) {
        oldData->ReleaseRef();
    }
    return true;
}

void CSoundEffectManager::ClearBank(int group, int slot)
{
    Slot* s = FindSlot(group, slot);
    if (s == nullptr) {
        return;
    }
    // The pool lets go of the bank before the references are dropped, because dropping the last
    // one frees the bodies it was given. An empty slot passes through as well, with no references
    // to release.
    m_pool->ClearBank(group, slot);
    if (s->header != nullptr) {
        s->header->ReleaseRef();
        s->header = nullptr;
    }
    if (s->data != nullptr) {
        s->data->ReleaseRef();
        s->data = nullptr;
    }
}

void CSoundEffectManager::ClearAllBanks()
{
    for (uint32_t g = 0; g < m_params.groups; ++g) {
        for (uint32_t i = 0; i < m_params.slots; ++i) {
            ClearBank(int(g), int(i));
        }
    }
}

// Returns the slot's pointer without a new reference: a caller that keeps it past the next SetBank
// or ClearBank must add one. Null for an empty slot or one out of range.
CSoundBankHeaderData* CSoundEffectManager::GetBankHeader(int group, int slot)
{
    Slot* s = FindSlot(group, slot);
    return s != nullptr ? s->header : nullptr;
}

CSoundBankData* CSoundEffectManager::GetBankData(int group, int slot)
{
    Slot* s = FindSlot(group, slot);
    return s != nullptr ? s->data : nullptr;
}

CSoundEffectManager* CreateSoundEffectManager(CSoundDevice* device, const OvslEffectPoolParams& params)
{
    // Limits the table to 64 * 16 = 1024 slots and rules out an empty one before any size is
    // computed from the counts.
    if (device == nullptr || params.groups == 0 || params.groups > 64 || params.slots == 0 || params.slots > 16) {
        return nullptr;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundEffectManager), 16);
    // Rounded up so that the slot array, which follows the pool in the block, starts aligned. The
    // order is object, pool, slots.
    const size_t poolSize = AlignUp(OvslGetEffectPoolSize(&params), 16);
    const size_t slotCount = size_t(params.groups) * params.slots;
    IMemoryAllocator* allocator = device->GetAllocator();
    void* block = allocator->AllocAligned(objectSize + poolSize + slotCount * sizeof(CSoundEffectManager::Slot), 16,
                                          &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    uint8_t* bytes = static_cast<uint8_t*>(block);
    CSoundEffectManager* manager = new (block) CSoundEffectManager();
    manager->m_device = device;
    manager->m_slots = new (bytes + objectSize + poolSize) CSoundEffectManager::Slot[slotCount];
    if (OvslCreateEffectPool(&manager->m_pool, device->GetLibraryDevice(), &params, bytes + objectSize, poolSize) !=
        kOvslOk) {
        manager->~CSoundEffectManager();
        allocator->Free(block);
        return nullptr;
    }
    // FindSlot takes its bounds and its row length from this copy, so it must match the counts the
    // slot array was made with.
    manager->m_params = params;
    manager->AddRef();
    return manager;
}

void CSoundStreamPlayer::Release()
{
    IMemoryAllocator* allocator = m_device->GetAllocator();
    OvslDestroyStreamPlayer(m_player); // stops the stream at once
    // The block starts with the ring and not with this object, so its address is saved before the
    // destructor and freed in place of this.
    void* block = m_block;
    this->~CSoundStreamPlayer();
    allocator->Free(block);
}

CSoundStreamPlayer* CreateSoundStreamPlayer(CSoundDevice* device)
{
    if (device == nullptr) {
        return nullptr;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundStreamPlayer), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    // The block: the player's ring (the default capacity), the object, the library player.
    OvslStreamPlayerParams params;
    // Rounded up because the object is constructed right behind the ring and needs its alignment.
    const size_t ringSize = AlignUp(params.ringCapacity, 16);
    const size_t playerSize = OvslGetStreamPlayerSize();
    void* block = allocator->AllocAligned(ringSize + objectSize + playerSize, 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    uint8_t* bytes = static_cast<uint8_t*>(block);
    CSoundStreamPlayer* player = new (bytes + ringSize) CSoundStreamPlayer();
    player->m_device = device;
    player->m_block = block;
    // Has to be set before the create call, which receives the ring through these parameters.
    params.ringMemory = bytes;
    if (OvslCreateStreamPlayer(&player->m_player, device->GetLibraryDevice(), &params, bytes + ringSize + objectSize,
                               playerSize) != kOvslOk) {
        player->~CSoundStreamPlayer();
        allocator->Free(block);
        return nullptr;
    }
    player->AddRef();
    return player;
}

void CSoundStreamset::Release()
{
    IMemoryAllocator* allocator = m_device->GetAllocator();
    // Closed before the block is freed: a container held in memory has its file open on bytes in
    // that same block.
    m_file.Close();
    this->~CSoundStreamset();
    allocator->Free(this);
}

// Without a path the whole container is read; with one, the kept part, and the file is opened.
CSoundStreamset* ReadSoundStreamset(CSoundDevice* device, const char* path, IInputStream& stream)
{
    if (device == nullptr) {
        return nullptr;
    }
    uint8_t head[kStreamsetHeadSize];
    if (stream.Read(head, 0, sizeof(head)) != sizeof(head) || std::memcmp(head, "_L4V", 4) != 0 ||
        std::memcmp(head + 4, "0000", 4) != 0) {
        LogLine("sound: voice container with a bad head\n");
        return nullptr;
    }
    const uint32_t total = host::ReadLE32(head + 8);
    if (total < sizeof(head) || total > kMaxSoundFileSize) {
        LogLine("sound: voice container with a bad size\n");
        return nullptr;
    }
    // The word at offset 12 counts only for a streamed container. With a total of 1,000,000 and a
    // kept size of 4096, 4096 bytes are loaded with a path and all 1,000,000 without one.
    const uint32_t kept = path != nullptr ? host::ReadLE32(head + 12) : total;
    // The lower bound keeps the subtraction for the rest from wrapping below zero, and the upper
    // one holds the allocation within the size limit checked above.
    if (kept < sizeof(head) || kept > total) {
        LogLine("sound: voice container with a bad kept size\n");
        return nullptr;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundStreamset), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    void* block = allocator->AllocAligned(objectSize + kept, 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CSoundStreamset* set = new (block) CSoundStreamset();
    set->m_device = device;
    // Set before the file is opened, since its reference callbacks go straight through m_owner
    // without a null check.
    set->m_file.m_owner = set;
    uint8_t* data = static_cast<uint8_t*>(block) + objectSize;
    // The stream is already past the head, so it is copied in, and the read continues behind it:
    // with 4096 kept, 4072 bytes go to offset 24.
    std::memcpy(data, head, sizeof(head));
    const uint32_t rest = kept - uint32_t(sizeof(head));
    bool ok = stream.Read(data, uint32_t(sizeof(head)), rest) == rest;
    if (!ok) {
        LogLine("sound: voice container shorter than its head says\n");
    } else if (path == nullptr) {
        // Without a path the kept size equals the total, so the opened range is exactly what was
        // read.
        ok = set->m_file.OpenMemory(data, total) == kOvslOk;
    } else if (set->m_file.OpenFile(path) != kOvslOk) {
        ok = false; // the file logged it
    } else if (set->m_file.GetSize() < total) {
        // Only a file that ends before the total is refused; a longer one is accepted.
        LogLine("sound: a streamed voice container is shorter than its head says\n");
        ok = false;
    }
    // The failures after the allocation meet here. No reference has been counted yet, so the
    // object is taken down by hand in the same order as in Release.
    if (!ok) {
        set->m_file.Close();
        set->~CSoundStreamset();
        allocator->Free(block);
        return nullptr;
    }
    set->m_data = data;
    set->m_size = kept;
    set->AddRef();
    return set;
}

CSoundStreamset* LoadSoundStreamset(CSoundDevice* device, IInputStream& stream)
{
    return ReadSoundStreamset(device, nullptr, stream);
}

CSoundStreamset* OpenSoundStreamset(CSoundDevice* device, const char* path, IInputStream& stream)
{
    // ReadSoundStreamset takes a null path as a request to load the whole container, so without
    // this check the call would quietly return one that isn't streamed.
    if (path == nullptr) {
        LogLine("sound: a streamed voice container without a path\n");
        return nullptr;
    }
    return ReadSoundStreamset(device, path, stream);
}

void CSoundInMemoryStreamPlayer::Release()
{
    IMemoryAllocator* allocator = m_device->GetAllocator();
    // The channels must stop before their data is released, as the last reference may free the
    // bytes they play from.
    OvslDestroyStreamSet(m_set); // stops all four channels at once
    for (int i = 0; i < kInMemoryStreamChannels; ++i) {
        if (m_data[i] != nullptr) {
            m_data[i]->ReleaseRef();
        }
    }
    this->~CSoundInMemoryStreamPlayer();
    allocator->Free(this);
}

OvslStreamPlayer* CSoundInMemoryStreamPlayer::GetChannel(int channel)
{
    return m_set->GetChannelPlayer(channel);
}

// Gives the data last started on the channel, even if it has finished playing, without adding a
// reference. Null if nothing has been played there or the channel is out of range.
CSoundStreamset* CSoundInMemoryStreamPlayer::GetChannelData(int channel)
{
    return channel >= 0 && channel < kInMemoryStreamChannels ? m_data[channel] : nullptr;
}

int32_t CSoundInMemoryStreamPlayer::PlayChannel(int channel, CSoundStreamset* data, uint32_t offset,
                                                const OvslStreamPlayParams& params)
{
    if (GetChannel(channel) == nullptr || data == nullptr) {
        return kOvslBadArgument;
    }
    OvslStreamChannelParams play;
    play.flags = params.flags;
    // A value counts only if its flag is set: a volume of 0.3 without kStreamUseVolume plays at
    // 1.0, and a pitch without its flag becomes 0.
    play.volume = params.flags & kStreamUseVolume ? params.volume : 1.0f;
    play.pitch = params.flags & kStreamUsePitch ? params.pitch : 0.0f;
    play.startValue = params.startValue;
    play.fadeInMs = params.fadeInMs;
    // Taken before the start so that the data is held while the library opens it, and so that
    // playing the same container again can't drop its last reference below.
    data->AddRef();
    // The library takes a mask of channels, so channel 2 is passed as 1 << 2 = 4. If the start
    // fails, m_data keeps the earlier container.
    const int32_t result = OvslPlayStreamChannel(m_set, 1u << channel, data->GetStreamFile(), offset, &play, nullptr);
    if (result != kOvslOk) {
        data->ReleaseRef();
        return result;
    }
    // A stream still reading the old data holds it through its stream file.
    if (m_data[channel] != nullptr) {
        m_data[channel]->ReleaseRef();
    }
    // The reference added above now belongs to the channel, until other data replaces it or
    // Release drops it.
    m_data[channel] = data;
    return kOvslOk;
}

CSoundInMemoryStreamPlayer* CreateSoundInMemoryStreamPlayer(CSoundDevice* device)
{
    if (device == nullptr) {
        return nullptr;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundInMemoryStreamPlayer), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    OvslStreamSetParams params;
    // Set before the size is asked for, and the same parameters go to the create call, so the
    // memory reserved fits the set that is built in it.
    params.channels = kInMemoryStreamChannels;
    const size_t setSize = OvslGetStreamSetSize(&params);
    void* block = allocator->AllocAligned(objectSize + setSize, 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CSoundInMemoryStreamPlayer* player = new (block) CSoundInMemoryStreamPlayer();
    player->m_device = device;
    if (OvslCreateStreamSet(&player->m_set, device->GetLibraryDevice(), &params,
                            static_cast<uint8_t*>(block) + objectSize, setSize) != kOvslOk) {
        player->~CSoundInMemoryStreamPlayer();
        allocator->Free(block);
        return nullptr;
    }
    player->AddRef();
    return player;
}

} // namespace ovgl
