#pragma once

#include <cstdint>

#include "blit/blit_types.h"

class CQorvuSurface;

// Draws the descriptor onto the destination (never null), or does nothing: refused for a null source, a zero
// extent or a missing colour plane; an index without a kernel draws nothing. Clears bit 0 of the destination's
// flags when a kernel ran.
void BlitDispatch(const BlitDesc& desc, CQorvuSurface* dst);

// Copies the descriptor's rectangles, source and constants into the destination's job record; of the alpha
// word only the low byte is replaced. BlitDispatch does this before it looks up the kernel.
void StageBlitJob(const BlitDesc& desc, CQorvuSurface* dst);

// The kernel index BlitDispatch would use (it may be kKernelTableSize or more). Stages nothing.
uint32_t BlitKernelIndex(const BlitDesc& desc, const CQorvuSurface& dst);

// Sets the process-wide level: Sse2 when the processor has MMX and SSE2. Returns whether it is Sse2.
bool DetectSimdLevel();
// 0 until DetectSimdLevel has run.
SimdLevel GetSimdLevel();
// Back to 0, as before DetectSimdLevel (tests).
void ResetSimdLevel();
// While on, every blit uses the portable kernels whatever the level (tests and comparisons).
void ForcePortableKernels(bool on);
