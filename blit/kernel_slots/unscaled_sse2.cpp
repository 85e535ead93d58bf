// Kernels of table indices 0x200 to 0x27F: unscaled, SSE2, no constant depth, no depth write.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_128(0x200)
