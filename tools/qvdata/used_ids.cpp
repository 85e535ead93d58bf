#include "tools/qvdata/used_ids.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

namespace qvtool {

namespace {

namespace fs = std::filesystem;

struct CallRule {
    const char* name;
    IdKind kind;
    int argument;
    int lastArgument = -1; // the ids run over the arguments argument..lastArgument
    bool range = false;    // the two arguments are a first and a last id: every id between counts
};

// A frame's pieces are consecutive pictures; a wider span is no frame but a misread.
constexpr long long kMaxFrameSpan = 64;

// Calls whose argument names an id of the default data.
constexpr CallRule kCalls[] = {
    {"MakeMessageRequest", IdKind::Message, 0},      {"ShowRuleNotice", IdKind::Message, 0},
    {"CCommandMessage", IdKind::Message, 0},         {"SetReasonMessage", IdKind::Message, 0},
    {"LoadResource", IdKind::Resource, 0},           {"PreloadResource", IdKind::Resource, 0},
    {"GetResourceSize", IdKind::Resource, 0},        {"GetResourceStoredSize", IdKind::Resource, 0},
    {"GetResourceEntry", IdKind::Resource, 0},       {"ReadResourceRange", IdKind::Resource, 0},
    {"OpenResource", IdKind::Resource, 0},           {"LoadPictureResource", IdKind::Resource, 0},
    {"LoadRawPictureResource", IdKind::Resource, 0}, {"ComputeFramePieces", IdKind::Resource, 0},
    {"GetFramePictureLayout", IdKind::Resource, 1},  {"DrawNineSlicePicture", IdKind::Resource, 1},
    {"DrawFramePicture", IdKind::Resource, 2},       {"DecodePictureToSharedSurface", IdKind::Resource, 2},
    {"LoadImageSet", IdKind::ImageSet, 0},           {"ReleaseImageSet", IdKind::ImageSet, 0},
    {"MessageNarration", IdKind::Message, 0},        {"SceneMessageText", IdKind::Message, 0},
    {"DrawImageFrame", IdKind::Picture, 0, 1, true}, {"FindImageRect", IdKind::Picture, 0},
    {"SetButtonStateImages", IdKind::Picture, 1, 6}, {"SetButtonStateImagesN", IdKind::Picture, 2, 7},
};

// The message helpers MakeMessageTwoObjects, MakeObjectNumbersMessage ... all take the id first.
std::optional<CallRule> RuleFor(const std::string& name)
{
    for (const CallRule& rule : kCalls) {
        if (name == rule.name) {
            return rule;
        }
    }
    static const std::regex kMakeMessage("Make\\w*Message\\w*");
    if (std::regex_match(name, kMakeMessage)) {
        return CallRule{"", IdKind::Message, 0};
    }
    return std::nullopt;
}

bool IsWord(char c)
{
    return std::isalnum(uint8_t(c)) || c == '_';
}

struct Token {
    enum Kind { Number, Name, Punct } kind;
    std::string text;
    long long value = 0;
};

std::optional<long long> ParseNumber(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
    while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L')) {
        s.pop_back();
    }
    if (s.empty()) {
        return std::nullopt;
    }
    int base = 10;
    size_t start = 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (s.size() > 1 && s[0] == '0') {
        base = 8;
        start = 1;
    }
    long long v = 0;
    for (size_t i = start; i < s.size(); ++i) {
        const char c = char(std::tolower(uint8_t(s[i])));
        const int d = std::isdigit(uint8_t(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
        if (d >= base || v > (1LL << 40)) {
            return std::nullopt;
        }
        v = v * base + d;
    }
    return v;
}

std::vector<Token> Tokenize(const std::string& s)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(uint8_t(c))) {
            ++i;
        } else if (std::isdigit(uint8_t(c))) {
            size_t j = i;
            while (j < s.size() && (IsWord(s[j]) || s[j] == '\'')) {
                ++j;
            }
            const auto v = ParseNumber(s.substr(i, j - i));
            out.push_back({v ? Token::Number : Token::Punct, s.substr(i, j - i), v.value_or(0)});
            i = j;
        } else if (IsWord(c)) {
            size_t j = i;
            while (j < s.size() && IsWord(s[j])) {
                ++j;
            }
            out.push_back({Token::Name, s.substr(i, j - i)});
            i = j;
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.push_back({Token::Punct, "::"});
            i += 2;
        } else {
            out.push_back({Token::Punct, std::string(1, c)});
            ++i;
        }
    }
    // A qualified name resolves by its last part: qvtool::kX is kX.
    std::vector<Token> joined;
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k].kind == Token::Punct && out[k].text == "::") {
            if (k + 1 < out.size() && out[k + 1].kind == Token::Name && !joined.empty() &&
                joined.back().kind == Token::Name) {
                joined.back() = out[k + 1];
                ++k;
            } else if (k + 1 < out.size() && out[k + 1].kind == Token::Name && joined.empty()) {
                joined.push_back(out[k + 1]);
                ++k;
            }
            continue;
        }
        joined.push_back(out[k]);
    }
    return joined;
}

