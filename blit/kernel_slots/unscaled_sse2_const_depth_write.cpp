// Kernels of table indices 0x380 to 0x3FF: unscaled, SSE2, constant depth, depth write.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_128(0x380)
