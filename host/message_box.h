#pragma once

#include <cstdint>

#include "host/events.h"

// A modal message box. Text and caption are Shift-JIS; the desktop shows them as UTF-8. Without a
// desktop (headless, or when the desktop refuses) the box is written to stderr and answered with
// the scripted answer or the default (IDOK, or IDNO for a yes/no question).
namespace host {

constexpr uint32_t MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_YESNO = 0x0004, MB_ICONQUESTION = 0x0020,
                   MB_ICONWARNING = 0x0030, MB_ICONERROR = 0x0010, MB_ICONINFORMATION = 0x0040, MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

} // namespace host
