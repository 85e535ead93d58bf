#pragma once

// Breaks a message text into lines of at most `width` half-width columns by the Japanese
// line-break rules, keeping colour and link markup balanced on every line.

#include <cstddef>

// Writes the broken text to output (outputSize bytes, always terminated; the copy stops when it is
// full) and returns the number of lines; maxLines 0 means no limit. 0 for a null or empty text or a
// width <= 0.
int WrapTextLines(char* output, size_t outputSize, const char* text, int width, int maxLines);

// The characters that may not start or end a wrapped message line (one character at text).
bool IsWrapLineStartForbidden(const char* text);
bool IsWrapLineEndForbidden(const char* text);
