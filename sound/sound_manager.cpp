/*
 * Plays effects, voices and music over one sound device. A play on a channel has two steps:
 * LoadChannelSound records an id, with its file if it is a voice, and PlayChannel starts whatever
 * the channel holds. Low ids are cues in banks and play through the effect pool; the rest are
 * voice files and play on a few shared streams, so a channel must check that a stream is still its
 * own. Music is only queued by PlayBgm: UpdateBgm, run from Update, waits for the old track to
 * fade, frees it and starts the next. Initialize, InitBgm and InitEffects can each create the
 * device.
 */
#include "sound/sound_manager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bytes.h"
#include "host/clock.h"
#include "host/file.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"

namespace {

std::string s_dataFolder; // empty: the program folder

constexpr int kCueTag = 60;
constexpr int kVoiceFadeOnNewLine = 300;
constexpr uint32_t kDuckingCueFlags = 2048;
constexpr uint32_t kDuckableCueFlags = 1024;
constexpr uint32_t kStreamStopWaitMs = 1000; // real time

constexpr int kSoundArena = 9; // music, sound banks and stream players
constexpr size_t kOwnHeapSize = 32u << 20;

// The engine's sound arena once the engine has made it; before that (tests) a heap of our own
// that lives as long as the process, since the device may outlive any one manager.
ovgl::IMemoryAllocator* GetSoundAllocator()
{
    ovgl::CSafeMemoryAllocator* arena = ovgl::GetMemoryArena(kSoundArena);
    // A size of 0 means that the arena has not been set up yet.
    if (arena->GetTotalSize() != 0) {
        return arena;
    }
    static ovgl::CSafeMemoryAllocator s_ownHeap;
    // Static, so all managers made in the process share the one block and it is never freed. If
    // malloc fails, the next call tries again.
    static void* s_ownHeapBlock = nullptr;
    if (s_ownHeapBlock == nullptr) {
        s_ownHeapBlock = std::malloc(kOwnHeapSize);
        if (s_ownHeapBlock == nullptr) {
            return nullptr;
        }
        s_ownHeap.Initialize(s_ownHeapBlock, kOwnHeapSize, 4, 4, 16);
    }
    return &s_ownHeap;
}

bool IsValidChannel(int channel)
{
    return channel >= 0 && channel < kSoundChannelCount;
}

// Ids 15 and 17 ask to duck other sounds. Id 110 lets itself be ducked, but only when it is played
// without a position.
uint32_t CueRequestFlags(int id, bool positional)
{
    if (id == 15 || id == 17) {
        return kDuckingCueFlags;
    }
    return !positional && id == 110 ? kDuckableCueFlags : 0;
}

// The voice container: the "_L4V" head, the entry count at 20 and the entry offsets after the
// head; entry 0 is a stream file.
bool GetVoiceEntry(std::span<const uint8_t> container, uint32_t* offset)
{
    // 28 bytes are the 24 before the offset table plus the first offset itself, so the reads below
    // stay inside the data.
    if (container.size() < 28 || std::memcmp(container.data(), "_L4V", 4) != 0 ||
        std::memcmp(container.data() + 4, "0000", 4) != 0) {
        return false;
    }
    // Put together byte by byte as little-endian, which works at any alignment.
    const uint8_t* p = container.data() + 24;
    const uint32_t first = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    if (first >= container.size()) {
        return false;
    }
    *offset = first;
    return true;
}

} // namespace

void SetSoundDataFolder(const char* folder)
{
    // Null and an empty string both lead back to the program folder.
    s_dataFolder = folder != nullptr ? folder : "";
}

std::string MakeSoundFilePath(const char* relativePath)
{
    return s_dataFolder.empty() ? std::string(MakeModulePath(relativePath)) : s_dataFolder + "\\" + relativePath;
}

bool OpenSoundFileStream(const char* relativePath, ovgl::CSimpleFileInputStream& stream)
{
    const std::string path = MakeSoundFilePath(relativePath);
    if (stream.Open(path.c_str(), ovgl::kFileModeNativeOnly, 2, 0) == 0) {
        char line[320];
        std::snprintf(line, sizeof(line), "failed(err [%d]) to open %s to read\n", 2, path.c_str());
        LogLine(line);
        return false;
    }
    return true;
}

CSoundManager::CSoundManager()
{
    // -1 matches no valid id, so the first LoadChannelSound on a channel really loads. Levels are
    // percentages and start at full.
    for (int i = 0; i < kSoundChannelCount; ++i) {
        m_channelSound[i] = -1;
        m_channelLevel[i] = 100;
    }
}

