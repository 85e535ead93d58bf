/*
 * Turns message sources into byte code and packs that into file images. CompileMessageSource
 * splits a source into bodies by id, CompileMessageText copies a body's text and hands every
 * {command} to CompileCommand, and that one uses CExprParser for conditions and values.
 * BuildMessageFiles then groups the entries by file, lays each group out as an offset table and
 * wraps it in a container. Errors travel back as false plus a message, and an output buffer may by
 * then hold part of the code, so callers must drop it on failure.
 */
#include "tools/msgc/msgc.h"

#include <cctype>
#include <cstring>

#include "host/bytes.h"
#include "ovgl/packed_decoder.h"

namespace msgc {
namespace {

constexpr uint8_t kCall = 0x01;
constexpr uint8_t kValue = 0x02;
constexpr uint8_t kOperator = 0x03;
constexpr uint8_t kRelation = 0x04;
constexpr uint8_t kStatement = 0x05;
constexpr uint8_t kLogic = 0x06;
constexpr uint8_t kEsc = 0x1B;
// With file ids up to 29 the highest usable message id is 149,999: 149,999 / 5000 = 29.
constexpr int kIdsPerFile = 5000;
constexpr int kMaxFileId = 29;
// The game reads at most this much of a message file; anything past it would be lost unseen.
constexpr size_t kMaxFileBytes = 524'288;

struct ObjectKind {
    const char* name;
    int base;
};

// The byte for an object is its base plus the single digit after the name, so person3 is 13 and
// item9 is 99. Bases lie ten apart to leave room for the digits 0-9.
constexpr ObjectKind kObjectKinds[] = {
    {"person", 10}, {"force", 20},  {"district", 30}, {"city", 40}, {"army", 50},
    {"unit", 60},   {"hisaku", 70}, {"tech", 80},     {"item", 90},
};

// Recursive-descent reader of one command's expression text.
class CExprParser {
public:
    CExprParser(std::string_view text, ByteCode& out) : m_text(text), m_out(out) {}

    // Emits operands and operators in source order, with no precedence between && and ||; the byte
    // code carries no grouping. "num0<3&&num1" becomes 02 82, 04 '<', '3', 06 '&', 02 83.
    bool Condition()
    {
        if (!Comparison()) {
            return false;
        }
        for (;;) {
            SkipSpace();
            if (Take("&&")) {
                Emit(kLogic, '&');
            } else if (Take("||")) {
                Emit(kLogic, '|');
            } else {
                return true;
            }
            if (!Comparison()) {
                return false;
            }
        }
    }

    // Writes a flat infix chain without ranking * above +: "num0+5" becomes 02 82, 03 '+', '5'.
    bool Expression()
    {
        if (!Operand()) {
            return false;
        }
        for (;;) {
            SkipSpace();
            if (AtEnd()) {
                return true;
            }
            char c = m_text[m_pos];
            // Any other character ends the expression without an error. The caller decides whether
            // it fits: Comparison looks for a relation, FunctionArgs for a comma or parenthesis,
            // and Finished rejects what is left over.
            if (c != '+' && c != '-' && c != '*' && c != '/' && c != '%') {
                return true;
            }
            // "%" directly followed by a digit would read as a number operand, so it is always
            // the remainder operator here.
            ++m_pos;
            Emit(kOperator, uint8_t(c));
            if (!Operand()) {
                return false;
            }
        }
    }

    bool Finished()
    {
        SkipSpace();
        return AtEnd();
    }
    // Looks at the first byte of the output buffer, so it speaks for this expression only if the
    // buffer was empty when the parser was made.
    bool StartsWithPlaceholder() const { return !m_out.empty() && m_out[0] == kValue; }
    const std::string& Error() const { return m_error; }

private:
    bool Comparison()
    {
        if (!Expression()) {
            return false;
        }
        SkipSpace();
        // The two-character relations are tried before "<" and ">"; otherwise "<=" would be taken
        // as "<" and the "=" would fail as an operand. One relation is read per comparison, so in
        // "num0<3<5" the second "<" is left over and the command is refused.
        uint8_t rel = 0;
        if (Take("!=")) {
            rel = '!';
        } else if (Take("<=")) {
            rel = '{';
        } else if (Take(">=")) {
            rel = '}';
        } else if (Take("==")) {
            rel = '=';
        } else if (Take("<")) {
            rel = '<';
        } else if (Take(">")) {
            rel = '>';
        }
        if (rel == 0) {
            return true;
        }
        Emit(kRelation, rel);
        return Expression();
    }

