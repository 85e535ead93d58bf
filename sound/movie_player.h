#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/callback_list.h"
#include "sound/movie_decoder.h"

constexpr int kMovieCount = 13;

// Quality: low on a machine of one processor or a screen smaller than 1366 x 768.
bool IsLowMovieQuality(int processors, int screenWidth, int screenHeight);
// The relative path of movie index (0..12) in the quality, or null.
const char* GetMoviePath(int index, bool low);
// The gain of movie index's sound from the volume options (0..100): the music's for the logos,
// the opening and the ending, eight tenths of the effects' for the others, in thousandths.
float GetMovieVolume(int index, int bgmVolume, int seVolume);

struct MoviePlayParams {
    int x = 0, y = 0, width = 1280, height = 720;
    int index = 255; // the first entry of the list
    int count = 0;   // 0 plays nothing
    int objectId = -1;
    int persons[2] = {-1, -1};
    int variant = 0;
    bool low = false;
    // The duel movie of a battle watched from side 1: its duellists speak the other side's cues.
    bool sidesSwapped = false;
};

// One playing movie, told of every frame through the callback list: it decodes the picture due
// at the movie's clock into its frame (drawn over the game by the screen that shows it) and
// queues the sound on its own source of the audio device.
class CQorvuSurface;

class CMovieCallback : public CCallbackBase {
public:
    explicit CMovieCallback(const MoviePlayParams& params) : m_params(params) {}
    ~CMovieCallback() override;
    void OnRegister() override;
    void OnUnregister() override;
    void OnFrame() override;
    void OnPause() override;
    void OnResume() override;
    virtual void OnClick() { m_skipped = true; }

    // Plays on from ms (cut to the length - 1); a seek the file refuses closes the movie.
    void PlayFrom(int64_t ms);
    void Close() { CloseMovie(); }
    int64_t GetLengthMs() const { return m_decoder.IsOpen() ? m_decoder.GetLengthMs() : 0; }

    bool IsOpen() const { return m_decoder.IsOpen(); }
    bool IsFinished() const;
    int64_t GetPosition() const;
    bool WasSkipped() const { return m_skipped; }
    const std::vector<uint32_t>& GetPicture() const { return m_decoder.GetPicture(); }
    int GetFramesDrawn() const { return m_framesDrawn; }
    // The picture goes into this surface at (0, 0), the sprite of the window that shows it, in
    // place of the back buffer (a frozen screen layer would draw over the back buffer).
    void SetTargetSurface(CQorvuSurface* surface) { m_target = surface; }

protected:
    const MoviePlayParams& GetParams() const { return m_params; }
    void SetSkipped() { m_skipped = true; }

private:
    void DrawToBackBuffer();
    void OpenMovie();
    void CloseMovie();
    void QueueSound();
    void DropQueuedSound();

    MoviePlayParams m_params;
    CMovieDecoder m_decoder;
    uint32_t m_source = 0;
    uint32_t m_startMs = 0;
    int64_t m_savedPosition = 0;
    int64_t m_offsetMs = 0;
    CQorvuSurface* m_target = nullptr;
    float m_volume = 0.0f; // the gain given at the start, back when sound output returns
    bool m_skipped = false;
    bool m_muted = false;
    int m_framesDrawn = 0;
};

// The times of a stratagem movie: a common part, then one segment per stratagem. false when the
// stratagem index has no segment (0..9 without segments, 10..19 with, variant 0..2).
struct HisakuMovieTimes {
    int64_t commonEnd = 0, segmentStart = 0, segmentEnd = 0;
};
bool GetHisakuMovieTimes(int stratagem, bool segmented, int variant, HisakuMovieTimes* out);

// A stratagem movie: the common part, then the stratagem's own segment; a click in the common
// part jumps to the segment, a click in the segment ends the movie.
class CHisakuMovieCallback : public CMovieCallback {
public:
    explicit CHisakuMovieCallback(const MoviePlayParams& params);
    void OnRegister() override;
    void OnFrame() override;
    void OnClick() override;
    int GetPhase() const { return m_phase; }
    bool IsSegmented() const { return m_segmented; }

private:
    void EnterSegment();

    bool m_segmented = false;
    bool m_hasTimes = false;
    HisakuMovieTimes m_times;
    int m_phase = 0;
};

constexpr int kSingleCombatChapters = 24;
// The chapter of a position of the single-combat movie (24 past the last).
int GetSingleCombatChapter(int64_t position);
int64_t GetSingleCombatChapterStart(int chapter);

// The single-combat movie: chapters, the duellists' voice cues, and chapters 3..5 repeating in a
// drawn order until the single-combat screen seeks elsewhere.
class CSingleCombatMovieCallback : public CMovieCallback {
public:
    explicit CSingleCombatMovieCallback(const MoviePlayParams& params) : CMovieCallback(params) {}
    void OnFrame() override;
    int GetChapter() const { return m_chapter; }
    void SeekChapter(int chapter);
    bool HasLeftChapter(int chapter) const;
    bool IsInChapterBody(int chapter) const;
    // The sides exchange when the battle is watched from side 1 (or when set here).
    void SetSidesSwapped(bool swapped) { m_swapped = swapped; }

private:
    int m_chapter = 0;
    bool m_cueFired[64] = {};
    bool m_swapped = false;
};

class CMoviePlayer {
public:
    ~CMoviePlayer();
    void SetParams(const MoviePlayParams& params) { m_params = params; }
    // Where the callback draws its picture (none: the back buffer); set before Play.
    void SetTargetSurface(CQorvuSurface* surface) { m_target = surface; }
    // Checks the file, then starts; a missing file logs its line and nothing plays.
    bool Play();
    void Start();
    bool IsFinished() const;
    int64_t GetPosition() const;
    bool WasSkipped() const;
    void Click(); // a completed click inside the game window
    CMovieCallback* GetCallback() { return m_callback.get(); }

private:
    MoviePlayParams m_params;
    CQorvuSurface* m_target = nullptr;
    std::unique_ptr<CMovieCallback> m_callback;
    bool m_registered = false;
};