CSoundManager::~CSoundManager()
{
    // The players go before the data they read from, and the device goes last because everything
    // else was created from it.
    if (m_bgm.atPlayer != nullptr) {
        m_bgm.atPlayer->Release();
        m_bgm.atPlayer = nullptr;
    }
    if (m_bgm.player != nullptr) {
        m_bgm.player->ReleaseRef(); // stops the stream at once
    }
    if (m_bgm.streamData != nullptr) {
        m_bgm.streamData->ReleaseRef();
        m_bgm.streamData = nullptr;
    }
    for (ovgl::CSoundStreamset*& data : m_channelData) {
        if (data != nullptr) {
            data->ReleaseRef();
            data = nullptr;
        }
    }
    if (m_voicePlayer != nullptr) {
        m_voicePlayer->ReleaseRef();
    }
    if (m_effects != nullptr) {
        m_effects->ReleaseRef();
    }
    if (m_soundDevice != nullptr) {
        m_soundDevice->ReleaseRef();
    }
}

bool CSoundManager::EnsureDevice()
{
    // Each of the Init functions comes through here, so whichever runs first creates the device
    // and the others reuse it. After a failure the flag stays false and the next call tries again.
    if (m_deviceReady) {
        return true;
    }
    // The engine's sound arena once the engine has made it; a heap of our own before that (tests).
    ovgl::IMemoryAllocator* allocator = GetSoundAllocator();
    if (allocator == nullptr) {
        return false;
    }
    m_soundDevice = ovgl::CreateSoundDevice(nullptr, allocator);
    if (m_soundDevice == nullptr) {
        return false;
    }
    m_device = m_soundDevice->GetLibraryDevice();
    m_device->SetDucking(0.8f, 100, 500);
    m_deviceReady = true;
    return true;
}

bool CSoundManager::Initialize()
{
    m_bgmReady = false;
    m_effectsReady = false;
    m_listener = OvslListenerParams();
    m_listener.distanceFactor = 0.0f; // listener updates take effect once the battle sets it
    m_listener.rolloffFactor = 0.0f;
    m_listener.front[2] = 0.0f;
    m_listener.top[1] = 0.0f;
    m_listenerFlags = 61;
    return EnsureDevice();
}

bool CSoundManager::InitBgm()
{
    if (!EnsureDevice()) {
        return false;
    }
    // The players are created once; a repeated call only confirms that music is ready.
    if (!m_bgm.ready) {
        m_bgm.player = ovgl::CreateSoundStreamPlayer(m_soundDevice);
        if (m_bgm.player == nullptr) {
            return false;
        }
        m_bgm.ready = true;
        m_bgm.volume = 1.0f;
        m_bgm.loopCount = 10000;
        m_bgm.fadeTime = 15000;
        // The outer volume is set to 0.35 here and left alone afterwards. SetBgmVolume changes
        // only the inner one, so full music volume stays at this level.
        m_bgm.player->GetPlayer()->SetOuterVolume(m_bgm.volume * 0.35f, 0);
        m_bgm.player->GetPlayer()->SetVolume(m_bgm.volume, 0);
        ovgl::ATStreamPlayerParams params;
        params.device = m_device;
        params.tracks = 4;
        m_bgm.atPlayer = ovgl::CSoundATStreamPlayer::Create(params);
        // Not a failure of the whole: ordinary tracks need only the other player. The rest of the
        // code therefore tests atPlayer for null before each use.
        if (m_bgm.atPlayer == nullptr) {
            LogLine("sound: no player for interactive music; those tracks stay silent\n");
        } else {
            m_bgm.atPlayer->GetEngine()->SetLeadTime(5000);
            // This player takes the time first and the volume second, the reverse of the stream
            // player above.
            m_bgm.atPlayer->SetOuterVolume(0, m_bgm.volume * 0.35f);
            m_bgm.atPlayer->SetVolume(0, m_bgm.volume);
        }
    }
    m_bgmReady = true;
    return true;
}

bool CSoundManager::InitEffects()
{
    // The cursors are reset on every call, even when the effects are already up. Voice group 0
    // uses channels 10 and 11, group 1 uses 12 and 13.
    m_seCursor = 0;
    m_voiceCursor[0] = 10;
    m_voiceCursor[1] = 12;
    if (!EnsureDevice()) {
        return false;
    }
    if (m_effectsReady) {
        return true;
    }
    OvslEffectPoolParams params;
    params.groups = 1;
    params.slots = kSoundBankCount;
    params.voices = kSoundChannelCount;
    params.records2D = 14;
    params.records3D = 52;
    m_effects = ovgl::CreateSoundEffectManager(m_soundDevice, params);
    m_pool = m_effects != nullptr ? m_effects->GetPool() : nullptr;
    m_poolReady = m_pool != nullptr;
    m_voicePlayer = ovgl::CreateSoundInMemoryStreamPlayer(m_soundDevice);
    m_voiceStreamsReady = m_voicePlayer != nullptr;
    m_effectsReady = true; // even with a part missing: the plays that need it fail
    for (ovgl::CSoundStreamset*& data : m_channelData) {
        if (data != nullptr) {
            data->ReleaseRef();
            data = nullptr;
        }
    }
    // The results are ignored on purpose of the flow below: a bank that does not load here leaves
    // its m_bankLoaded flag false, and PlayChannel asks for it again.
    for (int i = 0; i < kSoundBankCount; ++i) {
        LoadBank(i);
    }
    return true;
}

