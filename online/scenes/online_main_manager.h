#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"
#include "online/scenes/online_base_view.h"

class CImageSprite;
class COnlineSceneDeckEdit;
class CObject;
struct PickItem;
struct PickState;

// Scene ids of the driver's ring.
enum OnlineSceneId : int32_t {
    kSceneEnd = 0,
    kSceneHome = 1,
    kSceneDetailRecord = 3,
    kSceneCustomize = 4,
    kSceneMatchHistory = 6,
    kSceneDeckEdit = 7,
    kSceneUserCardList = 8,
    kSceneSecretPlanList = 9,
    kSceneCompose = 13,
    kSceneCollection = 18,
    kSceneHelp = 19,
    kSceneRanking = 25,
    kScenePastMatchResult = 31,
    kSceneMatchMenu = 34,
    kSceneUserMatchResult = 36,
    kSceneNewCard = 37,
    kSceneCardBoxFull = 38,
    kSceneFameChange = 39,
};

// How the online mode was entered, and what the caller does next.
enum OnlineEntryMode : int32_t {
    kEnterFirst = 0,
    kEnterAfterUserMatch = 1,
    kEnterAfterOtherMatch = 2,
    kEnterAfterPractice = 3
};
enum OnlineLoopResult : int32_t { kLeaveOnline = 0, kStartUserMatch = 1, kStartCpuMatch = 2, kStartPractice = 3 };

// The result of a match between two users (288 bytes, read at its offsets). The match window writes
// the starting figures (unit id +0, initial troops +2, user id 96, initial reserve 100 of each side);
// the battle then writes its figures over the unit rows (troops killed +0, wiped out +8, troops now
// +12, reserve left 104, plan 112, side's wiped out 114, winner 256, time 282) and sends the record.
// The starting figures are therefore kept beside it, as the match window wrote them.
constexpr int kBattleResultBytes = 288;
constexpr int kBattleSideBytes = 128;
constexpr int kBattleUnitBytes = 16;
constexpr int kBattleUnitSlots = 6;
constexpr uint16_t kEmptyUnitId = 0xFFFF;
struct OnlineBattleResult {
    uint8_t bytes[kBattleResultBytes] = {};
    uint8_t start[kBattleResultBytes] = {};
};

// The figures of one match side by side (own first).
struct AfterBattleSummary {
    int32_t ownWon = 0, otherWon = 0;
    int32_t ownTroopsStart = 0, ownTroopsLeft = 0, otherTroopsStart = 0, otherTroopsLeft = 0;
    int32_t ownReserveLeft = 0, otherReserveLeft = 0;
    int32_t ownOfficers = 0, ownOfficersLeft = 0, otherOfficers = 0, otherOfficersLeft = 0;
    int32_t ownSecretPlan = 0, otherSecretPlan = 0;
    int32_t timeLeft = 0;
};
static_assert(sizeof(AfterBattleSummary) == 15 * 4);

// What the fame change screen is given.
struct FameChange {
    int32_t words[6] = {};
};

// Whose side the summaries read: the own user id of the result record (or the history detail).
void BuildUserMatchSummary(const OnlineBattleResult& result, uint32_t ownUserId, AfterBattleSummary* out);
void BuildHistorySummary(const uint8_t* detail608, uint32_t ownUserId, AfterBattleSummary* out);
void BuildFameChange(const uint8_t* matchEnd376, int present, FameChange* out);

// The second of the top screen's four screen effects: the online mode's cover, raised at once on the
// first entry and when the player leaves home, lowered by the home scene and by the game flow.
constexpr int kOnlineCoverEffect = 1;
class CQorvuScreenEffect;
CQorvuScreenEffect* OnlineCoverEffect();

// The online mode's driver: a ring of scene entries, the frame around every scene (title plate, up to
// three frame buttons, help and the narration bar) and the loop that runs the scene on top.
class COnlineMainManager : public CStartupBaseDialog {
public:
    static constexpr int kRingSize = 1000;
    // Frame flag bits of the driver's frame.
    static constexpr uint32_t kDecideUsed = 0x01, kBackUsed = 0x02, kExtraUsed = 0x04, kHelpUsed = 0x08;

    COnlineMainManager();
    ~COnlineMainManager() override;

