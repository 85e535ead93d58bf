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

struct MoviePlayParams {
    int x = 0, y = 0, width = 1280, height = 720;
    int index = 255; // the first entry of the list
    int count = 0;   // 0 plays nothing
    int objectId = -1;
    int persons[2] = {-1, -1};
    int variant = 0;
    bool low = false;
};

// One playing movie, told of every frame through the callback list: it decodes the picture due
// at the movie's clock into its frame (drawn over the game by the screen that shows it) and
// queues the sound on its own source of the audio device.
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

    bool IsOpen() const { return m_decoder.IsOpen(); }
    bool IsFinished() const;
    int64_t GetPosition() const;
    bool WasSkipped() const { return m_skipped; }
    const std::vector<uint32_t>& GetPicture() const { return m_decoder.GetPicture(); }
    int GetFramesDrawn() const { return m_framesDrawn; }

private:
    void DrawToBackBuffer();
    void OpenMovie();
    void CloseMovie();
    void QueueSound();

    MoviePlayParams m_params;
    CMovieDecoder m_decoder;
    uint32_t m_source = 0;
    uint32_t m_startMs = 0;
    int64_t m_savedPosition = 0;
    int64_t m_offsetMs = 0;
    bool m_skipped = false;
    bool m_muted = false;
    int m_framesDrawn = 0;
};

// A full-screen movie (logos, opening, ending): a 16:9 rectangle fitted into the window, played
// with the frame step until it ends, or until a click when skippable. false when it did not play.
bool PlayFullScreenMovie(int index, bool skippable);

class CMoviePlayer {
public:
    ~CMoviePlayer();
    void SetParams(const MoviePlayParams& params) { m_params = params; }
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
    std::unique_ptr<CMovieCallback> m_callback;
    bool m_registered = false;
};
