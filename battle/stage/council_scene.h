#pragma once

#include <cstdint>

#include "battle/stage/minimap_view.h"
#include "battle/stage/stage_parts.h"
#include "info/pick_state.h"
#include "ui/image/number_display.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/dialog.h"

class CGroupButton;
class CParamView2;
class CImageListPersonBtn;
class CPerson;
class CQorvuScreenEffect;
class CQorvuStrNarButton;
class CUnitFormation;
class CView;

// The secret plans a force may use in a battle (its slots in order; a plan whose record exists,
// is valid and is not flagged); the count, at most 3, the rest of out -1.
int CollectBattleHisaku(int force, int32_t out[3]);
// The computer's plan for a side: the first of the side's preference list the force holds, or -1.
int ChooseComputerHisaku(int force, int strength, int side);
// The plan the council opens with offline: plan 17 in advice battles, the handed-in plan when the
// player's side is not his to command, else the smallest of it and the offered plans in 0-19.
int ChooseCouncilStartPlan(int handedIn, const int32_t offered[3], int adviceMode, int keepHandedIn);

// One officer tile of the council: the unit's icon, its leader's face as a button, his name on
// the name plate, the troops on the troop plate and the leadership in digits.
class CCouncilPersonView : public CView {
public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 112;
    static constexpr int kFaceButtonW = 96;
    static constexpr int kFaceButtonH = 118;
    static constexpr int kNamePlateFirst = 642;
    static constexpr int kTroopPlateImage = 2750;
    static constexpr int kLeadershipStrip = 9;

    CCouncilPersonView() = default;
    ~CCouncilPersonView() override;

    int Create(int32_t id, uint32_t priority, ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // The unit's card in the balloon, 40 pixels above the tile.
    void OnMouseMove(const InputMessage& message) override;
    // None empties and hides the tile.
    void SetUnit(CUnitFormation* unit, int playerSide);
    CUnitFormation* GetUnit() const { return m_unit; }
    const CPerson* GetLeader() const { return m_leader; }
    // Tests: the parts.
    const CImageSprite& Icon() const { return m_icon; }
    const CImageSprite& NamePlate() const { return m_namePlate; }
    const CImageSprite& TroopPlate() const { return m_troopPlate; }
    const CFontSprite& NameText() const { return m_nameText; }
    const CFontSprite& TroopText() const { return m_troopText; }
    const NumberDisplay& Leadership() const { return m_leadership; }
    int LeadershipShown() const { return m_leadershipValue; }
    CImageListPersonBtn* FaceButton() const { return m_faceButton; }

private:
    void Draw();
    void ShowParts(bool on);

    CImageSprite m_icon;
    CImageSprite m_namePlate;
    CImageSprite m_troopPlate;
    CFontSprite m_nameText;
    CFontSprite m_troopText;
    NumberDisplay m_leadership;
    int32_t m_leadershipValue = 0;
    CImageListPersonBtn* m_faceButton = nullptr;
    PickItem m_faceItem{};
    CUnitFormation* m_unit = nullptr;
    int32_t m_playerSide = 0;
    const CPerson* m_leader = nullptr;
    int32_t m_heldSets[4] = {-1, -1, -1, -1};
};

// The war council before an attended battle: both sides' armies and officers and the choice of
// the player's secret plan.
class CCouncilSceneManager : public CQorvuDialog {
public:
    static constexpr int kOfficerViews = 6;
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 470;
    static constexpr int kDialogId = 45;
    // The council's view id, and the frame it is painted with.
    static constexpr int32_t kViewKind = 0x20000;
    static constexpr int32_t kFrameKind = 8;
    enum Control : int32_t {
        kUnitsMine = 1,
        kUnitsOther = 2,
        kPlanButton = 3,
        kCommentary = 4,
        kMineMain = 5,
        kMineReinforcements = 6,
        kOtherMain = 7,
        kOtherReinforcements = 8,
        kLookAtField = 9,
    };

