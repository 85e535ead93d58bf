// The event compiler: readable event sources (data/events/*.evs) to header and script files.
#include "tools/qvdata/event_compiler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "event/event_command.h"
#include "event/event_file.h"
#include "game/scramble.h"
#include "host/bytes.h"
#include "tools/qvdata/sjis_text.h"

namespace qvtool {

namespace {

namespace fs = std::filesystem;
using enum EventCommand;

// Gives the command's word for fields to be OR-ed into. The fields set in this file start at bit 8
// or higher, so the low byte is left to the command's own code.
constexpr uint32_t Cmd(EventCommand command)
{
    return EventCommandWord(command);
}

// One source line cut into tokens. The number counts from 1 and is used in error messages. It is
// not the index in the line list, because blank and comment lines are dropped by SplitLines.
struct Line {
    int number = 0;
    std::vector<std::string> tokens; // quoted texts keep a leading '"'
};

// Cuts a line into words and quoted texts in one pass. A word runs to the next blank, so "{" has
// to stand apart: "if 3{" gives the token "3{" and opens no block. It fails on a text that is
// never closed, and SplitLines then puts the line's number before the message.
bool Tokenize(const std::string& text, int number, Line& line, std::string& error)
{
    line.number = number;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // The carriage return counts as a blank because the event files are read in binary mode,
        // where a CRLF file leaves one at the end of each line.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only where a token would start, so a '#' inside a quoted text or in the
            // middle of a word stays part of it.
            break;
        } else if (c == '"') {
            // The leading quote marks the token as a text, which keeps "12" in quotes apart from
            // the number 12. There is no escape, so a text cannot hold a double quote. Shift-JIS
            // trail bytes start at 0x40, so the scan cannot mistake half of a character for the
            // closing quote.
            std::string t = "\"";
            ++i;
            while (i < text.size() && text[i] != '"') {
                t += text[i++];
            }
            if (i >= text.size()) {
                error = "a text without its closing quote";
                return false;
            }
            ++i;
            line.tokens.push_back(t);
        } else {
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') {
                ++j;
            }
            line.tokens.push_back(text.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

// Hiragana of the stored texts' single-byte table; the reader widens them again.
constexpr const char* kHiraganaTable[] = {
    "を", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゃ", "ゅ", "ょ", "っ", "ー", "あ", "い", "う", "え", "お", "か", "き", "く",
    "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ",
    "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "ん",
};

// Recursive compiler for one block. Block reads lines and hands each to Statement, which for a
// line ending in "{" calls Body and so Block again. The nesting levels share one line position, so
// when an inner block returns, the outer one goes on after its closer. An object is used for a
// single outermost block.
class BlockCompiler {
public:
    // Keeps references to the lines, position and error text, so these must outlive the object.
    // The caller reads the position afterwards to find where the block ended.
    BlockCompiler(std::vector<Line>& lines, size_t& at, std::string& error, bool sjisSource)
        : m_lines(lines), m_at(at), m_error(error), m_sjisSource(sjisSource)
    {
    }

    // Statements up to "end" (or the given closer), then the end word.
    bool Block(std::vector<uint32_t>& out, const char* closer)
    {
        while (m_at < m_lines.size()) {
            const Line& line = m_lines[m_at];
            // The wanted closer is tested before the stray ones below, since "end" and "}" each
            // close one sort of block and are an error in the other.
            if (line.tokens.size() == 1 && line.tokens[0] == closer) {
                ++m_at;
                // The end word is part of the block, so an empty block is one zero word and the
                // lengths computed from body.size() already count it.
                out.push_back(0);
                return true;
            }
            // Only the wrong closer gets here: a "}" while an "end" block is open, or an "end"
            // while a "}" block is still open.
            if (line.tokens.size() == 1 && (line.tokens[0] == "end" || line.tokens[0] == "}")) {
                m_error = "line " + std::to_string(line.number) + ": " +
                          (line.tokens[0] == "}" ? "a \"}\" without its block" : "a block without its \"}\"");
                return false;
            }
            // Moves past the line before compiling it, because a block command reads its body from
            // the shared position. The reference to the line stays valid, as the list does not
            // change during compilation.
            ++m_at;
            if (!Statement(line, out)) {
                // A failure inside a nested block comes up through each outer Block. The innermost
                // one has already added its line, and this test keeps the outer ones from adding
                // theirs in front.
                if (m_error.find("line") == std::string::npos) {
                    m_error = "line " + std::to_string(line.number) + ": " + m_error;
                }
                return false;
            }
        }
        // The lines ran out. For a nested block the enclosing Block then adds the number of the
        // line that opened it, which is the more useful place to point at.
        m_error = std::string("a block without its \"") + closer + "\"";
        return false;
    }

private:
    // Returns false in all cases so that a check can end with "return Fail(...)". It replaces a
    // message set earlier, which is why callers that want to keep the finer message test m_error
    // first.
    bool Fail(const std::string& what)
    {
        m_error = what;
        return false;
    }

    // Reads a whole token as a number. Base 0 takes decimal, 0x for hexadecimal and a leading 0
    // for octal, so "010" is 8. Trailing characters such as in "12x" are refused, and so are
    // values beyond 64 bits, which make stoll throw. It sets no message; that is left to the
    // caller.
    bool Number(const std::string& t, int64_t& v)
    {
        try {
            size_t used = 0;
            v = std::stoll(t, &used, 0);
            return used == t.size();
        } catch (...) {
            return false;
        }
    }

    // A reference field: a number, "player" or "none" (each kind's own codes).
    bool Ref(const std::string& t, int playerCode, int noneCode, uint32_t& v)
    {
        if (t == "player") {
            v = uint32_t(playerCode);
            return true;
        }
        if (t == "none") {
            v = uint32_t(noneCode);
            return true;
        }
        int64_t n = 0;
        // Refuses negative numbers but sets no upper limit, since the field widths differ. The
        // limit comes from the caller's own check or mask.
        if (!Number(t, n) || n < 0) {
            return Fail("not a reference: " + t);
        }
        v = uint32_t(n);
        return true;
    }
    // The two special person codes need 11 bits, which is the width of the person fields in the
    // command words.
    bool PersonRef(const std::string& t, uint32_t& v) { return Ref(t, 1526, 1527, v); }
    // The place codes fit the 8-bit fields used for cities, forces and districts.
    bool PlaceRef(const std::string& t, uint32_t& v) { return Ref(t, 126, 127, v); }

    // Turns an operand into one word whose low byte tells its kind: 0 for an immediate, otherwise
    // a code for a variable, flag, counter or object. Where the value sits depends on the kind, so
    // the branches below shift by different amounts.
    bool Operand(const std::string& t, uint32_t& word)
    {
        int64_t n = 0;
        if (Number(t, n)) {
            // The signed 20-bit range, -524288 to 524287.
            if (n < -(1 << 19) || n >= (1 << 19)) {
                return Fail("an immediate outside 20 bits: " + t);
            }
            // The mask cuts the sign extension so that a negative number does not run into the top
            // four bits: 5 becomes 0x00000500 and -1 becomes 0x0FFFFF00.
            word = (uint32_t(n) & 0xFFFFF) << 8;
            return true;
        }
        const size_t colon = t.find(':');
        if (colon == std::string::npos) {
            return Fail("not an operand: " + t);
        }
        const std::string kind = t.substr(0, colon), rest = t.substr(colon + 1);
        struct Kind {
            const char* name;
            int code;
        };
        // Object kinds and the codes stored in the low byte. The person code is also tested below
        // to choose between person and place references.
        static constexpr Kind kKinds[] = {{"city", 28},    {"district", 35}, {"force", 43}, {"item", 61},
                                          {"kingdom", 66}, {"person", 78},   {"rank", 81}};
        if (kind == "var" || kind == "world" || kind == "truth") {
            if (!Number(rest, n) || n < 0 || n > 0xFFF) {
                return Fail("not an operand: " + t);
            }
            // These kinds keep a 12-bit index in the top bits, hence the limit 0xFFF: "var:5"
            // becomes 0x00500001.
            const int code = kind == "var" ? 1 : (kind == "world" ? 27 : 18);
            word = uint32_t(code) | uint32_t(n) << 20;
            return true;
        }
        if (kind == "flag" || kind == "counter") {
            if (!Number(rest, n) || n < 0 || n > 0xFFFFFF) {
                return Fail("not an operand: " + t);
            }
            // Flags and counters have a 24-bit index directly above the code: "flag:300" becomes
            // 0x00012C03.
            word = uint32_t(kind == "flag" ? 3 : 4) | uint32_t(n) << 8;
            return true;
        }
        for (const Kind& k : kKinds) {
            if (kind == k.name) {
                // The part after the dot selects a field of the object and is optional. Without a
                // dot, substr takes the whole rest as the reference and the selector stays 0.
                const size_t dot = rest.find('.');
                uint32_t ref = 0;
                int64_t sel = 0;
                const std::string refText = rest.substr(0, dot);
                const bool person = k.code == 78;
                // References have no upper limit of their own, so the 12-bit limit is checked
                // here. Any failure is reported with the whole operand rather than only the piece
                // that was wrong.
                if (!(person ? PersonRef(refText, ref) : PlaceRef(refText, ref)) ||
                    (dot != std::string::npos && (!Number(rest.substr(dot + 1), sel) || sel < 0 || sel > 255)) ||
                    ref > 0xFFF) {
                    return Fail("not an object operand: " + t);
                }
                // Code in bits 0-7, selector in bits 8-15, reference in bits 20-31: "city:5.2"
                // becomes 0x0050021C.
                word = uint32_t(k.code) | uint32_t(sel) << 8 | ref << 20;
                return true;
            }
        }
        return Fail("unknown operand kind: " + t);
    }

    // The index in the table is the operator code written to the file, so the order of the entries
    // is part of the format. Returns -1 for anything else.
    static int Operator(const std::string& t)
    {
        static const char* kOps[] = {"+", "-", "*", "/", "%", "==", "!=", ">", "<", ">=", "<="};
        for (int i = 0; i < 11; ++i) {
            if (t == kOps[i]) {
                return i;
            }
        }
        return -1;
    }

    // A OP B, or A alone (operator 15).
    bool Expression(const std::vector<std::string>& t, size_t from, uint32_t& a, uint32_t& b, int& op)
    {
        // The second operand is written as 0 rather than left out, so "cond" and "set" keep the
        // same three words with or without an operator.
        if (t.size() == from + 1) {
            op = 15;
            b = 0;
            return Operand(t[from], a);
        }
        // The size is tested first, so the operator token is read only when it exists.
        if (t.size() != from + 3 || (op = Operator(t[from + 1])) < 0) {
            return Fail("an expression is A, or A OP B");
        }
        return Operand(t[from], a) && Operand(t[from + 2], b);
    }

    // Appends a text as whole words: Shift-JIS bytes, with plain hiragana shortened to one byte,
    // then zero bytes up to the word boundary.
    bool Text(const std::string& token, std::vector<uint32_t>& out)
    {
        if (token.empty() || token[0] != '"') {
            return Fail("a text in quotes expected");
        }
        // With a Shift-JIS source the token is taken as it stands; otherwise the conversion from
        // UTF-8 replaces it.
        std::string sjis = token.substr(1);
        if (!m_sjisSource && !Utf8ToSjis(token.substr(1), sjis)) {
            return Fail("a text with a character outside Shift-JIS");
        }
        std::string packed;
        for (size_t i = 0; i < sjis.size();) {
            const uint8_t c = uint8_t(sjis[i]);
            // Two-byte characters are taken as a pair so that a trail byte is not read as a
            // character of its own. A lead byte with nothing after it is copied as a single byte.
            if (host::IsSjisLeadByte(c) && i + 1 < sjis.size()) {
                const std::string pair = sjis.substr(i, 2);
                int found = -1;
                for (int h = 0; h < 56 && found < 0; ++h) {
                    if (pair == kHiraganaTable[h]) { // literals here are Shift-JIS already
                        found = h;
                    }
                }
                if (found >= 0) {
                    // The table's 56 entries map to 0xA6-0xDD: "を" is entry 0 and gives 0xA6, "あ"
                    // is entry 11 and gives 0xB1, "ん" is entry 55 and gives 0xDD. Voiced kana such
                    // as "が" are not in the table and keep their two bytes. Inserting an entry
                    // would shift the codes of those after it.
                    packed += char(0xA6 + found);
                } else {
                    packed += pair;
                }
                i += 2;
            } else {
                packed += char(c);
                ++i;
            }
        }
        // Rounds up with room for at least one zero byte, so the text is terminated: 3 bytes take
        // one word, 4 bytes take two, and an empty text takes one word of zeros.
        const size_t words = (packed.size() + 4) / 4;
        std::vector<uint8_t> bytes(4 * words, 0);
        std::copy(packed.begin(), packed.end(), bytes.begin());
        // Read as little-endian and later written as little-endian by PutWord, so the text bytes
        // end up in the file in reading order.
        for (size_t w = 0; w < words; ++w) {
            out.push_back(host::ReadLE32(bytes.data() + 4 * w));
        }
        return true;
    }

    // Wants exactly this many values after the command name. Called first in a chain of checks, it
    // also makes the later t[1], t[2] and so on valid to read.
    bool Args(const Line& line, size_t count)
    {
        if (line.tokens.size() != count + 1) {
            return Fail("\"" + line.tokens[0] + "\" takes " + std::to_string(count) + " values");
        }
        return true;
    }

    // Takes a number within lo to hi, both included. A negative value comes out as its 32-bit
    // two's complement, so a signed field must mask it before shifting. On failure v is left as it
    // was.
    bool Int(const std::string& t, int64_t lo, int64_t hi, uint32_t& v)
    {
        int64_t n = 0;
        if (!Number(t, n) || n < lo || n > hi) {
            return Fail("a number outside " + std::to_string(lo) + "-" + std::to_string(hi) + ": " + t);
        }
        v = uint32_t(n);
        return true;
    }

    // A nested body: its words (with its end word) after the head words.
    bool Body(std::vector<uint32_t>& body) { return Block(body, "}"); }

    // Compiles one line and, for a block command, the lines of its body. The branches check in
    // order of the tokens and append only to the end of out. Words already appended stay there
    // when a later part fails, so the output is usable only after a true result.
    bool Statement(const Line& line, std::vector<uint32_t>& out)
    {
        const std::vector<std::string>& t = line.tokens;
        if (t.empty()) {
            return true;
        }
        const std::string& op = t[0];
        // The "{" must be the last token of the line; it alone decides between the block commands
        // and the single-line ones.
        const bool opens = t.back() == "{";
        uint32_t a = 0, b = 0, c = 0, d = 0;
        int expr = 0;
        // Block commands.
        if (opens) {
            std::vector<std::string> head(t.begin(), t.end() - 1);
            // The body is compiled into its own list first, because the head word holds its length
            // and has to come before it.
            std::vector<uint32_t> body;
            if (op == "loop" || op == "allof" || op == "anyof") {
                if (head.size() != 1 || !Body(body)) {
                    // The same pattern is used further down: when a check has already set a
                    // message, that one is kept, and the general usage text is given only if the
                    // shape of the line was wrong. It relies on the error text being empty when
                    // compilation starts.
                    return m_error.empty() ? Fail("\"" + op + " {\" takes nothing") : false;
                }
                const uint32_t code = op == "loop" ? Cmd(EvLoop) : (op == "allof" ? Cmd(EvAllOf) : Cmd(EvAnyOf));
                // The length counts the head word as well as the body: an empty loop has a body of
                // one end word and so length 2.
                out.push_back(code | uint32_t(body.size() + 1) << 8);
                out.insert(out.end(), body.begin(), body.end());
                return true;
            }
            if (op == "if" || op == "elseif" || op == "else" || op == "caseref") {
                // 1023 stands for "always". It is what "else" uses, so "else {" gives the same
                // word as "elseif always {".
                uint32_t v = 1023;
                if (op != "else") {
                    if (head.size() != 2) {
                        return Fail("\"" + op + " V {\"");
                    }
                    // "caseref" compares with a person reference and the others with a number of
                    // 0-1023. Both go into the same 11-bit field.
                    if (head[1] != "always" && !(op == "caseref" ? PersonRef(head[1], v) : Int(head[1], 0, 1023, v))) {
                        return false;
                    }
                }
                if (!Body(body)) {
                    return false;
                }
                const uint32_t code = op == "if" ? Cmd(EvIf) : (op == "caseref" ? Cmd(EvCaseRef) : Cmd(EvElseIf));
                // Value in bits 8-18 and length in words, head included, from bit 19.
                out.push_back(code | (v & 0x7FF) << 8 | uint32_t(body.size() + 1) << 19);
                out.insert(out.end(), body.begin(), body.end());
                return true;
            }
            if (op == "switch" || op == "case" || op == "default") {
                // "default" is written as a case without a value. Bit 8 of the head tells whether
                // an operand word follows.
                const bool hasValue = op != "default";
                if (hasValue && (head.size() != 2 || !Operand(head[1], a))) {
                    return m_error.empty() ? Fail("\"" + op + " A {\"") : false;
                }
                if (!Body(body)) {
                    return false;
                }
                const uint32_t code = op == "switch" ? Cmd(EvSwitch) : Cmd(EvCase);
                // Counts the head, the operand word if there is one, and the body: "case 3 {" with
                // an empty body has 3 words, "default {" with an empty body has 2.
                const uint32_t words = uint32_t(body.size() + (hasValue ? 2 : 1));
                out.push_back(code | (hasValue ? 0x100u : 0u) | words << 9);
                if (hasValue) {
                    out.push_back(a);
                }
                out.insert(out.end(), body.begin(), body.end());
                return true;
            }
            return Fail("unknown block command: " + op);
        }
        if (op == "cond") {
            if (!Expression(t, 1, a, b, expr)) {
                return false;
            }
            // The operator goes in bits 16-19 and the command's own length, 3 words, from bit 20.
            // For example "cond var:1 >= 5" has operator 9 and the operand words 0x00100001 and
            // 0x00000500.
            out.insert(out.end(), {Cmd(EvCondition) | uint32_t(expr) << 16 | 3u << 20, a, b});
            return true;
        }
        if (op == "set") {
            // The size test comes first because the tokens after it are read without a further
            // check. The expression starts at token 3, after the "=".
            if (t.size() < 4 || t[2] != "=" || !Int(t[1], 0, 255, c) || !Expression(t, 3, a, b, expr)) {
                return m_error.empty() ? Fail("\"set N = A [OP B]\"") : false;
            }
            out.insert(out.end(), {Cmd(EvSetVariable) | c << 8 | uint32_t(expr) << 16 | 3u << 20, a, b});
            return true;
        }
        if (op == "assign") {
            if (t.size() != 4 || t[2] != "->" || !Operand(t[1], a) || !Operand(t[3], b)) {
                return m_error.empty() ? Fail("\"assign A -> B\"") : false;
            }
            // The length of 3 words sits at bit 8 here, not at bit 20 as in "cond" and "set".
            out.insert(out.end(), {Cmd(EvAssign) | 3u << 8, a, b});
            return true;
        }
        if (op == "break") {
            // "break" alone and "break always" both keep this value, the same one the "if" family
            // uses for "always".
            uint32_t v = 1023;
            if (t.size() == 2 && t[1] != "always" && !Int(t[1], 0, 1023, v)) {
                return false;
            }
            out.push_back(Cmd(EvBreakIf) | v << 8);
            return true;
        }
        // Writes a raw word, for data that has no command name. Only the low 32 bits are kept, so
        // "word -1" gives 0xFFFFFFFF.
        if (op == "word") {
            int64_t n = 0;
            if (t.size() != 2 || !Number(t[1], n)) {
                return Fail("\"word N\"");
            }
            out.push_back(uint32_t(n));
            return true;
        }
        // Messages.
        if (op == "say" || op == "titled") {
            // A titled message differs only in its code and in carrying three texts instead of
            // one.
            const size_t texts = op == "say" ? 1 : 3;
            if (t.size() != 4 + texts || !Int(t[1], 0, 3, c) || !PersonRef(t[2], a) || !PersonRef(t[3], b)) {
                return m_error.empty() ? Fail("\"" + op + " MODE SPEAKER LISTENER TEXT...\"") : false;
            }
            // Mode in bits 8-9, speaker in bits 10-20 and listener in bits 21-31, which fills the
            // word.
            out.push_back((op == "say" ? Cmd(EvSay) : Cmd(EvSayTitled)) | c << 8 | (a & 0x7FF) << 10 |
                          (b & 0x7FF) << 21);
            // The texts follow one another with no lengths or offsets. Each ends in a zero byte
            // and fills whole words, so the next one starts on a word boundary.
            for (size_t i = 0; i < texts; ++i) {
                if (!Text(t[4 + i], out)) {
                    return false;
                }
            }
            return true;
        }
        if (op == "narrate" || op == "text") {
            if (!Args(line, 2) || !Int(t[1], 0, 3, c)) {
                return false;
            }
            out.push_back((op == "narrate" ? Cmd(EvNarrate) : Cmd(EvText)) | c << 8);
            return Text(t[2], out);
        }
        if (op == "choose") {
            // The number of choices is stored in 8 bits, so one command takes 1 to 255 texts; the
            // size tested here also counts the command name.
            if (t.size() < 2 || t.size() > 256) {
                return Fail("\"choose TEXT...\"");
            }
            out.push_back(Cmd(EvChoose) | uint32_t(t.size() - 1) << 8);
            for (size_t i = 1; i < t.size(); ++i) {
                if (!Text(t[i], out)) {
                    return false;
                }
            }
            return true;
        }
        if (op == "expand") {
            if (!Args(line, 2) || !Int(t[1], 0, 255, c)) {
                return false;
            }
            out.push_back(Cmd(EvExpandText) | c << 8);
            return Text(t[2], out);
        }
        if (op == "wait") {
            // A signed 24-bit value. The mask below keeps the sign bits of a negative one off the
            // command code's side of the word and within its field: "wait -1" stores 0xFFFFFF.
            if (!Args(line, 1) || !Int(t[1], -(1 << 23), (1 << 23) - 1, c)) {
                return false;
            }
            out.push_back(Cmd(EvWait) | (c & 0xFFFFFF) << 8);
            return true;
        }
        struct Simple {
            const char* name;
            uint32_t code;
        };
        // Commands without values, whose whole output is the command word itself. A new one needs
        // only a row here.
        static constexpr Simple kSimple[] = {{"waitscene", Cmd(EvWaitScene)},
                                             {"close", Cmd(EvCloseMessage)},
                                             {"endevent", Cmd(EvEndEvent)},
                                             {"listclear", Cmd(EvListClear)},
                                             {"formcoalition", Cmd(EvFormCoalition)},
                                             {"clearcoalition", Cmd(EvClearCoalition)},
                                             {"reduceceasefires", Cmd(EvReduceCeaseFires)},
                                             {"backgroundoff", Cmd(EvBackgroundOff)},
                                             {"choosekingdom", Cmd(EvChooseKingdom)}};
        for (const Simple& s : kSimple) {
            if (op == s.name) {
                if (!Args(line, 0)) {
                    return false;
                }
                out.push_back(s.code);
                return true;
            }
        }
        // Commands of one word with small unsigned fields: name, opcode, then (shift, width, kind)
        // per value. Kinds: 0 number, 1 person, 2 place (city, force, district), 3 letter (+65),
        // 4 city field (+2), 5 signed number.
        struct Field {
            int shift, width, kind;
        };
        // One row of the table below. Fields past count are zero and are not read.
        struct Packed {
            const char* name;
            uint32_t code;
            int count;
            Field fields[3];
        };
        // The fields of a row are OR-ed together, so their bit ranges must not overlap: "move"
        // uses bits 8-18, 19-22 and 23-26. The table is searched after the branches above, so a
        // name handled there would not reach its row here.
        static constexpr Packed kPacked[] = {
            {"skipbar", Cmd(EvShowSkipBar), 1, {{8, 1, 0}}},
            {"bgm", Cmd(EvBgm), 1, {{8, 6, 0}}},
            {"branch", Cmd(EvBgmBranch), 1, {{8, 20, 5}}},
            {"sound", Cmd(EvSound), 1, {{8, 9, 0}}},
            {"soundstop", Cmd(EvSoundStop), 1, {{8, 9, 0}}},
            {"soundwait", Cmd(EvSoundWait), 1, {{8, 9, 0}}},
            {"layout", Cmd(EvPortraitLayout), 1, {{8, 8, 5}}},
            {"portrait", Cmd(EvPortraitShow), 2, {{8, 11, 1}, {19, 4, 0}}},
            {"move", Cmd(EvPortraitMove), 3, {{8, 11, 1}, {19, 4, 0}, {23, 4, 0}}},
            {"hold", Cmd(EvPortraitHold), 2, {{8, 11, 1}, {19, 1, 0}}},
            {"hide", Cmd(EvPortraitHide), 1, {{8, 11, 1}}},
            {"stopportrait", Cmd(EvPortraitStop), 1, {{8, 11, 1}}},
            {"hidepicture", Cmd(EvPictureHide), 1, {{8, 16, 5}}},
            {"background", Cmd(EvBackground), 1, {{8, 16, 0}}},
            {"effect", Cmd(EvEffect), 1, {{8, 16, 3}}},
            {"effectend", Cmd(EvEffectEnd), 1, {{8, 16, 3}}},
            {"mapcity", Cmd(EvMapCityForce), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"mapclear", Cmd(EvMapCityClear), 1, {{8, 8, 2}}},
            {"maplabel", Cmd(EvMapLabel), 2, {{8, 16, 4}, {24, 1, 0}}},
            {"mapunlabel", Cmd(EvMapLabelRemove), 1, {{8, 16, 4}}},
            {"listcut", Cmd(EvListCut), 2, {{8, 2, 0}, {10, 22, 0}}},
            {"listsave", Cmd(EvListSave), 1, {{8, 2, 0}}},
            {"listget", Cmd(EvListGet), 2, {{8, 8, 0}, {16, 4, 0}}},
            {"listfront", Cmd(EvListPushFront), 1, {{16, 8, 0}}},
            {"listback", Cmd(EvListPushBack), 1, {{16, 8, 0}}},
            {"kill", Cmd(EvKillPerson), 2, {{8, 11, 1}, {19, 11, 1}}},
            {"release", Cmd(EvReleasePerson), 2, {{8, 11, 1}, {19, 8, 2}}},
            {"marry", Cmd(EvMarry), 2, {{8, 11, 1}, {19, 11, 1}}},
            {"tocity", Cmd(EvPersonToCity), 2, {{8, 11, 1}, {19, 8, 2}}},
            {"capture", Cmd(EvCapturePerson), 2, {{8, 11, 1}, {19, 8, 2}}},
            {"undiscover", Cmd(EvSetUndiscovered), 1, {{8, 11, 1}}},
            {"targetforce", Cmd(EvTargetForce), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"assigncity", Cmd(EvAssignCity), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"absorb", Cmd(EvAbsorbForce), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"ceasefire", Cmd(EvCeaseFire), 3, {{8, 8, 2}, {16, 8, 2}, {24, 8, 0}}},
            {"alliance", Cmd(EvAlliance), 3, {{8, 8, 2}, {16, 8, 2}, {24, 8, 0}}},
            {"impression", Cmd(EvSetImpression), 3, {{8, 8, 2}, {16, 8, 2}, {24, 8, 0}}},
            {"playerforce", Cmd(EvSetPlayerForce), 1, {{8, 8, 2}}},
            {"getceasefire", Cmd(EvGetCeaseFire), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"getalliance", Cmd(EvGetAlliance), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"getimpression", Cmd(EvGetImpression), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"countcities", Cmd(EvCountCities), 1, {{8, 8, 2}}},
            {"testcoalition", Cmd(EvTestCoalition), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"coalitionmember", Cmd(EvCoalitionMember), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"addtarget", Cmd(EvAddTargetCity), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"cleartargets", Cmd(EvClearTargets), 1, {{8, 8, 2}}},
            {"resettargets", Cmd(EvResetTargets), 1, {{8, 8, 2}}},
            {"randomkingdom", Cmd(EvRandomKingdom), 1, {{8, 8, 2}}},
            {"testkingdom", Cmd(EvTestKingdom), 1, {{8, 8, 0}}},
            {"setemperor", Cmd(EvSetEmperor), 1, {{8, 11, 1}}},
            {"movecity", Cmd(EvMoveCity), 2, {{8, 8, 2}, {16, 8, 2}}},
            {"emptycity", Cmd(EvEmptyCity), 1, {{8, 8, 2}}},
            {"clearfacilities", Cmd(EvClearFacilities), 1, {{8, 8, 2}}},
            {"runmoveai", Cmd(EvRunMoveAi), 1, {{8, 8, 2}}},
        };
        for (const Packed& p : kPacked) {
            if (op != p.name) {
                continue;
            }
            if (!Args(line, size_t(p.count))) {
                return false;
            }
            uint32_t word = p.code;
            for (int i = 0; i < p.count; ++i) {
                const Field& f = p.fields[i];
                uint32_t v = 0;
                // The largest value the field can hold, also used as its mask: 255 for 8 bits,
                // 2047 for 11 bits.
                const int64_t max = f.width >= 32 ? 0xFFFFFFFFll : (1ll << f.width) - 1;
                switch (f.kind) {
                case 1:
                    if (!PersonRef(t[1 + i], v)) {
                        return false;
                    }
                    break;
                case 2:
                    if (!PlaceRef(t[1 + i], v)) {
                        return false;
                    }
                    break;
                case 3:
                case 4:
                    // City fields take 0-39 and are stored as 2-41; letter fields take 0-17 and
                    // are stored as 65-82, the letters A to R. The word "all" has its own code
                    // outside the city range and gets no offset.
                    if (f.kind == 4 && t[1 + i] == "all") {
                        v = 64; // every marker
                    } else if (!Int(t[1 + i], 0, f.kind == 3 ? 17 : 39, v)) {
                        return false;
                    } else {
                        v += f.kind == 3 ? 65 : 2; // stored as readable characters
                    }
                    break;
                case 5:
                    // Splits the field's range around zero: 8 bits give -128 to 127, 20 bits give
                    // -524288 to 524287.
                    if (!Int(t[1 + i], -(max + 1) / 2, max / 2, v)) {
                        return false;
                    }
                    break;
                default:
                    if (!Int(t[1 + i], 0, max, v)) {
                        return false;
                    }
                }
                // Catches references that are too large, since Ref has no upper limit: "mapclear
                // 300" would otherwise be stored as city 44. Signed fields are left out because a
                // negative value has bits set above its field; their range was checked already.
                if (int64_t(v & uint32_t(max)) != int64_t(v) && f.kind != 5) {
                    return Fail("a value does not fit its field: " + t[1 + i]);
                }
                word |= (v & uint32_t(max)) << f.shift;
            }
            out.push_back(word);
            return true;
        }
        // Two-word commands.
        if (op == "soundat") {
            // The sound number is 9 bits wide as in "sound". The second value is signed and needs
            // 20 bits, so it gets a word of its own.
            if (!Args(line, 2) || !Int(t[1], 0, 511, a) || !Int(t[2], -(1 << 19), (1 << 19) - 1, b)) {
                return false;
            }
            out.insert(out.end(), {Cmd(EvSoundAt) | a << 8, b & 0xFFFFF});
            return true;
        }
        if (op == "picture" || op == "itempicture") {
            if (!Args(line, 3) || !Int(t[1], 0, 0x7FFF, a) || !Int(t[2], 0, 0xFFFF, b) || !Int(t[3], 0, 15, c)) {
                return false;
            }
            // The two commands share their arguments but not their second word: the last value
            // starts at bit 16 for "picture" and at bit 10 for "itempicture".
            if (op == "picture") {
                out.insert(out.end(), {Cmd(EvPictureShow) | a << 8, b | c << 16});
            } else {
                out.insert(out.end(), {Cmd(EvItemPicture) | a << 8, (b & 0x3FF) | c << 10});
            }
            return true;
        }
        if (op == "shake") {
            if (!Args(line, 3) || !PersonRef(t[1], a) || !Int(t[2], 0, 0xFFFF, b) || !Int(t[3], 0, 0xFFFF, c)) {
                return false;
            }
            // The two 16-bit values share the second word, the first of them in the low half.
            out.insert(out.end(), {Cmd(EvPortraitShake) | (a & 0x7FF) << 8, b | c << 16});
            return true;
        }
        if (op == "effectat") {
            if (!Args(line, 2) || !Int(t[1], 0, 17, a) || !PersonRef(t[2], b)) {
                return false;
            }
            // The effect number gets the same offset of 65 as in the table's letter fields, so
            // effect 2 is stored as 67. The person does not fit beside it and takes the second
            // word.
            out.insert(out.end(), {Cmd(EvEffectAt) | (a + 65) << 8, b & 0x7FF});
            return true;
        }
        if (op == "moveperson") {
            if (!Args(line, 3) || !PersonRef(t[1], a) || !PlaceRef(t[2], b) || !PlaceRef(t[3], c)) {
                return false;
            }
            // Person in bits 8-18 and the first place in bits 19-26; the second place goes alone
            // into the next word.
            out.insert(out.end(), {Cmd(EvMovePerson) | (a & 0x7FF) << 8 | (b & 0xFF) << 19, c & 0xFF});
            return true;
        }
        if (op == "newforce") {
            // The last three values are variable numbers, not amounts, as the usage text shows.
            // That is why each is limited to 255 and has one byte of the second word, above the
            // force's byte.
            uint32_t force = 0, gold = 0, food = 0, troops = 0;
            if (!Args(line, 6) || !PersonRef(t[1], a) || !PlaceRef(t[2], b) || !PlaceRef(t[3], force) ||
                !Int(t[4], 0, 255, gold) || !Int(t[5], 0, 255, food) || !Int(t[6], 0, 255, troops)) {
                return m_error.empty() ? Fail("\"newforce PERSON CITY FORCE GOLDVAR FOODVAR TROOPSVAR\"") : false;
            }
            out.insert(out.end(), {Cmd(EvNewForce) | (a & 0x7FF) << 8 | (b & 0xFF) << 19,
                                   (force & 0xFF) | gold << 8 | food << 16 | troops << 24});
            return true;
        }
        if (op == "moveitem") {
            if (!Args(line, 4) || !Int(t[1], 0, 1023, a) || !PlaceRef(t[2], b) || !PersonRef(t[3], c) ||
                !Int(t[4], 0, 255, d)) {
                return false;
            }
            // The first value takes bits 8-17, so the place starts at bit 18 here rather than at
            // 19. In the second word the last value starts at bit 19, with bits 11-18 left zero
            // after the person.
            out.insert(out.end(), {Cmd(EvMoveItem) | a << 8 | (b & 0xFF) << 18, (c & 0x7FF) | d << 19});
            return true;
        }
        if (op == "format") {
            uint32_t p[4];
            int64_t id = 0;
            // The message id is read without a range check and its low 16 bits are stored.
            if (!Args(line, 6) || !Int(t[1], 0, 255, a) || !Number(t[2], id) || !PersonRef(t[3], p[0]) ||
                !PersonRef(t[4], p[1]) || !PersonRef(t[5], p[2]) || !PersonRef(t[6], p[3])) {
                return m_error.empty() ? Fail("\"format S ID P1 P2 P3 P4\"") : false;
            }
            // The four persons are packed two to a word, at bits 0 and 11.
            out.insert(out.end(), {Cmd(EvFormatMessage) | a << 8 | (uint32_t(id) & 0xFFFF) << 16,
                                   (p[0] & 0x7FF) | (p[1] & 0x7FF) << 11, (p[2] & 0x7FF) | (p[3] & 0x7FF) << 11});
            return true;
        }
        if (op == "recollection") {
            uint32_t s1 = 0, s2 = 0, s3 = 0, flag = 0, var = 0, kind = 0, f = 0, city = 0, person = 0;
            if (!Args(line, 9) || !Int(t[1], -32768, 32767, kind) || !PlaceRef(t[2], f) || !PlaceRef(t[3], city) ||
                !PersonRef(t[4], person) || !Int(t[5], 0, 1, flag) || !Int(t[6], 0, 255, var) ||
                !Int(t[7], 0, 255, s1) || !Int(t[8], 0, 255, s2) || !Int(t[9], 0, 255, s3)) {
                return false;
            }
            // Three words: the signed 16-bit kind and the force; then city, person, the one-bit
            // flag at bit 19 and the variable number from bit 20; then the three remaining byte
            // values.
            out.insert(out.end(),
                       {Cmd(EvAddRecollection) | (kind & 0xFFFF) << 8 | (f & 0xFF) << 24,
                        (city & 0xFF) | (person & 0x7FF) << 8 | flag << 19 | var << 20, s1 | s2 << 8 | s3 << 16});
            return true;
        }
        // Lists: CMP REF TEMPLATE after the kind.
        if (op == "listall" || op == "listkeep" || op == "listdrop" || op == "listfind") {
            // Only "listall" has a KIND value, which moves the other arguments one token on. The
            // other three commands store kind 0.
            const size_t from = op == "listall" ? 2 : 1;
            // The index is the stored comparison code. Code 6 has no spelling, and its empty entry
            // holds the place so that "any" stays 7.
            static const char* kCmp[] = {"==", "!=", "<", "<=", ">=", ">", "", "any"};
            uint32_t kind = 0;
            if (t.size() != from + 3 || (op == "listall" && !Int(t[1], 0, 255, kind))) {
                return m_error.empty() ? Fail("\"" + op + " [KIND] CMP REF TEMPLATE\"") : false;
            }
            int cmp = -1;
            for (int i = 0; i < 8; ++i) {
                if (t[from] == kCmp[i] && kCmp[i][0] != '\0') {
                    cmp = i;
                }
            }
            if (cmp < 0) {
                return Fail("not a comparison: " + t[from]);
            }
            if (!Operand(t[from + 1], a) || !Operand(t[from + 2], b)) {
                return false;
            }
            const uint32_t code = op == "listall"    ? Cmd(EvListAll)
                                  : op == "listkeep" ? Cmd(EvListKeep)
                                  : op == "listdrop" ? Cmd(EvListDrop)
                                                     : Cmd(EvListFind);
            // The second word equals the number of words in the command, 4, while the comparison
            // goes into the head from bit 16.
            out.insert(out.end(), {code | kind << 8 | uint32_t(cmp) << 16, 4u, a, b});
            return true;
        }
        if (op == "listorder") {
            if (t.size() < 3 || t.size() > 4 || !Int(t[1], 0, 3, a) || !Int(t[2], 0, 1, b)) {
                return m_error.empty() ? Fail("\"listorder FORM DIR [TEMPLATE]\"") : false;
            }
            // The template is optional, so the length stored from bit 11 is 1 or 2 and tells
            // whether an operand word follows.
            const bool withTemplate = t.size() == 4;
            if (withTemplate && !Operand(t[3], c)) {
                return false;
            }
            out.push_back(Cmd(EvListOrder) | a << 8 | b << 10 | uint32_t(withTemplate ? 2 : 1) << 11);
            if (withTemplate) {
                out.push_back(c);
            }
            return true;
        }
        // Reached when no branch or table row has matched, so misspelled commands stop the build
        // instead of being skipped.
        return Fail("unknown command: " + op);
    }

    std::vector<Line>& m_lines;
    // Index of the next line to read, owned by the caller and moved on by all nesting levels.
    size_t& m_at;
    std::string& m_error;
    // True when the quoted texts are already Shift-JIS and must not be converted from UTF-8.
    bool m_sjisSource;
};

// Appends a word in little-endian order whatever the byte order of the machine that runs the
// builder.
void PutWord(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    host::WriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Splits the source into token lines and leaves out those with no tokens, so code that takes a
// line from the list may read tokens[0] without a test. The count still includes the dropped
// lines, so messages match what an editor shows.
bool SplitLines(const std::string& text, std::vector<Line>& lines, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        Line line;
        if (!Tokenize(raw, number, line, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        if (!line.tokens.empty()) {
            lines.push_back(line);
        }
    }
    return true;
}

// Reads a "key=value" token. It gives false both when the key is another one and when no number
// can be read, so the caller can try one key after the other in a chain.
bool KeyValue(const std::string& token, const char* key, int64_t& value)
{
    const std::string prefix = std::string(key) + "=";
    if (token.rfind(prefix, 0) != 0) {
        return false;
    }
    try {
        value = std::stoll(token.substr(prefix.size()), nullptr, 0);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Lays out the header file: a fixed part with a count and offset per trigger type, the list of
// flag numbers, then the records grouped by trigger. The trigger of each record is used as an
// array index, so it must lie in 0 to kEventTriggerTypes - 1. Records of one trigger keep the
// order they are given in.
std::vector<uint8_t> BuildEventHeader(uint32_t id, const std::vector<EventRecordSource>& records,
                                      const std::vector<uint32_t>& numbers, uint32_t highestNumber,
                                      uint32_t highestFlagA, uint32_t highestChapter)
{
    std::vector<uint8_t> sections[kEventTriggerTypes];
    uint32_t counts[kEventTriggerTypes] = {};
    for (const EventRecordSource& r : records) {
        std::vector<uint8_t>& s = sections[r.trigger];
        // The record's size in words, with 4 for the 16-byte head. A record whose three blocks are
        // empty has one end word for each, so 7 words.
        const uint32_t words = uint32_t(4 + r.condition.size() + r.second.size() + r.result.size());
        uint8_t head[16];
        host::WriteLE16(head, words);
        host::WriteLE16(head + 2, r.flags);
        host::WriteLE32(head + 4, r.scriptIndex);
        host::WriteLE32(head + 8, r.flagIndex);
        host::WriteLE32(head + 12, r.chapter);
        s.insert(s.end(), head, head + 16);
        // The order is fixed and no separate lengths are stored: only the end word of each block
        // tells where the next one starts.
        for (const auto* block : {&r.condition, &r.second, &r.result}) {
            for (uint32_t w : *block) {
                PutWord(s, w);
            }
        }
        ++counts[r.trigger];
    }
    std::vector<uint8_t> out;
    out.insert(out.end(), {'S', 'C', 'E', 'V'});
    PutWord(out, 1); // format revision, not read
    PutWord(out, id);
    PutWord(out, 0);
    PutWord(out, highestNumber);
    PutWord(out, highestFlagA);
    PutWord(out, highestChapter);
    // Offsets count from the start of the file. kEventHeaderFixedBytes must match the bytes
    // written before the number list, or each offset would be wrong by the difference.
    uint32_t offset = uint32_t(kEventHeaderFixedBytes + 4 * numbers.size());
    for (int k = 0; k < kEventTriggerTypes; ++k) {
        // A trigger without records gets count 0 and the same offset as the section after it.
        PutWord(out, counts[k]);
        PutWord(out, offset);
        offset += uint32_t(sections[k].size());
    }
    PutWord(out, 0);      // byte 100, not read
    // After the loop the running offset has passed the last section, so it is the file's size.
    PutWord(out, offset); // total size
    PutWord(out, uint32_t(numbers.size()));
    for (uint32_t n : numbers) {
        PutWord(out, n);
    }
    // Must go through the sections in the same order as the offset loop above.
    for (const auto& s : sections) {
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

// Lays out the script file: a plain 16-byte head, a table of offsets, then the blocks. The table
// is scrambled with the file's id and each block with the id plus its index, so a block's position
// decides how it is scrambled and blocks cannot be swapped afterwards.
std::vector<uint8_t> BuildEventScripts(uint32_t id, const std::vector<std::vector<uint32_t>>& blocks)
{
    std::vector<uint8_t> out;
    out.insert(out.end(), {'S', 'C', 'E', 'S'});
    PutWord(out, 1);
    PutWord(out, id);
    PutWord(out, uint32_t(blocks.size()));
    std::vector<uint8_t> table;
    // The table has one entry more than there are blocks; the last gives the end of the file, so a
    // block's size is the next offset minus its own. Two blocks of 3 and 5 words give a table of
    // 28, 40 and 60.
    uint32_t offset = uint32_t(16 + 4 * (blocks.size() + 1));
    for (const auto& b : blocks) {
        PutWord(table, offset);
        offset += uint32_t(4 * b.size());
    }
    PutWord(table, offset);
    // Done after the table is complete, since the offsets are built from plain values. Scrambling
    // works in place, so the sizes behind those offsets do not change.
    ScrambleBuffer(uint32_t(table.size()), table.data(), id);
    out.insert(out.end(), table.begin(), table.end());
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : blocks[i]) {
            PutWord(bytes, w);
        }
        ScrambleBuffer(uint32_t(bytes.size()), bytes.data(), id + uint32_t(i));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Compiles the statements of a single block without the "file" and "event" lines around it.
bool CompileEventBlock(const std::string& text, std::vector<uint32_t>& words, std::string& error, bool sjisSource)
{
    std::vector<Line> lines;
    // Adds the closer that Block needs. The line break in front keeps it on a line of its own when
    // the text ends without one or ends in a comment.
    if (!SplitLines(text + "\nend\n", lines, error)) {
        return false;
    }
    size_t at = 0;
    words.clear();
    // Has to be empty before compiling, because Statement takes a non-empty error as one already
    // reported.
    error.clear();
    return BlockCompiler(lines, at, error, sjisSource).Block(words, "end");
}

// Compiles a whole source: a "file" line, then events, each a settings line followed by its four
// blocks. The id and name in out are set as soon as "file" is read, the two images only at the
// end, so after a failure out may be partly filled.
bool CompileEventSource(const std::string& text, const std::string& sourceName, EventFileImage& out, std::string& error,
                        bool sjisSource)
{
    std::vector<Line> lines;
    if (!SplitLines(text, lines, error)) {
        error = sourceName + ": " + error;
        return false;
    }
    const auto fail = [&](int line, const std::string& what) {
        error = sourceName + ": line " + std::to_string(line) + ": " + what;
        return false;
    };
    bool haveFile = false;
    std::vector<EventRecordSource> records;
    std::vector<std::vector<uint32_t>> scripts;
    std::vector<uint32_t> numbers;
    uint32_t highest = 0, highestChapter = 0;
    size_t at = 0;
    while (at < lines.size()) {
        // Takes the line and moves on, so that when an event's blocks follow, the position is
        // already at the first of them.
        const Line& line = lines[at++];
        const std::vector<std::string>& t = line.tokens;
        if (t[0] == "file") {
            const int64_t id = t.size() == 2 ? ParseEventFileName(t[1].c_str()) : -1;
            char name[16];
            // Turns the id back into a name and compares, so only the exact standard spelling is
            // accepted and the id inside the files agrees with their name.
            if (id < 0 || !MakeEventFileName(uint32_t(id), name) || name != t[1]) {
                return fail(line.number, "\"file\" takes the file's name, such as ECF00000");
            }
            out.id = uint32_t(id);
            out.baseName = name;
            haveFile = true;
            continue;
        }
        if (t[0] != "event" || !haveFile) {
            return fail(line.number, haveFile ? "\"event\" expected" : "\"file\" comes first");
        }
        EventRecordSource record;
        // Settings may come in any order. A known key with a value out of range matches none of
        // the branches and ends in the same error as an unknown one.
        for (size_t i = 1; i < t.size(); ++i) {
            int64_t v = 0;
            if (KeyValue(t[i], "trigger", v) && v >= 0 && v < kEventTriggerTypes) {
                record.trigger = int(v);
            } else if (KeyValue(t[i], "flag", v) && v >= 0 && v < 0xFFFFFF) {
                record.flagIndex = uint32_t(v);
            } else if (KeyValue(t[i], "chapter", v) && v >= 0 && v < 0x10000) {
                record.chapter = uint32_t(v);
            } else if (t[i] == "again") {
                record.flags |= 1; // the flag stays clear: the event can run again
            } else if (t[i] == "alone") {
                record.flags |= 2; // only when no earlier event of the run ran
            } else {
                return fail(line.number, "unknown event setting: " + t[i]);
            }
        }
        std::vector<uint32_t>* parts[4] = {&record.condition, &record.second, &record.result, nullptr};
        std::vector<uint32_t> script;
        parts[3] = &script;
        static const char* kParts[] = {"condition", "second", "result", "script"};
        // All four parts must be present and in this order, each with its own "end". A part with
        // nothing in it still gives a block of one end word.
        for (int p = 0; p < 4; ++p) {
            if (at >= lines.size() || lines[at].tokens.size() != 1 || lines[at].tokens[0] != kParts[p]) {
                // At the end of the source there is no line to name, so the event's own line is
                // given.
                return fail(at < lines.size() ? lines[at].number : line.number,
                            std::string("\"") + kParts[p] + "\" expected");
            }
            ++at;
            // A new, empty string for each part, as BlockCompiler expects.
            std::string blockError;
            if (!BlockCompiler(lines, at, blockError, sjisSource).Block(*parts[p], "end")) {
                error = sourceName + ": " + blockError;
                return false;
            }
        }
        // Taken before the push, so it is the index of this event's script. The record keeps it
        // when the records are sorted below, while the scripts stay in source order.
        record.scriptIndex = uint32_t(scripts.size());
        scripts.push_back(script);
        if (record.flagIndex != 0xFFFFFF) {
            // Each flag may belong to one event of the file only. Events without a flag skip this
            // and are not listed in the numbers.
            if (std::find(numbers.begin(), numbers.end(), record.flagIndex) != numbers.end()) {
                return fail(line.number, "flag " + std::to_string(record.flagIndex) + " given twice");
            }
            numbers.push_back(record.flagIndex);
            highest = std::max(highest, record.flagIndex);
        }
        highestChapter = std::max(highestChapter, record.chapter);
        records.push_back(record);
    }
    // Reached by a source that is empty or holds only comments. A "file" line with no events after
    // it is accepted and gives files without records.
    if (!haveFile) {
        error = sourceName + ": no \"file\" line";
        return false;
    }
    // Stable, so events with the same trigger keep their source order.
    std::stable_sort(records.begin(), records.end(),
                     [](const EventRecordSource& a, const EventRecordSource& b) { return a.trigger < b.trigger; });
    out.header = BuildEventHeader(out.id, records, numbers, highest, 0, highestChapter);
    out.scripts = BuildEventScripts(out.id, scripts);
    return true;
}

bool MakeEventFiles(const std::string& sourceDir, std::map<std::string, std::vector<uint8_t>>& files,
                    std::string& error)
{
    const fs::path dir = fs::path(sourceDir) / "events";
    std::error_code ec;
    // Having no events folder is not an error; the data set is then made without event files.
    if (!fs::is_directory(dir, ec)) {
        return true;
    }
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".evs") {
            sources.push_back(entry.path());
        }
    }
    // The order of a directory listing is unspecified. Sorting makes the run, and which error
    // comes first, the same on each machine.
    std::sort(sources.begin(), sources.end());
    for (const fs::path& path : sources) {
        // Binary keeps the bytes as they are in the file; Tokenize deals with the carriage
        // returns.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EventFileImage image;
        if (!CompileEventSource(text.str(), "events/" + path.filename().string(), image, error)) {
            return false;
        }
        const std::string base = "event/" + image.baseName;
        // Two sources may have different file names and still give the same name in their "file"
        // line. Without this test the later one would silently replace the earlier. The header's
        // key is enough, as both files are added together.
        if (files.count(base + ".SEH") != 0) {
            error = "events/" + path.filename().string() + ": " + image.baseName + " is made twice";
            return false;
        }
        files[base + ".SEH"] = image.header;
        files[base + ".SES"] = image.scripts;
    }
    return true;
}

} // namespace qvtool