bool CSoundManager::LoadBank(int bank)
{
    if (bank < 0 || bank >= kSoundBankCount) {
        return false;
    }
    // True also when there is no effect pool, without anything loaded. That is why the callers
    // test m_bankLoaded as well as the result.
    if (m_bankLoaded[bank] || !m_poolReady) {
        return true;
    }
    const std::string base = GetSoundBankPath(bank);
    ovgl::CSimpleFileInputStream headerStream, dataStream;
    if (!OpenSoundFileStream((base + ".whd").c_str(), headerStream) ||
        !OpenSoundFileStream((base + ".wbd").c_str(), dataStream)) {
        return false;
    }
    // Each reader checks its head and reads the body the head gives.
    ovgl::CSoundBankHeaderData* headerData = ovgl::LoadSoundBankHeader(m_soundDevice, headerStream);
    ovgl::CSoundBankData* bankData = ovgl::LoadSoundBankData(m_soundDevice, dataStream);
    // A bank is a pair of files, and the slot takes both in one call.
    const bool set = m_effects->SetBank(headerData, bankData, bank);
    // The slot holds its own references; ours go either way.
    if (headerData != nullptr) {
        headerData->ReleaseRef();
    }
    if (bankData != nullptr) {
        bankData->ReleaseRef();
    }
    if (!set) {
        LogLine(("sound: bank " + base + " refused\n").c_str());
        return false;
    }
    m_bankLoaded[bank] = true;
    return true;
}

// Only prepares the channel; nothing is heard until PlayChannel or PlayChannelAt. On failure the
// channel keeps the sound it had, because its id and data are replaced only after the new file has
// been read.
bool CSoundManager::LoadChannelSound(int channel, int id)
{
    if (!m_effectsReady || !IsValidChannel(channel) || id < 0 || id >= kSoundIdCount) {
        return false;
    }
    // Replaying the same voice needs no second read of its file.
    if (m_channelSound[channel] == id) {
        return true;
    }
    // A cue lives in a bank, so its number is all the channel needs. Voice data from before stays
    // held until the next voice file replaces it.
    if (id < kBankCueCount) {
        m_channelSound[channel] = id;
        return true;
    }
    ovgl::CSimpleFileInputStream stream;
    if (!OpenSoundFileStream(GetVoiceFilePath(id), stream)) {
        return false;
    }
    ovgl::CSoundStreamset* data = ovgl::LoadSoundStreamset(m_soundDevice, stream); // read whole
    stream.Close();
    if (data == nullptr) {
        return false;
    }
    // A stream still reading the old file holds its own reference.
    if (m_channelData[channel] != nullptr) {
        m_channelData[channel]->ReleaseRef();
    }
    m_channelData[channel] = data;
    m_channelSound[channel] = id;
    return true;
}

// Starts the channel's loaded file on one of the kVoiceStreamCount streams that all channels
// share. When all are busy, the line that has been running longest loses its stream.
bool CSoundManager::StartVoiceFile(int channel)
{
    uint32_t offset = 0;
    if (!m_voiceStreamsReady || m_channelData[channel] == nullptr ||
        !GetVoiceEntry(m_channelData[channel]->GetData(), &offset)) {
        return false;
    }
    // A free stream, else the one started longest ago.
    int pick = -1;
    for (int i = 0; i < kVoiceStreamCount; ++i) {
        if ((m_voicePlayer->GetChannel(i)->GetStatus() & kStreamPendingPlay) == 0) {
            pick = i;
            break;
        }
    }
    if (pick < 0) {
        pick = 0;
        // Serials grow with every start, so the smallest belongs to the oldest.
        for (int i = 1; i < kVoiceStreamCount; ++i) {
            if (m_voiceStreamSerial[i] < m_voiceStreamSerial[pick]) {
                pick = i;
            }
        }
    }
    OvslStreamPlayParams params;
    params.flags = kStreamUseVolume | kStreamDucking;
    params.volume = float(m_channelLevel[channel]) / 100.0f;
    if (m_voicePlayer->PlayChannel(pick, m_channelData[channel], offset, params) != kOvslOk) {
        return false;
    }
    // The owner entry is what tells a channel later whether the stream is still its own: a channel
    // that lost it keeps the old index in m_channelVoice, but no longer matches here.
    m_voiceStreamOwner[pick] = channel;
    m_voiceStreamSerial[pick] = ++m_voiceSerial;
    // For a voice file this is the stream's index, for a cue it is the pool's handle.
    // m_channelIsCue says which, and has to be tested before the value is used.
    m_channelVoice[channel] = uint32_t(pick);
    m_channelIsCue[channel] = false;
    m_channelHasVoice[channel] = true;
    return true;
}

