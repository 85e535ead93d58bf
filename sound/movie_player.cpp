#include "sound/movie_player.h"

#include <cstdio>
#include <string>

#include "blit/surface.h"
#include "game/game.h"
#include "host/audio_device.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/file.h"
#include "host/system_info.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/shell_hooks.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "ui/view/display_manager.h"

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
    DrawToBackBuffer();
    QueueSound();
    // The sound follows the output switch (the window minimised, sound off).
    CSoundManager* sound = GetSoundManager();
    const bool off = sound == nullptr || !sound->IsOutputEnabled();
    if (off != m_muted && m_source != 0) {
        m_muted = off;
        host::audio::SetGain(m_source, off ? 0.0f : 1.0f);
    }
}

// Over the game: the picture goes into the back buffer after the screens have drawn, so the next
// present shows it on top, as the movie window stood over the game window.
void CMovieCallback::DrawToBackBuffer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSurface* back = display != nullptr ? display->GetBackBuffer() : nullptr;
    if (back == nullptr || back->Pixels() == nullptr || m_decoder.GetPictureMs() < 0) {
        return;
    }
    const std::vector<uint32_t>& picture = m_decoder.GetPicture();
    for (int row = 0; row < m_params.height; ++row) {
        const int y = m_params.y + row;
        if (y < 0 || y >= back->Height()) {
            continue;
        }
        const int x0 = m_params.x < 0 ? 0 : m_params.x;
        const int x1 = m_params.x + m_params.width > back->Width() ? back->Width() : m_params.x + m_params.width;
        uint32_t* dst = back->Pixels() + size_t(y) * size_t(back->Pitch());
        const uint32_t* src = picture.data() + size_t(row) * size_t(m_params.width);
        for (int x = x0; x < x1; ++x) {
            dst[x] = src[x - m_params.x];
        }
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

bool PlayFullScreenMovie(int index, bool skippable)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (IsMovieEnabled() == 0 || display == nullptr) {
        return false;
    }
    const int w = display->GetClientWidth(), h = display->GetClientHeight();
    MoviePlayParams params;
    params.index = index;
    params.count = 1;
    if (w * 9 > h * 16) { // wider than 16:9: full height, centred
        params.height = h;
        params.width = h * 16 / 9;
    } else {
        params.width = w;
        params.height = w * 9 / 16;
    }
    params.x = (w - params.width) / 2;
    params.y = (h - params.height) / 2;
    params.low = IsLowMovieQuality(host::GetProcessorCount(), w, h);
    CMoviePlayer player;
    player.SetParams(params);
    if (!player.Play()) {
        return false;
    }
    auto buttonDown = [] { return CallIsKeyDown(VK_LBUTTON) != 0 || CallIsKeyDown(VK_RBUTTON) != 0; };
    bool held = buttonDown(); // a button already held when the movie starts does not count
    bool pressed = false;
    const uint32_t start = host::TimeGetTime();
    while (!player.IsFinished()) {
        if (FrameStep() != 0) {
            break; // a quit request
        }
        if (player.GetCallback() != nullptr && GetCallbackList() == nullptr) {
            player.GetCallback()->OnFrame(); // no shell list: step it here
        }
        const bool down = buttonDown();
        if (!down) {
            if (pressed && skippable) {
                player.Click(); // pressed and released during the movie
            }
            held = pressed = false;
        } else if (!held) {
            pressed = true;
        }
        // A movie that has not passed 500 ms after 3 s does not run: give up on it.
        if (host::TimeGetTime() - start > 3000 && player.GetPosition() < 500) {
            break;
        }
        host::TimeSleep(10);
    }
    return true;
}
