#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}
class BattleSetup;
class CObject;
class CPerson;
class CUnitFormation;
class IDuelView;
struct BattlePoint;
struct DuelState;
struct FieldPoint;
struct TacticFacts;

// The kinds of the direction queue; the number is also the index of the kind's one object.
enum DirectionKind : int32_t {
    kDirectionFree = -1,
    kDirectionOpening = 0,
    kDirectionHisaku = 1,
    kDirectionSenpou = 2,
    kDirectionTettai = 3,
    kDirectionKaisou = 4,
    kDirectionWin = 5,
    kDirectionLose = 6,
    kDirectionDraw = 7,
    kDirectionEndReason = 8,
    kDirectionDeath = 9,
    kDirectionArrest = 10,
    kDirectionGateBroken = 11,
    kDirectionCameraMove = 12,
    kDirectionCameraZoom = 13,
    kDirectionEffect = 14,
    kDirectionEffectArrow = 15,
    kDirectionMsg = 16,
    kDirectionMsgAdvice = 17,
    kDirection2DSE = 18,
    kDirectionImage = 19,
    kDirectionResumption = 20,
    kDirectionWait = 21,
};
constexpr int kDirectionKinds = 22;
constexpr int kDirectionParams = 8;
// Every phased direction closes in this phase; a click jumps the skippable ones here.
constexpr int32_t kDirectionClosingPhase = 20;

// One queued request, copied by value; parameters a kind does not read are 0.
struct DirectionRequest {
    int32_t kind = kDirectionFree;
    int32_t p[kDirectionParams] = {};
    int32_t immediate = 0;
};

// Screen points the sample battle's advice arrows point at: the player's command window's
// (gauge, first tab, first face, first tactic, delegation, plan), the centre of the second slot of
// its page, and the totals window's upper and lower parts.
enum TutorialAnchor : int {
    kAnchorGauge,
    kAnchorFirstTab,
    kAnchorFirstFace,
    kAnchorFirstTactic,
    kAnchorDelegation,
    kAnchorPlan,
    kAnchorSecondSlot,
    kAnchorTotals,
    kAnchorTotalsLower,
};

// How a leader's effect is placed: just in front of him rather than at his own depth, and tinted
// in his side's colour.
constexpr uint32_t kLeaderEffectInFront = 0x1;
constexpr uint32_t kLeaderEffectSideTint = 0x2;