bool CSoundManager::PlayChannel(int channel)
{
    // While output is switched off nothing new starts; sounds that are already running are only
    // muted.
    if (!m_effectsReady || !m_outputEnabled || !IsValidChannel(channel) || m_channelSound[channel] < 0) {
        return false;
    }
    const int id = m_channelSound[channel];
    if (id >= kBankCueCount) {
        return StartVoiceFile(channel);
    }
    int bank = 0, cue = 0;
    if (!m_poolReady || !ResolveBankCueId(id, &bank, &cue)) {
        return false;
    }
    // A bank that failed at start is tried again on first use; still missing, the play fails.
    if (!LoadBank(bank) || !m_bankLoaded[bank]) {
        return false;
    }
    OvslEffectRequest request;
    request.group = 0;
    request.slot = uint8_t(bank);
    request.sound = uint8_t(cue);
    request.tag = kCueTag;
    request.volume = float(m_channelLevel[channel]) / 100.0f;
    // The old handle has to go back to the pool before the new one overwrites it, or nothing could
    // stop or release that effect any more.
    if (m_channelHasVoice[channel] && m_channelIsCue[channel]) {
        m_pool->StopEffect(m_channelVoice[channel], 0, 0);
        m_pool->ReleaseEffect(m_channelVoice[channel]);
    }
    uint32_t handle = 0;
    // The old effect has already been released at this point, so on failure the flag must be
    // cleared or the channel would go on using a dead handle.
    if (m_pool->PlayEffect(CueRequestFlags(id, false), request, &handle) != kOvslOk) {
        m_channelHasVoice[channel] = false;
        return false;
    }
    m_channelVoice[channel] = handle;
    m_channelIsCue[channel] = true;
    m_channelHasVoice[channel] = true;
    return true;
}

bool CSoundManager::IsWithinAudibleRadius(float x, float y, float z)
{
    // If the device cannot give a position, these zeros stay and the distance is measured from the
    // origin.
    float lx = 0, ly = 0, lz = 0;
    GetListenerPosition(&lx, &ly, &lz);
    const float dx = x - lx, dy = y - ly, dz = z - lz;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= m_audibleRadius;
}

bool CSoundManager::PlayChannelAt(int channel, float x, float y, float z)
{
    if (!m_effectsReady || !m_outputEnabled || !IsValidChannel(channel) || m_channelSound[channel] < 0) {
        return false;
    }
    const int id = m_channelSound[channel];
    int bank = 0, cue = 0;
    // Only cues of kPositionalBank are placed in space. Any other sound plays without a position,
    // and the radius test below does not apply to it.
    if (id >= kBankCueCount || !ResolveBankCueId(id, &bank, &cue) || bank != kPositionalBank) {
        return PlayChannel(channel);
    }
    if (!m_poolReady || !LoadBank(bank) || !m_bankLoaded[bank]) {
        return false;
    }
    // The position and both distances are multiplied by the same factor as the listener's
    // position, which keeps their proportions. With a scale of 0.5, a cue 10 units away is 5 from
    // the listener on the device.
    const float scale = m_distanceScale;
    OvslEffectRequest request;
    request.slot = uint8_t(bank);
    request.sound = uint8_t(cue);
    request.tag = kCueTag;
    request.volume = float(m_channelLevel[channel]) / 100.0f;
    request.position[0] = x * scale;
    request.position[1] = y * scale;
    request.position[2] = z * scale;
    request.position[3] = 1.0f;
    request.minDistance = m_minDistance * scale;
    request.maxDistance = m_maxDistance * scale;
    // Done before the radius test, so asking for a cue too far away still silences the one the
    // channel was playing.
    if (m_channelHasVoice[channel] && m_channelIsCue[channel]) {
        m_pool->StopEffect(m_channelVoice[channel], 0, 0);
        m_pool->ReleaseEffect(m_channelVoice[channel]);
        m_channelHasVoice[channel] = false;
    }
    // Takes the unscaled coordinates, since GetListenerPosition divides the scale out again.
    if (!IsWithinAudibleRadius(x, y, z)) {
        return false;
    }
    uint32_t handle = 0;
    if (m_pool->PlayEffect3D(CueRequestFlags(id, true) | kEffectOwnDistances, request, &handle) != kOvslOk) {
        return false;
    }
    m_channelVoice[channel] = handle;
    m_channelIsCue[channel] = true;
    m_channelHasVoice[channel] = true;
    return true;
}

