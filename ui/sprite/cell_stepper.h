#pragma once

#include <cstdint>

#include "blit/rect.h"

// Steps a rectangle through the cells of a sheet, row after row, or through a list of cells.
struct CellStepper {
    uint32_t tickCounter = 0;
    uint32_t frame = 0;
    uint32_t columns = 1;
    uint32_t frameCount = 1;
    uint32_t period = 1; // ticks per step
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    uint8_t* sequence = nullptr; // from the system object's general allocator
    int32_t sequenceLength = 0;
    uint8_t flags = 0;

    static constexpr uint8_t kStopped = 0x1; // no automatic ticking
    static constexpr uint8_t kLoop = 0x2;

    // Nothing for an empty cell; columns 0 (and one frame) for a sheet narrower than a cell.
    void Setup(const Size& cell, const Size& sheet);
    // Changed cell: 1/0. Nothing while stopped.
    int Tick();
    // One step at once, also while stopped; changed: 1/0.
    int Step();
    // {0, 0, 0, 0} while the stepper has no columns: no cell can be placed.
    Rect GetCellRect();
    void FreeSequence();
    bool IsStopped() const { return (flags & kStopped) != 0; }
};