using Values = std::set<long long>;

// Integer constants, enumerators and constant arrays by name; each name may be defined in several
// files, with the definition in the calling file taken first.
class ConstantTable {
public:
    void Collect(const std::string& file, const std::string& text)
    {
        static const std::string kType =
            "(?:(?:static|inline|constexpr|const)\\s+)*(?:unsigned\\s+|signed\\s+)?"
            "(?:int|short|long|char|int8_t|uint8_t|int16_t|uint16_t|int32_t|uint32_t|int64_t|uint64_t|size_t|auto)";
        static const std::regex kScalar("\\b(?:constexpr|const)\\s+" + kType + "\\s+(\\w+)\\s*=\\s*([^;{}]+);");
        static const std::regex kArray("\\b(?:constexpr|const)\\s+" + kType +
                                       "\\s+(\\w+)\\s*\\[[^\\]]*\\]\\s*=\\s*\\{([^{}]*)\\}");
        static const std::regex kEnum(
            "\\benum\\b(?:\\s+class|\\s+struct)?(?:\\s+\\w+)?(?:\\s*:\\s*[\\w:]+)?\\s*\\{([^{}]*)\\}");
        for (std::sregex_iterator it(text.begin(), text.end(), kScalar), end; it != end; ++it) {
            m_defs[(*it)[1]].push_back({file, Tokenize((*it)[2]), false, 0, size_t(it->position(0))});
        }
        for (std::sregex_iterator it(text.begin(), text.end(), kArray), end; it != end; ++it) {
            m_defs[(*it)[1]].push_back({file, Tokenize((*it)[2]), true, 0, size_t(it->position(0))});
        }
        for (std::sregex_iterator it(text.begin(), text.end(), kEnum), end; it != end; ++it) {
            CollectEnum(file, (*it)[1], size_t(it->position(0)));
        }
    }

    // Values of a name as seen from offset `at` of file; nullopt when unknown or ambiguous.
    std::optional<Values> Resolve(const std::string& file, size_t at, const std::string& name, bool wantArray,
                                  int depth) const;

private:
    struct Def {
        std::string file;
        std::vector<Token> tokens; // array: the elements separated by commas
        bool array;
        long long enumOffset; // enumerator without "=": previous + 1, kept as tokens + offset
        size_t at;            // where in its file
    };

    void CollectEnum(const std::string& file, const std::string& body, size_t at)
    {
        std::vector<Token> previous = {{Token::Number, "-1", -1}};
        long long offset = 1;
        size_t start = 0;
        while (start <= body.size()) {
            size_t comma = body.find(',', start);
            if (comma == std::string::npos) {
                comma = body.size();
            }
            const std::string item = body.substr(start, comma - start);
            start = comma + 1;
            const size_t eq = item.find('=');
            std::vector<Token> name = Tokenize(item.substr(0, eq));
            if (name.size() != 1 || name[0].kind != Token::Name) {
                continue;
            }
            if (eq != std::string::npos) {
                previous = Tokenize(item.substr(eq + 1));
                offset = 0;
            }
            m_defs[name[0].text].push_back({file, previous, false, offset, at});
            ++offset;
        }
    }