    bool Operand()
    {
        SkipSpace();
        if (AtEnd()) {
            return Fail("operand expected");
        }
        // Numbers stay decimal text in the byte code, leading zeros included. Eleven digits pass,
        // twelve fail.
        if (std::isdigit(uint8_t(m_text[m_pos]))) {
            size_t start = m_pos;
            while (!AtEnd() && std::isdigit(uint8_t(m_text[m_pos]))) {
                ++m_pos;
            }
            if (m_pos - start > 11) {
                return Fail("number longer than 11 digits");
            }
            for (size_t i = start; i < m_pos; ++i) {
                m_out.push_back(uint8_t(m_text[i]));
            }
            return true;
        }
        // Caught here for a clear message; Word would return an empty string for "(" and the error
        // would be an unknown operand without a name.
        if (Take("(")) {
            return Fail("parentheses are not part of the byte code");
        }
        std::string word = Word();
        for (const ObjectKind& kind : kObjectKinds) {
            size_t n = std::strlen(kind.name);
            // Exactly one digit must follow the name, so person10 matches nothing and ends as an
            // unknown operand. Base 10 identifies the person kind, the one that accepts
            // skill(...).
            if (word.size() == n + 1 && word.compare(0, n, kind.name) == 0 && std::isdigit(uint8_t(word[n]))) {
                return ObjectOperand(kind.base + (word[n] - '0'), kind.base == 10);
            }
        }
        if (word.size() == 4 && word.compare(0, 3, "num") == 0 && std::isdigit(uint8_t(word[3]))) {
            // num3 gives 133 and, below, str3 gives 143.
            Emit(kValue, uint8_t(130 + (word[3] - '0')));
            return true;
        }
        if (word.size() == 4 && word.compare(0, 3, "str") == 0 && std::isdigit(uint8_t(word[3]))) {
            Emit(kValue, uint8_t(140 + (word[3] - '0')));
            return true;
        }
        if (word == "markup") {
            Emit(kValue, 150);
            return true;
        }
        if (word.size() >= 3 && word.compare(0, 2, "fn") == 0) {
            int n = 0;
            for (size_t i = 2; i < word.size(); ++i) {
                if (!std::isdigit(uint8_t(word[i]))) {
                    return Fail("bad function name " + word);
                }
                n = n * 10 + (word[i] - '0');
            }
            // 200 + 55 = 255 is the last value that fits the code byte.
            if (n > 55) {
                return Fail("function number above 55");
            }
            Emit(kValue, uint8_t(200 + n));
            return FunctionArgs();
        }
        if (word.size() == 4 && word.compare(0, 3, "raw") == 0) {
            return Fail("raw placeholders are written as {xHH} bytes");
        }
        return Fail("unknown operand '" + word + "'");
    }

    // person0 alone (a function's argument) or person0.FIELD / person0.skill(EXPR).
    bool ObjectOperand(int code, bool person)
    {
        // "city2" gives 02 2A (40 + 2 = 42) and "city2.7" adds the field byte, 02 2A 07. The dot
        // must touch the name: spaces are not skipped before it.
        Emit(kValue, uint8_t(code));
        if (!Take(".")) {
            return true; // an object reference, as functions take them
        }
        if (person && Take("skill(")) {
            // Code 205 takes the place of the field byte and the skill expression follows it.
            // person1.skill(num0) becomes 02 0B CD 02 82; the closing parenthesis is required in
            // the source but not emitted.
            m_out.push_back(205);
            if (!Expression()) {
                return false;
            }
            SkipSpace();
            return Take(")") || Fail("')' expected after skill");
        }
        int field = 0;
        size_t start = m_pos;
        while (!AtEnd() && std::isdigit(uint8_t(m_text[m_pos]))) {
            field = field * 10 + (m_text[m_pos] - '0');
            ++m_pos;
            // Checked after each digit, so a long run of digits stops early and the sum cannot
            // overflow.
            if (field > 255) {
                return Fail("field byte above 255");
            }
        }
        if (m_pos == start) {
            return Fail("field number expected");
        }
        m_out.push_back(uint8_t(field));
        return true;
    }

