#include "tools/qvdata/used_ids.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string_view>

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

// A call of the listed ones, else of a function declared with a message id parameter, else one of
// the message helpers (MakeMessageTwoObjects ...) that take the id first.
std::optional<CallRule> RuleFor(const std::string& name, const std::map<std::string, std::set<int>>& messageParameters)
{
    for (const CallRule& rule : kCalls) {
        if (name == rule.name) {
            return rule;
        }
    }
    if (const auto m = messageParameters.find(name); m != messageParameters.end()) {
        const int first = *m->second.begin(), last = *m->second.rbegin();
        const bool contiguous = last - first + 1 == int(m->second.size());
        return CallRule{"", IdKind::Message, first, contiguous ? last : first};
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

// The ")" matching the "(" at open; the text's end when it does not close.
size_t MatchingParen(const std::string& text, size_t open)
{
    int depth = 0;
    size_t k = open;
    for (; k < text.size(); ++k) {
        depth += text[k] == '(' ? 1 : text[k] == ')' ? -1 : 0;
        if (depth == 0) {
            break;
        }
    }
    return k;
}

// Every "name (" of the text, and every "(*name)(" of a function pointer: f(name, the name's place,
// the place of the "(" that opens the parameters or arguments). By hand: a regular expression over
// every file is several times slower.
template <class F> void ForEachCallHead(const std::string& text, F&& f)
{
    const auto word = [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; };
    size_t i = 0;
    while (i < text.size()) {
        if (!word(text[i]) || std::isdigit(uint8_t(text[i])) || (i > 0 && word(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && word(text[j])) {
            ++j;
        }
        size_t k = j;
        while (k < text.size() && std::isspace(uint8_t(text[k]))) {
            ++k;
        }
        if (k < text.size() && text[k] == '(') {
            f(text.substr(i, j - i), i, k);
        } else if (k < text.size() && text[k] == ')') {
            // (*name)(
            size_t b = i;
            while (b > 0 && std::isspace(uint8_t(text[b - 1]))) {
                --b;
            }
            size_t a = b > 0 && text[b - 1] == '*' ? b - 1 : std::string::npos;
            while (a != std::string::npos && a > 0 && std::isspace(uint8_t(text[a - 1]))) {
                --a;
            }
            size_t open = k + 1;
            while (open < text.size() && std::isspace(uint8_t(text[open]))) {
                ++open;
            }
            if (a != std::string::npos && a > 0 && text[a - 1] == '(' && open < text.size() && text[open] == '(') {
                f(text.substr(i, j - i), i, open);
            }
        }
        i = j;
    }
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

// Each match of the pattern that starts where the anchor starts a word and ends by the stops (one
// character each, found in turn) after it: f(match, place). A regular expression run over whole
// files is several times slower.
template <class F>
void ForEachAnchored(const std::string& text, const char* anchor, const char* stops, const std::regex& pattern, F&& f)
{
    for (size_t at = text.find(anchor); at != std::string::npos; at = text.find(anchor, at + 1)) {
        if (at > 0 && IsWord(text[at - 1])) {
            continue;
        }
        size_t end = at;
        for (const char* stop = stops; *stop != '\0' && end != std::string::npos; ++stop) {
            end = text.find(*stop, end + 1);
        }
        const std::string window = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        std::smatch m;
        if (std::regex_search(window, m, pattern, std::regex_constants::match_continuous)) {
            f(m, at);
        }
    }
}

using Values = std::set<long long>;

// What a name stands for: a constant, a constant array, a pointer to one of some constant arrays
// (its elements are theirs), a function (what its returns give), a member variable (every value
// it is given in its class's files) or a loop's counter (each value from its first to its bound).
enum class DefKind { Scalar, Array, Alias, Function, Member, Loop };

// Integer constants, enumerators, constant arrays, functions, members and counters by name; each
// name may be defined in several files, with the definition in the calling file taken first.
class ConstantTable {
public:
    // The text is kept by the caller for the table's life.
    void Collect(const std::string& file, const std::string& text)
    {
        m_texts[file] = &text;
        // constexpr and static definitions stand for the file (or the class); a plain const is
        // often a local, seen only in its own block.
        auto standing = [&text](const std::smatch& m, size_t at) {
            const size_t from = at >= 24 ? at - 24 : 0;
            const std::string head = text.substr(from, at - from) + m.str(0).substr(0, 48);
            return head.find("constexpr") != std::string::npos || head.find("static") != std::string::npos;
        };
        static const std::string kType =
            "(?:(?:static|inline|constexpr|const)\\s+)*(?:unsigned\\s+|signed\\s+)?"
            "(?:int|short|long|char|int8_t|uint8_t|int16_t|uint16_t|int32_t|uint32_t|int64_t|uint64_t|size_t|auto)";
        static const std::regex kScalar("(?:constexpr|const)\\s+" + kType + "\\s+(\\w+)\\s*=\\s*([^;{}]+);");
        static const std::regex kArray("(?:constexpr|const)\\s+" + kType +
                                       "\\s+(\\w+)\\s*\\[[^\\]]*\\]\\s*=\\s*\\{([^{}]*)\\}");
        static const std::regex kAlias("(?:constexpr|const)\\s+" + kType +
                                       "\\s*\\*\\s*(?:const\\s+)?(\\w+)\\s*=\\s*([^;{}]+);");
        static const std::regex kEnum(
            "enum\\b(?:\\s+class|\\s+struct)?(?:\\s+\\w+)?(?:\\s*:\\s*[\\w:]+)?\\s*\\{([^{}]*)\\}");
        ForEachAnchored(text, "const", ";", kScalar, [&](const std::smatch& m, size_t at) {
            // constexpr int kA = 1, kB = 2;
            const std::vector<std::string> declarators = SplitTopLevel(m[2]);
            const bool stands = standing(m, at);
            m_defs[m[1]].push_back({file, Tokenize(declarators[0]), DefKind::Scalar, 0, at, stands, {}});
            for (size_t d = 1; d < declarators.size(); ++d) {
                const size_t eq = declarators[d].find('=');
                const std::vector<Token> name = Tokenize(declarators[d].substr(0, eq));
                if (eq != std::string::npos && name.size() == 1 && name[0].kind == Token::Name) {
                    m_defs[name[0].text].push_back(
                        {file, Tokenize(declarators[d].substr(eq + 1)), DefKind::Scalar, 0, at, stands, {}});
                }
            }
        });
        ForEachAnchored(text, "const", "}", kArray, [&](const std::smatch& m, size_t at) {
            m_defs[m[1]].push_back({file, Tokenize(m[2]), DefKind::Array, 0, at, standing(m, at), {}});
        });
        ForEachAnchored(text, "const", ";", kAlias, [&](const std::smatch& m, size_t at) {
            m_defs[m[1]].push_back({file, Tokenize(m[2]), DefKind::Alias, 0, at, standing(m, at), {}});
        });
        CollectFunctions(file, text);
        // for (int k = 0; k < 4; ++k): k is each of 0..3.
        static const std::regex kLoop("for\\s*\\(\\s*(?:int|int32_t|size_t|unsigned)\\s+(\\w+)\\s*=\\s*([^;]+);\\s*("
                                      "\\w+)\\s*(<=?)\\s*([^;]+);");
        ForEachAnchored(text, "for", ";;", kLoop, [&](const std::smatch& m, size_t at) {
            if (m[1] == m[3]) {
                std::vector<Token> bounds = Tokenize(m[2]);
                bounds.push_back({Token::Punct, m[4].str() == "<" ? ";" : ";="});
                const std::vector<Token> high = Tokenize(m[5]);
                bounds.insert(bounds.end(), high.begin(), high.end());
                m_defs[m[1]].push_back({file, bounds, DefKind::Loop, 0, at, false, {}});
            }
        });
        // m_hintMessage = slow ? kMessageHintSlow : kMessageHintQuick; and a member's initialiser.
        static const std::regex kMember("(m_\\w+)\\s*=\\s*([^;=][^;]*);");
        ForEachAnchored(text, "m_", ";", kMember, [&](const std::smatch& m, size_t at) {
            m_defs[m[1]].push_back({file, Tokenize(m[2]), DefKind::Member, 0, at, true, {}});
        });
        ForEachAnchored(text, "enum", "}", kEnum,
                        [&](const std::smatch& m, size_t at) { CollectEnum(file, m[1], at); });
    }

    // The files a file includes by their paths from the source root.
    void SetIncludes(const std::string& file, std::vector<std::string> included)
    {
        m_includes[file] = std::move(included);
    }
    std::vector<std::string> IncludesOf(const std::string& file) const
    {
        const auto it = m_includes.find(file);
        return it != m_includes.end() ? it->second : std::vector<std::string>{};
    }
    const std::string* TextOf(const std::string& file) const
    {
        const auto it = m_texts.find(file);
        return it != m_texts.end() ? it->second : nullptr;
    }

    // Values of a name as seen from offset `at` of file; nullopt when unknown or ambiguous.
    std::optional<Values> Resolve(const std::string& file, size_t at, const std::string& name, DefKind want,
                                  int depth) const;

private:
    std::optional<Values> Find(const std::string& file, size_t at, const std::string& name, DefKind want,
                               int depth) const;

    struct Def {
        std::string file;
        std::vector<Token> tokens; // array: the elements separated by commas
        DefKind kind;
        long long enumOffset; // enumerator without "=": previous + 1, kept as tokens + offset
        size_t at;            // where in its file
        bool standing;        // seen from the whole file and from others, not only from its own block
        std::vector<std::pair<size_t, std::vector<Token>>> returns; // a function's, with their places
    };

    // The definition at `at` of the file is seen at `use`: the block it stands in is still open.
    bool InScope(const std::string& file, size_t at, size_t use) const
    {
        const auto text = m_texts.find(file);
        if (text == m_texts.end() || at > use) {
            return false;
        }
        int depth = 0;
        for (size_t k = at; k < use && k < text->second->size(); ++k) {
            const char c = (*text->second)[k];
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            if (depth < 0) {
                return false;
            }
        }
        return true;
    }

    // int F(...) { ... return 5022; ... } and the members defined in a class or out of it.
    void CollectFunctions(const std::string& file, const std::string& text)
    {
        static const std::set<std::string> kStatements = {"if",     "for",    "while", "switch",  "catch",
                                                          "return", "sizeof", "do",    "decltype"};
        static const std::regex kReturn("\\breturn\\b([^;]*);");
        ForEachCallHead(text, [&](const std::string& name, size_t at, size_t paren) {
            if (kStatements.count(name)) {
                return;
            }
            const size_t k = MatchingParen(text, paren);
            // Only qualifiers may stand between the parameters and the body.
            size_t open = k + 1;
            while (open < text.size()) {
                if (std::isspace(uint8_t(text[open]))) {
                    ++open;
                    continue;
                }
                bool qualifier = false;
                for (const char* q : {"const", "override", "final", "noexcept"}) {
                    const size_t n = std::strlen(q);
                    if (text.compare(open, n, q) == 0 && (open + n == text.size() || !IsWord(text[open + n]))) {
                        open += n;
                        qualifier = true;
                        break;
                    }
                }
                if (!qualifier) {
                    break;
                }
            }
            if (open >= text.size() || text[open] != '{') {
                return;
            }
            const size_t close = MatchingBrace(text, open);
            if (close == std::string::npos) {
                return;
            }
            Def def{file, {}, DefKind::Function, 0, at, true, {}};
            if (text.find("return", open) > close) {
                return;
            }
            const std::string body = text.substr(open, close - open);
            for (std::sregex_iterator r(body.begin(), body.end(), kReturn), rend; r != rend; ++r) {
                def.returns.emplace_back(open + size_t(r->position(0)), Tokenize((*r)[1]));
            }
            if (!def.returns.empty()) {
                m_defs[name].push_back(std::move(def));
            }
        });
    }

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
            m_defs[name[0].text].push_back({file, previous, DefKind::Scalar, offset, at, true, {}});
            ++offset;
        }
    }

    std::map<std::string, std::vector<Def>> m_defs;
    std::map<std::string, std::vector<std::string>> m_includes;
    std::map<std::string, const std::string*> m_texts;
    mutable std::map<std::string, Values> m_returnsSeen;
    friend class Evaluator;
};

// Every value from one constant to another, for a short span.
std::optional<Values> Span(const Values& low, const Values& high)
{
    constexpr long long kMaxSpan = 64;
    if (low.size() != 1 || high.size() != 1 || *high.begin() < *low.begin() ||
        *high.begin() - *low.begin() >= kMaxSpan) {
        return std::nullopt;
    }
    Values all;
    for (long long v = *low.begin(); v <= *high.begin(); ++v) {
        all.insert(v);
    }
    return all;
}

class Evaluator {
public:
    // With arrays, a bare name stands for a constant array (the value of a pointer to one).
    Evaluator(const ConstantTable& table, const std::string& file, size_t at, int depth, bool arrays = false)
        : m_table(table), m_file(file), m_at(at), m_depth(depth), m_arrays(arrays)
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
            return m_table.Resolve(m_file, m_at, t.text, DefKind::Array, m_depth + 1);
        }
        if (Is("(")) {
            // A call: whatever its function returns, when every return is a constant.
            const size_t close = Matching(m_pos);
            if (close >= m_end) {
                return std::nullopt;
            }
            if (t.text == "clamp") {
                return Clamped(close);
            }
            m_pos = close + 1;
            return m_table.Resolve(m_file, m_at, t.text, DefKind::Function, m_depth + 1);
        }
        if (t.text.rfind("m_", 0) == 0 && !m_arrays) {
            return m_table.Resolve(m_file, m_at, t.text, DefKind::Member, m_depth + 1);
        }
        return m_table.Resolve(m_file, m_at, t.text, m_arrays ? DefKind::Array : DefKind::Scalar, m_depth + 1);
    }

    // std::clamp(v, low, high) with constant bounds: every value between them.
    std::optional<Values> Clamped(size_t close)
    {
        std::vector<std::vector<Token>> args(1);
        int depth = 0;
        for (size_t k = m_pos + 1; k < close; ++k) {
            const Token& t = (*m_t)[k];
            depth += t.text == "(" || t.text == "[" ? 1 : t.text == ")" || t.text == "]" ? -1 : 0;
            if (depth == 0 && t.kind == Token::Punct && t.text == ",") {
                args.emplace_back();
            } else {
                args.back().push_back(t);
            }
        }
        m_pos = close + 1;
        if (args.size() != 3) {
            return std::nullopt;
        }
        const auto low = Evaluator(m_table, m_file, m_at, m_depth + 1).Run(args[1]);
        const auto high = Evaluator(m_table, m_file, m_at, m_depth + 1).Run(args[2]);
        return low && high ? Span(*low, *high) : std::nullopt;
    }

    const ConstantTable& m_table;
    std::string m_file;
    size_t m_at;
    int m_depth;
    bool m_arrays;
    const std::vector<Token>* m_t = nullptr;
    size_t m_pos = 0;
    size_t m_end = 0;
};

std::optional<Values> ConstantTable::Resolve(const std::string& file, size_t at, const std::string& name, DefKind want,
                                             int depth) const
{
    if (want != DefKind::Function) {
        return Find(file, at, name, want, depth);
    }
    // A function's values depend on the calling file only; many calls name the same few.
    const std::string key = file + '\n' + name;
    if (const auto known = m_returnsSeen.find(key); known != m_returnsSeen.end()) {
        return known->second;
    }
    auto v = Find(file, at, name, want, depth);
    if (v) {
        m_returnsSeen.emplace(key, *v); // a failure may be the depth limit's: not kept
    }
    return v;
}

std::optional<Values> ConstantTable::Find(const std::string& file, size_t at, const std::string& name, DefKind want,
                                          int depth) const
{
    auto it = m_defs.find(name);
    if (it == m_defs.end() || depth > 16) {
        return std::nullopt;
    }
    auto wanted = [want](const Def& def) {
        return def.kind == want || (want == DefKind::Array && def.kind == DefKind::Alias) ||
               (want == DefKind::Scalar && def.kind == DefKind::Loop);
    };
    auto valuesOf = [&](const Def& def) -> std::optional<Values> {
        if (def.kind == DefKind::Loop) {
            const auto split = std::find_if(def.tokens.begin(), def.tokens.end(),
                                            [](const Token& t) { return t.text == ";" || t.text == ";="; });
            const auto low = Evaluator(*this, def.file, def.at, depth).Run({def.tokens.begin(), split});
            auto high = Evaluator(*this, def.file, def.at, depth).Run({split + 1, def.tokens.end()});
            if (!low || !high || high->size() != 1) {
                return std::nullopt;
            }
            if (split->text == ";") {
                high = Values{*high->begin() - 1};
            }
            return Span(*low, *high);
        }
        if (def.kind == DefKind::Alias) {
            return Evaluator(*this, def.file, def.at, depth, true).Run(def.tokens);
        }
        if (def.kind == DefKind::Function) {
            Values all;
            for (const auto& [place, tokens] : def.returns) {
                auto v = Evaluator(*this, def.file, place, depth).Run(tokens);
                if (!v) {
                    return std::nullopt;
                }
                all.insert(v->begin(), v->end());
            }
            return all;
        }
        if (def.kind == DefKind::Scalar) {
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
    // The definitions among the given files (all files when null), when they all agree.
    auto agreedIn = [&](const std::set<std::string>* files, bool* defined) -> std::optional<Values> {
        std::optional<Values> agreed;
        *defined = false;
        for (const Def& def : it->second) {
            if (!wanted(def) || !def.standing || (files != nullptr && files->count(def.file) == 0)) {
                continue;
            }
            *defined = true;
            auto v = valuesOf(def);
            if (!v || (agreed && *agreed != *v)) {
                return std::nullopt;
            }
            agreed = v;
        }
        return agreed;
    };
    bool defined = false;
    if (want == DefKind::Member) {
        // Every value given in the file and in the headers it includes (the class's own).
        std::set<std::string> files = {file};
        for (const std::string& h : IncludesOf(file)) {
            files.insert(h);
        }
        Values all;
        for (const Def& def : it->second) {
            if (def.kind != DefKind::Member || files.count(def.file) == 0) {
                continue;
            }
            auto v = Evaluator(*this, def.file, def.at, depth).Run(def.tokens);
            if (!v) {
                return std::nullopt;
            }
            defined = true;
            all.insert(v->begin(), v->end());
        }
        return defined ? std::optional<Values>(all) : std::nullopt;
    }
    if (want == DefKind::Function) {
        // Functions of one name in the file (members of two classes) must agree.
        const std::set<std::string> own = {file};
        auto v = agreedIn(&own, &defined);
        if (defined) {
            return v;
        }
    }
    // In the using file: the last definition before the use whose block is still open (a local of
    // this function, or a constant of the file), else the file's first standing one (a class
    // constant defined below).
    const Def* before = nullptr;
    const Def* first = nullptr;
    for (const Def& def : it->second) {
        if (def.file != file || !wanted(def)) {
            continue;
        }
        if (def.standing && (first == nullptr || def.at < first->at)) {
            first = &def;
        }
        if (def.at <= at && (before == nullptr || def.at > before->at) && InScope(file, def.at, at)) {
            before = &def;
        }
    }
    if (before != nullptr || first != nullptr) {
        return valuesOf(before != nullptr ? *before : *first);
    }
    // A header the file includes, nearest first: a class's constant, or one of a header whose name
    // other files reuse for another value (kSkipQuestion of the minimap and of the events).
    std::set<std::string> seen = {file};
    std::vector<std::string> level = {file};
    for (int step = 0; step < 8 && !level.empty(); ++step) {
        std::set<std::string> next;
        for (const std::string& f : level) {
            const auto inc = m_includes.find(f);
            if (inc == m_includes.end()) {
                continue;
            }
            for (const std::string& h : inc->second) {
                if (seen.insert(h).second) {
                    next.insert(h);
                }
            }
        }
        auto v = agreedIn(&next, &defined);
        if (defined) {
            return v;
        }
        level.assign(next.begin(), next.end());
    }
    // Defined elsewhere: only when every definition agrees.
    return agreedIn(nullptr, &defined);
}

// The place of a field among the members of the first struct of the text that has it; -1 if none.
int FieldIndex(const std::string& text, const std::string& field)
{
    static const std::regex kStruct("\\bstruct\\s+\\w*\\s*\\{([^{}]*)\\}");
    for (std::sregex_iterator it(text.begin(), text.end(), kStruct), end; it != end; ++it) {
        const std::string body = (*it)[1];
        int member = 0;
        size_t start = 0;
        while (start < body.size()) {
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
                    return member;
                }
                ++member;
            }
        }
    }
    return -1;
}

// The values in one column of every brace row of a table initialised in the text.
std::optional<Values> TableColumn(const ConstantTable& constants, const std::string& path, const std::string& text,
                                  const std::string& table, int index)
{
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
    const std::string& name = tokens[0].text;
    const std::string& field = tokens.back().text;
    // The field's place among the members of a struct of this file, else of a header it includes.
    int index = FieldIndex(text, field);
    for (const std::string& header : constants.IncludesOf(path)) {
        if (const std::string* other = constants.TextOf(header); index < 0 && other != nullptr) {
            index = FieldIndex(*other, field);
        }
    }
    if (index < 0) {
        return std::nullopt;
    }
    // The tables the name stands for: itself; the table a range-for walks (for (const Row& r : kRows));
    // or, for a pointer to rows, every table of the pointer's row type in this file.
    std::vector<std::string> tables;
    const std::regex init("\\b" + name + "\\s*(?:\\[[^\\]]*\\])?\\s*=\\s*\\{");
    const std::regex walked("\\bfor\\s*\\([^:;()]*\\b" + name + "\\s*:\\s*(\\w+)\\s*\\)");
    const std::regex pointer("\\b(\\w+)\\s*(?:const\\s*)?\\*\\s*(?:const\\s+)?" + name + "\\s*[=;]");
    std::smatch m;
    if (std::regex_search(text, m, init)) {
        tables.push_back(name);
    } else if (std::regex_search(text, m, walked)) {
        tables.push_back(m[1]);
    } else if (std::regex_search(text, m, pointer)) {
        const std::regex ofType("\\b" + m[1].str() + "\\s+(\\w+)\\s*\\[[^\\]]*\\]\\s*=\\s*\\{");
        for (std::sregex_iterator it(text.begin(), text.end(), ofType), end; it != end; ++it) {
            tables.push_back((*it)[1]);
        }
    }
    if (tables.empty()) {
        return std::nullopt;
    }
    Values all;
    for (const std::string& table : tables) {
        const auto v = TableColumn(constants, path, text, table, index);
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

// The quoted includes of a source: "world/city.h" is the path from the source root.
std::vector<std::string> IncludedFiles(const std::string& text)
{
    static const std::regex kInclude("(?:^|\\n)[ \\t]*#[ \\t]*include[ \\t]*\"([^\"]+)\"");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), kInclude), end; it != end; ++it) {
        out.push_back((*it)[1]);
    }
    return out;
}