    std::map<std::string, std::vector<Def>> m_defs;
    friend class Evaluator;
};

class Evaluator {
public:
    Evaluator(const ConstantTable& table, const std::string& file, size_t at, int depth)
        : m_table(table), m_file(file), m_at(at), m_depth(depth)
    {
    }

    std::optional<Values> Run(const std::vector<Token>& tokens)
    {
        m_t = &tokens;
        m_pos = 0;
        auto v = Conditional(tokens.size());
        if (!v || m_pos != tokens.size()) {
            return std::nullopt;
        }
        return v;
    }

private:
    bool Is(const char* p) const
    {
        return m_pos < m_end && (*m_t)[m_pos].kind == Token::Punct && (*m_t)[m_pos].text == p;
    }

    // cond ? a : b gives the values of both branches; the condition itself is not evaluated.
    std::optional<Values> Conditional(size_t end)
    {
        const size_t question = FindTopLevel("?", m_pos, end);
        if (question == end) {
            m_end = end;
            return Sum();
        }
        int nested = 0;
        size_t colon = end;
        int depth = 0;
        for (size_t k = question + 1; k < end; ++k) {
            const Token& t = (*m_t)[k];
            if (t.kind != Token::Punct) {
                continue;
            }
            if (t.text == "(" || t.text == "[") {
                ++depth;
            } else if (t.text == ")" || t.text == "]") {
                --depth;
            } else if (depth == 0 && t.text == "?") {
                ++nested;
            } else if (depth == 0 && t.text == ":") {
                if (nested == 0) {
                    colon = k;
                    break;
                }
                --nested;
            }
        }
        if (colon == end) {
            return std::nullopt;
        }
        m_pos = question + 1;
        auto a = Conditional(colon);
        if (!a || m_pos != colon) {
            return std::nullopt;
        }
        m_pos = colon + 1;
        auto b = Conditional(end);
        if (!b) {
            return std::nullopt;
        }
        a->insert(b->begin(), b->end());
        return a;
    }

    size_t FindTopLevel(const char* p, size_t from, size_t end) const
    {
        int depth = 0;
        for (size_t k = from; k < end; ++k) {
            const Token& t = (*m_t)[k];
            if (t.kind != Token::Punct) {
                continue;
            }
            if (t.text == "(" || t.text == "[") {
                ++depth;
            } else if (t.text == ")" || t.text == "]") {
                --depth;
            } else if (depth == 0 && t.text == p) {
                return k;
            }
        }
        return end;
    }

    static Values Combine(const Values& a, const Values& b, char op)
    {
        Values out;
        for (long long x : a) {
            for (long long y : b) {
                switch (op) {
                case '+':
                    out.insert(x + y);
                    break;
                case '-':
                    out.insert(x - y);
                    break;
                case '*':
                    out.insert(x * y);
                    break;
                case '/':
                    out.insert(y != 0 ? x / y : x);
                    break;
                default:
                    out.insert(y != 0 ? x % y : x);
                    break;
                }
            }
        }
        return out;
    }

    std::optional<Values> Sum()
    {
        auto v = Product();
        while (v && (Is("+") || Is("-"))) {
            const char op = (*m_t)[m_pos++].text[0];
            auto r = Product();
            if (!r) {
                return std::nullopt;
            }
            v = Combine(*v, *r, op);
        }
        return v;
    }

    std::optional<Values> Product()
    {
        auto v = Primary();
        while (v && (Is("*") || Is("/") || Is("%"))) {
            const char op = (*m_t)[m_pos++].text[0];
            auto r = Primary();
            if (!r) {
                return std::nullopt;
            }
            v = Combine(*v, *r, op);
        }
        return v;
    }

    std::optional<Values> Parenthesised()
    {
        const size_t close = Matching(m_pos);
        if (close >= m_end) {
            return std::nullopt;
        }
        const size_t end = m_end;
        ++m_pos;
        auto v = Conditional(close);
        m_end = end;
        if (!v || m_pos != close) {
            return std::nullopt;
        }
        ++m_pos;
        return v;
    }

