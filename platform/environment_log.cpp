/*
 * Turns an EnvironmentFacts record into the lines of the environment log and hands them one at a
 * time to a callback. It reads nothing from the machine, so the same facts give the same lines in
 * the same order. Fixed texts go straight to the callback; lines with values are built in one
 * reused CLogLine, sent, then cleared. Missing facts leave a line out, print an empty value or
 * print zeros, depending on the line.
 */
#include "platform/environment_log.h"

#include <charconv>
#include <cstddef>

namespace {

// Room for the longest line: a 493-character temp folder behind its caption, and the line feed.
constexpr size_t kLineSize = 1024;

// One log line, cut at 1023 characters: text, decimals right-aligned in a width, hexadecimals.
class CLogLine {
public:
    const char* Text() const { return m_text; }
    // Resets the length as well as the text, since Put appends at m_length.
    void Clear()
    {
        m_length = 0;
        m_text[0] = 0;
    }
    // Appends up to limit characters or to the terminating zero. The default limit never cuts by
    // itself, because Put stops at 1023 characters first.
    CLogLine& Text(const char* text, size_t limit = kLineSize)
    {
        for (size_t i = 0; text[i] != 0 && i < limit; ++i) {
            Put(text[i]);
        }
        return *this;
    }
    // Pads on the left with blanks and never cuts a number: 7 in width 3 gets two blanks, while
    // 12345 in width 4 gives a negative count and no blank. The 24 bytes suffice, as the longest
    // int64_t takes 20 characters with its sign.
    CLogLine& Decimal(int64_t value, int width = 0)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        Pad(width - int(result.ptr - digits));
        return Chars(digits, result.ptr);
    }
    CLogLine& Hex(uint64_t value)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
        return Chars(digits, result.ptr);
    }

private:
    // Keeps one byte for the terminating zero: the last character accepted makes the length 1023,
    // and later ones are dropped silently. The text is terminated after each character, so Text()
    // is valid at any moment.
    void Put(char c)
    {
        if (m_length + 1 < kLineSize) {
            m_text[m_length++] = c;
            m_text[m_length] = 0;
        }
    }
    void Pad(int count)
    {
        for (int i = 0; i < count; ++i) {
            Put(' ');
        }
    }
    // Takes an end pointer because std::to_chars writes no terminating zero.
    CLogLine& Chars(const char* begin, const char* end)
    {
        for (const char* p = begin; p < end; ++p) {
            Put(*p);
        }
        return *this;
    }

    char m_text[kLineSize] = {};
    size_t m_length = 0;
};

const char* FixedOutputWord(int value)
{
    switch (value) {
    case 1:
        return "STRETCH";
    case 2:
        return "CENTER "; // the blank keeps the columns aligned
    default:
        return "DEFAULT"; // 0, and the values the system has no word for
    }
}

} // namespace

// The line pointer given to emit may point into the reused buffer, so emit must copy a text it
// wants to keep after returning. modes is not read when modeCount is 0.
void FormatEnvironmentLog(const EnvironmentFacts& f, void (*emit)(const char* line, void* context), void* context)
{
    CLogLine line;
    auto put = [&](const char* text) { emit(text, context); };
    // Clearing after the emit is what lets the next line start empty; a line built without send
    // would run into the following one.
    auto send = [&]() {
        emit(line.Text(), context);
        line.Clear();
    };

    line.Text("user default LCID = ").Decimal(int64_t(f.userLocaleId)).Text("\n");
    send();
    line.Text("system default langage ID = ").Decimal(int64_t(f.systemLanguageId)).Text("\n");
    send();
    line.Text("system default UI langage = ").Decimal(int64_t(f.systemUiLanguage)).Text("\n");
    send();
    // The touch line has no counterpart for a machine without a digitizer: its absence is the
    // answer.
    if (f.digitizer != 0) {
        put("touch device detected\n");
    }

    put("autholity level --------------------------------\n");
    static const char* const kGroupLines[4] = {"ADMINS\n", "USERS\n", "GUESTS\n", "POWER_USERS\n"};
    // groups and kGroupLines share their index, so the order of both must change together. A user
    // in several groups gets several lines.
    for (int i = 0; i < 4; ++i) {
        if (f.groups[i]) {
            put(kGroupLines[i]);
        }
    }
    put("------------------------------------------------\n");

    put("memory status --------------------------------\n");
    const struct {
        const char* name;
        uint64_t value;
    } memory[] = {
        {"dwMemoryLoad = ", f.memoryLoad},        {"ullTotalPhys = ", f.totalPhys},
        {"ullAvailPhys = ", f.availPhys},         {"ullTotalPageFile = ", f.totalPageFile},
        {"ullAvailPageFile = ", f.availPageFile}, {"ullTotalVirtual = ", f.totalVirtual},
        {"ullAvailVirtual = ", f.availVirtual},   {"ullAvailExtendedVirtual = ", f.availExtendedVirtual},
    };
    for (const auto& m : memory) {
        // All eight lines appear even when the memory facts are unknown, with 0 as the value. The
        // load is a percentage but is printed in hexadecimal like the sizes: 45 percent reads 2d.
        line.Text(m.name).Hex(f.memoryKnown ? m.value : 0).Text("\n");
        send();
    }
    put("------------------------------------------------\n");

    if (f.windowsFolder != nullptr) {
        line.Text("windows folder path = ").Text(f.windowsFolder).Text("\n");
        send();
    }
    // A null folder still gives its caption with an empty value, unlike the Windows folder above,
    // whose line is left out.
    line.Text("temp folder path = ").Text(f.tempFolder != nullptr ? f.tempFolder : "", 493).Text("\n");
    send();
    line.Text("save folder path = ").Text(f.saveFolder != nullptr ? f.saveFolder : "").Text("\n");
    send();
    line.Text("work folder path = ").Text(f.workFolder != nullptr ? f.workFolder : "").Text("\n");
    send();
    line.Text("sound setting = ").Decimal(f.soundSetting).Text("\n");
    send();
    line.Text("movie setting = ").Decimal(f.movieSetting).Text("\n");
    send();
    line.Text("full screen = ").Decimal(f.fullScreen).Text("\n");
    send();
    // The null test must come first, as the second test reads the first character.
    const bool primary = f.monitorDevice == nullptr || f.monitorDevice[0] == 0;
    line.Text("monitor device = ").Text(primary ? "primaly" : f.monitorDevice).Text("\n");
    send();
    for (int i = 0; i < f.modeCount; ++i) {
        const EnvironmentDisplayMode& m = f.modes[i];
        // Fixed widths keep the columns straight: mode 12 at 800 by 600, 32 bits and 60 reads "[
        // 12] DEFAULT  800 x  600, (32bpp 60MHz)".
        line.Text("[").Decimal(i, 3).Text("] ").Text(FixedOutputWord(m.fixedOutput)).Text(" ");
        line.Decimal(m.width, 4).Text(" x ").Decimal(m.height, 4).Text(", (").Decimal(m.bitsPerPixel, 2);
        line.Text("bpp ").Decimal(m.frequency).Text("MHz)\n");
        send();
    }
}
