// Kernels of table indices 0x300 to 0x3FF: unscaled, SSE2, constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x300)
