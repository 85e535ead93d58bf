// Kernels of table indices 0x000 to 0x0FF: unscaled, portable, no constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x000)
