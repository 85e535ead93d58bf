#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"

class CImageSprite;
class CFontSprite;
class CParamView2;
class CQorvuNarButton;

// The choice between a match against another user (costs action points) and one against the computer
// (free), over the action-point gauge and the service's menu text. Makes no call: it reads what the
// driver fetched just before it.
class COnlineMatchMenu : public COnlineBaseView {
public:
    static constexpr int kPictures = 6, kTexts = 4, kButtons = 2;
    static constexpr int kChoiceNone = -1, kChoiceUserMatch = 0, kChoiceCpuMatch = 1;
    static constexpr int kGaugeWidth = 276, kGaugeHeight = 402;

    COnlineMatchMenu();
    ~COnlineMatchMenu() override;

    void Open() override;
    void Close() override;
    void Redraw() override;
    void OnEvent(ViewEvent& event) override;
    void OnBack() override;
    void OnDecide() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    // The card-box question; a test answers it without a message window.
    virtual int AskYesNoText(const char* text);

    int32_t GetChoice() const { return m_choice; }
    int ButtonId(int n) const { return m_id + 100 + n; }

    CView* m_container = nullptr;
    int32_t m_choice = kChoiceNone;
    CImageSprite* m_pictures[kPictures] = {};
    CFontSprite* m_texts[kTexts] = {};
    CParamView2* m_label = nullptr;
    CQorvuNarButton* m_buttons[kButtons] = {};
};

// The match-menu block's fields; 0 without a store.
int32_t GetMatchMenuActionPoints();
int32_t GetMatchMenuMaxActionPoints();
const char* GetMatchMenuText();
// 1 when the officer cards held fill the card box (0, after a log line, without a store).
int IsOfficerCardBoxFull();
// 1 when the user match's action-point cost is at most the current points.
int CanAffordUserMatch();
// The user match's cost from the online configuration.
int32_t GetUserMatchCost();
// The gauge's width for current of maximum points: empty for a maximum of 0.
int32_t MatchMenuGaugeWidth(int32_t current, int32_t maximum);
