// Kernels of table indices 0x900 to 0x9FF: nearest, portable, constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x900)