    // The online exchange: open, the opponent gone or the wait timed out, the choice not sent.
    enum OnlineState : int32_t { kExchangeOpen = -1, kPeerGone = 0, kSendFailed = 3 };
    static constexpr int32_t kChoiceTimer = 0x10120, kPollTimer = 0x10121, kWaitTimer = 0x10122;
    static constexpr int32_t kPollIntervalMs = 1000, kRetryIntervalMs = 100;

    CCouncilSceneManager() = default;
    ~CCouncilSceneManager() override;

    void Init(int playerSide, int plan);
    // Online: the match record handed to the council (none: the choice cannot be sent).
    void SetMatchRecord(void* record) { m_matchRecord = record; }
    // The view the council stands over (the battle scene); the look at the field shows its hint there.
    void SetOwner(CView* owner) { m_owner = owner; }
    CView* GetOwner() const { return m_owner; }
    void Animate(float seconds) override;
    void OnTimer(int id, uint32_t periods) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    // Open, the sample battle's advice (the toggle set from the option, the advisor's opening
    // words), the modal loop, Close; the dialog's result.
    int32_t DoModal() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateContents() override;
    void EndOk() override;
    void EndCancel() override;

    int GetPlan() const { return m_plan; }
    int IsOnline() const { return m_online; }
    int GetOnlineState() const { return m_onlineState; }
    int GetOpponentPlan() const { return m_opponentPlan; }
    int GetPresetFlag() const { return m_presetFlag; }
    int IsChoiceSent() const { return m_sent; }
    int IsWaitingLookShown() const { return m_waitingDim; }
    // Whole seconds left of the online choice, and the tenth-second marker shown (0-10).
    int CountdownSeconds() const;
    int CountdownMarker() const;
    // Online: the user's plans a battle can offer, in list order, at most kUserPlansMost.
    static constexpr int kUserPlansMost = 20;
    int UserPlanCount() const { return m_userPlanCount; }
    int UserPlan(int k) const { return unsigned(k) < unsigned(m_userPlanCount) ? m_userPlans[k] : -1; }
    int GetOffered(int k) const { return unsigned(k) < 3u ? m_offered[k] : -1; }
    // By place: 0 the player's side (left), 1 the other; a reinforcement tab without reinforcements
    // keeps the shown army.
    int GetTab(int viewSide) const { return m_tab[viewSide & 1]; }
    void SetTab(int viewSide, int tab);
    const CCouncilPersonView* OfficerView(int side, int k) const { return m_views[side & 1][k]; }
    CQorvuStrNarButton* Button(int control) const;
    // The parameter rows 0-8 (none where the battle has no such row).
    CParamView2* Row(int row) const { return unsigned(row) < 9u ? m_rows[row] : nullptr; }
    // The plates under the council's parts, in this order: the two officer panels, the map area,
    // the twelve officer seats (an empty seat stays), the plates under the terrain and the plan,
    // the online countdown's and the two army tab groups' grounds.
    enum Plate : int {
        kPanelPlates = 0,
        kMapAreaPlate = 2,
        kSeatPlates = 3,
        kTerrainPlate = 15,
        kPlanPlate = 16,
        kCountdownPlate = 17,
        kTabPlates = 18,
        kPlates = 20,
    };
    static constexpr int kPanelImage = 2696, kMapAreaImage = 2697, kSeatImage = 2698, kNamePlateImage = 2699,
                         kCountdownImage = 2700, kTabGroundImage = 2701;
    // A plate the battle has no use for (the countdown offline, the tabs off the strategy map) is
    // never made.
    const CImageSprite& PlateSprite(int k) const { return m_plates[k < 0 ? 0 : (k >= kPlates ? kPlates - 1 : k)]; }
    const MinimapView& Minimap() const { return m_minimap; }
    const CFontSprite& TerrainText() const { return m_terrainText; }
    const CFontSprite& PlanText() const { return m_planText; }
    const CImageSprite& CountdownMark(int k) const { return m_countdownMarks[k < 0 ? 0 : (k > 10 ? 10 : k)]; }
    // The troops of a side's army (0 main, 1 reinforcements), as the rows show them.
    static int SideTroops(int side, int army);

private:
    int32_t Id(int control) const { return m_setup.idBase + control; }
    void FillOfficers(int side);
    // The two sides' name, troop and officer rows.
    void CreateRows(uint32_t priority);
    void CreateTexts(uint32_t priority);
    void CreatePlates(uint32_t priority);
    void ReleasePlates();
    void ReleaseTexts();
    // The battlefield in the council's place: the view scrolls, the battle does not run, until a
    // click or Esc; the council comes back out of the dark.
    void LookAtField();
    // The side's units (viewSide 0 the player's) as a read-only list.
    void ShowUnitList(int viewSide);
    // Hidden while a list stands over it or the field is looked at, and shown again (the minimap's
    // frame where the view left it).
    void StepAside();
    void StepBack();
    void Draw();
    void DrawCountdown();
    void OpenOnline();
    void PickOnlinePlan();
    // The notice of the opponent's confirmation: 1 when it has arrived (taken over and cleared).
    int TakeNotice(uint8_t* notice);
    void ConfirmOnline();
    void OnChoiceTimeOut();
    void OnPoll();
    void OnWaitTimeOut();
    void FailOnline(int state);
    // The waiting look: the message and the screen effect beneath it; its close returns in 500 ms.
    void EndWaitingLook();
    static CQorvuScreenEffect* WaitingEffect();
    void SetTimer(int32_t id, int32_t intervalMs);
    void KillTimer(int32_t id);
    // A list or dialog opened from the council closed with a click: the second press of a double
    // click on its close button lands on the council's own button beneath (the game window takes
    // no double clicks, so it arrives as a plain press) and must not press it.
    void NoteNestedWindowClosed();
    bool IsSecondHalfOfClosingClick(const ViewEvent& event) const;

