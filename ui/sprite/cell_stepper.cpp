/*
 * Turns ticks into a cell rectangle of a sheet: Setup derives the grid, Tick counts up to the
 * period and then calls Step, and GetCellRect maps the current frame to pixels.
 */
#include "ui/sprite/cell_stepper.h"

#include <algorithm>

#include "ovgl/system.h"

void CellStepper::Setup(const Size& cell, const Size& sheet)
{
    if (cell.w == 0 || cell.h == 0) {
        return;
    }
    tickCounter = 0;
    frame = 0;
    flags = 0;
    period = 1;
    xOrigin = 0;
    yOrigin = 0;
    FreeSequence();
    cellWidth = cell.w;
    cellHeight = cell.h;
    columns = uint32_t(sheet.w / cell.w);
    // Whole cells only: a 100x64 sheet with 32x32 cells gives 3 columns and 6 frames.
    frameCount = columns == 0 ? 1 : uint32_t(sheet.h / cell.h) * columns;
    if (frameCount == 0) {
        frameCount = 1; // a sheet lower than a cell: one frame, never a division by zero
    }
}

int CellStepper::Tick()
{
    if (IsStopped()) {
        return 0;
    }
    if (++tickCounter < period) {
        return 0;
    }
    tickCounter = 0;
    return Step();
}

int CellStepper::Step()
{
    const uint32_t before = frame;
    if ((flags & kLoop) != 0) {
        frame = (frame + 1) % frameCount;
    } else {
        frame = std::min(frame + 1, frameCount - 1);
        // Without looping, reaching the last frame also stops the stepper, so later Ticks return
        // at once.
        if (frame == frameCount - 1) {
            flags |= kStopped;
        }
    }
    return frame != before ? 1 : 0;
}

Rect CellStepper::GetCellRect()
{
    // Without columns (a sheet narrower than a cell) there is no cell to show.
    if (columns == 0) {
        return Rect{};
    }
    uint32_t cell = frame;
    if (sequence != nullptr && sequenceLength > 0) {
        // A list shorter than the frame count restarts here, so this getter can change frame.
        if (frame >= uint32_t(sequenceLength)) {
            frame = 0;
        }
        cell = sequence[frame];
    }
    // With 3 columns of 32x32 cells, cell 4 lies at (32, 32) plus the origin.
    return Rect{int32_t(cell % columns) * cellWidth + xOrigin, int32_t(cell / columns) * cellHeight + yOrigin,
                cellWidth, cellHeight};
}

void CellStepper::FreeSequence()
{
    if (sequence != nullptr) {
        if (ovgl::IMemoryAllocator* general = ovgl::GetRootAllocator()) {
            general->Free(sequence);
        }
        sequence = nullptr;
    }
    sequenceLength = 0;
}
