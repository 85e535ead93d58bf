/*
 * Carries the battle simulation's requests to the screen: one object implements IBattleFace and
 * passes each call on to the stage's camera, windows, looks, directions, effects and messages.
 * Most methods fetch what they act on through a getter at each call and cope with several of those
 * being null, since an unattended battle is set up with fewer windows and looks. SetUpStage and
 * ReleaseStage bracket a battle. Within a frame FrameBeforeTick moves the camera and records how
 * far, and FrameAfterTick uses that distance, so the two belong in this order. The one piece of
 * state kept here is whether the fade of FadeOutScreen still waits for LiftScreenFade.
 */
#include "battle/stage/stage_face.h"

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/council_scene.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/map_war_effects.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/sight_overlay.h"
#include "battle/stage/single_combat_ui.h"
#include "battle/stage/soldier_figures.h"
#include "battle/stage/tactic_banner.h"
#include "battle/stage/total_info_window.h"
#include "host/events.h"
#include "ui/message/message_request.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/view.h"
#include "ui/view/view_input.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"

namespace {

// The fade of a match that never started: the top screen's first effect, under the message window.
constexpr int kStartFailFadeEffect = 0;
constexpr uint32_t kStartFailFadeMs = 500;
constexpr uint32_t kStartFailFadePriority = CMesWin::kPriority - 2;
constexpr int32_t kStartFailFadeDark = 178;
constexpr uint32_t kStartFailFadeSlackMs = 1000; // a stalled clock cannot hold the wait

// Set once FadeOutScreen has begun its fade and cleared when LiftScreenFade ends it. It lets
// LiftScreenFade be called without a fade before it, leaving the screen effect alone.
bool s_startFailFadeHeld = false;

// Turns a message id without a text into an empty string, so the callers below can hand the result
// on without a null check.
const char* TextOf(int messageId)
{
    const char* text = GetWorldMessageText(messageId);
    return text != nullptr ? text : "";
}

// Has no data members, so a single instance serves every battle. Where a method shares its name
// with a stage function, the leading :: is needed: without it the name would find the method
// itself.
class CStageBattleFace final : public IBattleFace {
public:
    int QueueScene(const DirectionRequest& request) override
    {
        return EnqueueDirectionRequest(GetDirectionManager(), request);
    }

    void ShowLeaderEffect(const CUnitFormation& unit, int effect, uint32_t depthBase, uint32_t flags) override
    {
        const CUnitSoldier* leader = unit.GetLeaderSoldier();
        // The effect stands at the leader's previous position, the start of his current step; a
        // unit without a leader soldier falls back on the unit's own position.
        const ScreenPlace at = BattlePosToScreen(leader != nullptr ? leader->previousPosition : unit.position);
        // In front means two less than the depth of the place: 300 becomes 298. The depth is
        // unsigned, so the test for at least 2 keeps 0 and 1 from wrapping round to a huge value;
        // they give 0, as does a call without the flag.
        const uint32_t depth = (flags & kLeaderEffectInFront) != 0 && at.depth >= 2 ? at.depth - 2 : 0;
        // Starting the effect can yield null, and then the tint is skipped and nothing is reported
        // to the simulation.
        CEffectAnime* e = StartEffectAnime(effect, at.point, depth, 0, depthBase);
        if (e != nullptr && (flags & kLeaderEffectSideTint) != 0) {
            e->SetTintPreset(SideColour(unit.side));
        }
    }

    void ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line) override
    {
        ::ShowDamageNumber(struck, value, line);
    }

    void ShowEffect(int effect, const FieldPoint& screen, uint32_t depthBase, int tint) override
    {
        CEffectAnime* e = StartEffectAnime(effect, screen, 0, 0, depthBase);
        // A negative tint leaves the effect in its own colours; 0 is already a preset.
        if (e != nullptr && tint >= 0) {
            e->SetTintPreset(tint);
        }
    }

