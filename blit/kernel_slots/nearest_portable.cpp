// Kernels of table indices 0x800 to 0x8FF: nearest, portable, no constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x800)