bool CSoundManager::StopChannel(int channel, int fadeMs)
{
    if (!m_effectsReady || !IsValidChannel(channel)) {
        return false;
    }
    // Nothing to stop counts as success; false is kept for a bad channel or effects that are not
    // ready.
    if (!m_channelHasVoice[channel]) {
        return true;
    }
    if (m_channelIsCue[channel]) {
        // Stop mode 0: the cue fades over its own fade-out time, whatever fade is asked.
        m_pool->StopEffect(m_channelVoice[channel], 0, uint32_t(fadeMs < 0 ? 0 : fadeMs));
        m_pool->ReleaseEffect(m_channelVoice[channel]);
        m_channelHasVoice[channel] = false;
        return true;
    }
    const int stream = int(m_channelVoice[channel]);
    // Without this test a channel whose stream was taken over would cut off another channel's
    // line. m_channelHasVoice stays set for a voice file, and IsChannelPlaying goes by the
    // stream's state instead.
    if (m_voiceStreamOwner[stream] == channel) {
        m_voicePlayer->GetChannel(stream)->Stop(uint32_t(fadeMs < 0 ? 0 : fadeMs));
    }
    return true;
}

// A voice line that is fading out no longer counts as playing, and neither does one whose stream
// has passed to another channel. A cue counts for as long as the pool reports it active.
bool CSoundManager::IsChannelPlaying(int channel)
{
    if (!m_effectsReady || !IsValidChannel(channel) || !m_channelHasVoice[channel]) {
        return false;
    }
    if (m_channelIsCue[channel]) {
        int32_t status = 0;
        return m_pool->GetEffectStatus(m_channelVoice[channel], &status) == kOvslOk && (status & 3) != 0;
    }
    const int stream = int(m_channelVoice[channel]);
    return m_voiceStreamOwner[stream] == channel &&
           (m_voicePlayer->GetChannel(stream)->GetStatus() & kStreamPendingPlay) != 0 &&
           (m_voicePlayer->GetChannel(stream)->GetStatus() & kStreamStopping) == 0;
}

bool CSoundManager::SetChannelVolume(int channel, int level)
{
    if (!m_effectsReady || !IsValidChannel(channel)) {
        return false;
    }
    const float v = float(level < 0 ? 0 : (level > 100 ? 100 : level)) / 100.0f;
    // Changes what is sounding now; the stored level below is what the next play on this channel
    // uses. A stream that has passed to another channel is left alone.
    if (m_channelHasVoice[channel]) {
        if (m_channelIsCue[channel]) {
            m_pool->SetEffectVolume(m_channelVoice[channel], v);
        } else if (m_voiceStreamOwner[m_channelVoice[channel]] == channel) {
            m_voicePlayer->GetChannel(int(m_channelVoice[channel]))->SetVolume(v, 0);
        }
    }
    m_channelLevel[channel] = level;
    return true;
}

int CSoundManager::GetChannelVolume(int channel) const
{
    // This is the stored level, so it is unchanged by MuteChannels.
    return m_effectsReady && IsValidChannel(channel) ? m_channelLevel[channel] : 0;
}

int CSoundManager::GetChannelSoundId(int channel) const
{
    return m_effectsReady && IsValidChannel(channel) ? m_channelSound[channel] : -1;
}

bool CSoundManager::SetChannelPosition(int channel, float x, float y, float z)
{
    if (!m_effectsReady || !IsValidChannel(channel)) {
        return false;
    }
    // A voice file has no position to move, and neither has a channel without a voice.
    if (!m_channelHasVoice[channel] || !m_channelIsCue[channel]) {
        return m_voiceStreamsReady;
    }
    const float p[4] = {x * m_distanceScale, y * m_distanceScale, z * m_distanceScale, 1.0f};
    return m_pool->SetEffect3D(m_channelVoice[channel], p, m_minDistance * m_distanceScale,
                               m_maxDistance * m_distanceScale, 1) == kOvslOk;
}

