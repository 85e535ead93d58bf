/*
 * Stores, checks and runs the battle expression programs. AppendToken takes nodes from one shared
 * pool and links the prefix-order words behind a root; FinishExpression then gives the root its
 * operator and assigns the depths. GetChild finds operands by these depths, so an expression must
 * be finished before it is evaluated. EvaluateExpression puts the context into the root and
 * recurses through Evaluate, RunOperator and CallBuiltin. ValidateProgramWords applies the same
 * arity tables to raw words, before any node is taken.
 */
#include "battle/sim/ai/btl_expression.h"

#include <new>

#include "battle/sim/ai/btl_builtins.h"
#include "ovgl/memory_allocator.h"

namespace {

// One pool serves the expressions of all function sets; a node is free while its token is
// kTokenNoValue.
SymbolNodePool s_pool;

// clang-format off
constexpr int kOperatorArity[kOperatorCount] = {
    1, 2, 2, 2, 2, 2, 3, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0,
};
// clang-format on

uint32_t Wrap(int64_t v)
{
    return uint32_t(uint64_t(v));
}

// Division by zero becomes division by one: x / 0 yields x and x % 0 yields 0.
int32_t Divisor(int32_t y)
{
    return y == 0 ? 1 : y;
}

int32_t Truth(bool b)
{
    return b ? 1 : 0;
}

int32_t RunOperator(int n, const CSymbolNode* node)
{
    // Operands are evaluated on demand, which lets kOpIf, kOpAnd and kOpOr skip those they do not
    // need.
    auto arg = [node](int i) { return EvaluateOperand(node, i); };
    switch (n) {
    case kOpValue:
        return arg(0);
    case kOpAdd: {
        const int32_t x = arg(0);
        return int32_t(uint32_t(x) + uint32_t(arg(1)));
    }
    case kOpSub: {
        const int32_t x = arg(0);
        return int32_t(uint32_t(x) - uint32_t(arg(1)));
    }
    case kOpMul: {
        const int32_t x = arg(0);
        return int32_t(uint32_t(x) * uint32_t(arg(1)));
    }
    case kOpDiv: {
        const int32_t x = arg(0);
        const int32_t y = Divisor(arg(1));
        // The one quotient that does not fit wraps as the machine's would.
        return y == -1 ? int32_t(0u - uint32_t(x)) : x / y;
    }
    case kOpMod: {
        const int32_t x = arg(0);
        const int32_t y = Divisor(arg(1));
        // The smallest int32_t % -1 is undefined in C++, so -1 is answered without dividing.
        return y == -1 ? 0 : x % y;
    }
    case kOpIf:
        // Only exactly 1 selects the second operand. A condition of 2 or kNoValue selects the
        // third, whereas kOpAnd and kOpOr take any non-zero value as true.
        return arg(0) == 1 ? arg(1) : arg(2);
    case kOpAnd: {
        if (arg(0) == 0) {
            return 0;
        }
        return Truth(arg(1) != 0);
    }
    case kOpOr: {
        if (arg(0) != 0) {
            return 1;
        }
        return Truth(arg(1) != 0);
    }
    case kOpXor: {
        const int32_t x = arg(0);
        // Works on bits, not on truth values: 6 and 3 give 5.
        return x ^ arg(1);
    }
    case kOpNot:
        return Truth(arg(0) == 0);
    case kOpEq:
    case kOpNe:
    case kOpGt:
    case kOpLt:
    case kOpGe:
    case kOpLe: {
        const int32_t x = arg(0);
        const int32_t y = arg(1);
        switch (n) {
        case kOpEq:
            return Truth(x == y);
        case kOpNe:
            return Truth(x != y);
        case kOpGt:
            return Truth(x > y);
        case kOpLt:
            return Truth(x < y);
        case kOpGe:
            return Truth(x >= y);
        default:
            return Truth(x <= y);
        }
    }
    case kOpMax: {
        const int32_t y = arg(1);
        const int32_t x = arg(0);
        return x > y ? x : y;
    }
    case kOpMin: {
        const int32_t y = arg(1);
        const int32_t x = arg(0);
        return x < y ? x : y;
    }
    case kOpRatio: {
        const int32_t y = Divisor(arg(1));
        const int32_t x = arg(0);
        // Scales x / y to 255: 300 of 1200 gives 76,500 / 1200 = 63. The product is cut to 32 bits
        // before the division, so it wraps once x exceeds 8,421,504. Dividing in 64 bits keeps a
        // divisor of -1 from overflowing. Only the upper end is clamped; negative results pass
        // through.
        const int64_t r = int64_t(int32_t(Wrap(int64_t(x) * 255))) / y;
        return r > 255 ? 255 : int32_t(r);
    }
    default:
        return kNoValue;
    }
}

} // namespace

