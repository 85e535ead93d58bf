// Kernels of table indices 0x700 to 0x7FF: bilinear, SSE2, constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x700)
