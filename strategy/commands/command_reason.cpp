/*
 * Copies a reason text into a fixed buffer by whole Shift-JIS characters, leaving an empty string
 * when the text is null.
 */
#include "strategy/commands/command_reason.h"

#include "platform/text_format.h"

void SetCommandReason(const char* text, CommandReasonText* reason)
{
    if (reason == nullptr) {
        return;
    }
    int n = 0;
    const int limit = kCommandReasonBytes - 1;
    while (text != nullptr && text[n] != '\0' && n < limit) {
        if (IsSjisLeadByte(static_cast<unsigned char>(text[n]))) {
            // With 127 bytes written, a two-byte character would end at 129, past the limit of
            // 128, so the copy stops at 127.
            if (text[n + 1] == '\0' || n + 2 > limit) {
                break; // a half character is worse than a shorter text
            }
            reason->text[n] = text[n];
            reason->text[n + 1] = text[n + 1];
            n += 2;
            continue;
        }
        reason->text[n] = text[n];
        ++n;
    }
    reason->text[n] = '\0';
}
