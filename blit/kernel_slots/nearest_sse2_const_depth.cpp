// Kernels of table indices 0xB00 to 0xBFF: nearest, SSE2, constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0xB00)