    // The argument list is optional, but empty parentheses fail because an expression must follow
    // "(". Parentheses and commas exist only in the source: fn3(num0,5) becomes 02 CB 02 82 '5'.
    // The number of arguments is not checked against the function.
    bool FunctionArgs()
    {
        SkipSpace();
        if (!Take("(")) {
            return true;
        }
        for (;;) {
            if (!Expression()) {
                return false;
            }
            SkipSpace();
            if (Take(")")) {
                return true;
            }
            if (!Take(",")) {
                return Fail("',' or ')' expected in function arguments");
            }
        }
    }

    std::string Word()
    {
        size_t start = m_pos;
        while (!AtEnd() && (std::isalnum(uint8_t(m_text[m_pos])) || m_text[m_pos] == '_')) {
            ++m_pos;
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Moves forward only on a match, so callers can try alternatives in turn. m_pos never passes
    // the end of the text, which substr needs in order not to throw; near the end it yields a
    // shorter piece that simply fails to match.
    bool Take(std::string_view s)
    {
        if (m_text.substr(m_pos, s.size()) == s) {
            m_pos += s.size();
            return true;
        }
        return false;
    }
    void SkipSpace()
    {
        while (!AtEnd() && m_text[m_pos] == ' ') {
            ++m_pos;
        }
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void Emit(uint8_t a, uint8_t b)
    {
        m_out.push_back(a);
        m_out.push_back(b);
    }
    // Keeps the first message, the one closest to the cause, and returns false so that callers can
    // write "return Fail(...)".
    bool Fail(const std::string& message)
    {
        if (m_error.empty()) {
            m_error = message;
        }
        return false;
    }

    std::string_view m_text;
    // Bytes are appended while parsing, so a failed parse leaves those already emitted in the
    // caller's buffer.
    ByteCode& m_out;
    size_t m_pos = 0;
    std::string m_error;
};

// Accepts decimal digits with spaces around them; a sign, an inner space or an empty string fails.
// The limit is tested after every digit, so for the limits used here value cannot overflow however
// long the input is. On failure value may hold a partial number.
bool ParseUnsigned(std::string_view s, long long max, long long& value)
{
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    if (s.empty()) {
        return false;
    }
    value = 0;
    for (char c : s) {
        if (!std::isdigit(uint8_t(c))) {
            return false;
        }
        value = value * 10 + (c - '0');
        if (value > max) {
            return false;
        }
    }
    return true;
}

// A statement is the byte 05 twice, then its kind: "else" gives 05 05 08.
void Statement(ByteCode& out, uint8_t kind)
{
    out.push_back(kStatement);
    out.push_back(kStatement);
    out.push_back(kind);
}

// Relations and logic are read only when condition is set. With it clear, as for return and skip,
// "num0<3" stops at "<" and is refused as unexpected text.
bool CompileExpressionInto(std::string_view text, ByteCode& out, bool condition, std::string& error)
{
    CExprParser parser(text, out);
    bool ok = condition ? parser.Condition() : parser.Expression();
    if (ok && !parser.Finished()) {
        error = "unexpected text after expression: " + std::string(text);
        return false;
    }
    if (!ok) {
        error = parser.Error();
    }
    return ok;
}

// cmd is the text between the braces, untrimmed, so "{ n}" is not the line break command. Fixed
// words and prefixes are tested first; what matches none of them is compiled as a value to insert.
bool CompileCommand(std::string_view cmd, ByteCode& out, std::string& error)
{
    auto arg = [&](std::string_view name) -> std::string_view { return cmd.substr(name.size()); };
    auto starts = [&](std::string_view name) {
        // The space after the word is part of the test, so a longer word that merely begins with
        // "if" is not taken for it. It also guarantees that arg, whose name includes that space,
        // never cuts past the end.
        return cmd.size() > name.size() && cmd.substr(0, name.size()) == name && cmd[name.size()] == ' ';
    };
    long long value = 0;
    if (cmd == "n") {
        out.push_back(0x0A);
    } else if (cmd == "t") {
        out.push_back(0x09);
    } else if (cmd == "b") {
        out.push_back(0x08);
    } else if (cmd.size() == 3 && cmd[0] == 'x' && std::isxdigit(uint8_t(cmd[1])) && std::isxdigit(uint8_t(cmd[2]))) {
        // Both characters were checked as hex digits, so stoi cannot throw. The byte goes out as
        // given, which lets a source write control codes that plain text refuses.
        out.push_back(uint8_t(std::stoi(std::string(cmd.substr(1)), nullptr, 16)));
    } else if (cmd == "else") {
        Statement(out, 8);
    } else if (cmd == "open") {
        Statement(out, 6);
    } else if (cmd == "close") {
        Statement(out, 7);
    } else if (cmd == "end") {
        Statement(out, 5);
    } else if (starts("if")) {
        Statement(out, 4);
        return CompileExpressionInto(arg("if "), out, true, error);
    } else if (starts("call") || starts("jump")) {
        bool call = cmd[0] == 'c';
        // "call " and "jump " have the same length, so one prefix serves both. The limit is what
        // two bytes hold: call 5000 becomes 01 'C' 88 13.
        if (!ParseUnsigned(arg("call "), 65535, value)) {
            error = "message id 0-65535 expected: " + std::string(cmd);
            return false;
        }
        out.push_back(kCall);
        out.push_back(call ? 'C' : 'J');
        host::AppendLE16(out, uint32_t(value));
    } else if (starts("return") || starts("skip")) {
        bool ret = cmd[0] == 'r';
        out.push_back(kCall);
        out.push_back(ret ? 'R' : 'S');
        return CompileExpressionInto(arg(ret ? "return " : "skip "), out, false, error);
    } else if (cmd == "F") {
        out.push_back(kCall);
        out.push_back('F');
    } else if (cmd == "kata") {
        out.push_back(kEsc);
        out.push_back('K');
    } else if (cmd == "hkana") {
        out.push_back(kEsc);
        out.push_back('k');
    } else if (cmd == "hira") {
        out.push_back(kEsc);
        out.push_back('H');
    } else if (starts("color")) {
        // Colour markup reaches the text through the markup placeholder (ESC "["), then digits
        // and "x" as literal text: a literal ESC would be a control code of the byte code.
        if (!ParseUnsigned(arg("color "), 99, value)) {
            error = "colour markup 0-99 expected: " + std::string(cmd);
            return false;
        }
        // The number is printed anew, so leading zeros vanish: "color 07" gives 02 96 and then
        // "7x".
        std::string markup = std::to_string(value) + "x";
        out.push_back(kValue);
        out.push_back(150);
        out.insert(out.end(), markup.begin(), markup.end());
    } else if (cmd == "/color" || cmd == "alt" || cmd == "/alt") {
        const char* tail = cmd == "/color" ? "0x" : cmd == "alt" ? "h" : "z";
        out.push_back(kValue);
        out.push_back(150);
        out.insert(out.end(), tail, tail + std::strlen(tail));
    } else if (starts("link")) {
        std::string_view digits = arg("link ");
        while (!digits.empty() && digits.front() == ' ') {
            digits.remove_prefix(1);
        }
        // The digits are copied as text and not rebuilt from value, so leading zeros survive:
        // "link 00000012" ends in those eight characters.
        if (digits.size() != 8 || !ParseUnsigned(digits, 99999999, value)) {
            error = "a link takes exactly eight digits: " + std::string(cmd);
            return false;
        }
        out.push_back(0x1C);
        out.push_back('[');
        out.push_back(0x1C);
        out.push_back('I');
        out.insert(out.end(), digits.begin(), digits.end());
    } else if (cmd == "/link") {
        out.push_back(0x1C);
        out.push_back(']');
    } else {
        // A value to insert: an expression that starts with a placeholder.
        ByteCode expr;
        CExprParser parser(cmd, expr);
        if (!parser.Expression() || !parser.Finished()) {
            error = parser.Error().empty() ? "unknown command {" + std::string(cmd) + "}"
                                           : parser.Error() + " in {" + std::string(cmd) + "}";
            return false;
        }
        if (!parser.StartsWithPlaceholder()) {
            error = "an inserted value must start with a placeholder: {" + std::string(cmd) + "}";
            return false;
        }
        out.insert(out.end(), expr.begin(), expr.end());
    }
    return true;
}

} // namespace

// Copies text bytes and replaces commands: "A{n}{{" becomes 41 0A 7B and the end statement 05 05
// 05. An empty body still yields those last three bytes.
bool CompileMessageText(std::string_view body, ByteCode& code, std::string& error)
{
    code.clear();
    size_t i = 0;
    while (i < body.size()) {
        uint8_t c = uint8_t(body[i]);
        // Must come before the brace test: the second byte of a Shift-JIS character can equal "{"
        // and would otherwise open a command.
        if (host::IsSjisLeadByte(c)) {
            if (i + 1 >= body.size()) {
                error = "text ends inside a two-byte character";
                return false;
            }
            code.push_back(c);
            code.push_back(uint8_t(body[i + 1]));
            i += 2;
            continue;
        }
        if (c == '{') {
            if (i + 1 < body.size() && body[i + 1] == '{') {
                code.push_back('{');
                i += 2;
                continue;
            }
            // The first "}" ends the command, so commands do not nest. A "}" outside a command is
            // ordinary text.
            size_t close = body.find('}', i + 1);
            if (close == std::string_view::npos) {
                error = "'{' without '}'";
                return false;
            }
            if (!CompileCommand(body.substr(i + 1, close - i - 1), code, error)) {
                return false;
            }
            i = close + 1;
            continue;
        }
        // Codes such as 01-06 and 1B steer the byte code, so a stray one in the text would be read
        // as a command. Tabs are refused as well; {t} writes one.
        if (c < 0x20) {
            error = "control byte in text; write it as {xHH}";
            return false;
        }
        code.push_back(c); // half-width kana bytes are the compressed kana of the byte code
        ++i;
    }
    Statement(code, 5);
    return true;
}

// Gathers the lines of a body until the next "@" line or the end of the source, then compiles it
// through flush. On failure entries keeps the messages finished so far.
bool CompileMessageSource(std::string_view source, std::map<int, ByteCode>& entries, std::string& error)
{
    entries.clear();
    int line = 0;
    int id = -1;
    std::string body;
    auto flush = [&]() -> bool {
        // A negative id means that no "@" line has been seen, so there is nothing to compile.
        if (id < 0) {
            return true;
        }
        ByteCode code;
        std::string err;
        if (!CompileMessageText(body, code, err)) {
            error = "message " + std::to_string(id) + ": " + err;
            return false;
        }
        entries[id] = std::move(code);
        return true;
    };
    size_t pos = 0;
    // The "<=" gives an empty source, or one ending in a line break, a last empty line, which adds
    // nothing. After the final line pos is size + 1 and the loop ends.
    while (pos <= source.size()) {
        size_t eol = source.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = source.size();
        }
        std::string_view text = source.substr(pos, eol - pos);
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        ++line;
        pos = eol + 1;
        // "#" and "@" count only as the first character of a line, also inside a body. Text that
        // must start with "#" can begin with {x23}.
        if (!text.empty() && text[0] == '#') {
            continue;
        }
        if (!text.empty() && text[0] == '@') {
            // Must run before id and body change, since flush reads both. It also stores the
            // previous entry in time for the duplicate check below.
            if (!flush()) {
                return false;
            }
            long long value = 0;
            std::string_view head = text.substr(1);
            size_t space = head.find(' ');
            // What follows the first space is ignored: "@12 greeting" is message 12. This limit
            // only keeps the number within an int; BuildMessageFiles applies the real id range.
            if (!ParseUnsigned(head.substr(0, space), 1'000'000, value)) {
                error = "line " + std::to_string(line) + ": message id expected after '@'";
                return false;
            }
            id = int(value);
            if (entries.count(id) != 0) {
                error = "line " + std::to_string(line) + ": message " + std::to_string(id) + " defined twice";
                return false;
            }
            body.clear();
            continue;
        }
        if (id < 0) {
            if (!text.empty()) {
                error = "line " + std::to_string(line) + ": text before the first '@id' line";
                return false;
            }
            continue;
        }
        // Lines are joined with nothing between them; a line break in the message comes from {n}.
        body.append(text);
    }
    return flush();
}

// Offsets count from the start of the table. With a three-byte entry 0 and an entry 2, the head
// takes 2 + 4 * 3 = 14 bytes, entry 0 starts at 14, the shared empty message at 17 and entry 2 at
// 20.
std::vector<uint8_t> BuildMessageTable(const std::map<int, ByteCode>& entriesByIndex)
{
    int count = entriesByIndex.empty() ? 0 : entriesByIndex.rbegin()->first + 1;
    std::vector<uint8_t> table(2 + 4 * size_t(count));
    host::WriteLE16(table.data(), uint32_t(count));
    // Missing entries share one empty message.
    size_t emptyAt = 0;
    bool haveEmpty = false;
    for (int e = 0; e < count; ++e) {
        auto it = entriesByIndex.find(e);
        if (it == entriesByIndex.end()) {
            if (!haveEmpty) {
                emptyAt = table.size();
                table.insert(table.end(), {kStatement, kStatement, 5});
                haveEmpty = true;
            }
            host::WriteLE32(table.data() + 2 + 4 * size_t(e), uint32_t(emptyAt));
            continue;
        }
        // The offset is the table's size before the code is appended, so it must be written first.
        // data() is fetched anew each time because insert may move the buffer.
        host::WriteLE32(table.data() + 2 + 4 * size_t(e), uint32_t(table.size()));
        table.insert(table.end(), it->second.begin(), it->second.end());
    }
    return table;
}

std::vector<uint8_t> BuildSingleEntryTable(const ByteCode& code)
{
    std::map<int, ByteCode> one;
    one[0] = code;
    return BuildMessageTable(one);
}

// The stored bytes start at 16 + 256 + 12 = 284, after the header, the symbol table and three
// big-endian words.
std::vector<uint8_t> BuildMessageContainer(const std::vector<uint8_t>& payload, bool pack)
{
    constexpr size_t kHeader = 16;
    constexpr size_t kSymbols = 256;
    constexpr size_t kTable = kHeader + kSymbols;
    std::vector<uint8_t> out(kTable + 12);
    const char tag[] = "QVUMSG";
    // Six bytes leave out the terminator; the other ten header bytes stay zero.
    std::memcpy(out.data(), tag, 6);
    for (size_t i = 0; i < kSymbols; ++i) {
        out[kHeader + i] = uint8_t(i);
    }
    std::vector<uint8_t> packed;
    if (pack && !payload.empty()) {
        packed.resize(payload.size() * 2 + 64);
        int n = ovgl::EncodePackedStream(payload.data(), uint32_t(payload.size()), out.data() + kHeader, packed.data(),
                                         uint32_t(packed.size()));
        // Packing must save at least one byte to be kept. Otherwise packed is emptied, which
        // selects the plain payload below, and the symbol table is set back to identity whatever
        // the encoder left in it.
        if (n > 0 && size_t(n) < payload.size()) {
            packed.resize(size_t(n));
        } else {
            packed.clear();
            for (size_t i = 0; i < kSymbols; ++i) {
                out[kHeader + i] = uint8_t(i);
            }
        }
    }
    const std::vector<uint8_t>& stored = packed.empty() ? payload : packed;
    // Stored size, payload size and start offset. The two sizes are equal exactly when the payload
    // is not packed.
    host::WriteBE32(out.data() + kTable, uint32_t(stored.size()));
    host::WriteBE32(out.data() + kTable + 4, uint32_t(payload.size()));
    host::WriteBE32(out.data() + kTable + 8, uint32_t(kTable + 12));
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

bool BuildMessageFiles(const std::map<int, ByteCode>& entries, std::map<int, std::vector<uint8_t>>& files,
                       std::string& error)
{
    files.clear();
    std::map<int, std::map<int, ByteCode>> byFile;
    for (const auto& [id, code] : entries) {
        // Message 12,345 goes to file 2 as entry 2,345. Negative ids need their own test because
        // -1 / 5000 is 0.
        int file = id / kIdsPerFile;
        if (id < 0 || file > kMaxFileId) {
            error = "message id " + std::to_string(id) + " lies outside the files 00-29";
            return false;
        }
        byFile[file][id % kIdsPerFile] = code;
    }
    for (const auto& [file, table] : byFile) {
        files[file] = BuildMessageContainer(BuildMessageTable(table), true);
        // The limit applies to the finished container, headers included and after packing.
        if (files[file].size() > kMaxFileBytes) {
            error = MessageFileName(file) + " would be " + std::to_string(files[file].size()) +
                    " bytes, more than the " + std::to_string(kMaxFileBytes) + " the game reads";
            // Drops the files already built, so a failure never hands back a partial set.
            files.clear();
            return false;
        }
    }
    return true;
}

// Overwrites the two digits at positions 6 and 7: 7 gives QVUMSG07.QVU. Above 99 the hundreds are
// lost.
std::string MessageFileName(int fileId)
{
    std::string name = "QVUMSG00.QVU";
    name[6] = char('0' + (fileId / 10) % 10);
    name[7] = char('0' + fileId % 10);
    return name;
}

} // namespace msgc
