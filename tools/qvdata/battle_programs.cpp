/*
 * Turns the text sources of the three expression sets into flat arrays of 32-bit words and stores
 * them as resource bytes. Each source line is cut into tokens, which gather until the parentheses
 * balance; a recursive parser then writes them in prefix order into the slot of the expression's
 * number. Once the text is read, the slots are joined in number order, each closed by an end word,
 * and checked as a whole. The first error stops the work and travels back up through the shared
 * error string.
 */
#include "tools/qvdata/battle_programs.h"

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

#include "battle/sim/ai/btl_builtins.h"
#include "battle/sim/ai/btl_expression.h"
#include "host/bytes.h"

namespace qvtool {

namespace {

// Entry k is stored under entry k of kBattleProgramResources, so the two arrays must keep the same
// order: field.txt goes to 35, attack.txt to 36, walls.txt to 37.
constexpr const char* kProgramFiles[3] = {"field.txt", "attack.txt", "walls.txt"};

// Pairs a source name with the word it compiles to. The operand count is not held here: the parser
// asks GetTokenArity, which therefore has to know the token of a name added to the table.
struct Name {
    const char* text;
    uint32_t token;
};

// clang-format off
constexpr Name kNames[] = {
    {"value", kTokenOperator + kOpValue}, {"add", kTokenOperator + kOpAdd}, {"sub", kTokenOperator + kOpSub},
    {"mul", kTokenOperator + kOpMul}, {"div", kTokenOperator + kOpDiv}, {"mod", kTokenOperator + kOpMod},
    {"if", kTokenOperator + kOpIf}, {"and", kTokenOperator + kOpAnd}, {"or", kTokenOperator + kOpOr},
    {"xor", kTokenOperator + kOpXor}, {"not", kTokenOperator + kOpNot}, {"eq", kTokenOperator + kOpEq},
    {"ne", kTokenOperator + kOpNe}, {"gt", kTokenOperator + kOpGt}, {"lt", kTokenOperator + kOpLt},
    {"ge", kTokenOperator + kOpGe}, {"le", kTokenOperator + kOpLe}, {"max", kTokenOperator + kOpMax},
    {"min", kTokenOperator + kOpMin}, {"ratio", kTokenOperator + kOpRatio}, {"none", kTokenOperator + kOpNone},
    {"nothing", kTokenBuiltin + kBuiltinNoValue}, {"distance", kTokenBuiltin + kBuiltinDistance},
    {"distance-byte", kTokenBuiltin + kBuiltinDistanceByte}, {"same", kTokenBuiltin + kBuiltinIdentity},
    {"units", kTokenBuiltin + kBuiltinUnits}, {"cells", kTokenBuiltin + kBuiltinCells},
    {"type", kTokenBuiltin + kBuiltinUnitType}, {"strength", kTokenBuiltin + kBuiltinStrength},
    {"full-strength", kTokenBuiltin + kBuiltinFullStrength}, {"same-side", kTokenBuiltin + kBuiltinSameSide},
    {"troops", kTokenBuiltin + kBuiltinStrengthAgain}, {"reserve", kTokenBuiltin + kBuiltinReserve},
    {"attackers", kTokenBuiltin + kBuiltinAttackers}, {"reach", kTokenBuiltin + kBuiltinReach},
    {"sighted", kTokenBuiltin + kBuiltinSighted}, {"tactic-targets", kTokenBuiltin + kBuiltinTacticTargets},
    {"count-near", kTokenBuiltin + kBuiltinCountNear}, {"reach-power", kTokenBuiltin + kBuiltinReachPower},
    {"sight-power", kTokenBuiltin + kBuiltinSightPower}, {"tactic-power", kTokenBuiltin + kBuiltinTacticPower},
    {"side-power", kTokenBuiltin + kBuiltinSidePower},
};
// clang-format on

struct Token {
    std::string text;
    // Kept per token because an expression may run over several lines and an error should name the
    // one where the token stood.
    int line = 0;
};

// Reads decimal or 0x hex with an optional minus and stores it as 32 bits, so -1 becomes
// 0xFFFFFFFF. Accepted values run from -2147483648 to 4294967295; out is left alone on failure.
bool ParseNumber(const std::string& t, uint32_t& out)
{
    if (t.empty()) {
        return false;
    }
    size_t i = t[0] == '-' ? 1 : 0;
    // A digit must follow the prefix: a bare "0x" is read as decimal instead and fails at the x.
    const bool hex = t.size() > i + 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X');
    if (i >= t.size()) {
        return false;
    }
    int64_t v = 0;
    for (size_t k = hex ? i + 2 : i; k < t.size(); ++k) {
        const char c = char(std::tolower(static_cast<unsigned char>(t[k])));
        const int d =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
        if (d < 0) {
            return false;
        }
        v = v * (hex ? 16 : 10) + d;
        // Tested after each digit, so v stays far below the 64-bit limit however long the text is.
        if (v > 0xFFFFFFFFll) {
            return false;
        }
    }
    if (i == 1) {
        if (v > 0x80000000ll) {
            return false;
        }
        v = -v;
    }
    out = uint32_t(v);
    return true;
}

class ExpressionParser {
public:
    ExpressionParser(const std::vector<Token>& tokens, const std::string& file) : m_tokens(tokens), m_file(file) {}