// The parameter names that carry a message id the function shows.
bool IsMessageParameter(const std::string& name)
{
    return name == "messageId" || name == "questionId";
}

// Functions declared with a message id parameter, by name: the argument places that carry it. A
// place is dropped when another declaration of the name has an other named parameter there (a
// second function of the same name that takes something else).
std::map<std::string, std::set<int>> MessageParameters(const std::vector<std::string>& texts)
{
    std::map<std::string, std::set<int>> message, other;
    // The parameter places of each declaration of the name (all of them when only is null).
    const auto collect = [&](const std::set<std::string>* only) {
        for (const std::string& text : texts) {
            ForEachCallHead(text, [&](const std::string& name, size_t, size_t paren) {
                if (only != nullptr && only->count(name) == 0) {
                    return;
                }
                if (only == nullptr) {
                    const size_t close = MatchingParen(text, paren);
                    const std::string_view inside = std::string_view(text).substr(paren, close - paren);
                    if (inside.find("messageId") == inside.npos && inside.find("questionId") == inside.npos) {
                        return; // no message parameter stands in it
                    }
                }
                std::vector<std::string> args;
                if (!SplitArguments(text, paren, args)) {
                    return;
                }
                for (size_t a = 0; a < args.size(); ++a) {
                    std::vector<Token> tokens = Tokenize(args[a].substr(0, args[a].find('=')));
                    if (!IsParameterDeclaration(tokens) || tokens.back().kind != Token::Name) {
                        continue;
                    }
                    const bool carries = IsMessageParameter(tokens.back().text);
                    if (only == nullptr && carries) {
                        message[name].insert(int(a));
                    } else if (only != nullptr && !carries) {
                        other[name].insert(int(a));
                    }
                }
            });
        }
    };
    collect(nullptr);
    std::set<std::string> names;
    for (const auto& [name, places] : message) {
        names.insert(name);
    }
    collect(&names);
    for (auto it = message.begin(); it != message.end();) {
        for (int a : other[it->first]) {
            it->second.erase(a);
        }
        it = it->second.empty() ? message.erase(it) : std::next(it);
    }
    return message;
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
    blanked.reserve(sources.size()); // the constants keep pointers into it
    ConstantTable constants;
    for (const SourceText& s : sources) {
        blanked.push_back(BlankCommentsAndLiterals(s.text));
        constants.Collect(s.path, blanked.back());
        constants.SetIncludes(s.path, IncludedFiles(s.text));
    }
    const std::map<std::string, std::set<int>> messageParameters = MessageParameters(blanked);
    UsedIds used;
    static const std::regex kCall("\\b([A-Za-z_]\\w*)\\s*\\(");
    for (size_t f = 0; f < sources.size(); ++f) {
        const std::string& text = blanked[f];
        for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it) {
            auto rule = RuleFor((*it)[1], messageParameters);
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
                    if (v < 0 || (v == 0 && rule->kind == IdKind::Message)) {
                        continue; // -1 and below: "none", nothing to load; a message 0 is "no text"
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
