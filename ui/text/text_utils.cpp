/*
 * Converts katakana between two-byte Shift-JIS codes and one-byte forms, and adds helpers for
 * input waits, sine values and error boxes. One table indexed by byte - 0xA6 serves both
 * directions: a direct index widens, a search narrows. Voiced kana narrow in two ways, to a base
 * byte plus a mark or to a single font glyph byte. The waits alternate key tests, a message pump
 * that holds input and a 1 ms sleep. The spectator flag and the error shower are kept in file-wide
 * variables.
 */
#include "ui/text/text_utils.h"

#include <cstdarg>
#include <cstring>

#include "host/bytes.h"
#include "host/events.h"
#include "host/message_box.h"
#include "host/thread.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "platform/text_format.h"
#include "ui/view/view_input.h"

namespace {

int s_spectator = 0;

bool MouseButtonDown()
{
    return IsKeyDown(VK_LBUTTON) < 0 || IsKeyDown(VK_RBUTTON) < 0;
}

bool AnyKeyDown()
{
    return IsAnyKeyDown() != 0;
}

// The key state only changes as input is taken from the queue, so a wait must pump; the messages it
// takes reach no view. 1 when a quit was taken, which is posted again for the loops outside.
int PumpHoldingInput()
{
    // The hold bit is set before the pump because the messages are taken inside it; with no
    // display the pump still runs.
    if (IShellDisplay* d = GetShellDisplay()) {
        d->InputFlags() |= 0x20u;
    }
    if (PumpMessages() != 0) {
        host::PostQuitMessage(0);
        return 1;
    }
    return 0;
}
ExecutionErrorShower s_errorShower = nullptr;

// JIS X 0208 codes of the JIS X 0201 katakana 0xA6-0xDF.
constexpr uint16_t kKanaCodes[0xE0 - 0xA6] = {
    0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, // ｦ-ｯ
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, // ｰ-ｹ
    0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, // ｺ-ﾃ
    0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, // ﾄ-ﾍ
    0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, // ﾎ-ﾗ
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,                 // ﾘ-ﾟ
};

// Voiced and semi-voiced katakana in code order; the font's one-byte glyphs 0xE0-0xF8.
constexpr uint16_t kVoicedCodes[25] = {
    0x834B, 0x834D, 0x834F, 0x8351, 0x8353, 0x8355, 0x8357, 0x8359, 0x835B, 0x835D, 0x835F, 0x8361, 0x8364,
    0x8366, 0x8368, 0x836F, 0x8370, 0x8372, 0x8373, 0x8375, 0x8376, 0x8378, 0x8379, 0x837B, 0x837C,
};

// The half-width base byte of a voiced (+1) or semi-voiced (+2) katakana; 0 when none.
uint8_t VoicedBase(uint16_t code, uint8_t* mark)
{
    // ヴ needs its own case: ウ is 0x8345, and the code after it is the small ェ, not the voiced
    // form.
    if (code == 0x8394) { // ヴ
        *mark = 0xDE;
        return 0xB3;
    }
    // A voiced code directly follows its plain one and a semi-voiced code comes one later: パ
    // 0x8370 is ハ 0x836E + 2, giving 0xCA with mark 0xDF.
    for (int b = 0xB6; b <= 0xCE; ++b) {
        // ナ to ノ (0xC5-0xC9) take no mark; without this skip, 0x8369 + 1 would read ニ as a voiced
        // ナ.
        bool voiceable = b <= 0xC4 || b >= 0xCA;
        if (!voiceable) {
            continue;
        }
        uint16_t base = kKanaCodes[b - 0xA6];
        if (code == base + 1) {
            *mark = 0xDE;
            return uint8_t(b);
        }
        if (b >= 0xCA && code == base + 2) {
            *mark = 0xDF;
            return uint8_t(b);
        }
    }
    return 0;
}

uint8_t PlainHalfWidth(uint16_t code)
{
    // Ends at 0xDD, so the full-width marks stored for 0xDE and 0xDF find no match and give 0.
    for (int b = 0xA6; b <= 0xDD; ++b) {
        if (kKanaCodes[b - 0xA6] == code) {
            return uint8_t(b);
        }
    }
    return 0;
}

// clang-format off
constexpr uint16_t kSine[65] = {
    0,   6,   13,  19,  25,  31,  38,  44,  50,  56,  62,  68,  74,  80,  86,  92,
    98,  104, 109, 115, 121, 126, 132, 137, 142, 147, 152, 157, 162, 167, 172, 177,
    181, 185, 190, 194, 198, 202, 206, 209, 213, 216, 220, 223, 226, 229, 231, 234,
    237, 239, 241, 243, 245, 247, 248, 250, 251, 252, 253, 254, 255, 255, 256, 256,
    256,
};
// clang-format on

} // namespace

void SetSpectatorMode(int flag)
{
    s_spectator = flag;
}

int IsSpectatorMode()
{
    return s_spectator;
}

int IsHalfWidthKanaByte(uint8_t byte)
{
    return byte >= 0xA6 && byte <= 0xDF ? 1 : 0;
}

int IsHalfWidthKanaText(int length, const char* text)
{
    if (text == nullptr) {
        return 1;
    }
    // A length of zero or less means no limit. Empty text passes, as null does.
    for (int i = 0; (length <= 0 || i < length) && text[i] != '\0'; ++i) {
        if (!IsHalfWidthKanaByte(uint8_t(text[i]))) {
            return 0;
        }
    }
    return 1;
}

