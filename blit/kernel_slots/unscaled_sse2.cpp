// Kernels of table indices 0x200 to 0x2FF: unscaled, SSE2, no constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x200)
