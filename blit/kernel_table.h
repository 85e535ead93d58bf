#pragma once

#include <array>

#include "blit/kernel_variant.h"

class CQorvuSurface;

// One blit's inner loop: reads the destination's staging block and the two surfaces' planes.
using BlitKernel = void (*)(CQorvuSurface& dst);

// Indexed by the kernel index of BlitDispatch; empty entries are null.
extern const std::array<BlitKernel, kKernelTableSize> BlitKernelTable;
