#pragma once

#include <string>

// Inside host/ only: the system's Shift-JIS (CP932) texts and the desktop's UTF-8.
namespace host::detail {

// Unconvertible bytes become '?' (texts shown to the user must never vanish).
std::string SjisToUtf8(const std::string& sjis);
// false when some character has no Shift-JIS form.
bool Utf8ToSjis(const std::string& utf8, std::string* out);
// The same where one odd character must not cost the whole text (texts from the online service): a
// character without a Shift-JIS form, or a broken sequence, becomes '?' as the ANSI code page does.
std::string Utf8ToSjisLenient(const std::string& utf8);
// Katakana for the input method's katakana modes: hiragana become katakana, and without the full-shape
// bit the katakana become half-width ones (a voiced one as its letter and the mark).
std::string ToImeKatakana(const std::string& utf8, bool fullShape);

} // namespace host::detail

namespace host {

// WideCharToMultiByte's place for the ANSI code page: UTF-16 (up to its terminator) to Shift-JIS,
// a character without a Shift-JIS form becoming '?'.
std::string WideToAnsiText(const char16_t* text);

} // namespace host
