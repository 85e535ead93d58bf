/*
 * Loads the function sets from their resources and owns the expression roots of each. The manager
 * allocates the sets, and each set allocates its roots from the same heap. The nodes behind the
 * roots come from the shared symbol pool, so InitSymbolNodePool must run before a set with words
 * can load. Load reads little-endian words, and LoadWords checks the whole list before it spreads
 * it over the roots.
 */
#include "battle/sim/ai/btl_function_set.h"

#include <new>
#include <string>
#include <vector>

#include "battle/sim/ai/btl_expression.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"

CBtlAlgoFunctionSet::~CBtlAlgoFunctionSet()
{
    Release();
}

int CBtlAlgoFunctionSet::MakeRoots(ovgl::IMemoryAllocator* heap)
{
    allocator = heap;
    void* block = heap->Alloc(sizeof(ExpressionRoot) * kExpressionsPerSet, &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    roots = static_cast<ExpressionRoot*>(block);
    for (int k = 0; k < kExpressionsPerSet; ++k) {
        // A fresh root still holds kTokenNoValue, so an expression that receives no words
        // evaluates to kNoValue.
        new (&roots[k]) ExpressionRoot();
    }
    return 1;
}

int CBtlAlgoFunctionSet::LoadWords(ovgl::IMemoryAllocator* heap, std::span<const uint32_t> words)
{
    if (heap == nullptr) {
        return 0;
    }
    // The previous program is dropped first, so it is gone even when the new words are refused.
    Release();
    if (!MakeRoots(heap)) {
        return 0;
    }
    const char* why = nullptr;
    int where = 0;
    if (!ValidateProgramWords(words, kExpressionsPerSet, &why, &where)) {
        LogLine(("battle ai: program refused at word " + std::to_string(where) + ": " + why + "\n").c_str());
        return 0;
    }
    int current = 0;
    for (uint32_t w : words) {
        if (current >= kExpressionsPerSet) {
            break;
        }
        // Expressions finished before the pool ran out stay loaded, although the call returns 0.
        if (!AppendToken(&roots[current], w)) {
            LogLine("battle ai: no free program node\n");
            return 0;
        }
        // The end word is linked as a node too; EvaluateOperand recognises it there as a missing
        // operand.
        if (w == kTokenEnd) {
            FinishExpression(&roots[current]);
            ++current;
        }
    }
    return 1;
}

int CBtlAlgoFunctionSet::Load(ovgl::IMemoryAllocator* heap, int resourceId)
{
    if (heap == nullptr) {
        return 0;
    }
    CResManFileInputStream stream;
    if (!stream.Open(resourceId)) {
        Release();
        return MakeRoots(heap);
    }
    // More words than the pool holds could never load.
    std::vector<uint32_t> words;
    uint8_t bytes[4];
    // Reads up to 8193 words, one more than the pool holds, so an oversized resource fails instead
    // of being cut to a size that fits. A tail shorter than four bytes is dropped.
    while (words.size() <= size_t(kSymbolPoolNodes) && stream.ReadWithWait(bytes, 0, 4, 1) == 4) {
        words.push_back(host::ReadLE32(bytes));
    }
    stream.Close();
    if (words.empty()) {
        // An empty resource holds no program, as a missing one.
        Release();
        return MakeRoots(heap);
    }
    return LoadWords(heap, words);
}

void CBtlAlgoFunctionSet::Release()
{
    if (roots != nullptr) {
        for (int k = 0; k < kExpressionsPerSet; ++k) {
            // The roots were built with placement new, so their destructors are called by hand
            // before the block is freed.
            roots[k].~ExpressionRoot();
        }
        allocator->Free(roots);
    }
    roots = nullptr;
    allocator = nullptr;
}

ExpressionRoot* CBtlAlgoFunctionSet::GetExpression(int k) const
{
    return roots != nullptr && k >= 0 && k < kExpressionsPerSet ? &roots[k] : nullptr;
}

CBtlAlgoFunctionSetManager::~CBtlAlgoFunctionSetManager()
{
    Release();
}

int CBtlAlgoFunctionSetManager::Load(ovgl::IMemoryAllocator* heap)
{
    if (heap == nullptr) {
        return 0;
    }
    Release();
    allocator = heap;
    void* block = heap->Alloc(sizeof(CBtlAlgoFunctionSet) * kFunctionSetCount, &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    sets = static_cast<CBtlAlgoFunctionSet*>(block);
    for (int k = 0; k < kFunctionSetCount; ++k) {
        new (&sets[k]) CBtlAlgoFunctionSet();
        // A set that fails stays empty; the strategies do not depend on it.
        (void)sets[k].Load(heap, kFunctionSetResources[k]);
    }
    return 1;
}

void CBtlAlgoFunctionSetManager::Release()
{
    if (sets != nullptr) {
        for (int k = 0; k < kFunctionSetCount; ++k) {
            // Each set frees its own roots here, which must happen before the block that holds the
            // sets goes.
            sets[k].~CBtlAlgoFunctionSet();
        }
        allocator->Free(sets);
    }
    sets = nullptr;
    allocator = nullptr;
}

CBtlAlgoFunctionSet* CBtlAlgoFunctionSetManager::GetSet(int k) const
{
    return sets != nullptr && k >= 0 && k < kFunctionSetCount ? &sets[k] : nullptr;
}
