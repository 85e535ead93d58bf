#include "sound/engine/sound_objects.h"

#include <cstring>
#include <new>

#include "host/bytes.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

namespace ovgl {

namespace {

CSoundDevice* s_device = nullptr;

// Far above any bank or voice file of the game; a crafted size word must not ask for gigabytes.
constexpr uint32_t kMaxSoundFileSize = 64u << 20;

constexpr size_t AlignUp(size_t n, size_t a)
{
    return (n + a - 1) & ~(a - 1);
}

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
    const size_t objectSize = AlignUp(sizeof(T), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    void* block = allocator->AllocAligned(objectSize + AlignUp(size, align), 16, &kSoundObjectRecord);
    if (block == nullptr) {
        LogLine("sound: no memory for a bank\n");
        return nullptr;
    }
    uint8_t* body = static_cast<uint8_t*>(block) + objectSize;
    if (stream.Read(body, 0, uint32_t(size)) != size) {
        LogLine("sound: bank file shorter than its head says\n");
        allocator->Free(block);
        return nullptr;
    }
    std::memset(body + size, 0, AlignUp(size, align) - size);
    T* part = new (block) T();
    part->m_device = device;
    part->m_allocator = allocator;
    part->m_body = body;
    part->m_size = size;
    part->AddRef();
    return part;
}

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
    IMemoryAllocator* allocator = m_allocator;
    if (m_ownsDevice && m_device != nullptr) {
        m_device->~OvslDevice();
    }
    LockReferences();
    if (s_device == this) {
        s_device = nullptr;
    }
    UnlockReferences();
    this->~CSoundDevice();
    allocator->Free(this);
}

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
    const size_t objectSize = AlignUp(sizeof(CSoundDevice), 16);
    void* block =
        allocator->AllocAligned(objectSize + (existing == nullptr ? sizeof(OvslDevice) : 0), 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    device = new (block) CSoundDevice();
    device->m_allocator = allocator;
    if (existing != nullptr) {
        device->m_device = existing;
    } else {
        device->m_device = new (static_cast<uint8_t*>(block) + objectSize) OvslDevice();
        device->m_ownsDevice = true;
        if (device->m_device->Open() != kOvslOk) {
            device->m_device->~OvslDevice();
            device->~CSoundDevice();
            allocator->Free(block);
            return nullptr;
        }
    }
    device->AddRef();
    LockReferences();
    s_device = device;
    UnlockReferences();
    return device;
}

CSoundDevice* GetSoundDevice()
{
    return s_device;
}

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

CSoundBankHeaderData* LoadSoundBankHeader(CSoundDevice* device, IInputStream& stream)
{
    return LoadBankPart<CSoundBankHeaderData>(device, stream, "_HBW", 1);
}

CSoundBankData* LoadSoundBankData(CSoundDevice* device, IInputStream& stream)
{
    return LoadBankPart<CSoundBankData>(device, stream, "_DBW", 4);
}
void CSoundEffectManager::Release()
{
    ClearAllBanks();
    IMemoryAllocator* allocator = m_device->GetAllocator();
    m_pool->~OvslEffectPool();
    this->~CSoundEffectManager();
    allocator->Free(this);
}

CSoundEffectManager::Slot* CSoundEffectManager::FindSlot(int group, int slot)
{
    if (group < 0 || slot < 0 || uint32_t(group) >= m_params.groups || uint32_t(slot) >= m_params.slots) {
        return nullptr;
    }
    return &m_slots[size_t(group) * m_params.slots + size_t(slot)];
}

bool CSoundEffectManager::SetBank(CSoundBankHeaderData* header, CSoundBankData* data, int slot)
{
    Slot* s = FindSlot(0, slot);
    if (header == nullptr || data == nullptr || s == nullptr) {
        return false;
    }
    // The new references come first: the same resources set again must not be freed on the way.
    header->AddRef();
    data->AddRef();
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
    if (device == nullptr || params.groups == 0 || params.groups > 64 || params.slots == 0 || params.slots > 16) {
        return nullptr;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundEffectManager), 16);
    const size_t poolSize = AlignUp(sizeof(OvslEffectPool), 16);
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
    manager->m_pool = new (bytes + objectSize) OvslEffectPool();
    manager->m_slots = new (bytes + objectSize + poolSize) CSoundEffectManager::Slot[slotCount];
    if (manager->m_pool->Create(device->GetLibraryDevice(), params) != kOvslOk) {
        manager->m_pool->~OvslEffectPool();
        manager->~CSoundEffectManager();
        allocator->Free(block);
        return nullptr;
    }
    manager->m_params = params;
    manager->AddRef();
    return manager;
}

