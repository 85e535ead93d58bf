#include "sound/movie_player.h"

#include <cstdio>
#include <string>

#include "host/audio_device.h"
#include "host/clock.h"
#include "host/file.h"
#include "platform/err_log_file.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"

namespace {

constexpr const char* kMovieNames[kMovieCount] = {
    "movie\\Common\\LOGO_company", "movie\\Common\\LOGO_series", "movie\\Common\\op",     "movie\\Common\\ed",
    "movie\\Strategy\\MVS_01",     "movie\\Battle\\MVS_00",      "movie\\Battle\\MVS_02", "movie\\Battle\\MVJ_00",
    "movie\\Battle\\MVJ_01",       "movie\\Battle\\MVI_MM",      "movie\\Battle\\MVI_MF", "movie\\Battle\\MVI_FM",
    "movie\\Battle\\MVI_FF",
};
constexpr int kFirstSingleQuality = 9;
constexpr int kMusicMovies = 4; // logos, opening and ending follow the music volume

char s_moviePath[96];

std::string MovieLocalPath(const char* relative)
{
    char local[1024];
    if (!host::MapToLocalPath(MakeSoundFilePath(relative).c_str(), local, sizeof(local))) {
        return std::string();
    }
    return local;
}

} // namespace

bool IsLowMovieQuality(int processors, int screenWidth, int screenHeight)
{
    return processors <= 1 || screenWidth < 1366 || screenHeight < 768;
}

const char* GetMoviePath(int index, bool low)
{
    if (index < 0 || index >= kMovieCount) {
        return nullptr;
    }
    std::snprintf(s_moviePath, sizeof(s_moviePath), "%s%s.wmv", kMovieNames[index],
                  index >= kFirstSingleQuality ? "" : (low ? "_Low" : "_High"));
    return s_moviePath;
}

CMovieCallback::~CMovieCallback()
{
    CloseMovie();
}

void CMovieCallback::OpenMovie()
{
    const char* relative = GetMoviePath(m_params.index, m_params.low);
    if (relative == nullptr || !m_decoder.Open(MovieLocalPath(relative).c_str(), m_params.width, m_params.height)) {
        return; // nothing plays: the movie counts as finished
    }
    m_source = host::audio::CreateSource();
    host::audio::SetPan(m_source, 0.0f);
    // Volume: the music option for the logos and the opening and ending, the effects' otherwise.
    CSoundManager* sound = GetSoundManager();
    const int level = sound == nullptr                ? 0
                      : m_params.index < kMusicMovies ? sound->GetBgmVolume()
                                                      : sound->GetChannelVolume(0) * 8 / 10;
    m_muted = sound == nullptr || !sound->IsOutputEnabled();
    host::audio::SetGain(m_source, m_muted ? 0.0f : float(level) / 100.0f);
    m_startMs = host::TimeGetTime();
}

void CMovieCallback::CloseMovie()
{
    if (m_source != 0) {
        host::audio::DeleteSource(m_source);
        m_source = 0;
    }
    m_decoder.Close();
}

void CMovieCallback::OnRegister()
{
    OpenMovie();
}

void CMovieCallback::OnUnregister()
{
    CloseMovie();
}

int64_t CMovieCallback::GetPosition() const
{
    return m_decoder.IsOpen() ? m_offsetMs + int64_t(host::TimeGetTime() - m_startMs) : 0;
}

bool CMovieCallback::IsFinished() const
{
    return !m_decoder.IsOpen() || m_skipped || (m_decoder.IsAtEnd() && GetPosition() >= m_decoder.GetLengthMs());
}

void CMovieCallback::QueueSound()
{
    std::vector<int16_t> pcm;
    m_decoder.TakeSound(pcm);
    if (m_source == 0 || pcm.empty()) {
        return;
    }
    uint32_t done[16];
    const int n = host::audio::UnqueueProcessed(m_source, done, 16);
    for (int i = 0; i < n; ++i) {
        host::audio::DeleteBuffer(done[i]);
    }
    const uint32_t buffer = host::audio::CreateBuffer(pcm.data(), pcm.size() / 2, 2, host::audio::kMixRate);
    if (buffer != 0 && host::audio::QueueBuffer(m_source, buffer)) {
        if (!host::audio::IsPlaying(m_source)) {
            host::audio::Play(m_source);
        }
    } else {
        host::audio::DeleteBuffer(buffer);
    }
}

void CMovieCallback::OnFrame()
{
    if (!m_decoder.IsOpen()) {
        return;
    }
    if (m_decoder.DecodeTo(GetPosition())) {
        ++m_framesDrawn;
    }
    QueueSound();
    // The sound follows the output switch (the window minimised, sound off).
    CSoundManager* sound = GetSoundManager();
    const bool off = sound == nullptr || !sound->IsOutputEnabled();
    if (off != m_muted && m_source != 0) {
        m_muted = off;
        host::audio::SetGain(m_source, off ? 0.0f : 1.0f);
    }
}

void CMovieCallback::OnPause()
{
    m_savedPosition = GetPosition();
    CloseMovie();
}

void CMovieCallback::OnResume()
{
    m_skipped = false;
    OpenMovie();
    if (m_decoder.IsOpen() && m_decoder.Seek(m_savedPosition)) {
        m_offsetMs = m_savedPosition;
    }
}

CMoviePlayer::~CMoviePlayer()
{
    if (m_callback != nullptr && m_registered && GetCallbackList() != nullptr) {
        UnregisterCallback(m_callback.get(), GetCallbackList());
    }
    m_callback.reset();
}

bool CMoviePlayer::Play()
{
    if (m_params.count <= 0) {
        return false;
    }
    const char* relative = GetMoviePath(m_params.index, m_params.low);
    const std::string path = relative != nullptr ? MakeSoundFilePath(relative) : std::string();
    const int file = host::OpenFile(path.c_str(), host::kFileRead, host::kOpenExisting);
    if (file == host::kInvalidFile) {
        char line[320];
        std::snprintf(line, sizeof(line), "failed(err [%d]) to open %s to read\n", int(host::GetLastError()),
                      path.c_str());
        LogLine(line);
        return false;
    }
    host::CloseFile(file);
    Start();
    return true;
}

void CMoviePlayer::Start()
{
    if (m_callback != nullptr) {
        return;
    }
    m_callback = std::make_unique<CMovieCallback>(m_params);
    if (CallbackList* list = GetCallbackList()) {
        RegisterCallback(list, m_callback.get());
        m_registered = true;
    } else {
        m_callback->OnRegister(); // tests without the shell's list step it themselves
    }
}

bool CMoviePlayer::IsFinished() const
{
    return m_callback == nullptr || m_callback->IsFinished();
}

int64_t CMoviePlayer::GetPosition() const
{
    return m_callback != nullptr ? m_callback->GetPosition() : 0;
}

bool CMoviePlayer::WasSkipped() const
{
    return m_callback != nullptr && m_callback->WasSkipped();
}

void CMoviePlayer::Click()
{
    if (m_callback != nullptr) {
        m_callback->OnClick();
    }
}
