// The battle AI's programs (resources 35-37: 85 expressions of prefix tokens each), loaded and
// every expression evaluated as the AI asks them, with no unit in focus. A crafted program must
// be refused by the load check or evaluate within its nodes: no read past its words, no runaway
// recursion, no pool node used twice.
#include <cstring>
#include <vector>

#include "battle/sim/ai/btl_expression.h"
#include "battle/sim/ai/btl_function_set.h"
#include "fuzz/fuzz_support.h"
#include "ovgl/memory_allocator.h"

namespace {

struct Heap {
    std::vector<uint8_t> arena = std::vector<uint8_t>(2u << 20, 0);
    ovgl::CMemoryAllocator heap;
};

Heap& GetHeap()
{
    static Heap s_heap;
    return s_heap;
}

void RunOne(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words(size / 4);
    if (!words.empty()) {
        std::memcpy(words.data(), data, words.size() * 4);
    }
    Heap& h = GetHeap();
    h.heap.Initialize(h.arena.data(), h.arena.size(), 4, 4, 16);
    if (InitSymbolNodePool(&h.heap) != 1) {
        qv_fuzz::Fail("battle_program", "the node pool could not be made");
    }
    CBtlAlgoFunctionSet set;
    if (set.LoadWords(&h.heap, words) == 1) {
        for (int k = 0; k < kExpressionsPerSet; ++k) {
            ExpressionRoot* root = set.GetExpression(k);
            if (root == nullptr) {
                qv_fuzz::Fail("battle_program", "a loaded set lacks an expression");
            }
            const int32_t value = EvaluateExpression(root, nullptr, nullptr, {}, {});
            qv_fuzz::Keep(uint32_t(value));
        }
    }
    set.Release();
    ReleaseSymbolNodePool();
    h.heap.DetachBlock();
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    return DefaultResources([](int id, const Bytes&) { return id >= 35 && id <= 37; }, 3);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::StartEngine();
    RunOne(data, size);
    return 0;
}
