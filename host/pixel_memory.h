#pragma once

#include <cstddef>

// Pixel blocks of the surfaces that the presentation may show directly (the frame buffer's place).
namespace host {

// Every block starts on this boundary, so 4-pixel groups of a row are 16-byte aligned.
constexpr size_t kPixelAlignment = 64;

// A zeroed block of the given size, aligned to kPixelAlignment; null for a size of 0 or when memory runs out.
void* AllocPixelMemory(size_t bytes);
// Null is ignored.
void FreePixelMemory(void* block);

} // namespace host