void CSoundStreamPlayer::Release()
{
    IMemoryAllocator* allocator = m_device->GetAllocator();
    m_player->Stop(0);
    m_player->Destroy();
    m_player->~OvslStreamPlayer();
    this->~CSoundStreamPlayer();
    allocator->Free(this);
}

CSoundStreamPlayer* CreateSoundStreamPlayer(CSoundDevice* device)
{
    if (device == nullptr) {
        return nullptr;
    }
    const size_t objectSize = AlignUp(sizeof(CSoundStreamPlayer), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    void* block = allocator->AllocAligned(objectSize + sizeof(OvslStreamPlayer), 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CSoundStreamPlayer* player = new (block) CSoundStreamPlayer();
    player->m_device = device;
    player->m_player = new (static_cast<uint8_t*>(block) + objectSize) OvslStreamPlayer();
    if (player->m_player->Create(device->GetLibraryDevice()) != kOvslOk) {
        player->m_player->~OvslStreamPlayer();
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
    this->~CSoundStreamset();
    allocator->Free(this);
}

CSoundStreamset* LoadSoundStreamset(CSoundDevice* device, IInputStream& stream)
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
    const size_t objectSize = AlignUp(sizeof(CSoundStreamset), 16);
    IMemoryAllocator* allocator = device->GetAllocator();
    void* block = allocator->AllocAligned(objectSize + total, 16, &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(block) + objectSize;
    std::memcpy(data, head, sizeof(head));
    const uint32_t rest = total - uint32_t(sizeof(head));
    if (stream.Read(data, uint32_t(sizeof(head)), rest) != rest) {
        LogLine("sound: voice container shorter than its head says\n");
        allocator->Free(block);
        return nullptr;
    }
    CSoundStreamset* set = new (block) CSoundStreamset();
    set->m_device = device;
    set->m_data = data;
    set->m_size = total;
    set->AddRef();
    return set;
}

void CSoundInMemoryStreamPlayer::Release()
{
    IMemoryAllocator* allocator = m_device->GetAllocator();
    for (int i = 0; i < kInMemoryStreamChannels; ++i) {
        m_channels[i].Stop(0);
        m_channels[i].Destroy();
        m_channels[i].~OvslStreamPlayer();
        if (m_data[i] != nullptr) {
            m_data[i]->ReleaseRef();
        }
    }
    this->~CSoundInMemoryStreamPlayer();
    allocator->Free(this);
}

OvslStreamPlayer* CSoundInMemoryStreamPlayer::GetChannel(int channel)
{
    return channel >= 0 && channel < kInMemoryStreamChannels ? &m_channels[channel] : nullptr;
}

CSoundStreamset* CSoundInMemoryStreamPlayer::GetChannelData(int channel)
{
    return channel >= 0 && channel < kInMemoryStreamChannels ? m_data[channel] : nullptr;
}

int32_t CSoundInMemoryStreamPlayer::PlayChannel(int channel, CSoundStreamset* data, uint32_t offset,
                                                const OvslStreamPlayParams& params)
{
    OvslStreamPlayer* player = GetChannel(channel);
    if (player == nullptr || data == nullptr) {
        return kOvslBadArgument;
    }
    data->AddRef();
    const int32_t result = player->Play(data->GetData(), offset, params);
    if (result != kOvslOk) {
        data->ReleaseRef();
        return result;
    }
    // Play replaced the channel's stream, so the bytes it read before are no longer in use.
    if (m_data[channel] != nullptr) {
        m_data[channel]->ReleaseRef();
    }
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
    void* block = allocator->AllocAligned(objectSize + kInMemoryStreamChannels * sizeof(OvslStreamPlayer), 16,
                                          &kSoundObjectRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CSoundInMemoryStreamPlayer* player = new (block) CSoundInMemoryStreamPlayer();
    player->m_device = device;
    player->m_channels = new (static_cast<uint8_t*>(block) + objectSize) OvslStreamPlayer[kInMemoryStreamChannels];
    for (int i = 0; i < kInMemoryStreamChannels; ++i) {
        if (player->m_channels[i].Create(device->GetLibraryDevice()) != kOvslOk) {
            for (int j = 0; j < kInMemoryStreamChannels; ++j) {
                player->m_channels[j].Destroy();
                player->m_channels[j].~OvslStreamPlayer();
            }
            player->~CSoundInMemoryStreamPlayer();
            allocator->Free(block);
            return nullptr;
        }
    }
    player->AddRef();
    return player;
}

} // namespace ovgl