    void ShowTacticMarkers(const CUnitFormation& target, const CUnitFormation& source,
                           const TacticFacts& facts) override
    {
        ::ShowTacticMarkers(target, source, facts);
    }

    void UpdateUnitLooks() override { UpdateBattleLooks(); }

    void SettleUnitLooks() override
    {
        PlaceAllUnitLabels();
        RefreshAllSoldierPoses();
    }

    void RefreshUnitType(CUnitFormation& unit) override
    {
        RefreshUnitLookAfterTypeChange(unit);
        // A side may have no command window; the unit's look is then refreshed all the same.
        if (CBtlCommandWindow* window = GetBattleCommandWindow(unit.side)) {
            window->RefreshStatusIcons();
        }
    }

    void ShowSecretPlanStarted(int side) override { ::ShowSecretPlanStarted(side); }
    void ShowSecretPlanCharge(int side, int percent) override { ::ShowSecretPlanCharge(side, percent); }
    void ShowSecretPlanEnded(int side, int plan) override { ::ShowSecretPlanEnded(side, plan); }

    void ShowBattleMessage(int messageId, CObject* first, CObject* second) override
    {
        const char* text = FormatMessageText(messageId, first, second);
        ShowMessage(text != nullptr ? text : "", nullptr, 1, 0);
    }

    int IsOnCommandWindow(int side, const FieldPoint& point) override
    {
        const CBtlCommandWindow* window = GetBattleCommandWindow(side);
        // A hidden window does not count, so a point over its place still belongs to the map. The
        // null test has to stay first, as the other two go through the pointer.
        return window != nullptr && window->IsVisible() && window->ContainsPoint(point) != 0 ? 1 : 0;
    }

    int HasSceneQueue() override { return GetDirectionManager() != nullptr ? 1 : 0; }

    void RunSceneAtOnce(int kind, int32_t p0, int32_t p1) override
    {
        RunDirectionAtOnce(kind, GetDirectionManager(), p0, p1);
    }

    void ResetRouteArrows() override { ::ResetRouteArrows(); }

    int QueueResultScenes(int winningSide, int reason) override
    {
        return PushBattleResultDirections(winningSide, reason);
    }

    void HoldPausePicture(int hold) override { ::HoldPausePicture(hold); }

    int AreScenesPending() override { return AreDirectionsPending(); }
    int RunningSceneKind() override { return GetRunningDirectionKind(); }
    void RunScenes(uint32_t elapsedMs) override { RunDirections(elapsedMs); }
    void RefreshSpeedButtons() override { GetBattleTotalWindow()->RefreshSpeedButtons(); }

    void DisablePlanButton(int side) override
    {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        // A window object can exist while its m_allocator is null; its plan button is then left
        // untouched.
        if (w != nullptr && w->m_allocator != nullptr) {
            w->SetPlanButtonEnabled(0);
        }
    }