    void SetVisible(int flag) override;
    int AttachSprites() override;
    void ShowNarration(const char* text) override;
    void Open() override;
    void Close() override;
    // The frame buttons go to the current scene.
    void EndOk() override { OnDecideButton(); }
    void EndCancel() override { OnBackButton(); }
    void OnThirdButton() override { OnExtraButton(); }
    void OpenHelp() override { OnHelpButton(); }
    virtual void OnDecideButton();
    virtual void OnBackButton();
    virtual void OnExtraButton();
    virtual void OnHelpButton();
    virtual void RedrawScene();
    virtual int RunOnlineScenes();

    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }
    void SetUserMatchResult(const OnlineBattleResult* result) { m_battleResult = result; }
    int IsAborted() const { return m_abort; }
    void SetAbort() { m_abort = 1; }
    int32_t GetResult() const { return m_loopResult; }
    void SetResult(int32_t result) { m_loopResult = result; }

    void PushScene(const OnlineSceneEntry& entry);
    void ReplaceTopScene(const OnlineSceneEntry& entry);
    void PopScene();
    void ResetToHomeAndPush(const OnlineSceneEntry& entry);
    int HasPreviousScene() const;
    const OnlineSceneEntry& TopScene() const { return m_ring[m_top]; }
    const OnlineSceneEntry& SceneAt(int slot) const { return m_ring[unsigned(slot) % kRingSize]; }
    int32_t GetTop() const { return m_top; }
    void ShowOnlineNotices(int afterMatch);
    // What the home scene asked for as it closed: the practice battle, or the pending card reward.
    void AfterHomeScene(int practiceRequested, int rewardPending);

    // The frame, for the scenes.
    void SetDriverTitle(int n);
    void SetDriverButtons(int decideKind, int backKind);
    void SetDriverHelpButton(int flag);
    void LayoutDriverButtons(int decideOn, int backOn, int extraOn);
    void ShowDriverFrame(int flag);
    void ShowDriverTitle(int flag);
    void ShowDriverButtons(int flag);
    void ShowDriverHelp(int flag);
    void DisableDriverButtons();
    void UpdateNarrationPlate();
    uint32_t GetFrameFlags() const { return m_frameFlags; }
    int GetNarrationPicture() const { return m_narrationPicture; }
    int GetButtonPlatePicture() const { return m_buttonPlatePicture; }
    int GetTitlePicture() const { return m_titlePicture; }

    COnlineBaseView* m_currentScene = nullptr;
    CImageSprite* m_titlePlate = nullptr;
    CImageSprite* m_buttonPlate = nullptr;

protected:
    // Each scene runs its view in the driver; tests override them.
    virtual void RunHomeScene();
    // The match menu's choice: 0 user match, 1 computer match, 2 home, other values back.
    virtual int RunMatchMenuScene();
    virtual void RunGetCardScene(int kind);
    virtual void RunCollectionScene();
    virtual void RunDeckEditScene();
    // Runs with the user cards just fetched; the driver pops its entry after it.
    virtual void RunComposeScene();
    virtual void RunCustomizeScene();
    virtual void RunRankingScene();
    virtual void RunDetailRecordScene();
    virtual void RunChangeBraveScene(const FameChange& change);
    // 1 when a card was thrown away to make room.
    virtual int DiscardCardForNewCard();
    // The driver's own lists: the match history, the top entry's user's cards, the own secret plans.
    virtual void RunMatchHistoryList();
    virtual void RunUserCardList();
    virtual void RunSecretPlanList();
    // One list of the selection flow over the items (columns: the list's pages, none for the kind's
    // own): the first selected item's index, -1 when the list was left, count when it was confirmed
    // with nothing selected. keptTab, when given, is the tab the list opens on and gets the one it
    // was left on.
    virtual int PickListEntry(PickState& state, int32_t type, PickItem* items, int count, int32_t minimum,
                              int32_t maximum, int32_t style, int32_t dialogId, const void* columns = nullptr,
                              int32_t* keptTab = nullptr);
    virtual int AskDriverYesNo(const char* text);
    virtual void RunUnbuiltScene(int32_t sceneId);
    // The deck editor told whether it came from home (1) or the match menu (0), then run.
    void RunDeckEditView(COnlineSceneDeckEdit& view);
    // Runs a scene view in the driver: attach, run, detach.
    void RunSceneView(COnlineBaseView& view);

private:
    void PlaceFirstScene();
    void RunAfterBattleScene(const AfterBattleSummary& summary, int history);
    void RunMatchMenu();
    void RunChangeBrave();
    void RunNewCardFollowUp();
    void RunCardBoxFull();
    void EndLoop();

    OnlineSceneEntry m_ring[kRingSize];
    int32_t m_top = 0;
    int32_t m_loopResult = kLeaveOnline;
    int32_t m_mode = kEnterFirst;
    const OnlineBattleResult* m_battleResult = nullptr;
    int32_t m_abort = 0;
    uint32_t m_frameFlags = 0;
    int32_t m_decideKind = -1, m_backKind = -1;
    int m_narrationPicture = -1;
    int m_buttonPlatePicture = -1;
    int m_titlePicture = -1;
    // Carried from pass to pass of the loop.
    int32_t m_getCardKind = 0;
    int32_t m_cameFromHome = 0;
    bool m_loopEnded = false;
    CObject* m_lastHistory = nullptr;
    int32_t m_historyTopRow = 0;
    // The online screens' balloon, made by the driver when none was there and freed when it closes.
    bool m_ownBalloon = false;
};

// The driver as the online-mode loop builds it (the window arena, 1024 x 464 content).
DialogSetup MakeOnlineDriverSetup();
// The secret-plan list's rows: the own plans the list may show, in the order of their readings.
int CollectOwnSecretPlanPicks(PickItem* items, int most);
