/*
 * Lets the battle model run in a test without a stage, windows or a player. What the model shows
 * is kept in public vectors and counters, and what it asks is answered from public fields the test
 * sets first. The remaining calls do nothing or give a fixed answer that keeps the model going.
 * ScopedBattleFace installs a face for one scope and then brings back the one before it, so scopes
 * can be nested.
 */
#pragma once

#include <vector>

#include "battle/sim/battle_face.h"
#include "battle/sim/map/battle_coords.h"
#include "blit/rect.h"

// The battle's face for tests: records what the model shows and queues scenes only while told to.
class CScriptedBattleFace final : public IBattleFace {
public:
    struct Effect {
        int unitSlot, effect;
        uint32_t flags;
    };
    struct Number {
        int unitSlot;
        int32_t value;
        int line;
    };
    struct ShownEffect {
        int effect, tint;
    };

    // A refused scene leaves no trace: with accept at 0 the model gets 0 and scenes stays as it
    // was, so its size counts accepted scenes only.
    int QueueScene(const DirectionRequest& request) override
    {
        if (accept == 0) {
            return 0;
        }
        scenes.push_back(request);
        return 1;
    }
    void ShowLeaderEffect(const CUnitFormation& unit, int effect, uint32_t, uint32_t flags) override;
    void ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line) override;
    void ShowEffect(int effect, const FieldPoint&, uint32_t, int tint) override
    {
        shownEffects.push_back({effect, tint});
    }
    void ShowTacticMarkers(const CUnitFormation&, const CUnitFormation&, const TacticFacts&) override
    {
        ++tacticMarkers;
    }
    void UpdateUnitLooks() override { ++lookUpdates; }
    void SettleUnitLooks() override { ++lookSettles; }
    void RefreshUnitType(CUnitFormation& unit) override;
    void FinishQueuedScenes() override { ++finishes; }
    int HasSceneQueue() override { return sceneQueue; }
    // Packs the call into the same request type as a queued scene, so a test can compare both
    // alike. It ignores accept, and the fields not set here keep their defaults.
    void RunSceneAtOnce(int kind, int32_t p0, int32_t p1) override
    {
        DirectionRequest r;
        r.kind = kind;
        r.p[0] = p0;
        r.p[1] = p1;
        scenesAtOnce.push_back(r);
    }
    void ResetRouteArrows() override { ++routeResets; }
    // Unlike QueueScene, this records the call even when resultQueue makes it answer 0.
    int QueueResultScenes(int winningSide, int) override
    {
        resultScenes.push_back(winningSide);
        return resultQueue;
    }
    void HoldPausePicture(int hold) override { pauseHolds.push_back(hold); }
    // Shares answer and the questions record with AskBetweenTwo, so the ids of both kinds stand
    // there in the order asked.
    int AskYesNo(int messageId) override
    {
        questions.push_back(messageId);
        return answer;
    }
    const char* FormatMessageText(int, CObject*, CObject*) override { return nullptr; }
    void ShowPersonMessage(const CPerson*, const char*) override { ++personMessages; }
    // Counts the request but gives out no view, so CloseDuel has nothing to take down.
    IDuelView* OpenDuel(DuelState*, ovgl::IMemoryAllocator*, CUnitFormation*, CUnitFormation*) override
    {
        ++duels;
        return nullptr;
    }
    void CloseDuel(int, int, int) override {}
    void ShowMessageLine(int messageId, int32_t) override { messageLines.push_back(messageId); }
    void CloseMessageLine() override { ++lineCloses; }
    int AskBetweenTwo(int questionId) override
    {
        questions.push_back(questionId);
        // Turned round against AskYesNo: an answer of 0 gives 1 here, and anything else gives 0. A
        // test that meets both kinds of question must set answer with this in mind.
        return answer == 0 ? 1 : 0;
    }
    // Recorded scenes are not played, so none is pending and no kind is running, even right after
    // QueueScene accepted one.
    int AreScenesPending() override { return 0; }
    int RunningSceneKind() override { return -1; }
    void RunScenes(uint32_t) override {}
    void RefreshSpeedButtons() override {}
    void DisablePlanButton(int) override {}
    void SetTouchOperation(int) override {}
    // Answers 0 and leaves both sizes unwritten, so a caller has to check the result before
    // reading them.
    int GetClientSize(int32_t*, int32_t*) override { return 0; }
    void FrameBeforeTick(int, int) override {}
    void FrameAfterTick() override {}
    void RefreshWindows(int32_t, int32_t) override {}
    void EndSurrenderQuestion() override {}
    void ResetPointer() override {}
    void ShowLoadingScreen(int) override {}
    // Fading out and lifting move the same counter in opposite directions. A balanced run ends at
    // 0; a negative value means a lift without its fade.
    void FadeOutScreen() override { ++fades; }
    void LiftScreenFade() override { --fades; }
    void StepLoadingScreen() override {}
    int SetUpStage(ovgl::IMemoryAllocator*, int) override { return 0; }
    void ReleaseStage() override {}
    void SetInputEnabled(int) override {}
    int IsHurried() override { return 0; }
    void BeginUnattendedBattle(const BattleSetup&) override {}
    void ShowUnattendedProgress(int) override {}
    void EndUnattendedBattle() override {}
    // The council ends at once with 1 and no preset. The flag is written unconditionally, so
    // presetFlag must point to a real integer.
    int RunWarCouncil(int32_t*, void*, int32_t* presetFlag) override
    {
        *presetFlag = 0;
        return 1;
    }
    void BeginBattleScenes() override {}
    void QueueOpening(int) override {}
    int GetTutorialPoint(int, FieldPoint*) override { return 0; }
    void CameraPointFor(BattlePoint, int32_t* x, int32_t* y) override { *x = *y = 0; }
    const char* MessageText(int) override { return nullptr; }
    void ShowBattleMessage(int messageId, CObject*, CObject*) override { messages.push_back(messageId); }
    int IsOnCommandWindow(int, const FieldPoint&) override { return overCommandWindow; }
    void ShowSecretPlanStarted(int) override {}
    void ShowSecretPlanCharge(int, int) override {}
    void ShowSecretPlanEnded(int, int) override {}

    // Scenes are accepted unless a test sets this to 0.
    int accept = 1;
    int sceneQueue = 0; // as a stage without its directions
    std::vector<DirectionRequest> scenesAtOnce;
    int routeResets = 0;
    int resultQueue = 0; // as a stage without its directions
    std::vector<int> resultScenes;
    std::vector<int> pauseHolds;
    // The player's reply to both kinds of question; at 0, AskYesNo gives 0 while AskBetweenTwo
    // gives 1.
    int answer = 0;
    std::vector<int> questions;
    int personMessages = 0;
    std::vector<int> messageLines;
    int lineCloses = 0;
    int fades = 0; // fades held
    int duels = 0;
    std::vector<DirectionRequest> scenes;
    std::vector<Effect> effects;
    std::vector<Number> numbers;
    std::vector<ShownEffect> shownEffects;
    int tacticMarkers = 0;
    int lookUpdates = 0;
    int lookSettles = 0;
    std::vector<int> typeRefreshes;
    std::vector<int> messages;
    int finishes = 0;
    int overCommandWindow = 0;
};

// Installs the double for the test's scope and takes it out again.
class ScopedBattleFace {
public:
    // The initializer reads the current face before the body replaces it. The new face is not
    // owned and must outlive this scope.
    explicit ScopedBattleFace(IBattleFace* face) : m_previous(GetBattleFace()) { SetBattleFace(face); }
    // Nested scopes end in reverse order, so each one puts back exactly the face it found.
    ~ScopedBattleFace() { SetBattleFace(m_previous); }

private:
    IBattleFace* m_previous;
};
