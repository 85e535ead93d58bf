// Kernels of table indices 0x280 to 0x2FF: unscaled, SSE2, no constant depth, depth write.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_128(0x280)