bool IsOperatorToken(uint32_t token)
{
    // kTokenEnd is kTokenOperator + 21, just past this range, so the end word has arity 0 and is
    // not run as an operator.
    return token >= kTokenOperator && token < kTokenOperator + kOperatorCount;
}

bool IsBuiltinToken(uint32_t token)
{
    return token >= kTokenBuiltin && token < kTokenBuiltin + kBuiltinCount;
}

int GetOperatorArity(int n)
{
    return n >= 0 && n < kOperatorCount ? kOperatorArity[n] : 0;
}

int GetTokenArity(uint32_t token)
{
    if (IsOperatorToken(token)) {
        return GetOperatorArity(int(token - kTokenOperator));
    }
    if (IsBuiltinToken(token)) {
        return GetBuiltinArity(int(token - kTokenBuiltin));
    }
    return 0;
}

int CSymbolNode::GetArity() const
{
    return IsOperatorToken(token) ? GetOperatorArity(int(token - kTokenOperator)) : 0;
}

int32_t CSymbolNode::Evaluate()
{
    if (IsOperatorToken(token)) {
        return RunOperator(int(token - kTokenOperator), this);
    }
    // Any other word is a literal and is its own value, so 0xFFFFFFFF reads as -1.
    return int32_t(token);
}

int CBtlSymbolNode::GetArity() const
{
    if (IsBuiltinToken(token)) {
        return GetBuiltinArity(int(token - kTokenBuiltin));
    }
    return CSymbolNode::GetArity();
}

int32_t CBtlSymbolNode::Evaluate()
{
    if (IsBuiltinToken(token)) {
        return CallBuiltin(int(token - kTokenBuiltin), this);
    }
    return CSymbolNode::Evaluate();
}

int InitSymbolNodePool(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return 0;
    }
    void* block = allocator->Alloc(sizeof(CBtlSymbolNode) * kSymbolPoolNodes, &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    s_pool.nodes = static_cast<CBtlSymbolNode*>(block);
    for (int i = 0; i < kSymbolPoolNodes; ++i) {
        // The block is raw memory. Construction sets up the virtual functions and the
        // kTokenNoValue token that marks the node free.
        new (&s_pool.nodes[i]) CBtlSymbolNode();
    }
    s_pool.cursor = 0;
    s_pool.allocator = allocator;
    return 1;
}

void ReleaseSymbolNodePool()
{
    if (s_pool.nodes != nullptr) {
        for (int i = 0; i < kSymbolPoolNodes; ++i) {
            s_pool.nodes[i].~CBtlSymbolNode();
        }
        s_pool.allocator->Free(s_pool.nodes);
    }
    // Roots filled from the pool still point at the released nodes and must not be evaluated after
    // this.
    s_pool = SymbolNodePool();
}

SymbolNodePool* GetSymbolNodePool()
{
    return &s_pool;
}

CBtlSymbolNode* AllocSymbolNode()
{
    if (s_pool.nodes == nullptr) {
        return nullptr;
    }
    // The search starts at the node handed out last and wraps round: from 8190 it tries 8190,
    // 8191, then 0. The node stays free until the caller writes its token, so two calls without
    // that write return the same node.
    for (int k = 0; k < kSymbolPoolNodes; ++k) {
        const int index = (s_pool.cursor + k) % kSymbolPoolNodes;
        if (s_pool.nodes[index].token == kTokenNoValue) {
            s_pool.cursor = index;
            return &s_pool.nodes[index];
        }
    }
    return nullptr;
}

int AppendToken(ExpressionRoot* root, uint32_t word)
{
    CBtlSymbolNode* node = AllocSymbolNode();
    if (node == nullptr) {
        return 0;
    }
    node->root = root;
    // Writing the word is what claims the node. The word kTokenNoValue would leave it looking
    // free, which is why ValidateProgramWords refuses it.
    node->token = word;
    root->tail->next = node;
    root->tail = node;
    return 1;
}

