// Surfaces, the blit dispatcher and the kernel families.
