#pragma once

#include <cstdarg>
#include <cstdint>

#include "host/bytes.h"

// The system's own text formatter and the small Shift-JIS text operations. Nothing here allocates.
//
// Conversions: d i u o x X c s, and the game's own: w (full-width digits), y (full-width for 0-9),
// m M (money in tenths: 3貫700文), t T (ten-thousands: 12万3456), k (kanji numerals). Flags - + 0 space
// # and = (centre); width and precision as digits or *; l F N are skipped. Every argument is 32 bits
// (int), except s (a text pointer).

// Formats without a bound and writes the terminator; returns the characters produced.
int FormatText(char* buffer, const char* format, ...);
int FormatTextV(char* buffer, const char* format, va_list args);
// Formats into size bytes (at most size - 1 characters, then the terminator; nothing when size is 0);
// returns the bytes written before the terminator.
int FormatTextBounded(char* buffer, int size, const char* format, ...);
int FormatTextBoundedV(char* buffer, int size, const char* format, va_list args);

using host::IsSjisLeadByte;

int TextLength(const char* text);
char* CopyText(const char* source, char* destination);
// At most n bytes, then a terminator (the destination holds n + 1 bytes).
char* CopyTextN(char* destination, int n, const char* source);
// At most n bytes without splitting a double-byte character, then a terminator.
char* CopySjisText(const char* source, char* destination, int n);
// The same, also stopping before a character that would start at or after limit bytes.
char* CopySjisTextN(const char* source, char* destination, int limit, int n);
char* AppendText(char* text, const char* addition);
// Appends what fits so that the result and its terminator stay within size bytes.
char* AppendTextN(int size, char* text, const char* addition);
// Inserts at most n bytes of addition at byte position (negative or past the end: appends). The
// part after the position must be shorter than 1,024 bytes; a longer one leaves the text as it is.
char* InsertText(const char* addition, int position, char* text, int n);
// -1, 0 or 1 by the first differing byte, bytes compared as signed values.
int CompareText(const char* a, const char* b);
int CompareTextNoCase(const char* a, const char* b);
// Bytes outside colour escapes (ESC [ digits x).
int CountVisibleChars(const char* text);
int CountVisibleCharsInLine(const char* text);
// The start of the character before position, or null.
const char* GetPrevCharStart(const char* begin, const char* position);
void SwapWords(void* a, void* b);
// "-" / "+" then decimal; "0x" hexadecimal; a leading "0" octal; else decimal. Reading stops at the
// first byte that is not a digit of the base ("12a" gives 12).
int ParseInteger(const char* text);
