/*
 * Converts both strings to UTF-8, offers them to the backend in both encodings, and prints to
 * stderr when the backend answers false.
 */
#include "host/message_box.h"

#include <cstdio>
#include <string>

#include "host/backend.h"
#include "host/encoding.h"

namespace host {

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type)
{
    std::string textUtf8 = detail::SjisToUtf8(text != nullptr ? text : "");
    std::string captionUtf8 = detail::SjisToUtf8(caption != nullptr ? caption : "");
    int answer = 0;
    if (detail::GetBackend().ShowMessageBox(owner, text != nullptr ? text : "", caption != nullptr ? caption : "",
                                            textUtf8, captionUtf8, type, &answer)) {
        return answer;
    }
    std::fprintf(stderr, "[%s] %s\n", captionUtf8.c_str(), textUtf8.c_str());
    std::fflush(stderr);
    // The low four bits hold the button set, so icon flags do not matter: 0x0024 gives 4, hence
    // IDNO.
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
}

} // namespace host
