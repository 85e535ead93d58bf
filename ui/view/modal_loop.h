#pragma once

#include <cstdint>

constexpr int kModalStackDepth = 10;

// The state of the running modal loop and the saved states of the loops around it. Event handlers
// end the running loop by writing modalResult (any value but -1) or modalEndFlag.
struct ModalLoopState {
    int32_t modalResult = -1;
    int32_t modalEndFlag = 0;
    int32_t modalWaitRelease = 0;
    struct Saved {
        int32_t endFlag = 0;
        int32_t result = -1;
    };
    Saved stack[kModalStackDepth];
    int32_t depth = 0;
};

ModalLoopState& GetModalLoopState();
// Ends the running loop with a result.
void SetModalResult(int32_t result);
// Ends the running loop with -1.
void EndModalLoop();

// Frame steps until a handler ends the loop or a quit arrives; then, with waitRelease, waits for the
// mouse buttons to be released. Returns the result, -1 for an end flag or a quit. A quit is posted
// again, so every loop around this one ends too. An eleventh nested loop is refused (-1 at once)
// and leaves the outer loops' state as it was; so is a loop with no display to step.
int32_t RunModalLoop(int waitRelease);
// 1 when the last loop that ended did not wait for the player: a quit arrived, or it was refused.
int LastModalLoopWasCut();
// Start-up and tests.
void ResetModalLoops();
void PushModalState();
void PopModalState();

// A position of -1 centres; the result keeps the window on the screen where it fits.
int32_t ClampWindowCoordinate(int32_t position, int32_t screenExtent, int32_t windowExtent);