void FinishExpression(ExpressionRoot* root)
{
    // The root becomes a one-operand node whose operand is the first word, so evaluating it yields
    // the whole expression. If that word is kTokenEnd, the result is kNoValue.
    root->token = kTokenOperator + kOpValue;
    AssignDepths(root, 0);
}

void AssignDepths(CSymbolNode* node, int depth)
{
    if (node == nullptr) {
        return;
    }
    node->depth = depth;
    const int arity = node->GetArity();
    // Operands must be visited in order: GetChild passes over an earlier operand's subtree only
    // once its depths are set, and stops at the next node because that still has depth -1. For Add
    // Mul 2 3 4, Add gets 1, Mul 2, the literals 2 and 3 get 3, and 4 gets 2.
    for (int i = 0; i < arity; ++i) {
        AssignDepths(GetChild(node, i), depth + 1);
    }
}

CSymbolNode* GetChild(const CSymbolNode* node, int i)
{
    // The first operand directly follows its node. Each later one is found by skipping nodes
    // deeper than a direct child, which are the operands of the sibling before it.
    CSymbolNode* c = node->next;
    for (int k = 0; k < i && c != nullptr; ++k) {
        c = c->next;
        while (c != nullptr && c->depth > node->depth + 1) {
            c = c->next;
        }
    }
    return c;
}

int32_t EvaluateOperand(const CSymbolNode* node, int i)
{
    CSymbolNode* c = GetChild(node, i);
    // The terminator is never an operand of a well-formed program.
    if (c == nullptr || c->token == kTokenEnd) {
        return kNoValue;
    }
    return c->Evaluate();
}

int32_t EvaluateExpression(ExpressionRoot* root, IBtlFocusableObj* object0, IBtlFocusableObj* object1,
                           BattlePoint point0, BattlePoint point1)
{
    if (root == nullptr) {
        return kNoValue;
    }
    // The context lives in the root, so one expression cannot serve two evaluations at the same
    // time. The object pointers stay there until the next call replaces them.
    root->object[0] = object0;
    root->object[1] = object1;
    root->point[0] = point0;
    root->point[1] = point1;
    return root->Evaluate();
}

bool ValidateProgramWords(std::span<const uint32_t> words, int expressions, const char** why, int* where)
{
    auto fail = [why, where](const char* text, size_t at) {
        *why = text;
        *where = int(at);
        return false;
    };
    size_t i = 0;
    for (int e = 0; e < expressions; ++e) {
        // Operands still owed at each open level; the root's operator owes one.
        int owed[kMaxExpressionDepth + 1];
        int depth = 0;
        owed[0] = 1;
        bool empty = true;
        for (;; ++i) {
            if (i >= words.size()) {
                return fail("an expression without its end", i);
            }
            const uint32_t w = words[i];
            if (w == kTokenEnd) {
                break;
            }
            if (w == kTokenNoValue) {
                return fail("the free-node word in a program", i);
            }
            // Refuses 0x20000015 to 0x200000FF, which would otherwise run silently as literals.
            if (w > kTokenBuiltin + kBuiltinCount - 1 && w < kTokenBuiltin + 0x100) {
                return fail("a built-in above 20", i);
            }
            if (w > kTokenEnd && w < kTokenOperator + 0x100) {
                return fail("an unknown operator", i);
            }
            if (depth < 0) {
                return fail("a token after the end of its expression", i);
            }
            empty = false;
            // Each word pays one operand of the open level, and an operator or built-in with
            // operands opens a new level. For Add 2 3, Add settles the root's debt and owes 2; the
            // literals settle those, and depth falls to -1.
            --owed[depth];
            const int arity = GetTokenArity(w);
            if (arity > 0) {
                if (depth + 1 > kMaxExpressionDepth) {
                    return fail("an expression nested too deep", i);
                }
                owed[++depth] = arity;
            }
            // One word can close several levels at once. Depth -1 means the expression is
            // complete, and only the end word may follow.
            while (depth >= 0 && owed[depth] == 0) {
                --depth;
            }
        }
        // An expression made of the end word alone is accepted.
        if (!empty && depth >= 0) {
            // An operand search would run past the end into the next expression.
            return fail("operands that reach outside their expression", i);
        }
        ++i; // the end word
    }
    if (i != words.size()) {
        return fail("words after the last expression", i);
    }
    return true;
}
