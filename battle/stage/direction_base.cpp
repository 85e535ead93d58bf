/*
 * Holds the state a battle presentation runs on: elapsed time, current phase and an optional
 * screen layer. Start resets time and phase, and Step adds time. A kind changes phase with
 * GoToPhase, after which FirstStepOfPhase returns true once, for work due only on entering.
 */
#include "battle/stage/direction_base.h"

#include "battle/sim/battle_state.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_windows.h"
#include "platform/frame_step.h"
#include "ui/view/display_manager.h"

int CBtlDirectionBase::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_heap = heap;
    return heap != nullptr ? 1 : 0;
}

int CBtlDirectionBase::Step(uint32_t elapsedMs)
{
    m_elapsed += elapsedMs;
    return 1;
}

void CBtlDirectionBase::Start(const DirectionRequest& request)
{
    m_elapsed = 0;
    m_phase = -1;
    m_kind = request.kind;
    m_phaseEntered = 0;
    m_immediate = request.immediate;
    const BattleState* s = GetBattleState();
    // An unattended battle or an immediate request presents nothing, so it skips the clearing of
    // the screen and the extra frame.
    if (s->unattendedNow == 0 && request.immediate == 0) {
        DropFace();
        HideFocusAndBalloon();
        FrameStep(); // the screen shows the change before the direction builds
    }
}

void CBtlDirectionBase::ResumeScene()
{
    CancelFaceDrag();
    ShowBattleHud(1);
}

bool CBtlDirectionBase::FirstStepOfPhase()
{
    if (m_phaseEntered != 0) {
        return false;
    }
    m_phaseEntered = 1;
    return true;
}

void CBtlDirectionBase::GoToPhase(int32_t phase)
{
    m_phase = phase;
    m_phaseEntered = 0;
}

void ResumeSceneWithoutHud()
{
    CancelFaceDrag();
}

void CBtlDirectionBase::OpenOwnLayer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (m_ownLayer != 0 || display == nullptr) {
        return;
    }
    // OpenScreenLayer's outcome is read from the top screen: if it is unchanged, no layer was
    // added and none may be closed later.
    const CQorvuSpriteScreen* before = display->GetTopScreen();
    display->OpenScreenLayer();
    m_ownLayer = display->GetTopScreen() != before ? 1 : 0;
    if (m_ownLayer == 0) {
        display->ActivateWindow(display->GetOpenWindow(0)); // the battle keeps its window
    }
}

void CBtlDirectionBase::CloseOwnLayer()
{
    if (m_ownLayer == 0) {
        return;
    }
    // Cleared before the pop, so a second call closes nothing.
    m_ownLayer = 0;
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->CloseScreenLayer();
    }
}
