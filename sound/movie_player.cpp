/*
 * Plays one movie file against a wall clock: each frame the decoder is run up to the clock's
 * position, the picture is copied onto a surface, and the fresh sound is queued on an audio
 * source. CMoviePlayer checks the file, picks the callback class by movie index and hands it to
 * the callback list, which then drives it. The position is an offset plus the time since the last
 * start, so a jump must move the decoder, the queued sound and the clock together. The two derived
 * callbacks watch that position to jump between segments or chapters and to speak voice cues. A
 * closed decoder counts as a finished movie, which is how failures end playback.
 */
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
#include "sound/engine/sound_stream_file.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "ui/view/display_manager.h"
#include "world/person.h"
#include "world/random.h"
#include "world/reference_tables.h"

namespace {

// The order is the movie index used throughout: the ranges below for volume, quality suffix and
// callback class all count positions in this table, so an entry moved here changes its behaviour
// too.
constexpr const char* kMovieNames[kMovieCount] = {
    "movie\\Common\\LOGO_company", "movie\\Common\\LOGO_series", "movie\\Common\\op",     "movie\\Common\\ed",
    "movie\\Strategy\\MVS_01",     "movie\\Battle\\MVS_00",      "movie\\Battle\\MVS_02", "movie\\Battle\\MVJ_00",
    "movie\\Battle\\MVJ_01",       "movie\\Battle\\MVI_MM",      "movie\\Battle\\MVI_MF", "movie\\Battle\\MVI_FM",
    "movie\\Battle\\MVI_FF",
};
// From this index on a movie has one file for both qualities, so GetMoviePath adds no suffix.
constexpr int kFirstSingleQuality = 9;
constexpr int kMusicMovies = 4; // logos, opening and ending follow the music volume

// Shared by all calls of GetMoviePath: the next call overwrites the text an earlier one returned.
char s_moviePath[96];

constexpr int kFirstHisakuMovie = 4, kLastHisakuMovie = 6;
constexpr int kFirstDuelMovie = 9, kLastDuelMovie = 12;
constexpr int64_t kSegmentLeadMs = 300; // segments are entered and left this much before their times

// clang-format off
constexpr int64_t kHisakuBoundaries[3][11] = {
    {14650, 21350, 28150, 34850, 41550, 48350, 55050, 61750, 68550, 75250, 81950},
    {7650, 14350, 21150, 27850, 34550, 41350, 48050, 54750, 61550, 68250, 74600},
    {17250, 24350, 31450, 38550, 45650, 52750, 59850, 66950, 74050, 81150, 88250},
};
// Chapter i runs from entry i to entry i + 1; the extra last entry is the end of chapter 23, so i
// + 1 can be read for every chapter.
constexpr int64_t kChapterTimes[kSingleCombatChapters + 1] = {
    0, 3150, 4339, 10126, 17803, 23654, 29262, 31517, 33532, 35726, 38203, 43010, 47185,
    49167, 51189, 54252, 56848, 60516, 64987, 70041, 74915, 86841, 95842, 103251, 107283,
};
struct DuelCue {
    int64_t time;
    int line, kind, side; // kind 0: a duel situation, 1: a duel-table column
};
// Times are in milliseconds of the movie. An entry's place here is also its place in m_cueFired,
// so the table may not outgrow that array's 64 flags.
constexpr DuelCue kDuelCues[] = {
    {11280, 0, 1, 0}, {12230, 1, 1, 1}, {19040, 2, 1, 0}, {27000, 1, 1, 0}, {30090, 0, 0, 0}, {32140, 0, 0, 1},
    {34090, 1, 0, 0}, {36220, 1, 0, 1}, {41110, 1, 0, 0}, {46000, 1, 0, 1}, {47120, 2, 0, 0}, {49190, 2, 0, 1},
    {51060, 3, 0, 0}, {54130, 3, 0, 1}, {65140, 4, 0, 0}, {70800, 4, 0, 1},
};
// clang-format on
constexpr int64_t kCueWindowMs = 150;
constexpr int kFirstLoopChapter = 3;

// The decoder needs a local file name, not the game's path. An empty result means the path could
// not be mapped.
std::string MovieLocalPath(const char* relative)
{
    char local[1024];
    if (!host::MapToLocalPath(MakeSoundFilePath(relative).c_str(), local, sizeof(local))) {
        return std::string();
    }
    return local;
}

} // namespace

