#include "ui/view/modal_loop.h"

#include "host/events.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/shell_display.h"
#include "ui/text/text_utils.h"
#include "ui/view/display_manager.h"

namespace {

ModalLoopState s_modal;
int s_lastLoopCut = 0;

void HoldInput()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->InputFlags() |= InputFlagBits::kInputHeld;
    }
}

} // namespace

ModalLoopState& GetModalLoopState()
{
    return s_modal;
}

void SetModalResult(int32_t result)
{
    s_modal.modalResult = result;
}

void EndModalLoop()
{
    s_modal.modalEndFlag = 1;
}

void ResetModalLoops()
{
    s_modal.modalWaitRelease = 0;
    s_modal.modalEndFlag = 0;
    s_modal.depth = 0;
    for (ModalLoopState::Saved& saved : s_modal.stack) {
        saved.endFlag = 0;
        saved.result = -1;
    }
    s_modal.modalResult = -1;
}

void PushModalState()
{
    if (s_modal.depth < kModalStackDepth) {
        s_modal.stack[s_modal.depth] = ModalLoopState::Saved{s_modal.modalEndFlag, s_modal.modalResult};
        ++s_modal.depth;
    }
}

void PopModalState()
{
    if (s_modal.depth > 0) {
        --s_modal.depth;
        s_modal.modalEndFlag = s_modal.stack[s_modal.depth].endFlag;
        s_modal.modalResult = s_modal.stack[s_modal.depth].result;
    }
}

int LastModalLoopWasCut()
{
    return s_lastLoopCut;
}

int32_t RunModalLoop(int waitRelease)
{
    s_lastLoopCut = 1;
    if (s_modal.depth >= kModalStackDepth) {
        // Its state could not be saved, so its end would hand wrong values to the outer loops.
        LogLine("modal: an eleventh nested loop was refused\n");
        return -1;
    }
    if (GetShellDisplay() == nullptr) {
        // No frame is stepped without a display, so no input or timer could ever end the loop.
        LogLine("modal: a loop with no display to run on was left at once\n");
        return -1;
    }
    HoldInput(); // what is already queued reaches no view
    PushModalState();
    s_modal.modalEndFlag = 0;
    s_modal.modalResult = -1;
    s_modal.modalWaitRelease = 1;
    while (s_modal.modalResult == -1) {
        if (FrameStep() != 0) {
            PopModalState();
            host::PostQuitMessage(0);
            return -1;
        }
        if (s_modal.modalEndFlag != 0) {
            break;
        }
    }
    if (waitRelease != 0 && s_modal.modalWaitRelease != 0) {
        WaitForMouseRelease();
    }
    s_lastLoopCut = 0;
    const int32_t result = s_modal.modalResult;
    PopModalState();
    // The release and a click made during the last step reach no view, not even those beneath.
    HoldInput();
    return result;
}

int32_t ClampWindowCoordinate(int32_t position, int32_t screenExtent, int32_t windowExtent)
{
    if (position == -1) {
        position = (screenExtent - windowExtent) / 2;
    }
    if (position < 0) {
        return 0;
    }
    if (position + windowExtent > screenExtent) {
        return screenExtent - windowExtent;
    }
    return position;
}
