#pragma once

#include <cstddef>

// A ring of 256-byte text buffers for the names the world hands out; each call takes the next.
char* TakeWorldScratch();
// Appends src to dst (a 256-byte scratch buffer) within the room left, terminator included.
void AppendBounded(char* dst, const char* src, size_t capacity = 256);
// Decimal text of a non-negative or negative integer.
void AppendNumber(char* dst, long value, size_t capacity = 256);