// Works in whole thousandths and clamps before dividing, so the gain stays within 0 to 1. With
// both options at 70, movie 0 gets 700 thousandths, or 0.7, and movie 5 gets 560, or 0.56.
float GetMovieVolume(int index, int bgmVolume, int seVolume)
{
    const int thousandths = index >= 0 && index < kMusicMovies ? bgmVolume * 1000 / 100 : seVolume * 800 / 100;
    return float(thousandths < 0 ? 0 : (thousandths > 1000 ? 1000 : thousandths)) / 1000.0f;
}

bool IsLowMovieQuality(int processors, int screenWidth, int screenHeight)
{
    return processors <= 1 || screenWidth < 1366 || screenHeight < 768;
}

// Movie 2 gives "movie\Common\op_Low.wmv" or "movie\Common\op_High.wmv"; movie 9 gives
// "movie\Battle\MVI_MM.wmv" either way. Copy the result if it must outlive the next call.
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

// The audio source is made after the decoder has opened, so a movie that fails to open leaves no
// source behind. The clock starts last, so that the time spent opening is not counted as played.
void CMovieCallback::OpenMovie()
{
    const char* relative = GetMoviePath(m_params.index, m_params.low);
    if (relative == nullptr || !m_decoder.Open(MovieLocalPath(relative).c_str(), m_params.width, m_params.height)) {
        return; // nothing plays: the movie counts as finished
    }
    m_source = host::audio::CreateSource();
    host::audio::SetChannelGains(m_source, 1.0f, 1.0f); // the movie's own two channels, as they are
    // Volume: the music option for the logos and the opening and ending, the effects' otherwise.
    CSoundManager* sound = GetSoundManager();
    m_muted = sound == nullptr || !sound->IsOutputEnabled();
    m_volume =
        sound == nullptr ? 0.0f : GetMovieVolume(m_params.index, sound->GetBgmVolume(), sound->GetChannelVolume(0));
    host::audio::SetGain(m_source, m_muted ? 0.0f : m_volume);
    m_startMs = host::TimeGetTime();
}

// May be called repeatedly: the pause, the unregistering, a refused seek and the destructor all
// come here, and m_source set to 0 keeps the source from being deleted twice.
void CMovieCallback::CloseMovie()
{
    if (m_source != 0) {
        DropQueuedSound(); // its buffers are ours to delete, the source's deletion leaves them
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

// Time passed on the clock, not the time of the picture last decoded: a slow decoder falls behind
// this value and DecodeTo catches up. After PlayFrom(5000), 200 ms later the position is 5200.
int64_t CMovieCallback::GetPosition() const
{
    return m_decoder.IsOpen() ? m_offsetMs + int64_t(host::TimeGetTime() - m_startMs) : 0;
}

// The offset and the start time are set together after the seek; changing just one would make the
// position leap. On a refused seek CloseMovie drops the queued sound itself.
void CMovieCallback::PlayFrom(int64_t ms)
{
    if (!m_decoder.IsOpen()) {
        return;
    }
    const int64_t length = m_decoder.GetLengthMs();
    ms = ms < 0 ? 0 : (ms > length - 1 ? length - 1 : ms);
    if (!m_decoder.Seek(ms)) {
        CloseMovie(); // as an error of the player closes the movie
        return;
    }
    DropQueuedSound();
    m_offsetMs = ms;
    m_startMs = host::TimeGetTime();
}

// After a jump the sound already queued belongs to the old place: it must not play on.
void CMovieCallback::DropQueuedSound()
{
    if (m_source == 0) {
        return;
    }
    // The stop has to come first: a buffer still waiting in a playing source is not processed yet
    // and could not be unqueued.
    host::audio::Stop(m_source); // a stopped source's whole queue counts as played
    uint32_t done[16];
    // Takes up to 16 buffers a round until none is left, as the queue may be longer than the
    // array.
    for (int n = host::audio::UnqueueProcessed(m_source, done, 16); n > 0;
         n = host::audio::UnqueueProcessed(m_source, done, 16)) {
        for (int i = 0; i < n; ++i) {
            host::audio::DeleteBuffer(done[i]);
        }
    }
}

// The end of the file alone is not enough: the decoder gets there before the last picture has had
// its time on screen, so the clock must reach the length as well.
bool CMovieCallback::IsFinished() const
{
    return !m_decoder.IsOpen() || m_skipped || (m_decoder.IsAtEnd() && GetPosition() >= m_decoder.GetLengthMs());
}

void CMovieCallback::QueueSound()
{
    std::vector<int16_t> pcm;
    // Taken before the test for a source, so that decoded sound does not pile up in the decoder
    // when there is nowhere to play it.
    m_decoder.TakeSound(pcm);
    if (m_source == 0 || pcm.empty()) {
        return;
    }
    // Buffers already played are freed here, at most 16 a call; any beyond that wait for a later
    // frame.
    uint32_t done[16];
    const int n = host::audio::UnqueueProcessed(m_source, done, 16);
    for (int i = 0; i < n; ++i) {
        host::audio::DeleteBuffer(done[i]);
    }
    // The samples are interleaved stereo, so the frame count is half the sample count: 2048
    // samples make 1024 frames.
    const uint32_t buffer = host::audio::CreateBuffer(pcm.data(), pcm.size() / 2, 2, host::audio::kMixRate);
    if (buffer != 0 && host::audio::QueueBuffer(m_source, buffer)) {
        // A source stops by itself when its queue runs dry, so it is started again here, as it is
        // for the first buffer.
        if (!host::audio::IsPlaying(m_source)) {
            host::audio::Play(m_source);
        }
    } else {
        host::audio::DeleteBuffer(buffer);
    }
}

// Decoding comes first because it yields both the picture to draw and the sound to queue. The
// drawing does not depend on a new picture: the last one is drawn again, since the screens beneath
// may have been redrawn.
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
        host::audio::SetGain(m_source, off ? 0.0f : m_volume); // the option's level, not full
    }
}

