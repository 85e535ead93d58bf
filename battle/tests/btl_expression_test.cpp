// The battle AI's expression programs: the node pool, parsing by depth, the operators, the
// built-ins and the check every program passes on load.
#include "battle/sim/ai/btl_expression.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/ai/btl_builtins.h"
#include "battle/sim/ai/btl_function_set.h"
#include "battle/sim/map/map_objects.h"
#include "ovgl/memory_allocator.h"

namespace {

// Builds an operator's program word. Plain numbers in a token list are literal operands, with
// negative ones written as their 32-bit pattern.
constexpr uint32_t Op(int n)
{
    return kTokenOperator + uint32_t(n);
}

constexpr uint32_t Fn(int n)
{
    return kTokenBuiltin + uint32_t(n);
}

// Gives each test a symbol node pool on its own heap and one function set to load programs into.
// Load and Value wrap a single expression into a full set; tests release the set before loading
// the next valid program.
class BtlExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_arena.assign(2u << 20, 0);
        m_heap.Initialize(m_arena.data(), m_arena.size(), 4, 4, 16);
        ASSERT_EQ(InitSymbolNodePool(&m_heap), 1);
    }
    void TearDown() override
    {
        // The order matters: the set hands its nodes back to the pool, the pool its memory to the
        // heap, and the heap then lets go of the arena.
        m_set.Release();
        ReleaseSymbolNodePool();
        m_heap.DetachBlock();
    }
    // One expression as the only one of a set; the other 84 empty.
    ExpressionRoot* Load(const std::vector<uint32_t>& tokens)
    {
        std::vector<uint32_t> words = tokens;
        // A set is read as kExpressionsPerSet programs in a row, each closed by an end word, so an
        // empty expression is a lone end word.
        words.push_back(kTokenEnd);
        for (int k = 1; k < kExpressionsPerSet; ++k) {
            words.push_back(kTokenEnd);
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(m_set.LoadWords(&m_heap, words), 1);
        return m_set.GetExpression(0);
    }
    // Evaluates without objects, so object built-ins find nothing to read; only the two points can
    // be given.
    int32_t Value(const std::vector<uint32_t>& tokens, BattlePoint p0 = {}, BattlePoint p1 = {})
    {
        ExpressionRoot* root = Load(tokens);
        return root != nullptr ? EvaluateExpression(root, nullptr, nullptr, p0, p1) : kNoValue;
    }

    std::vector<uint8_t> m_arena;
    ovgl::CMemoryAllocator m_heap;
    CBtlAlgoFunctionSet m_set;
};

struct ValueCase {
    std::vector<uint32_t> tokens;
    int32_t value;
    const char* why;
};

} // namespace

TEST_F(BtlExpressionTest, APrefixProgramParsesByDepthAndEvaluates)
{
    // 5 + 2 x 3. The nodes form one flat list in which depth alone marks the tree: both operands
    // of the addition are at depth 2, and those of the multiplication at 3. Operand 1 of the
    // addition is therefore the second node at depth 2.
    ExpressionRoot* root = Load({Op(kOpAdd), 5, Op(kOpMul), 2, 3});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(EvaluateExpression(root, nullptr, nullptr, {}, {}), 11);
    std::vector<int> depths = {root->depth};
    for (const CSymbolNode* n = root->next; n != nullptr; n = n->next) {
        depths.push_back(n->depth);
    }
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 2, 3, 3, -1})) << "six nodes after the root, the end keeps -1";
    EXPECT_EQ(GetChild(root->next, 1)->token, Op(kOpMul)) << "operand 1 passes over operand 0's subtree";
}