// Picks the channel itself and returns it. Cues go round channels 0 to 5, so the seventh in a row
// cuts the first if that is still playing. Voices alternate between the two channels of their
// group, which lets the old line fade while the new one starts.
int CSoundManager::PlaySound(int id)
{
    // The unsigned comparison also rejects negative ids.
    if (uint32_t(id) >= uint32_t(kSoundIdCount)) {
        return -1;
    }
    const bool cue = id < kBankCueCount;
    const int group = cue ? 0 : GetVoiceGroup(id);
    const int channel = cue ? m_seCursor : m_voiceCursor[group];
    if (IsChannelPlaying(channel)) {
        StopChannel(channel, 0);
    }
    // A failed play returns before the cursors move, so the next sound tries the same channel.
    if (!LoadChannelSound(channel, id) || !PlayChannel(channel)) {
        return -1;
    }
    if (cue) {
        m_seCursor = (m_seCursor + 1) % 6;
        return channel;
    }
    // A new line cuts the previous line of its group short.
    const int first = group == 0 ? 10 : 12;
    // Runs only after the new line has started, so a line that cannot be played does not cut off
    // the current one.
    for (int c = first; c < first + 2; ++c) {
        if (c != channel && IsChannelPlaying(c)) {
            StopChannel(c, kVoiceFadeOnNewLine);
        }
    }
    // Steps within the pair: in group 1, channel 12 is followed by 13, and after 13 comes 12
    // again.
    m_voiceCursor[group] = channel + 1 < first + 2 ? channel + 1 : first;
    return channel;
}

bool CSoundManager::SetSeVolume(int level)
{
    if (!m_effectsReady) {
        return false;
    }
    for (int c = 0; c < kSoundChannelCount; ++c) {
        // Channels 10 to 13 carry voices and follow SetVoiceVolume instead.
        if (c < 10 || c > 13) {
            SetChannelVolume(c, level);
        }
    }
    return true;
}

bool CSoundManager::SetVoiceVolume(int level)
{
    if (!m_effectsReady) {
        return false;
    }
    for (int c = 10; c <= 13; ++c) {
        SetChannelVolume(c, level);
    }
    return true;
}

bool CSoundManager::StopAllChannels(int fadeMs)
{
    for (int c = 0; c < kSoundChannelCount; ++c) {
        StopChannel(c, fadeMs);
    }
    return true;
}

bool CSoundManager::StopVoiceChannels(int fadeMs)
{
    for (int c = 10; c <= 13; ++c) {
        StopChannel(c, fadeMs);
    }
    return true;
}

bool CSoundManager::IsVoicePlaying()
{
    for (int c = 10; c <= 13; ++c) {
        if (IsChannelPlaying(c)) {
            return true;
        }
    }
    return false;
}

// Unmuting sends the stored level to each channel again. SetChannelVolume overwrites that level,
// so it has to be put back after each call.
void CSoundManager::MuteChannels(bool mute)
{
    for (int c = 0; c < kSoundChannelCount; ++c) {
        const int stored = m_channelLevel[c];
        SetChannelVolume(c, mute ? 0 : stored);
        m_channelLevel[c] = stored; // the stored level survives the mute
    }
}

// Music is not stopped but runs on at volume 0, so switching output back on picks it up where it
// has got to, at the volume kept in m_bgmVolume.
void CSoundManager::SetOutputEnabled(bool on)
{
    if (on == m_outputEnabled) {
        return;
    }
    m_outputEnabled = on;
    if (m_bgmReady) {
        m_bgm.player->GetPlayer()->SetVolume(on ? float(m_bgmVolume) / 100.0f : 0.0f, 0);
        if (m_bgm.atPlayer != nullptr) {
            m_bgm.atPlayer->SetVolume(0, on ? float(m_bgmVolume) / 100.0f : 0.0f);
        }
    }
    MuteChannels(!on);
}

// Sends the whole listener state, not just the part that changed. The setters store their values
// first, so one made before the device is ready goes out with the next successful send.
bool CSoundManager::SendListener()
{
    return m_deviceReady && m_device->SetListener(m_listener, m_listenerFlags) == kOvslOk;
}

bool CSoundManager::SetListenerPosition(float x, float y, float z)
{
    m_listener.position[0] = x * m_distanceScale;
    m_listener.position[1] = y * m_distanceScale;
    m_listener.position[2] = z * m_distanceScale;
    m_listener.position[3] = 1.0f;
    return SendListener();
}

bool CSoundManager::GetListenerPosition(float* x, float* y, float* z)
{
    OvslListenerParams l;
    if (!m_deviceReady || m_device->GetListener(&l) != kOvslOk) {
        return false;
    }
    // Undoes the scaling of SetListenerPosition: with a scale of 0.5, an x of 10 is held as 5 and
    // comes back as 10. A scale of 0 or less is replaced by 1 to avoid a division by zero.
    const float scale = m_distanceScale > 0.0f ? m_distanceScale : 1.0f;
    *x = l.position[0] / scale;
    *y = l.position[1] / scale;
    *z = l.position[2] / scale;
    return true;
}

bool CSoundManager::SetListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz)
{
    // Directions, unlike positions, are not multiplied by the distance scale.
    m_listener.front[0] = fx;
    m_listener.front[1] = fy;
    m_listener.front[2] = fz;
    m_listener.top[0] = tx;
    m_listener.top[1] = ty;
    m_listener.top[2] = tz;
    return SendListener();
}