// Over the game: the picture goes into the back buffer after the screens have drawn, so the next
// present shows it on top, as the movie window stood over the game window.
void CMovieCallback::DrawToBackBuffer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSurface* back = m_target != nullptr ? m_target : (display != nullptr ? display->GetBackBuffer() : nullptr);
    // A negative picture time means nothing has been decoded yet.
    if (back == nullptr || back->Pixels() == nullptr || m_decoder.GetPictureMs() < 0) {
        return;
    }
    const int left = m_target != nullptr ? 0 : m_params.x;
    const int top = m_target != nullptr ? 0 : m_params.y;
    const std::vector<uint32_t>& picture = m_decoder.GetPicture();
    for (int row = 0; row < m_params.height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= back->Height()) {
            continue;
        }
        // Clips the columns to the surface while the source index stays relative to the picture:
        // with left at -10, surface column 0 shows picture column 10.
        const int x0 = left < 0 ? 0 : left;
        const int x1 = left + m_params.width > back->Width() ? back->Width() : left + m_params.width;
        uint32_t* dst = back->Pixels() + size_t(y) * size_t(back->Pitch());
        const uint32_t* src = picture.data() + size_t(row) * size_t(m_params.width);
        for (int x = x0; x < x1; ++x) {
            dst[x] = src[x - left];
        }
    }
}

// The position is read before closing, because GetPosition gives 0 once the decoder is closed.
void CMovieCallback::OnPause()
{
    m_savedPosition = GetPosition();
    CloseMovie();
}

// Opens the file afresh, then seeks to the saved position. The offset is set here because
// OpenMovie restarts the clock but leaves the offset alone.
void CMovieCallback::OnResume()
{
    m_skipped = false;
    OpenMovie();
    if (m_decoder.IsOpen() && m_decoder.Seek(m_savedPosition)) {
        m_offsetMs = m_savedPosition;
    }
}

// Boundary k ends one segment and starts the next, so eleven boundaries give ten segments.
// Stratagem 13, segmented, variant 1: row 1 and k 3, so the common part ends at 7650 and the
// segment runs from 27850 to 34550. Unsegmented stratagem 3 uses row 2: 17250, then 38550 to
// 45650. On false, out is left untouched.
bool GetHisakuMovieTimes(int stratagem, bool segmented, int variant, HisakuMovieTimes* out)
{
    int row = 2, k = stratagem;
    if (segmented) {
        row = variant;
        k = stratagem - 10;
    }
    if (row < 0 || row > 2 || k < 0 || k > 9) {
        return false;
    }
    out->commonEnd = kHisakuBoundaries[row][0];
    out->segmentStart = kHisakuBoundaries[row][k];
    out->segmentEnd = kHisakuBoundaries[row][k + 1];
    return true;
}

