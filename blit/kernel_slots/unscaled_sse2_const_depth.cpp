// Kernels of table indices 0x300 to 0x37F: unscaled, SSE2, constant depth, no depth write.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_128(0x300)