    // Parses one expression from token at and leaves at just behind it. Words come out in prefix
    // order without parentheses, as the operand counts already fix the structure: (add 1 (mul 2
    // 3)) gives add, 1, mul, 2, 3. After a failure out may hold part of an expression.
    bool Parse(size_t& at, std::vector<uint32_t>& out, std::string& error)
    {
        if (at >= m_tokens.size()) {
            return Fail(m_tokens.empty() ? 0 : m_tokens.back().line, "an expression is missing", error);
        }
        const Token& t = m_tokens[at++];
        if (t.text == ")") {
            return Fail(t.line, "')' without its '('", error);
        }
        if (t.text != "(") {
            uint32_t value = 0;
            if (!ParseNumber(t.text, value)) {
                return Fail(t.line, "'" + t.text + "' is not a number; a name needs its parentheses", error);
            }
            // A word carries no mark telling literals from tokens, so a number equal to a token's
            // value would be taken for that token when the program is read.
            if (value == kTokenNoValue || IsOperatorToken(value) || IsBuiltinToken(value) || value == kTokenEnd) {
                return Fail(t.line, "the number " + t.text + " is one of the program's own words", error);
            }
            out.push_back(value);
            return true;
        }
        if (at >= m_tokens.size()) {
            return Fail(t.line, "'(' without a name", error);
        }
        const Token& name = m_tokens[at++];
        uint32_t token = 0;
        bool known = false;
        for (const Name& n : kNames) {
            if (name.text == n.text) {
                token = n.token;
                known = true;
            }
        }
        if (!known) {
            return Fail(name.line, "unknown name '" + name.text + "'", error);
        }
        out.push_back(token);
        const int arity = GetTokenArity(token);
        for (int k = 0; k < arity; ++k) {
            // Looking for ')' before recursing lets too few operands be reported with their count;
            // the recursive call would only complain of a ')' without its '('.
            if (at < m_tokens.size() && m_tokens[at].text == ")") {
                return Fail(m_tokens[at].line,
                            "'" + name.text + "' takes " + std::to_string(arity) + " operands, " + std::to_string(k) +
                                " given",
                            error);
            }
            if (!Parse(at, out, error)) {
                return false;
            }
        }
        // Fails both when the text ends here and when there is an operand too many.
        if (at >= m_tokens.size() || m_tokens[at].text != ")") {
            return Fail(name.line, "'" + name.text + "' takes " + std::to_string(arity) + " operands: ')' expected",
                        error);
        }
        ++at;
        return true;
    }

private:
    bool Fail(int line, const std::string& what, std::string& error) const
    {
        error = m_file + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Both members are references, so the token list and file name must outlive the parser.
    const std::vector<Token>& m_tokens;
    const std::string& m_file;
};

// Appends to out, which lets continuation lines extend the same expression. Parentheses are tokens
// of their own and need no spaces: "(add 1 2)" gives five tokens.
void Tokenize(const std::string& text, int line, std::vector<Token>& out)
{
    std::string current;
    auto flush = [&] {
        if (!current.empty()) {
            out.push_back({current, line});
            current.clear();
        }
    };
    for (char c : text) {
        if (c == '(' || c == ')') {
            flush();
            out.push_back({std::string(1, c), line});
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else {
            current += c;
        }
    }
    // Ends the last word with the line, so a name or number cannot run over a line break.
    flush();
}

} // namespace

bool CompileBattleProgram(const std::string& text, const std::string& fileName, std::vector<uint32_t>& words,
                          std::string& error)
{
    std::array<std::vector<uint32_t>, kExpressionsPerSet> expressions;
    std::array<bool, kExpressionsPerSet> given{};
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    int current = -1;
    int startLine = 0;
    std::vector<Token> tokens;
    // Closes the pending expression: its tokens must form exactly one, then the state is reset for
    // the next header. Does nothing before the first header. A header with nothing behind its
    // colon is an error, unlike a number left out altogether.
    auto finish = [&]() -> bool {
        if (current < 0) {
            return true;
        }
        size_t at = 0;
        ExpressionParser parser(tokens, fileName);
        if (!parser.Parse(at, expressions[size_t(current)], error)) {
            return false;
        }
        if (at != tokens.size()) {
            error = fileName + ":" + std::to_string(tokens[at].line) + ": more than one expression after " +
                    std::to_string(current) + ":";
            return false;
        }
        tokens.clear();
        current = -1;
        return true;
    };
    // Open minus closed parentheses so far. A stray ')' makes it negative, which counts as not
    // open, so finish() gets to report it.
    auto depth = [&tokens] {
        int d = 0;
        for (const Token& t : tokens) {
            d += t.text == "(" ? 1 : (t.text == ")" ? -1 : 0);
        }
        return d;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        // While a parenthesis is open the line belongs to the pending expression, even if it looks
        // like a new header. An expression must therefore begin on its header's line.
        if (current >= 0 && depth() > 0) {
            Tokenize(line, lineNumber, tokens);
            continue;
        }
        if (!finish()) {
            return false;
        }
        const size_t colon = line.find(':');
        uint32_t number = 0;
        std::string head = colon == std::string::npos ? std::string() : line.substr(first, colon - first);
        while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) {
            head.pop_back();
        }
        // A negative number wraps to a large unsigned one, so the upper bound rejects it too.
        if (colon == std::string::npos || !ParseNumber(head, number) || number >= uint32_t(kExpressionsPerSet)) {
            error = fileName + ":" + std::to_string(lineNumber) + ": an expression begins with its number 0-84 and ':'";
            return false;
        }
        if (given[number]) {
            error = fileName + ":" + std::to_string(lineNumber) + ": expression " + head + " is given twice";
            return false;
        }
        given[number] = true;
        current = int(number);
        startLine = lineNumber;
        Tokenize(line.substr(colon + 1), lineNumber, tokens);
    }
    // Has to come before finish(), whose parser would report a missing operand or ')' instead. The
    // header's line is named, since the place of the lost parenthesis is unknown.
    if (current >= 0 && depth() > 0) {
        error =
            fileName + ":" + std::to_string(startLine) + ": expression " + std::to_string(current) + " is not closed";
        return false;
    }
    if (!finish()) {
        return false;
    }
    // Slots are written in number order whatever the order in the text, and an absent number still
    // gets its end word, so expression n follows the n-th end word.
    words.clear();
    for (const std::vector<uint32_t>& e : expressions) {
        words.insert(words.end(), e.begin(), e.end());
        words.push_back(kTokenEnd);
    }
    const char* why = nullptr;
    int where = 0;
    if (!ValidateProgramWords(words, kExpressionsPerSet, &why, &where)) {
        error = fileName + ": the program fails its check at word " + std::to_string(where) + ": " + why;
        return false;
    }
    // There are three sets, so holding each to a third of the pool lets all of them fit at one
    // node per word.
    if (words.size() > size_t(kSymbolPoolNodes) / 3) {
        error = fileName + ": the program takes more than a third of the battle's program nodes";
        return false;
    }
    return true;
}

bool MakeBattleProgramResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                                std::string& error)
{
    for (int k = 0; k < 3; ++k) {
        const std::string name = std::string("battle/programs/") + kProgramFiles[k];
        // Binary mode keeps any carriage returns; the compiler treats them as blanks.
        std::ifstream in(sourceDir + "/" + name, std::ios::binary);
        if (!in) {
            error = "cannot read data/" + name;
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::vector<uint32_t> words;
        if (!CompileBattleProgram(text.str(), "data/" + name, words, error)) {
            return false;
        }
        std::vector<uint8_t> bytes(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i) {
            host::WriteLE32(bytes.data() + 4 * i, words[i]);
        }
        // Sets stored before a later file fails stay in the map.
        stored[kBattleProgramResources[k]] = std::move(bytes);
    }
    return true;
}

} // namespace qvtool