// Without a table or an entry the movie counts as unsegmented. When no times are found the
// automatic jump and the early close are both off, and the movie runs to its end.
CHisakuMovieCallback::CHisakuMovieCallback(const MoviePlayParams& params) : CMovieCallback(params)
{
    CHisakuElement* table = GetHisakuTable();
    const CHisaku* hisaku = table != nullptr ? table->GetHisaku(params.objectId) : nullptr;
    m_segmented = hisaku != nullptr && !hisaku->IsFlagged();
    m_hasTimes = GetHisakuMovieTimes(params.objectId, m_segmented, params.variant, &m_times);
}

// The phase changes even when there are no times to jump to, so a second click always counts as a
// skip.
void CHisakuMovieCallback::EnterSegment()
{
    m_phase = 1;
    if (m_hasTimes) {
        PlayFrom(m_times.segmentStart);
    }
}

// The base class must open the decoder first: PlayFrom does nothing on a closed one.
void CHisakuMovieCallback::OnRegister()
{
    CMovieCallback::OnRegister();
    if (m_segmented && GetParams().variant != 0) {
        EnterSegment(); // no common part
    }
}

void CHisakuMovieCallback::OnFrame()
{
    // The base frame runs first and the movie may be closed afterwards; position 0 of a closed
    // decoder must not be taken for a place in the common part.
    CMovieCallback::OnFrame();
    if (!IsOpen()) {
        return;
    }
    const int64_t position = GetPosition();
    // With the common part ending at 14650, the jump comes at 14350. The segment is left by
    // closing the movie, which makes IsFinished true.
    if (m_phase == 0 && m_hasTimes && position >= m_times.commonEnd - kSegmentLeadMs) {
        EnterSegment();
    } else if (m_phase == 1 && m_hasTimes && position >= m_times.segmentEnd - kSegmentLeadMs) {
        Close();
    }
}

void CHisakuMovieCallback::OnClick()
{
    if (m_phase == 0) {
        EnterSegment();
    } else {
        SetSkipped();
    }
}

// The last 300 ms of each chapter belong to none and give 24, the same as a position past the end.
// Chapter 0 covers 0 to 2849; 2850 to 3149 give 24; 3150 begins chapter 1.
int GetSingleCombatChapter(int64_t position)
{
    for (int i = 0; i < kSingleCombatChapters; ++i) {
        if (kChapterTimes[i] <= position && position < kChapterTimes[i + 1] - kSegmentLeadMs) {
            return i;
        }
    }
    return kSingleCombatChapters;
}

int64_t GetSingleCombatChapterStart(int chapter)
{
    return chapter >= 0 && chapter <= kSingleCombatChapters ? kChapterTimes[chapter] : 0;
}

// Sets m_chapter at once, so the next OnFrame sees the new chapter as the previous one and does
// not take the jump for a chapter running out.
void CSingleCombatMovieCallback::SeekChapter(int chapter)
{
    if (chapter < 0 || chapter >= kSingleCombatChapters) {
        return;
    }
    PlayFrom(kChapterTimes[chapter]);
    m_chapter = chapter;
}

bool CSingleCombatMovieCallback::IsInChapterBody(int chapter) const
{
    return chapter >= 0 && chapter < kSingleCombatChapters &&
           GetPosition() < kChapterTimes[chapter + 1] - kSegmentLeadMs;
}

bool CSingleCombatMovieCallback::HasLeftChapter(int chapter) const
{
    if (chapter != 4) {
        return m_chapter != chapter;
    }
    const int64_t position = GetPosition();
    for (int k = 1; k <= kSingleCombatChapters; ++k) {
        if (position == kChapterTimes[k] - kSegmentLeadMs) {
            return true;
        }
    }
    return false;
}