bool CSoundManager::SetListenerDistanceFactor(float f)
{
    m_listener.distanceFactor = f;
    return SendListener();
}

bool CSoundManager::SetListenerRolloffFactor(float f)
{
    m_listener.rolloffFactor = f;
    return SendListener();
}

// ---- Background music.

int CSoundManager::PlayBgm(int track)
{
    // Queues the track and returns the one before it; UpdateBgm does the actual start. Asking
    // again for the current track changes nothing, so the music does not restart.
    const int before = m_currentBgm;
    if (track == m_currentBgm && m_bgmRequested) {
        return before;
    }
    // Has to come first: it clears the waiting path and sets m_currentBgm to -1, and both get
    // their new values below. A track without a path therefore just ends the music.
    StopBgm(2000);
    if (const char* path = GetBgmTrackPath(track)) {
        if (m_bgm.ready) {
            if (IsBgmSlotPlaying()) {
                FadeOutBgmSlot(1000); // the track change: the 2000 ms fade halved
            }
            m_bgm.pendingPath = path;
            m_bgm.fadeTime = 2000;
            m_bgm.loopCount = 10000;
        }
    }
    m_currentBgm = track;
    m_bgmRequested = true;
    return before;
}

void CSoundManager::StopBgm(int ms)
{
    if (!m_bgmReady) {
        return;
    }
    m_currentBgm = -1;
    FadeOutBgmSlot(ms);
}

void CSoundManager::FadeOutBgmSlot(int ms)
{
    if (!m_bgm.ready) {
        return;
    }
    // Has to happen before currentPath is cleared below, because PauseBgm does nothing without a
    // current path and uses it to choose the player.
    if (m_bgmPaused) {
        // A held track is silent already: it lets go and stops at once, never waiting on a hold.
        PauseBgm(false);
        ms = 1;
    }
    // A time of 0 or less is raised to 1 ms.
    m_bgm.player->GetPlayer()->Stop(uint32_t(ms <= 0 ? 1 : ms));
    if (m_bgm.atPlayer != nullptr) {
        m_bgm.atPlayer->Stop(uint32_t(ms <= 0 ? 1 : (ms > int(kMaxFadeMs) ? int(kMaxFadeMs) : ms)));
    }
    // Clearing both paths means that a stop also cancels a track still waiting to start. The
    // stopping flag leaves the freeing of its data to UpdateBgm.
    m_bgm.pendingPath.clear();
    m_bgm.currentPath.clear();
    m_bgm.stopping = true;
}

void CSoundManager::StopBgmSlotNow()
{
    if (m_bgmPaused) {
        PauseBgm(false);
    }
    m_bgm.player->GetPlayer()->Stop(0);
    if (m_bgm.atPlayer != nullptr) {
        m_bgm.atPlayer->Stop(1);
    }
    // The update passes the stop on to the streams, and the wait gives them up to a second to
    // carry it out before the data is released.
    m_device->Update(kUpdateStreams, host::TimeGetTime());
    m_device->WaitStreamCommands(kStreamStopWaitMs);
    if (m_bgm.streamData != nullptr) {
        m_bgm.streamData->ReleaseRef(); // a stream still reading holds it through its file
        m_bgm.streamData = nullptr;
    }
    m_bgm.stopping = false;
}

// Asks both players, since either may hold the current track: ordinary files run on one and
// interactive ones on the other.
bool CSoundManager::IsBgmSlotPlaying()
{
    return m_bgm.ready && ((m_bgm.player->GetPlayer()->GetStatus() & 3) != 0 ||
                           (m_bgm.atPlayer != nullptr && (m_bgm.atPlayer->GetState() & 3) != 0));
}

bool CSoundManager::IsBgmPlaying()
{
    return IsBgmSlotPlaying();
}