    int32_t m_plan = -1;
    int32_t m_offered[3] = {-1, -1, -1};
    CView* m_owner = nullptr;
    int32_t m_tab[2] = {};
    int32_t m_side = 0;
    int32_t m_playerCommands = 0;
    CImageSprite m_plates[kPlates];
    int32_t m_heldPlateSet = -1;
    MinimapView m_minimap; // the battlefield's overview in the map area
    CCouncilPersonView* m_views[2][kOfficerViews] = {};
    CQorvuStrNarButton* m_controls[10] = {};
    CGroupButton* m_tabGroups[2] = {};
    CParamView2* m_rows[9] = {};
    // The terrain or city, the plan's name, the online countdown and its tenth-second marker.
    CFontSprite m_terrainText;
    CFontSprite m_planText;
    CFontSprite m_countdownText;
    CImageSprite m_countdownMarks[11];
    // Online.
    int32_t m_online = 0;
    void* m_matchRecord = nullptr;
    int32_t m_onlineState = kExchangeOpen;
    int32_t m_sent = 0;
    int32_t m_opponentPlan = -1;
    int32_t m_presetFlag = 0;
    int32_t m_polling = 0;
    int32_t m_waitingShown = 0;
    int32_t m_waitingDim = 0;
    uint32_t m_choiceDue = 0;
    int32_t m_userPlans[kUserPlansMost] = {};
    int32_t m_userPlanCount = 0;
    int32_t m_nestedClosed = 0;
    uint32_t m_nestedClosedAt = 0;
    FieldPoint m_nestedClosedPoint{};
};

// Before an attended battle with a player army: 1 when the battle goes ahead (the player's side's
// plan in plans replaced by his choice), 0 when he called it off.
int RunWarCouncil(CView* parent, int32_t plans[2], void* matchRecord, int32_t* presetFlag);
// Tests: the read-only unit list of a side (0 the attacker) replaced by a call with its rows.
void SetCouncilUnitListShower(void (*show)(int side, const PickItem* items, int count));
// Tests: the council's modal loop replaced by a call with the open council, which ends it.
void SetWarCouncilScript(void (*script)(CCouncilSceneManager& council));
// Tests: each pass of the look at the battlefield calls this with the council; 1 ends the look.
void SetCouncilFieldLookScript(int (*pass)(CCouncilSceneManager& council, int pass));
// Before an online match's battle: 1 when the service says the match still stands; otherwise the
// broken match is reported and 0.
int ConfirmOnlineMatchStart();
