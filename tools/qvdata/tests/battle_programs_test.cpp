// The compiler of the battle AI's programs and the default programs of data/battle/programs/.
#include "tools/qvdata/battle_programs.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/ai/btl_expression.h"
#include "host/bytes.h"
#include "tools/qvdata/battle_ai_tables.h"

using namespace qvtool;

namespace {

// The word for an operator is its number added to kTokenOperator, so the expected lists below can
// name operators such as kOpAdd.
constexpr uint32_t Op(int n)
{
    return kTokenOperator + uint32_t(n);
}

// The words of expression k of a compiled set.
std::vector<uint32_t> Expression(const std::vector<uint32_t>& words, int k)
{
    // Words collect in `out` until a kTokenEnd closes the expression, and the list is dropped if
    // that was not expression k. For k = 2 the first two terminators clear it and the third
    // returns it. A k past the last terminator also gives an empty list, the same as an expression
    // with no words.
    std::vector<uint32_t> out;
    int e = 0;
    for (uint32_t w : words) {
        if (w == kTokenEnd) {
            if (e++ == k) {
                return out;
            }
            out.clear();
        } else {
            out.push_back(w);
        }
    }
    return {};
}

} // namespace

TEST(BattleProgramsTest, SourcesCompileToPrefixWordsWithEveryExpressionTerminated)
{
    std::vector<uint32_t> words;
    std::string error;
    // The numbers are given out of order (2, 0, 84) and with gaps. The checks below look them up
    // by position, so the compiler has to put the words in number order itself.
    const std::string source = "# a comment\n"
                               "2: (add 5 (mul 2\n"
                               "            3))  # continued while a parenthesis is open\n"
                               "0: -7\n"
                               "84: (if (gt 0x10 1) (strength 0) (none))\n";
    ASSERT_TRUE(CompileBattleProgram(source, "t.txt", words, error)) << error;
    // Operators come before their operands and parentheses leave no words of their own, so the
    // nested `mul` stands where the second operand of `add` begins.
    EXPECT_EQ(Expression(words, 2), (std::vector<uint32_t>{Op(kOpAdd), 5, Op(kOpMul), 2, 3}));
    EXPECT_EQ(Expression(words, 0), (std::vector<uint32_t>{uint32_t(-7)}));
    EXPECT_EQ(Expression(words, 1), std::vector<uint32_t>{}) << "a number not given is empty";
    // 0x10 arrives as 16, and `strength` is a builtin whose word is followed by its argument 0.
    // `none` takes no operands and still gets a word.
    EXPECT_EQ(Expression(words, 84),
              (std::vector<uint32_t>{Op(kOpIf), Op(kOpGt), 16, 1, kTokenBuiltin + 7, 0, Op(kOpNone)}));
    int ends = 0;
    for (uint32_t w : words) {
        ends += w == kTokenEnd ? 1 : 0;
    }
    // Numbers that are not given still need their terminator, since an expression is found only by
    // counting terminators.
    EXPECT_EQ(ends, kExpressionsPerSet);
}

TEST(BattleProgramsTest, BadSourcesAreRefusedNamingTheLine)
{
    struct BadCase {
        const char* source;
        const char* message;
    };
    const BadCase kCases[] = {
        {"0: (add 1)\n", "t.txt:1: 'add' takes 2 operands, 1 given"},
        {"0: (add 1 2 3)\n", "t.txt:1: 'add' takes 2 operands: ')' expected"},
        {"0: (plus 1 2)\n", "t.txt:1: unknown name 'plus'"},
        {"85: 1\n", "t.txt:1: an expression begins with its number 0-84 and ':'"},
        {"3: 1\n3: 2\n", "t.txt:2: expression 3 is given twice"},
        {"0: (add 1\n", "t.txt:1: expression 0 is not closed"},
        {"0: 1 2\n", "t.txt:1: more than one expression after 0:"},
        {"0: 0x40000001\n", "t.txt:1: the number 0x40000001 is one of the program's own words"},
        {"0: strength\n", "t.txt:1: 'strength' is not a number; a name needs its parentheses"},
    };
    for (const BadCase& c : kCases) {
        std::vector<uint32_t> words;
        std::string error;
        EXPECT_FALSE(CompileBattleProgram(c.source, "t.txt", words, error)) << c.source;
        EXPECT_EQ(error, c.message);
    }
}

TEST(BattleProgramsTest, TheDefaultProgramsCompileAndPassTheLoadCheck)
{
    std::map<int, std::vector<uint8_t>> stored;
    std::string error;
    ASSERT_TRUE(MakeBattleProgramResources(std::string(QV_SOURCE_DIR) + "/data", stored, error)) << error;
    for (int id : kBattleProgramResources) {
        ASSERT_EQ(stored.count(id), 1u) << id;
        const std::vector<uint8_t>& bytes = stored[id];
        // Checked before the division below, which would otherwise silently drop a trailing
        // partial word.
        ASSERT_EQ(bytes.size() % 4, 0u);
        std::vector<uint32_t> words(bytes.size() / 4);
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = host::ReadLE32(bytes.data() + 4 * i);
        }
        const char* why = nullptr;
        int where = 0;
        EXPECT_TRUE(ValidateProgramWords(words, kExpressionsPerSet, &why, &where)) << id;
        // Expression() gives an empty list for a missing expression as well as for one without
        // words, so both fail here.
        EXPECT_FALSE(Expression(words, 0).empty()) << "each set has its programs";
    }
}

TEST(BattleProgramsTest, TheAITablesHoldEveryFieldAndTactic)
{
    std::map<int, std::vector<uint8_t>> stored;
    std::string error;
    ASSERT_TRUE(MakeBattleAITableResources(std::string(QV_SOURCE_DIR) + "/data", stored, error)) << error;
    // operator[] adds an empty vector for an id that was not made, so a missing table fails on its
    // size here, before the pointers below read into it.
    ASSERT_EQ(stored[kAiMapFlagsResourceId].size(), 30u * 60u);
    ASSERT_EQ(stored[kTacticAIResourceId].size(), 552u);
    const uint8_t* maps = stored[kAiMapFlagsResourceId].data();
    EXPECT_EQ(host::ReadLE32(maps + 0 * 60), 1u) << "field 1, the open plain";
    // Fields count from 1 but their 60-byte records from 0, so field 14 starts at 13 * 60 = 780.
    EXPECT_EQ(host::ReadLE32(maps + 13 * 60), 0u) << "field 14, the castle";
    const uint8_t* tactics = stored[kTacticAIResourceId].data();
    // Tactics are counted from 0 here, unlike the fields: tactic 2 starts at byte 16 and the word
    // read is the one at byte 20.
    EXPECT_EQ(host::ReadLE32(tactics + 8 * 2 + 4), 11u) << "tactic 2 is always allowed";
}