void CSoundManager::StartPendingBgm()
{
    m_bgmPaused = false;
    m_bgm.currentPath = m_bgm.pendingPath;
    m_bgm.pendingPath.clear();
    if (m_bgm.streamData != nullptr) {
        // The last track played out without a stop: its data goes, and the new one still starts.
        m_bgm.streamData->ReleaseRef();
        m_bgm.streamData = nullptr;
    }
    const bool interactive = IsInteractiveBgmPath(m_bgm.currentPath.c_str());
    // The path has already been moved out of pendingPath, so the track stays silent and is not
    // tried again on every update.
    if (interactive && m_bgm.atPlayer == nullptr) {
        return;
    }
    // A voice container head of its own, kept in memory, over the track's file streamed through
    // the engine's files: its one entry is the whole file from offset 0.
    uint8_t head[28] = {'_', 'L', '4', 'V', '0', '0', '0', '0'};
    // The entry count at 20 is 1. The four bytes from 24 are left at zero, and they are the offset
    // of that single entry.
    host::WriteLE32(head + 8, 28);
    host::WriteLE32(head + 12, 28);
    host::WriteLE32(head + 20, 1);
    ovgl::CByteArrayInputStream stream;
    stream.Attach(head, 0, sizeof(head));
    const std::string path = MakeSoundFilePath(m_bgm.currentPath.c_str());
    m_bgm.streamData = ovgl::OpenSoundStreamset(m_soundDevice, path.c_str(), stream);
    if (m_bgm.streamData == nullptr) {
        return;
    }
    OvslStreamPlayParams params;
    params.flags = kStreamUseVolume | kStreamDuckable;
    params.volume = m_bgm.volume;
    // Any positive loop count becomes -1, so the 10000 set by PlayBgm never reaches the player as
    // a number.
    params.loopCount = m_bgm.loopCount > 0 ? -1 : 0;
    bool started = false;
    if (interactive) {
        // The player reads the program and its segments from the file as the piece plays.
        const int key = IsBranchingBgmTrack(m_currentBgm) ? GetBgmStartKey(m_currentBgm) : 0;
        started = m_bgm.atPlayer->Start(params, key, m_bgm.streamData);
        if (started) {
            m_bgm.atPlayer->SetLoop(m_bgm.loopCount > 0);
        }
    } else {
        started = m_bgm.player->GetPlayer()->Play(m_bgm.streamData->GetStreamFile(), 0, params) == kOvslOk;
    }
    if (!started) {
        m_bgm.streamData->ReleaseRef();
        m_bgm.streamData = nullptr;
    }
}

void CSoundManager::UpdateBgm()
{
    if (!m_bgm.ready) {
        return;
    }
    // The old track has to fall silent before its data is freed and the next one begins, so the
    // two never overlap. After PlayBgm replaces a running track, the updates during its fade of
    // about 1000 ms return here.
    if (m_bgm.stopping) {
        if (IsBgmSlotPlaying()) {
            return;
        }
        const std::string pending = m_bgm.pendingPath;
        StopBgmSlotNow();
        m_bgm.pendingPath = pending;
    }
    if (!IsBgmSlotPlaying() && !m_bgm.pendingPath.empty()) {
        StartPendingBgm();
    }
}

bool CSoundManager::SetBgmVolume(int volume, int fadeMs)
{
    if (!m_bgmReady) {
        return false;
    }
    const int v = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    // With output off, silence is sent to the players whatever volume was asked for.
    const int applied = m_outputEnabled ? v : 0;
    if (m_outputEnabled) {
        m_bgmVolume = v;
    }
    const int ms = fadeMs < 0 ? 0 : (fadeMs > int(kMaxFadeMs) ? int(kMaxFadeMs) : fadeMs);
    // Kept because StartPendingBgm gives it to the next track, which then starts at the same
    // volume.
    m_bgm.volume = float(applied) / 100.0f;
    m_bgm.player->GetPlayer()->SetVolume(m_bgm.volume, uint32_t(ms));
    if (m_bgm.atPlayer != nullptr) {
        m_bgm.atPlayer->SetVolume(uint32_t(ms), m_bgm.volume);
    }
    return true;
}

// False when there is no track or it is already in the state asked for. m_bgmPaused changes only
// if the player accepted the command, so after a failure the call can be repeated.
bool CSoundManager::PauseBgm(bool pause)
{
    if (!m_bgm.ready || m_bgm.currentPath.empty() || m_bgmPaused == pause) {
        return false;
    }
    bool done = false;
    if (IsInteractiveBgmPath(m_bgm.currentPath.c_str())) {
        done = m_bgm.atPlayer != nullptr && (pause ? m_bgm.atPlayer->Pause(0) : m_bgm.atPlayer->Resume(0));
    } else {
        OvslStreamPlayer* player = m_bgm.player->GetPlayer();
        done = (pause ? player->Pause(0) : player->Resume(0)) == kOvslOk;
    }
    if (done) {
        m_bgmPaused = pause;
    }
    return done;
}

void CSoundManager::SetBgmBranchKey(int key)
{
    if (m_bgm.atPlayer != nullptr) {
        // Only the low 16 bits are passed on, so 0x12345 arrives as 0x2345. Without an interactive
        // player the key is dropped, not kept for later.
        m_bgm.atPlayer->SetBranchKey(key & 0xFFFF);
    }
}

// The device is updated first, so UpdateBgm sees the state of the streams after this step. Queued
// tracks start nowhere else.
void CSoundManager::Update()
{
    if (m_deviceReady) {
        m_device->Update(0, host::TimeGetTime());
    }
    UpdateBgm();
}
