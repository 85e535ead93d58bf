#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"
#include "online/scenes/online_main_manager.h"

class CImageSprite;
class CFontSprite;
class CParamView2;
class CQorvuScreenEffect;

// Titles of fame: one per thousand points, 30 in all.
constexpr int kFameTitleCount = 30;
constexpr int32_t kTopTitleThreshold = 29999;
int GetTitleLevelForFame(int32_t fame);
// The fame at which a title begins; -1 outside 0..29.
int32_t GetFameForTitleLevel(int level);

// After a match: the fame gauge between the thresholds of the current and the next title fills or
// drains from the old fame to the new one, the title changes at each threshold with its animation,
// then the follow-up messages show and the decide button leaves.
class COnlineChangeBrave : public COnlineBaseView {
public:
    static constexpr int kPictures = 10, kLabels = 2, kNumbers = 2;
    enum State : int32_t { kStart = 0, kGauge = 1, kTitleChange = 2, kFinished = 3 };
    static constexpr int kGaugeWidth = 400, kGaugeHeight = 24;

    COnlineChangeBrave();
    ~COnlineChangeBrave() override;

    void Setup(const FameChange& change);
    void Open() override;
    void Close() override;
    void Redraw() override;
    void SetVisible(int flag) override;
    void Animate(float seconds) override;
    void OnDecide() override;
    int AttachSprites() override;
    int DetachSprites() override;

    // The clock and the follow-up message; tests replace them.
    virtual uint32_t Now() const;
    virtual void ShowFollowUpMessage(int messageId);
    void ShowBraveMessages();

    int Rising() const { return m_fameAfter > m_fameBefore ? 1 : 0; }
    // The thresholds of the shown title and of the next one (29999 at the top title).
    int32_t ShownThreshold() const;
    int32_t NextThreshold() const;
    int32_t GaugeBarWidth() const;

    CView* m_container = nullptr;
    CImageSprite* m_pictures[kPictures] = {};
    CParamView2* m_labels[kLabels] = {};
    CFontSprite* m_numbers[kNumbers] = {};
    int32_t m_fameBefore = 0, m_fameAfter = 0;
    int32_t m_gaugeStart = 0;
    int32_t m_shownFame = 0;
    int32_t m_shownTitle = 0;
    int32_t m_messageFlags[4] = {};
    int32_t m_messagesDone = 0, m_messagesBusy = 0;
    int32_t m_state = kStart, m_previousState = kStart;
    uint32_t m_startTime = 0;
    int32_t m_stateStart = 0, m_elapsed = 0, m_previousElapsed = 0;
    int32_t m_savedBgmVolume = 0;
    int32_t m_jingleChannel = -1;
    CQorvuScreenEffect* m_dim = nullptr;

private:
    void EnterState(int32_t state);
    void GaugeStep(bool began);
    void TitleChangeStep(bool began);
    void DrawTitles();
    void DrawGauge();
    void DrawFigures();
    void SetPartAlpha(int alpha255);
    void RestoreAlphas();
    bool Passed(int32_t moment) const { return m_previousElapsed < moment && moment <= m_elapsed; }
};
