#pragma once

#include <cstdint>
#include <memory>

#include "sound/movie_window.h"

class CHisaku;
class CQorvuSurface;

// The stratagem window: a frame that grows open over the game with its caption, then the
// stratagem's movie, or the still-picture sequence when movies are off or the window is minimised.
struct HisakuGateParams {
    int stratagem = -1;              // none: a castle gate broken
    const char* forceName = nullptr; // the caption's force; none gives the gate caption
    bool gateVariant = false;        // without a stratagem: which gate movie and picture
    bool skippable = true;
    int variant = 0;             // the stratagem movie's variant 0..2
    bool longTimings = false;    // a battle with its setup flag: the still pictures stay longer
    void (*onClose)() = nullptr; // then told when the window closes (the battle restarts its timer)
};

// The movie index of the window (4..8).
int ChooseHisakuGateMovie(const CHisaku* hisaku, int variant, bool gateVariant);

// The pictures of the still sequence: with a stratagem the common one (1302 or 468) and the
// stratagem's own fading in over it; without, one gate picture (second -1).
struct HisakuStillPictures {
    int first = -1, second = -1;
};
HisakuStillPictures ChooseHisakuStillPictures(const CHisaku* hisaku, bool gateVariant);

// The timing of the still sequence, on the millisecond clock; it plays its own sounds.
class CHisakuStillSequence {
public:
    CHisakuStillSequence(bool withStratagem, bool longTimings, bool skippable);
    void Begin(uint32_t now);
    // One pass; clicked: a completed click since the last pass. false once the sequence is over.
    bool Step(uint32_t now, bool clicked);
    int GetSecondAlpha() const { return m_alpha; } // 0..255
    bool IsFirstShown() const { return m_firstShown; }

private:
    bool m_withStratagem;
    bool m_skippable;
    uint32_t m_fadeFrom, m_fadeTo, m_end; // ms after the start
    uint32_t m_start = 0;
    bool m_clickedOnce = false;
    bool m_soundDue = true;
    bool m_gateSecondSound = true;
    bool m_done = false;
    bool m_firstShown = true;
    int m_alpha = 0;
};

// The stratagem window. Open darkens the game under it and draws its frame from image set 81 into
// the frame sprite and its caption into a font sprite; Close lifts the darkening again and tells
// the battle to restart its timer.
class CMovieHisakuGateWindow : public CMovieWindow {
public:
    ~CMovieHisakuGateWindow() override;
    void SetGate(const HisakuGateParams& params) { m_params = params; }
    void Open() override;
    void PlayLoop() override;
    void Close() override;

    // The frame picture of the window's size (a plain frame when image set 81 could not be drawn).
    CQorvuSurface* GetFrameSurface() const;
    CImageSprite* GetCaptionSprite() const { return m_caption.get(); }

private:
    void ShowFrame(int width);
    void RunStills(const Rect& movie, CMovieClickWatch& clicks);

    HisakuGateParams m_params;
    const CHisaku* m_hisaku = nullptr;
    bool m_low = false;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::unique_ptr<CImageSprite> m_frame;
    std::unique_ptr<CImageSprite> m_caption;
};

// Runs the window modally over the game; false when there is no screen to show it on.
bool RunHisakuGateWindow(const HisakuGateParams& params);
