// Kernels of table indices 0x100 to 0x1FF: unscaled, portable, constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x100)
