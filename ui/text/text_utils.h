#pragma once

// Small text and screen helpers shared by many screens: the spectator flag, half-width katakana,
// the execution-error box and the sine table.

#include <cstddef>
#include <cstdint>

// 1 while no force carries the player mark.
void SetSpectatorMode(int flag);
int IsSpectatorMode();

int IsHalfWidthKanaByte(uint8_t byte);
// 1 when every byte before the terminator (or before `length`) is a half-width kana byte.
int IsHalfWidthKanaText(int length, const char* text);
// Converts full-width katakana to half-width form (voiced ones with ﾞ or ﾟ); stops at the first
// character without one. The output always ends with a zero inside its `size` bytes. Returns 1.
int ToHalfWidthKatakana(char* output, int size, const char* text);

// Full-width katakana and ー that have a one-byte glyph (code big-endian: 0x8340 for ァ).
int HasHalfWidthKana(uint16_t code);
// The one-byte code of such a character; voiced and semi-voiced ones give the font's own one-byte
// glyphs 0xE0-0xF8 (in code order), ヴ 0xF9; ー 0xB0; others a space.
uint8_t ToHalfWidthKana(uint16_t code);
// A half-width kana and a voiced or semi-voiced mark that belongs to it.
int IsHalfWidthVoicedKana(const char* text);

// The waits test the mouse buttons only while the main window is active (GetWindowActive). They pump
// messages while they wait, holding input, so the key state moves and no view sees the messages;
// a quit ends them and is posted again.
// Returns 0 once, with the window active, neither mouse button nor any key of 32-165 is down.
int WaitForInputRelease();
// Returns once the window is inactive or neither mouse button is down.
void WaitForMouseRelease();

// 256 × sin(angle × 2π / 256).
int SineLookup(uint8_t angle);

// The execution-error box: a task-modal warning box of the host with the caption
// "Teldravine12 実行エラー", or the installed shower (start-up may pass the main window; tests record).
// Returns the box's result. The text is cut at 1,023 bytes.
using ExecutionErrorShower = int (*)(const char* caption, const char* text);
void SetExecutionErrorShower(ExecutionErrorShower shower);
int ShowExecutionErrorText(const char* text);
// Formats (our formatter, 1,024 bytes) and shows the box; the format is the caller's own text.
int ShowExecutionError(const char* format, ...);

// Copies src into dst of `size` bytes (size >= 1) without splitting a two-byte character;
// always terminated. A null src gives "".
void CopySjisBounded(char* dst, size_t size, const char* src);
// The JIS X 0208 code (big-endian) of the JIS X 0201 katakana 0xA6-0xDF; 0 for other bytes.
uint16_t FullWidthOfHalfWidthKana(uint8_t byte);