// What the battle model shows of itself: the scene queue, the marks over its units, the numbers
// and the windows. The stage implements it; without one (a headless run) nothing is shown and the
// model carries out the scenes' rules itself.
class IBattleFace {
public:
    virtual ~IBattleFace() = default;
    // 1 when queued; the scene's finish then carries out its rules. 0 when the queue is full.
    virtual int QueueScene(const DirectionRequest& request) = 0;
    // Effect anime over the unit's leader (flags kLeaderEffect...).
    virtual void ShowLeaderEffect(const CUnitFormation& unit, int effect, uint32_t depthBase, uint32_t flags) = 0;
    // Line 0 at the unit's label, line 1 below it (a second blow of the same stroke).
    virtual void ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line) = 0;
    // An effect anime at a screen point (depth base as the effects take it), in a tint preset
    // (-1 keeps its own colours).
    virtual void ShowEffect(int effect, const FieldPoint& screen, uint32_t depthBase, int tint) = 0;
    // A tactic raised or lowered the figures of target: its markers over the unit.
    virtual void ShowTacticMarkers(const CUnitFormation& target, const CUnitFormation& source,
                                   const TacticFacts& facts) = 0;
    // Every frame: the soldiers' figures, labels and banners follow the units.
    virtual void UpdateUnitLooks() = 0;
    // The units go on after a direction held the field: labels at their leaders, soldiers in the
    // pose of what they do now.
    virtual void SettleUnitLooks() = 0;
    // The unit's look, label and its side's command window after its type changed.
    virtual void RefreshUnitType(CUnitFormation& unit) = 0;
    // 1 when the stage has its scene queue; without it a scene's rules are carried out at once.
    virtual int HasSceneQueue() = 0;
    // The scene's start and, when it applies, its finish without the queue (an unattended stretch
    // or an online battle catching up).
    virtual void RunSceneAtOnce(int kind, int32_t p0, int32_t p1) = 0;
    // A battle that ends unattended: every queued scene's lasting part is carried out now.
    virtual void FinishQueuedScenes() = 0;
    // The side's secret plan on its command window: begun, how far run (percent), over.
    virtual void ShowSecretPlanStarted(int side) = 0;
    virtual void ShowSecretPlanCharge(int side, int percent) = 0;
    virtual void ShowSecretPlanEnded(int side, int plan) = 0;
    // A message of the battle's outcome in the message window, its two arguments either none,
    // waiting for the click.
    virtual void ShowBattleMessage(int messageId, CObject* first, CObject* second) = 0;
    // The end of a decided battle (winning side, -1 a draw, and the reason) queued; 0 when the stage
    // has no scenes (the caller ends the battle itself).
    virtual int QueueResultScenes(int winningSide, int reason) = 0;
    // The pause picture stands aside (1) while a question is open, and comes back (0).
    virtual void HoldPausePicture(int hold) = 0;
    // The player's answer to the message's question: 1 yes, 0 no.
    virtual int AskYesNo(int messageId) = 0;
    // The message with its two arguments (either may be none) as text; none without one.
    virtual const char* FormatMessageText(int messageId, CObject* first, CObject* second) = 0;
    // The message alone in the message window for ms (0 until closed); the window closed.
    virtual void ShowMessageLine(int messageId, int32_t ms) = 0;
    virtual void CloseMessageLine() = 0;
    // The question with its two choices (the next two messages): 0 the first, 1 the second.
    virtual int AskBetweenTwo(int questionId) = 0;
    // The text in the message window with the speaker's face.
    virtual void ShowPersonMessage(const CPerson* speaker, const char* text) = 0;
    // The scene queue as it holds the battle: 1 while a scene is queued or runs; the kind running
    // (-1 none); the running scenes stepped by the elapsed ms.
    virtual int AreScenesPending() = 0;
    virtual int RunningSceneKind() = 0;
    virtual void RunScenes(uint32_t elapsedMs) = 0;
    // The speed and pause buttons after the battle's pause or speed changed.
    virtual void RefreshSpeedButtons() = 0;
    // The side's secret plan button greyed out (the player leads no main army).
    virtual void DisablePlanButton(int side) = 0;
    // Touch operation (1) or the mouse (0) for the screen's input.
    virtual void SetTouchOperation(int on) = 0;
    // The screen's client size; 0 without a display.
    virtual int GetClientSize(int32_t* width, int32_t* height) = 0;
    // A frame around the battle's tick: before it the camera steps (scrolled by the pointer at
    // the screen's edge when asked) and the map objects are placed at the view, with the one under
    // the pointer hovered when asked; after it the pointer, the cursor, the route arrows, the
    // projectiles, the effects, the banners, the sight overlay, the selection and the music follow.
    virtual void FrameBeforeTick(int scrollByPointer, int hover) = 0;
    virtual void FrameAfterTick() = 0;
    // The HUD and the battle windows with the frame's outcome (frame and battle time in ms).
    virtual void RefreshWindows(int32_t frameTime, int32_t worldFrameTime) = 0;
    // The battle ended: an open surrender question has nothing left to ask about.
    virtual void EndSurrenderQuestion() = 0;
    // A new battle: nothing the pointer held is kept.
    virtual void ResetPointer() = 0;
    // The anchor's screen point (a window's own anchor may be (-1, -1)); 0 when its window is not
    // up.
    virtual int GetTutorialPoint(int anchor, FieldPoint* out) = 0;
    // The camera point that shows a battle position.
    virtual void CameraPointFor(BattlePoint position, int32_t* x, int32_t* y) = 0;
    // A message's own text; none without one.
    virtual const char* MessageText(int messageId) = 0;
    // The battle's screen around its run: the loading screen shown (1) or hidden (0) and stepped;
    // the stage set up for a battle on its map heap (attended: the windows, the looks and the
    // sight overlay; unattended: the map war panel's minimap) and released with it; the player's
    // input let through or held. The stage set up is the one released, whatever face is installed
    // by then.
    virtual void ShowLoadingScreen(int shown) = 0;
    // A match whose peer never started: the screen faded out (frames until it is mostly dark) under
    // the message that says so, and lit again once the battle has handed back.
    virtual void FadeOutScreen() = 0;
    virtual void LiftScreenFade() = 0;
    virtual void StepLoadingScreen() = 0;
    virtual int SetUpStage(ovgl::IMemoryAllocator* heap, int attended) = 0; // 1 when set up
    virtual void ReleaseStage() = 0;
    virtual void SetInputEnabled(int enabled) = 0;
    // 1 while the player holds a mouse button or a key (an unattended battle hurries).
    virtual int IsHurried() = 0;
    // The map war panel of an unattended battle: begun, its progress (the winner, -1 none yet),
    // over.
    virtual void BeginUnattendedBattle(const BattleSetup& setup) = 0;
    virtual void ShowUnattendedProgress(int winner) = 0;
    virtual void EndUnattendedBattle() = 0;
    // The war council over the battlefield: 0 when it called the battle off; the plans and the
    // preset flag as chosen.
    virtual int RunWarCouncil(int32_t plans[2], void* matchRecord, int32_t* presetFlag) = 0;
    // After the council: the command windows hold the plans and the scene queue starts empty.
    virtual void BeginBattleScenes() = 0;
    // The opening scenes of the battle as the side sees it.
    virtual void QueueOpening(int side) = 0;
    // The selected unit's route changed: its arrows are laid anew at once.
    virtual void ResetRouteArrows() = 0;
    // A duel over the battle on its state, set up: the field hushed and its window built unless it
    // runs in the background; none when nothing stands for it (the rules run without a view).
    virtual IDuelView* OpenDuel(DuelState* duel, ovgl::IMemoryAllocator* heap, CUnitFormation* me,
                                CUnitFormation* other) = 0;
    // The duel's window gone; a watched duel fought to its end (fought) sounds its end, a drawn
    // one says so (waiting for the click when asked); the field's music as it was.
    virtual void CloseDuel(int fought, int drawn, int waitForClick) = 0;
    // 1 when the side's command window is up and covers the screen point.
    virtual int IsOnCommandWindow(int side, const FieldPoint& point) = 0;
};

// Null when no stage is installed.
IBattleFace* GetBattleFace();
void SetBattleFace(IBattleFace* face);

// Queues a scene through the face. A scene that cannot be shown (no stage, a full queue; logged
// once a battle) keeps its rules: they are carried out where the scene would have finished, at
// the next tick or when the battle ends. 0 only when even that list is full: the caller then
// carries out the rules at once.
int QueueBattleScene(int kind, int immediate, int32_t p0, int32_t p1);
// The rules of the scenes that could not be shown (the start of a tick).
void RunUnshownSceneRules();
// A battle ending at once: the queued and the unshown scenes are carried out first.
void FinishPendingScenes();
// Battle start.
void ResetBattleScenes();