    size_t Matching(size_t open) const
    {
        int depth = 0;
        for (size_t k = open; k < m_end; ++k) {
            const Token& t = (*m_t)[k];
            if (t.kind == Token::Punct && (t.text == "(" || t.text == "[")) {
                ++depth;
            } else if (t.kind == Token::Punct && (t.text == ")" || t.text == "]")) {
                if (--depth == 0) {
                    return k;
                }
            }
        }
        return m_end;
    }

    std::optional<Values> Primary()
    {
        if (m_pos >= m_end) {
            return std::nullopt;
        }
        const Token& t = (*m_t)[m_pos];
        if (t.kind == Token::Number) {
            ++m_pos;
            return Values{t.value};
        }
        if (Is("(")) {
            return Parenthesised();
        }
        if (Is("-") || Is("+")) {
            const bool negate = Is("-");
            ++m_pos;
            auto v = Primary();
            if (!v || !negate) {
                return v;
            }
            Values negated;
            for (long long x : *v) {
                negated.insert(-x);
            }
            return negated;
        }
        if (t.kind != Token::Name) {
            return std::nullopt;
        }
        // A functional cast of a constant: int(kX), uint32_t(5).
        static const std::set<std::string> kCasts = {"int",     "unsigned", "int32_t", "uint32_t",
                                                     "int16_t", "uint16_t", "size_t",  "long"};
        ++m_pos;
        if (kCasts.count(t.text) && Is("(")) {
            return Parenthesised();
        }
        if (t.text == "static_cast" && Is("<")) {
            while (m_pos < m_end && !Is(">")) {
                ++m_pos;
            }
            ++m_pos;
            return Is("(") ? Parenthesised() : std::nullopt;
        }
        if (Is("[")) {
            // Any element of a constant array may be the one used.
            const size_t close = Matching(m_pos);
            if (close >= m_end) {
                return std::nullopt;
            }
            m_pos = close + 1;
            return m_table.Resolve(m_file, m_at, t.text, true, m_depth + 1);
        }
        if (Is("(")) {
            return std::nullopt; // a call: a run-time value
        }
        return m_table.Resolve(m_file, m_at, t.text, false, m_depth + 1);
    }

    const ConstantTable& m_table;
    std::string m_file;
    size_t m_at;
    int m_depth;
    const std::vector<Token>* m_t = nullptr;
    size_t m_pos = 0;
    size_t m_end = 0;
};

std::optional<Values> ConstantTable::Resolve(const std::string& file, size_t at, const std::string& name,
                                             bool wantArray, int depth) const
{
    auto it = m_defs.find(name);
    if (it == m_defs.end() || depth > 16) {
        return std::nullopt;
    }
    auto valuesOf = [&](const Def& def) -> std::optional<Values> {
        if (def.array != wantArray) {
            return std::nullopt;
        }
        if (!def.array) {
            auto v = Evaluator(*this, def.file, def.at, depth).Run(def.tokens);
            if (v && def.enumOffset != 0) {
                Values shifted;
                for (long long x : *v) {
                    shifted.insert(x + def.enumOffset);
                }
                return shifted;
            }
            return v;
        }
        Values all;
        std::vector<Token> element;
        for (size_t k = 0; k <= def.tokens.size(); ++k) {
            if (k == def.tokens.size() || (def.tokens[k].kind == Token::Punct && def.tokens[k].text == ",")) {
                if (!element.empty()) {
                    auto v = Evaluator(*this, def.file, def.at, depth).Run(element);
                    if (!v) {
                        return std::nullopt;
                    }
                    all.insert(v->begin(), v->end());
                }
                element.clear();
            } else {
                element.push_back(def.tokens[k]);
            }
        }
        return all;
    };
    // In the using file: the last definition before the use (a local of this function, or a
    // constant of the file), else the file's first one (a class constant defined below).
    const Def* before = nullptr;
    const Def* first = nullptr;
    for (const Def& def : it->second) {
        if (def.file != file || def.array != wantArray) {
            continue;
        }
        if (first == nullptr || def.at < first->at) {
            first = &def;
        }
        if (def.at <= at && (before == nullptr || def.at > before->at)) {
            before = &def;
        }
    }
    if (first != nullptr) {
        return valuesOf(before != nullptr ? *before : *first);
    }
    // Defined elsewhere: only when every definition agrees.
    std::optional<Values> agreed;
    for (const Def& def : it->second) {
        if (def.array != wantArray) {
            continue;
        }
        auto v = valuesOf(def);
        if (!v || (agreed && *agreed != *v)) {
            return std::nullopt;
        }
        agreed = v;
    }
    return agreed;
}

