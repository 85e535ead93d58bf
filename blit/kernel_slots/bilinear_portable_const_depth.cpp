// Kernels of table indices 0x500 to 0x5FF: bilinear, portable, constant depth.
#include "blit/kernel_slot_kernels.h"

QV_KERNEL_SLOTS_256(0x500)