TEST_F(BtlExpressionTest, OperatorsFollowTheirRules)
{
    // Operands may be absent (kOpNone), which differs from zero: "and" and "or" count an absent y
    // as true, while "not" of an absent x is 0. The ratio is x * 255 / y, so -10 over 1 gives
    // -2550. A grid cell is 51,200 battle positions and a unit 1,024.
    const ValueCase kCases[] = {
        {{Op(kOpSub), 3, 10}, -7, "x - y"},
        {{Op(kOpDiv), 7, 0}, 7, "y = 0 divides by 1"},
        {{Op(kOpDiv), uint32_t(-7), 2}, -3, "truncates toward zero"},
        {{Op(kOpMod), uint32_t(-7), 3}, -1, "the sign of x"},
        {{Op(kOpRatio), 1000, 1}, 255, "capped at 255"},
        {{Op(kOpRatio), uint32_t(-10), 1}, -2550, "no lower bound"},
        {{Op(kOpIf), 2, 10, 20}, 20, "only exactly 1 chooses y"},
        {{Op(kOpIf), 1, 10, 20}, 10, "1 chooses y"},
        {{Op(kOpAnd), 0, Op(kOpNone)}, 0, "a zero operand"},
        {{Op(kOpAnd), 5, Op(kOpNone)}, 1, "an absent y is not zero"},
        {{Op(kOpOr), 0, 0}, 0, "both zero"},
        {{Op(kOpOr), 0, Op(kOpNone)}, 1, "y absent"},
        {{Op(kOpNot), Op(kOpNone)}, 0, "absent x gives 0"},
        {{Op(kOpNot), 0}, 1, "not 0"},
        {{Op(kOpXor), 6, 3}, 5, "bitwise"},
        {{Op(kOpGt), uint32_t(-1), 0}, 0, "comparisons are signed"},
        {{Op(kOpLe), 4, 4}, 1, "x <= y"},
        {{Op(kOpMax), uint32_t(-3), 2}, 2, "the larger"},
        {{Op(kOpMin), uint32_t(-3), 2}, -3, "the smaller"},
        {{Op(kOpMul), 0x10000, 0x10000}, 0, "wraps as 32 bits"},
        {{Op(kOpNone)}, kNoValue, "no value"},
        {{}, kNoValue, "an empty expression"},
        {{Fn(kBuiltinCells), 2}, 102'400, "grid cells to battle positions"},
        {{Fn(kBuiltinUnits), 3}, 3072, "units to battle positions"},
        {{Fn(kBuiltinStrength), 7}, kNoValue, "an object index other than 0 and 1 has no object"},
    };
    for (const ValueCase& c : kCases) {
        m_set.Release();
        EXPECT_EQ(Value(c.tokens), c.value) << c.why;
    }
}

TEST_F(BtlExpressionTest, BuiltinsReadTheRootsContext)
{
    EXPECT_EQ(Value({Fn(kBuiltinDistanceByte)}, {0, 0}, {6'600'000, 6'600'000}), 255) << "beyond the diagonal";
    m_set.Release();
    EXPECT_EQ(Value({Fn(kBuiltinDistanceByte)}, {1000, 1000}, {1000, 1000}), 0) << "equal points";
    m_set.Release();
    EXPECT_EQ(Value({Fn(kBuiltinDistance)}, {0, 0}, {3000, 4000}), 5000);

    CBtlObjPoint point;
    CBtlObjDoor gate;
    gate.m_durability = 450;
    // The same loaded program is evaluated with two different objects below, so the objects must
    // come from each call and not from the load.
    ExpressionRoot* root = Load({Fn(kBuiltinStrength), Op(kOpNone)});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(EvaluateExpression(root, &gate, nullptr, {}, {}), 450) << "an absent index reads object 0";
    EXPECT_EQ(EvaluateExpression(root, &point, nullptr, {}, {}), kNoValue) << "a route point has no strength";
    m_set.Release();
    // Index 1 picks the second object, so the gate moves to that argument and the first may be
    // null. The result is 1200 although m_durability is still 450: full strength does not follow
    // the current one.
    root = Load({Fn(kBuiltinFullStrength), 1});
    EXPECT_EQ(EvaluateExpression(root, nullptr, &gate, {}, {}), 1200);
    m_set.Release();
    root = Load({Fn(kBuiltinSameSide)});
    gate.m_side = 1;
    point.m_side = 1;
    EXPECT_EQ(EvaluateExpression(root, &gate, &point, {}, {}), 1);
}

// The words go in raw, so each case carries its own end word or lacks it on purpose; where is the
// index of the word at which the check stops.
struct RefusalCase {
    std::vector<uint32_t> words;
    int where;
    const char* why;
};

TEST_F(BtlExpressionTest, MalformedProgramsAreRefusedOnLoad)
{
    // A missing end is reported one past the last word: three words give index 3.
    const RefusalCase kCases[] = {
        {{Fn(21), kTokenEnd}, 0, "a built-in above 20"},
        {{Op(kOpAdd), 1, 2}, 3, "no end word"},
        {{Op(kOpAdd), 1, kTokenEnd}, 2, "an operand search past the end"},
        {{1, 2, kTokenEnd}, 1, "a second expression before the end"},
        {{kTokenNoValue, kTokenEnd}, 0, "the free-node word"},
    };
    for (const RefusalCase& c : kCases) {
        const char* why = nullptr;
        int where = -1;
        EXPECT_FALSE(ValidateProgramWords(c.words, 1, &why, &where)) << c.why;
        EXPECT_EQ(where, c.where) << c.why;
        EXPECT_NE(why, nullptr);
        EXPECT_EQ(m_set.LoadWords(&m_heap, c.words), 0) << c.why;
        // A refused set still hands out a root, with no nodes behind it, so evaluating it yields
        // kNoValue instead of needing a null check.
        ASSERT_NE(m_set.GetExpression(0), nullptr);
        EXPECT_EQ(m_set.GetExpression(0)->next, nullptr) << "nothing of a refused program is kept";
        EXPECT_EQ(EvaluateExpression(m_set.GetExpression(0), nullptr, nullptr, {}, {}), kNoValue);
    }
    std::vector<uint32_t> deep;
    // Counting up to and including the limit nests one operator more than kMaxExpressionDepth. The
    // program is otherwise well formed, so depth is the reason left for refusing it.
    for (int i = 0; i <= kMaxExpressionDepth; ++i) {
        deep.push_back(Op(kOpNot));
    }
    deep.push_back(0);
    deep.push_back(kTokenEnd);
    const char* why = nullptr;
    int where = -1;
    EXPECT_FALSE(ValidateProgramWords(deep, 1, &why, &where)) << "nesting that would exhaust the stack";
}

TEST_F(BtlExpressionTest, AProgramLargerThanThePoolFailsAtTheTokenThatFindsNoNode)
{
    // Two balanced sums of 2,500 ones, 5,000 nodes each with the end: the second runs out.
    std::vector<uint32_t> words;
    // A sum of n ones takes n - 1 operators and n literals, plus the end: 2,499 + 2,500 + 1 =
    // 5,000. Halving keeps the nesting near 13 levels, where a chain would go thousands deep and
    // meet the depth limit first. The lambda receives itself as an argument because it cannot name
    // itself.
    auto sum = [&words](auto& self, int leaves) -> void {
        if (leaves == 1) {
            words.push_back(1);
            return;
        }
        words.push_back(Op(kOpAdd));
        self(self, leaves / 2);
        self(self, leaves - leaves / 2);
    };
    for (int e = 0; e < 2; ++e) {
        sum(sum, 2500);
        words.push_back(kTokenEnd);
    }
    for (int k = 2; k < kExpressionsPerSet; ++k) {
        words.push_back(kTokenEnd);
    }
    // Unlike a malformed program, this one passes the word check and fails while nodes are being
    // taken, so the first expression is already complete and still evaluates.
    EXPECT_EQ(m_set.LoadWords(&m_heap, words), 0);
    EXPECT_EQ(EvaluateExpression(m_set.GetExpression(0), nullptr, nullptr, {}, {}), 2500) << "loaded so far stays";
    EXPECT_EQ(AllocSymbolNode(), nullptr) << "every node taken";
}
