// Kernels of table indices 0x400 to 0x4FF: bilinear, portable, no constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x400)