void CSingleCombatMovieCallback::OnFrame()
{
    CMovieCallback::OnFrame();
    if (!IsOpen()) {
        return;
    }
    const int64_t position = GetPosition();
    CPersonElement* persons = GetPersonTable();
    // Either source of the exchange is enough; both being set does not exchange the sides back.
    const bool swapped = m_swapped || GetParams().sidesSwapped;
    for (size_t i = 0; i < sizeof(kDuelCues) / sizeof(kDuelCues[0]); ++i) {
        const DuelCue& cue = kDuelCues[i];
        const int64_t d = position - cue.time;
        // A cue is spoken on the first frame within 150 ms of its time, and its flag is cleared
        // outside that window. The cue at 11280 fires once between 11130 and 11430, and again when
        // its chapter repeats.
        if (d < -kCueWindowMs || d > kCueWindowMs) {
            m_cueFired[i] = false;
            continue;
        }
        if (m_cueFired[i]) {
            continue;
        }
        // Marked before the speaker is looked up, so a cue without a speaker is passed over for
        // the rest of its window.
        m_cueFired[i] = true;
        const int side = cue.side < 2 && swapped ? 1 - cue.side : cue.side;
        const int id = side < 2 ? GetParams().persons[side] : -1;
        const CPerson* speaker = persons != nullptr && id >= 0 ? persons->GetPerson(id) : nullptr;
        if (speaker == nullptr) {
            continue;
        }
        if (cue.kind == 0) {
            PlayPersonDuelVoice(speaker, cue.line);
        } else {
            PlayDuelVoiceLine(speaker->GetVoiceType(), cue.line);
        }
    }
    const int previous = m_chapter;
    m_chapter = GetSingleCombatChapter(position);
    // Chapters 3..5 repeat in a drawn order until the screen seeks elsewhere.
    if (previous >= kFirstLoopChapter && previous <= kFirstLoopChapter + 2 && m_chapter != previous) {
        const int r = SeededRandom(1, kFirstDuelMovie, previous, 0, 0);
        // The remainder maps the draw onto 3 to 5: from chapter 3 a draw of 1 gives 5, and a draw
        // of 2 gives 3 again.
        SeekChapter((previous + r - 2) % 3 + kFirstLoopChapter);
    }
}

// The list works with a plain pointer to the callback, so it is taken out before the object is
// destroyed.
CMoviePlayer::~CMoviePlayer()
{
    if (m_callback != nullptr && m_registered && GetCallbackList() != nullptr) {
        UnregisterCallback(m_callback.get(), GetCallbackList());
    }
    m_callback.reset();
}

// False means nothing was started. True says just that the file could be opened here; if the
// decoder then refuses it, IsFinished is true straight away.
bool CMoviePlayer::Play()
{
    if (m_params.count <= 0) {
        return false;
    }
    const char* relative = GetMoviePath(m_params.index, m_params.low);
    const std::string path = relative != nullptr ? MakeSoundFilePath(relative) : std::string();
    // Only a test that the file opens through the engine's files; the decoder opens it itself.
    ovgl::CFileSystem* fs = ovgl::GetSoundFileSystem();
    ovgl::FileHandle handle = 0;
    const int r = fs != nullptr ? fs->Open(path.c_str(), ovgl::kFileModeRead, 5, &handle, 0, 0) : ovgl::kFsNotRunning;
    if (r != ovgl::kFsOk) {
        char line[320];
        std::snprintf(line, sizeof(line), "failed(err [%d]) to open %s to read\n", r, path.c_str());
        LogLine(line);
        return false;
    }
    fs->Close(&handle, 0);
    Start();
    return true;
}

// One callback per player: a second call changes nothing. The target surface is set before
// registering, so the first frame already draws to the right place.
void CMoviePlayer::Start()
{
    if (m_callback != nullptr) {
        return;
    }
    if (m_params.index >= kFirstHisakuMovie && m_params.index <= kLastHisakuMovie) {
        m_callback = std::make_unique<CHisakuMovieCallback>(m_params);
    } else if (m_params.index >= kFirstDuelMovie && m_params.index <= kLastDuelMovie) {
        m_callback = std::make_unique<CSingleCombatMovieCallback>(m_params);
    } else {
        m_callback = std::make_unique<CMovieCallback>(m_params);
    }
    m_callback->SetTargetSurface(m_target);
    if (CallbackList* list = GetCallbackList()) {
        RegisterCallback(list, m_callback.get());
        m_registered = true;
    } else {
        m_callback->OnRegister(); // tests without the shell's list step it themselves
    }
}

// A player that was never started counts as finished, so a loop waiting on it ends at once.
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
