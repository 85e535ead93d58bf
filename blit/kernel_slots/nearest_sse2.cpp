// Kernels of table indices 0xA00 to 0xAFF: nearest, SSE2, no constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0xA00)