    void SetTouchOperation(int on) override
    {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            uint32_t& flags = display->InputFlags();
            const uint32_t wanted = on != 0 ? InputFlagBits::kTouchWindow : 0u;
            // The masked flag is either the touch bit or 0, just like wanted, so the two compare
            // directly. Asking twice for the same state registers once, and the other input flags
            // keep their values.
            if ((flags & InputFlagBits::kTouchWindow) != wanted) {
                flags = (flags & ~InputFlagBits::kTouchWindow) | wanted;
                display->ApplyTouchRegistration();
            }
        }
    }

    int GetClientSize(int32_t* width, int32_t* height) override
    {
        // Without a display the result is 0 and neither output is written, so the caller must look
        // at the result before using the sizes.
        const CQorvuDisplayManager* display = GetDisplayManager();
        if (display == nullptr) {
            return 0;
        }
        *width = display->GetClientWidth();
        *height = display->GetClientHeight();
        return 1;
    }

    void FrameBeforeTick(int scrollByPointer, int hover) override
    {
        const BattleState* s = GetBattleState();
        BattleCamera& camera = GetBattleCamera();
        // Taken before both the pointer scroll and the camera step, so that the difference below
        // covers the two together.
        const int32_t cameraX = camera.x;
        const int32_t cameraY = camera.y;
        if (scrollByPointer != 0) {
            ScrollCameraByMouse(s->frameTime, 0, 0);
        }
        StepBattleCamera(s->frameTime);
        // The distance moved in this frame: from x 1000 to 1012 gives dx 12. FrameAfterTick hands
        // it to the effects, so it must be set on every frame, also when it is 0.
        camera.dx = camera.x - cameraX;
        camera.dy = camera.y - cameraY;
        // Comes after the last camera movement of the frame; placed earlier, the objects would be
        // laid out for the previous view.
        PlaceBattleObjectLooks();
        if (hover != 0) {
            // The camp, fort or gate under the pointer ((-1, -1) when it cannot be read: none).
            const FieldPoint cursor = GetCursorClientPos();
            UpdateHoveredRecord(BattlePoint{cursor.x, cursor.y});
        }
    }

    void FrameAfterTick() override
    {
        BattleState* s = GetBattleState();
        const BattleCamera& camera = GetBattleCamera();
        UpdateBattlePointer(s);
        UpdateBattleCursor(s);
        ShowRouteArrows(s, s->frameTime);
        // Effects stand on the map: this frame's scroll carries them along. After the tick, so
        // the strikes, markers and projectiles it started play from this frame.
        StepBattleProjectiles();
        UpdateEffectAnimes(camera.dx, MaxInt(s->frameTime, 0), camera.dy);
        // The clamp matters before the cast: a frame time of -1 would otherwise turn into more
        // than four billion milliseconds.
        UpdateTacticBanners(uint32_t(MaxInt(s->frameTime, 0)));
        if (s->automatic == 0) {
            UpdateViewSprite();
        }
        UpdateSelectionRect();
        UpdateBattleMusic(s);
    }

    void RefreshWindows(int32_t frameTime, int32_t worldFrameTime) override
    {
        RefreshBattleWindows(frameTime, worldFrameTime);
        UpdateBattleHudGauges();
    }

    int GetTutorialPoint(int anchor, FieldPoint* out) override
    {
        if (anchor == kAnchorTotals || anchor == kAnchorTotalsLower) {
            const CBtlTotalInfoWindow* w = GetBattleTotalWindow();
            // A window without a width gives no point to show, so it is treated like a missing one
            // and out stays unwritten.
            if (w == nullptr || w->m_w <= 0) {
                return 0;
            }
            // Both anchors lie on the window's middle line, a quarter or three quarters down. A
            // window at (100, 20), 200 wide and 80 high, gives (200, 40) and (200, 80).
            const FieldPoint at = w->GetAbsolutePosition();
            *out = FieldPoint{at.x + w->m_w / 2, at.y + (anchor == kAnchorTotalsLower ? w->m_h * 3 / 4 : w->m_h / 4)};
            return 1;
        }
        const CBtlCommandWindow* w = GetPlayerCommandWindow();
        if (w == nullptr) {
            return 0;
        }
        if (anchor == kAnchorSecondSlot) {
            // Slots count from 0, so 1 is the second. Its position is relative to the window,
            // hence the window's absolute position is added: a window at x 300 with the slot at 60
            // gives 400.
            const FieldPoint second = w->GetSlotPosition(1);
            const FieldPoint at = w->GetAbsolutePosition();
            *out = FieldPoint{at.x + second.x + 40, at.y + second.y + 40};
            return 1;
        }
        *out = w->GetTutorialAnchor(anchor);
        return 1;
    }

    void CameraPointFor(BattlePoint position, int32_t* x, int32_t* y) override { PositionCameraPoint(position, x, y); }

    const char* MessageText(int messageId) override { return GetWorldMessageText(messageId); }

    void ShowLoadingScreen(int shown) override
    {
        if (shown != 0) {
            ::ShowLoadingScreen();
        } else {
            HideLoadingScreen();
        }
    }

    void StepLoadingScreen() override { ::StepLoadingScreen(); }

    void FadeOutScreen() override
    {
        // From here the call blocks: it runs frames itself until the screen is dark enough, the
        // time is up or a frame step asks to quit. Without a top screen it returns at once and no
        // fade is held.
        CQorvuSpriteScreen* top = GetTopScreen();
        if (top == nullptr) {
            return;
        }
        CQorvuScreenEffect& fade = top->GetScreenEffect(kStartFailFadeEffect);
        fade.Begin(kStartFailFadeMs, kStartFailFadePriority, 255, 0);
        // Set before the wait, so that LiftScreenFade also removes a fade whose wait was cut
        // short.
        s_startFailFadeHeld = true;
        const ScreenEffectWaitSteps steps = GameScreenEffectWaitSteps();
        const uint32_t begin = steps.clockMs();
        // Level 178 still waits and 179 ends it, so the screen need not have reached its full 255
        // on return. The time limit is 500 + 1000: at 1500 ms it still waits, at 1501 it stops.
        while (fade.m_level <= kStartFailFadeDark &&
               steps.clockMs() - begin <= kStartFailFadeMs + kStartFailFadeSlackMs) {
            if (steps.frameStep() != 0) {
                host::PostQuitMessage(0); // the loops outside take the quit
                break;
            }
        }
    }

    void LiftScreenFade() override
    {
        CQorvuSpriteScreen* top = GetTopScreen();
        // When the top screen is missing the flag stays set, so a later call can still lift the
        // fade.
        if (!s_startFailFadeHeld || top == nullptr) {
            return;
        }
        s_startFailFadeHeld = false;
        top->GetScreenEffect(kStartFailFadeEffect).End(0, 0);
    }

    int SetUpStage(ovgl::IMemoryAllocator* heap, int attended) override
    {
        const BattleState* s = GetBattleState();
        // The reset has to come first, or it would undo the zoom and the centring that follow.
        ResetBattleCamera();
        SetCameraZoom(s->viewMode);
        CentreCameraOnHeadquarters();
        BindDirectionsToHeap(heap);
        if (attended != 0) {
            CreateBattleWindows();   // without them the battle runs on the keyboard alone
            CreateBattleLooks(heap); // soldiers and banners over the map; what fails is not drawn
            AttachViewSprite(heap);  // without room for it the battle is seen undarkened
            SetViewSpriteScale(s->viewMode);
        } else {
            CreateUnattendedBattleWindows(); // the minimap inside the map war panel
        }
        // The result is 1 whatever could be created; a window or look that failed does not stop
        // the battle.
        return 1;
    }

    void ReleaseStage() override
    {
        // The same four releases run after an attended and an unattended battle, so the last two
        // must also bear that SetUpStage never made a view sprite or looks.
        ReleaseDirections();
        ReleaseBattleWindows();
        DetachViewSprite();
        ReleaseBattleLooks(); // before the units and the map its sprites show
    }

    void SetInputEnabled(int enabled) override { SetBattleInputEnabled(enabled); }

    int IsHurried() override
    {
        // Held now: a press since the last look alone (bit 0) does not hurry.
        return IsKeyDown(VK_LBUTTON) < 0 || IsKeyDown(VK_RBUTTON) < 0 || IsAnyKeyDown() != 0 ? 1 : 0;
    }

    void BeginUnattendedBattle(const BattleSetup& setup) override { ::BeginUnattendedBattle(&setup); }
    void ShowUnattendedProgress(int winner) override { UpdateUnattendedProgress(winner); }
    void EndUnattendedBattle() override { ::EndUnattendedBattle(); }

    int RunWarCouncil(int32_t plans[2], void* matchRecord, int32_t* presetFlag) override
    {
        // The council stands over the battlefield: nothing of it is darkened meanwhile.
        SetViewSpriteEnabled(0);
        // The result is kept in a local so that the view sprite is switched on again before
        // returning, whatever the council's outcome.
        const int councilled = ::RunWarCouncil(GetBattleSceneManager(), plans, matchRecord, presetFlag);
        SetViewSpriteEnabled(1);
        return councilled;
    }

    void BeginBattleScenes() override
    {
        GiveCommandWindowsPlans();
        // Belongs before QueueOpening, whose entries go into this same queue.
        ResetDirectionQueue();
    }

    void QueueOpening(int side) override
    {
        DirectionManager* m = GetDirectionManager();
        if (m == nullptr) {
            return;
        }
        const BattleState* s = GetBattleState();
        // The pushes below are judged by whether the queue grew, not by a result of their own.
        // With 2 entries before and still 2 after, the bare opening is added.
        const int before = m->count;
        if (s->mode == kBattleModeArmy) {
            // Without a setup the commander is -1, which stands for no person here.
            PushOpeningForPerson(s->setup != nullptr ? s->setup->GetCommander(side) : -1, side);
        } else {
            // Online and sample battles are led by cards and guests, not by the world's persons.
            for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
                const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
                // Objects in the list that are not in use are passed over, and the search ends at
                // the first one that is, so at most one unit opens for the side.
                if (u->IsInUse()) {
                    PushOpeningForUnit(u->slot);
                    break;
                }
            }
        }
        if (m->count == before) {
            // Nobody to show: the bare opening still begins the battle (commands wait for its end).
            PushDirection(m, kDirectionOpening, -1, -1, side);
        }
    }

    void EndSurrenderQuestion() override { GetBattleMiniMapWindow()->EndQuestion(); }
    void ResetPointer() override { GetBattlePointer() = BattlePointer(); }

    int AskYesNo(int messageId) override
    {
        const char* text = GetWorldMessageText(messageId);
        return ::AskYesNo(text != nullptr ? text : "");
    }

    const char* FormatMessageText(int messageId, CObject* first, CObject* second) override
    {
        MessageRequest request;
        // Fills the request for this message, so it must precede the two arguments: first goes
        // into place 0 and second into place 1.
        MakeMessageRequest(messageId, &request);
        SetMessageObjectArg(first, 0, &request);
        SetMessageObjectArg(second, 1, &request);
        return GetMessageText(&request);
    }

    void ShowPersonMessage(const CPerson* speaker, const char* text) override { ::ShowPersonMessage(speaker, text); }

    IDuelView* OpenDuel(DuelState* duel, ovgl::IMemoryAllocator* heap, CUnitFormation* me,
                        CUnitFormation* other) override
    {
        return OpenStageDuel(duel, heap, me, other);
    }

    void CloseDuel(int fought, int drawn, int waitForClick) override { CloseStageDuel(fought, drawn, waitForClick); }

    void ShowMessageLine(int messageId, int32_t ms) override
    {
        GetMessageWindow()->ShowText(0, TextOf(messageId), nullptr, ms, 0);
    }

    void CloseMessageLine() override { GetMessageWindow()->Close(); }

    int AskBetweenTwo(int questionId) override
    {
        // The three texts must have consecutive ids, the question first: question 700 takes its
        // answers from 701 and 702.
        return AskTwoChoices(TextOf(questionId), TextOf(questionId + 1), TextOf(questionId + 2));
    }

    void FinishQueuedScenes() override
    {
        // Unattended, the directions finish one after the other without being shown.
        if (AreDirectionsPending() != 0) {
            // Advances the queue by one tick's time per call rather than looping until it is
            // empty, so the caller has to keep calling while scenes are pending.
            RunDirections(kBattleTickMs);
        }
    }
};

CStageBattleFace s_face;

} // namespace

IBattleFace* GetStageBattleFace()
{
    // The object is static: the pointer stays the same from call to call, and the caller must not
    // delete it.
    return &s_face;
}
