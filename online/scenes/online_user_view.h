#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"

class CImageSprite;
class CFontSprite;
class CParamView2;
class CPullDownButton;
class COnlineSceneUserDeckView;

// The fields of the user records the home scene and the driver read (the service's layout after
// the 160-byte user plate).
constexpr int kNetUserIdOffset = 160;
constexpr int kNetUserCardsHeld = 164, kNetUserCardBox = 166;
constexpr int kNetUserFirstCardFlag = 168, kNetUserSecondCardFlag = 169, kNetUserAnniversaryFlag = 170;
constexpr int kNetUserRewardFlag = 171, kNetUserHistoryFlag = 172, kNetUserRankingFlag = 173;
constexpr int kNetUserAnnounceFlag = 174;
constexpr int kNetUserActionPoints = 176, kNetUserMaxActionPoints = 178, kNetUserWinCount = 180;
constexpr int kNetUserDeck = 184; // six 32-bit master card numbers, -1 for an empty slot
constexpr int kNetUserFame = 140; // in the plate
// The two notice counters the driver tells of, in the own user record and in the match end block.
constexpr int kNetUserNoticeFirst = 224, kNetUserNoticeSecond = 228;
constexpr int kMatchEndNoticeFirst = 352, kMatchEndNoticeSecond = 356;
constexpr int kHomeDeckSlots = 6;

// What the home scene shows of one user record.
struct HomeUserValues {
    const char* name = "";
    uint32_t userId = 0;
    int32_t cardsHeld = 0, cardBox = 0, fame = 0;
    int32_t actionPoints = 0, maxActionPoints = 0;
    int32_t deck[kHomeDeckSlots] = {-1, -1, -1, -1, -1, -1};
    int32_t historyFlag = 0, rankingFlag = 0, rewardFlag = 0, announceFlag = 0;
};
// The own record (CNetUser) has the action points and flags; another user's (CNetUser2) has none.
void ReadHomeUserValues(const uint8_t* record, int own, HomeUserValues* out);
// The gauge's width for current of maximum points (a maximum of 0 counts as 1).
int32_t HomeGaugeWidth(int32_t current, int32_t maximum);

// The decide button's state for a deck: 0 enabled, else the narration's message id.
constexpr int kMsgDeckOverCost = 6262, kMsgDeckEmpty = 6264;
struct HomeDeckCheck {
    int32_t cost = 0, cards = 0;
    int32_t missingCard = 0; // a card without its master entry stopped the count
};
HomeDeckCheck CheckHomeDeck(const int32_t (&deck)[kHomeDeckSlots]);
int HomeDecideMessage(const HomeDeckCheck& check, int32_t costLimit);

// The online mode's home: one user's profile. For the own user the force name, action points, deck,
// card count and plate, five menus that lead to every other scene and the decide button to the match
// menu; for another user a read-only profile with two menus.
class COnlineSceneUserView : public COnlineBaseView {
public:
    enum Label { kLabelName, kLabelPoints, kLabelDeckOwn, kLabelFame, kLabelDeckOther, kLabelCount };
    enum Frame { kFrameName, kFramePoints, kFrameGaugeBack, kFrameGauge, kFrameFame, kFrameCount };
    enum Text { kTextName, kTextFame, kTextPoints, kTextCount };
    enum Menu { kMenuDeck, kMenuCards, kMenuInfo, kMenuRanking, kMenuFunctions, kMenuCount };

    COnlineSceneUserView();
    ~COnlineSceneUserView() override;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void Run() override;
    void OnDecide() override;
    void OnBack() override;
    void Redraw() override;
    int IsModeless() override { return m_rewardPending; }

    int IsOwnUserView() const;
    // The menu of button k: the chosen scene pushed, the practice battle or the close command.
    void OpenHomeMenu(int k);

    // What the player is asked; tests answer without a list or a message window.
    virtual int ChooseMenuItem(int k, const char* const* texts, int count);
    virtual int ChooseMenuRecord(int k, const struct PullDownItem* items, int count);
    virtual int AskYesNoText(const char* text);
    virtual void ShowMessageText(const char* text);
    // The once-only guides of the online scenes (topic 1 also marks the practice question asked).
    virtual void ShowGuideOnce(int topic);
    // The user data asked of the service (1 answered).
    virtual int RequestUserData();

    CView* m_container = nullptr;
    COnlineSceneUserDeckView* m_deck[kHomeDeckSlots] = {};
    CParamView2* m_labels[kLabelCount] = {};
    CParamView2* m_cardCount = nullptr;
    CImageSprite* m_frames[kFrameCount] = {};
    CImageSprite* m_portrait = nullptr;
    CFontSprite* m_texts[kTextCount] = {};
    CPullDownButton* m_menu[kMenuCount] = {};
    int32_t m_practiceRequested = 0;
    int32_t m_rewardPending = 0;
    HomeUserValues m_values;

    void DrawHomeProfile();
    void ShowHomeCardCount();
    void ShowHomeDeck();
    void UpdateHomeMenuButtons();

private:
    const uint8_t* Record() const;
    void CreateHomeSprites();
    void CreateHomeLabelRows();
    void CreateHomeDeckViews();
    void CreateHomeMenuButtons();
    void ApplyShown(int flag);
    void PushEntry(int32_t sceneId, int withUser);
};