// The text between the brace at open and its match; npos when it does not close.
size_t MatchingBrace(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t k = open; k < text.size(); ++k) {
        if (text[k] == '{') {
            ++depth;
        } else if (text[k] == '}' && --depth == 0) {
            return k;
        }
    }
    return std::string::npos;
}

// Splits at the commas outside any bracket.
std::vector<std::string> SplitTopLevel(const std::string& text)
{
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : text) {
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// table[i].field, or table.field, where the table is initialised in this file with one brace row
// per element of a struct that has the field: the field's values of every row.
std::optional<Values> ResolveTableField(const ConstantTable& constants, const std::string& path,
                                        const std::string& text, const std::vector<Token>& tokens)
{
    if (tokens.size() < 3 || tokens[0].kind != Token::Name || tokens.back().kind != Token::Name) {
        return std::nullopt;
    }
    size_t k = 1;
    if (tokens[k].text == "[") {
        int depth = 0;
        for (; k < tokens.size(); ++k) {
            depth += tokens[k].text == "[" ? 1 : tokens[k].text == "]" ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        ++k;
    }
    if (k + 2 != tokens.size() || tokens[k].text != ".") {
        return std::nullopt;
    }
    const std::string& table = tokens[0].text;
    const std::string& field = tokens.back().text;
    // The field's place among the members of a struct of this file.
    static const std::regex kStruct("\\bstruct\\s+\\w*\\s*\\{([^{}]*)\\}");
    int index = -1;
    for (std::sregex_iterator it(text.begin(), text.end(), kStruct), end; it != end && index < 0; ++it) {
        const std::string body = (*it)[1];
        int member = 0;
        size_t start = 0;
        while (start < body.size() && index < 0) {
            size_t semi = body.find(';', start);
            semi = semi == std::string::npos ? body.size() : semi;
            std::string decl = body.substr(start, semi - start);
            start = semi + 1;
            decl = decl.substr(0, decl.find('='));
            if (decl.find('(') != std::string::npos) {
                continue;
            }
            for (const std::string& part : SplitTopLevel(decl)) {
                const std::vector<Token> t = Tokenize(part);
                if (t.empty() || t.back().kind != Token::Name) {
                    continue;
                }
                if (t.back().text == field) {
                    index = member;
                    break;
                }
                ++member;
            }
        }
    }
    if (index < 0) {
        return std::nullopt;
    }
    const std::regex init("\\b" + table + "\\s*(?:\\[[^\\]]*\\])?\\s*=\\s*\\{");
    std::smatch m;
    if (!std::regex_search(text, m, init)) {
        return std::nullopt;
    }
    const size_t open = size_t(m.position(0) + m.length(0) - 1);
    const size_t close = MatchingBrace(text, open);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    Values all;
    for (std::string row : SplitTopLevel(text.substr(open + 1, close - open - 1))) {
        const size_t rowOpen = row.find('{');
        if (rowOpen == std::string::npos) {
            if (row.find_first_not_of(" \t\n") == std::string::npos) {
                continue; // a trailing comma
            }
            return std::nullopt;
        }
        const size_t rowClose = MatchingBrace(row, rowOpen);
        if (rowClose == std::string::npos) {
            return std::nullopt;
        }
        const std::vector<std::string> cells = SplitTopLevel(row.substr(rowOpen + 1, rowClose - rowOpen - 1));
        if (int(cells.size()) <= index) {
            return std::nullopt;
        }
        const auto v = Evaluator(constants, path, size_t(m.position(0)), 0).Run(Tokenize(cells[size_t(index)]));
        if (!v) {
            return std::nullopt;
        }
        all.insert(v->begin(), v->end());
    }
    return all;
}

int LineOf(const std::string& text, size_t offset)
{
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// The argument texts of a call whose "(" is at open; false when the parentheses do not close.
bool SplitArguments(const std::string& text, size_t open, std::vector<std::string>& args)
{
    int depth = 0;
    std::string current;
    for (size_t k = open; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '(' || c == '[' || c == '{') {
            if (depth++ == 0) {
                continue;
            }
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                args.push_back(current);
                return true;
            }
        } else if (c == ',' && depth == 1) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    return false;
}

// "int id", "const char* name = nullptr": a parameter of a declaration, not a use.
bool IsParameterDeclaration(const std::vector<Token>& tokens)
{
    for (size_t k = 0; k + 1 < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Name && tokens[k + 1].kind == Token::Name) {
            return true;
        }
        if (tokens[k].kind == Token::Name && tokens[k + 1].kind == Token::Punct &&
            (tokens[k + 1].text == "*" || tokens[k + 1].text == "&") && k + 2 < tokens.size() &&
            tokens[k + 2].kind == Token::Name) {
            return true;
        }
    }
    return false;
}

// stream.Open(id) on a variable declared in this file as one of the resource streams (Open is
// too common a name to take without its receiver).
bool OpensResourceStream(const std::string& text, size_t at)
{
    size_t k = at;
    while (k > 0 && std::isspace(uint8_t(text[k - 1]))) {
        --k;
    }
    if (k >= 1 && text[k - 1] == '.') {
        k -= 1;
    } else if (k >= 2 && text[k - 1] == '>' && text[k - 2] == '-') {
        k -= 2;
    } else {
        return false;
    }
    while (k > 0 && std::isspace(uint8_t(text[k - 1]))) {
        --k;
    }
    const size_t end = k;
    while (k > 0 && IsWord(text[k - 1])) {
        --k;
    }
    if (k == end) {
        return false;
    }
    const std::regex declared("\\b(?:CResManFileInputStream|CArchiveInputStream|CFileResMan)\\s*[*&]?\\s*" +
                              text.substr(k, end - k) + "\\b");
    return std::regex_search(text, declared);
}

} // namespace

