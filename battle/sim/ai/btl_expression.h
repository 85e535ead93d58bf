#pragma once

#include <cstdint>
#include <span>

#include "battle/sim/map/battle_coords.h"

namespace ovgl {
class IMemoryAllocator;
}
class IBtlFocusableObj;

// Tokens of the battle expression programs (32-bit words, prefix order).
constexpr uint32_t kTokenOperator = 0x40000000;
constexpr uint32_t kTokenBuiltin = 0x20000000;
constexpr uint32_t kTokenNoValue = 0x80000000; // also marks a free pool node
constexpr uint32_t kTokenEnd = 0x40000015;
constexpr int kOperatorCount = 21;
constexpr int kBuiltinCount = 21;
constexpr int kSymbolPoolNodes = 8192;
constexpr int kExpressionsPerSet = 85;
// Deeper nesting is refused on load: evaluation and the depth walk recurse.
constexpr int kMaxExpressionDepth = 64;

constexpr int32_t kNoValue = int32_t(kTokenNoValue);

enum ExpressionOperator : int {
    kOpValue = 0,
    kOpAdd = 1,
    kOpSub = 2,
    kOpMul = 3,
    kOpDiv = 4,
    kOpMod = 5,
    kOpIf = 6,
    kOpAnd = 7,
    kOpOr = 8,
    kOpXor = 9,
    kOpNot = 10,
    kOpEq = 11,
    kOpNe = 12,
    kOpGt = 13,
    kOpLt = 14,
    kOpGe = 15,
    kOpLe = 16,
    kOpMax = 17,
    kOpMin = 18,
    kOpRatio = 19,
    kOpNone = 20,
};

int GetOperatorArity(int n);
int GetBuiltinArity(int n);
// Arity of any token: operators and built-ins by their tables, 0 for literals.
int GetTokenArity(uint32_t token);
bool IsOperatorToken(uint32_t token);
bool IsBuiltinToken(uint32_t token);

class ExpressionRoot;

// One token node of the pool.
class CSymbolNode {
public:
    virtual ~CSymbolNode() = default;
    virtual int GetArity() const;
    virtual int32_t Evaluate();

    uint32_t token = kTokenNoValue;
    int32_t depth = -1;
    CSymbolNode* next = nullptr;
    ExpressionRoot* root = nullptr;
};

// Built-in tokens first, the rest as the base.
class CBtlSymbolNode : public CSymbolNode {
public:
    int GetArity() const override;
    int32_t Evaluate() override;
};

// The head of one expression and its evaluation context.
class ExpressionRoot : public CBtlSymbolNode {
public:
    ExpressionRoot() { tail = this; }

    CSymbolNode* tail = nullptr;
    IBtlFocusableObj* object[2] = {};
    BattlePoint point[2] = {};
    int32_t spare = 0;
};

struct SymbolNodePool {
    int32_t cursor = 0;
    CBtlSymbolNode* nodes = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;
};

int InitSymbolNodePool(ovgl::IMemoryAllocator* allocator);
void ReleaseSymbolNodePool();
SymbolNodePool* GetSymbolNodePool();
CBtlSymbolNode* AllocSymbolNode();
int AppendToken(ExpressionRoot* root, uint32_t word);
void FinishExpression(ExpressionRoot* root);
void AssignDepths(CSymbolNode* node, int depth);
CSymbolNode* GetChild(const CSymbolNode* node, int i);
// The value of operand i of a node; no value when the operand is absent.
int32_t EvaluateOperand(const CSymbolNode* node, int i);
int32_t EvaluateExpression(ExpressionRoot* root, IBtlFocusableObj* object0, IBtlFocusableObj* object1,
                           BattlePoint point0, BattlePoint point1);

// The check a set's words pass before anything of them is loaded: every expression is
// terminated, its operands stay inside it, no built-in above 20 or free-node word is used and
// nesting stays within bounds. On failure *why names the fault and *where the word index.
bool ValidateProgramWords(std::span<const uint32_t> words, int expressions, const char** why, int* where);