uint16_t FullWidthOfHalfWidthKana(uint8_t byte)
{
    return byte >= 0xA6 && byte <= 0xDF ? kKanaCodes[byte - 0xA6] : 0;
}

int ToHalfWidthKatakana(char* output, int size, const char* text)
{
    if (output == nullptr || size <= 0) {
        return 1;
    }
    std::memset(output, 0, size_t(size));
    if (text == nullptr) {
        return 1;
    }
    int written = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0 && written < size - 1) {
        if (IsHalfWidthKanaByte(*p)) {
            output[written++] = char(*p++);
            continue;
        }
        // A lead byte followed by the terminator stops here, so the two-byte read and step stay
        // inside the text.
        if (!IsSjisLeadByte(*p) || p[1] == 0) {
            break;
        }
        uint16_t code = uint16_t(host::ReadBE16(p));
        uint8_t plain = PlainHalfWidth(code);
        uint8_t mark = 0;
        uint8_t voiced = plain == 0 ? VoicedBase(code, &mark) : 0;
        if (plain != 0) {
            output[written++] = char(plain);
        } else if (voiced != 0) {
            // With size 4, ガガ yields one pair: at the second, 2 + 2 > 3, so a base is never
            // written without its mark.
            if (written + 2 > size - 1) {
                break; // the pair would take the last byte
            }
            output[written++] = char(voiced);
            output[written++] = char(mark);
        } else {
            break;
        }
        p += 2;
    }
    output[written < size ? written : size - 1] = '\0';
    return 1;
}

int HasHalfWidthKana(uint16_t code)
{
    // The gaps are ヮ 0x838E, ヰ 0x8390 and ヱ 0x8391, which the kana tables lack.
    return (code >= 0x8340 && code <= 0x838D) || code == 0x838F || (code >= 0x8392 && code <= 0x8394) || code == 0x815B
               ? 1
               : 0;
}

uint8_t ToHalfWidthKana(uint16_t code)
{
    if (code == 0x815B) {
        return 0xB0;
    }
    if (code == 0x8394) {
        return 0xF9;
    }
    // パ is entry 16 and gives the single byte 0xF0, where ToHalfWidthKatakana writes 0xCA 0xDF.
    for (int i = 0; i < 25; ++i) {
        if (kVoicedCodes[i] == code) {
            return uint8_t(0xE0 + i);
        }
    }
    uint8_t plain = code >= 0x8340 && code <= 0x8394 ? PlainHalfWidth(code) : 0;
    return plain != 0 ? plain : ' ';
}

int IsHalfWidthVoicedKana(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    auto a = uint8_t(text[0]);
    if (a == 0) {
        return 0;
    }
    // Read only once the first byte is known to be non-zero, so at worst this is the terminator.
    auto m = uint8_t(text[1]);
    if ((a == 0xB3 || (a >= 0xB6 && a <= 0xC4)) && m == 0xDE) {
        return 1;
    }
    return a >= 0xCA && a <= 0xCE && (m == 0xDE || m == 0xDF) ? 1 : 0;
}

int WaitForInputRelease()
{
    for (;;) {
        // An inactive window keeps this wait going, whereas it ends WaitForMouseRelease.
        if (GetWindowActive() != 0 && !MouseButtonDown() && !AnyKeyDown()) {
            return 0;
        }
        // A quit also returns 0, so the result does not tell it from a release.
        if (PumpHoldingInput() != 0) {
            return 0;
        }
        host::Sleep(1);
    }
}

void WaitForMouseRelease()
{
    while (GetWindowActive() != 0 && MouseButtonDown()) {
        if (PumpHoldingInput() != 0) {
            return;
        }
        host::Sleep(1);
    }
}

int SineLookup(uint8_t angle)
{
    // The table holds a quarter wave, 0 to 64 inclusive, and the other quarters mirror or negate
    // it: 96 reads entry 32 for 181, and 200 reads entry 56 for -251.
    if (angle <= 64) {
        return kSine[angle];
    }
    if (angle <= 128) {
        return kSine[128 - angle];
    }
    if (angle <= 192) {
        return -int(kSine[angle - 128]);
    }
    return -int(kSine[256 - angle]);
}

void SetExecutionErrorShower(ExecutionErrorShower shower)
{
    // Null brings back the host's own message box.
    s_errorShower = shower;
}

int ShowExecutionErrorText(const char* text)
{
    char buffer[1024];
    // Null text becomes an empty string here, so either box receives a terminated buffer.
    CopySjisBounded(buffer, sizeof(buffer), text);
    const char* caption = "Teldravine12 実行エラー";
    if (s_errorShower == nullptr) {
        return host::MessageBox(host::WindowHandle{}, buffer, caption, host::MB_TASKMODAL | host::MB_ICONWARNING);
    }
    return s_errorShower(caption, buffer);
}

int ShowExecutionError(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(buffer, sizeof(buffer), format, args);
    va_end(args);
    return ShowExecutionErrorText(buffer);
}

void CopySjisBounded(char* dst, size_t size, const char* src)
{
    if (dst == nullptr || size == 0) {
        return;
    }
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    // One byte is held back for the terminator: a 1024-byte buffer passes a limit of 1023.
    CopySjisText(src, dst, int(size - 1));
}