std::map<int, std::vector<IdUse>>& UsedIds::Of(IdKind kind)
{
    return kind == IdKind::Message    ? messages
           : kind == IdKind::Resource ? resources
           : kind == IdKind::ImageSet ? imageSets
                                      : pictures;
}

std::string BlankCommentsAndLiterals(const std::string& in)
{
    std::string out = in;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k) {
            if (out[k] != '\n') {
                out[k] = ' ';
            }
        }
    };
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
            size_t end = in.find('\n', i);
            end = end == std::string::npos ? in.size() : end;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
            size_t end = in.find("*/", i + 2);
            end = end == std::string::npos ? in.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < in.size() && in[i + 1] == '"' &&
                   (i == 0 || !IsWord(in[i - 1]) || in[i - 1] == 'u' || in[i - 1] == '8' || in[i - 1] == 'L' ||
                    in[i - 1] == 'U')) {
            const size_t paren = in.find('(', i + 2);
            if (paren == std::string::npos) {
                break;
            }
            const std::string close = std::string(")").append(in, i + 2, paren - i - 2).append("\"");
            size_t end = in.find(close, paren);
            end = end == std::string::npos ? in.size() : end + close.size();
            blank(i + 1, end);
            i = end;
        } else if (c == '"' || c == '\'') {
            // A quote after a digit inside a number is a digit separator (15'000).
            if (c == '\'' && i > 0 && std::isxdigit(uint8_t(in[i - 1]))) {
                size_t s = i;
                while (s > 0 && (IsWord(in[s - 1]) || in[s - 1] == '\'')) {
                    --s;
                }
                if (std::isdigit(uint8_t(in[s]))) {
                    ++i;
                    continue;
                }
            }
            size_t k = i + 1;
            while (k < in.size() && in[k] != c && in[k] != '\n') {
                k += in[k] == '\\' ? 2 : 1;
            }
            blank(i, std::min(k + 1, in.size()));
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

UsedIds ScanUsedIds(const std::vector<SourceText>& sources)
{
    std::vector<std::string> blanked;
    ConstantTable constants;
    for (const SourceText& s : sources) {
        blanked.push_back(BlankCommentsAndLiterals(s.text));
        constants.Collect(s.path, blanked.back());
    }
    UsedIds used;
    static const std::regex kCall("\\b([A-Za-z_]\\w*)\\s*\\(");
    for (size_t f = 0; f < sources.size(); ++f) {
        const std::string& text = blanked[f];
        for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it) {
            auto rule = RuleFor((*it)[1]);
            if (!rule && (*it)[1] == "Open" && OpensResourceStream(text, size_t(it->position(0)))) {
                rule = CallRule{"Open", IdKind::Resource, 0};
            }
            if (!rule) {
                continue;
            }
            const size_t open = size_t(it->position(0) + it->length(0) - 1);
            std::vector<std::string> args;
            if (!SplitArguments(text, open, args) || int(args.size()) <= rule->argument) {
                continue;
            }
            const IdUse use{sources[f].path + ":" + std::to_string(LineOf(text, size_t(it->position(0)))), (*it)[1]};
            const int last = std::min(std::max(rule->lastArgument, rule->argument), int(args.size()) - 1);
            std::vector<std::optional<std::set<long long>>> found;
            bool declaration = false;
            for (int a = rule->argument; a <= last && !declaration; ++a) {
                const std::vector<Token> tokens = Tokenize(args[size_t(a)]);
                if (tokens.empty() || IsParameterDeclaration(tokens)) {
                    declaration = !tokens.empty();
                    found.emplace_back(std::set<long long>{});
                    continue;
                }
                auto values = Evaluator(constants, sources[f].path, size_t(it->position(0)), 0).Run(tokens);
                if (!values) {
                    values = ResolveTableField(constants, sources[f].path, text, tokens);
                }
                found.push_back(std::move(values));
            }
            if (declaration) {
                continue;
            }
            // A frame named by one first and one last id stands for every piece between them.
            if (rule->range && found.size() == 2 && found[0] && found[1] && found[0]->size() == 1 &&
                found[1]->size() == 1) {
                const long long from = *found[0]->begin(), to = *found[1]->begin();
                if (from >= 0 && to >= from && to - from < kMaxFrameSpan) {
                    for (long long v = from + 1; v < to; ++v) {
                        found[0]->insert(v);
                    }
                }
            }
            bool followed = false;
            for (const auto& values : found) {
                if (!values) {
                    continue;
                }
                followed = true;
                for (long long v : *values) {
                    if (v < 0) {
                        continue; // -1 and below: "none", nothing to load
                    }
                    auto& uses = used.Of(rule->kind)[int(v)];
                    if (uses.empty() || uses.back().where != use.where) {
                        uses.push_back(use);
                    }
                }
            }
            if (!followed || std::any_of(found.begin(), found.end(), [](const auto& v) { return !v.has_value(); })) {
                used.dynamic.push_back(use);
            }
        }
    }
    return used;
}

UsedIds ScanProgramSources(const std::string& root)
{
    static const std::set<std::string> kSkippedTop = {"tools", "bench", "scripts", "data", "cmake", "docs"};
    std::vector<SourceText> sources;
    const fs::path base(root);
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), base);
        const std::string first = rel.begin()->string();
        const std::string leaf = it->path().filename().string();
        if (it->is_directory()) {
            if (leaf == "tests" || leaf.front() == '.' || leaf.rfind("build", 0) == 0 ||
                (rel == rel.filename() && kSkippedTop.count(first))) {
                it.disable_recursion_pending();
            }
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        sources.push_back({rel.generic_string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(sources.begin(), sources.end(), [](const SourceText& a, const SourceText& b) { return a.path < b.path; });
    return ScanUsedIds(sources);
}

} // namespace qvtool
