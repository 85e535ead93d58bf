// Kernels of table indices 0x600 to 0x6FF: bilinear, SSE2, no constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x600)
