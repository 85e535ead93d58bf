#pragma once

#include <cstdint>
#include <span>

namespace ovgl {
class IMemoryAllocator;
}
class ExpressionRoot;

// Resources of the three function sets.
constexpr int kFunctionSetResources[3] = {35, 36, 37};
constexpr int kFunctionSetCount = 3;

// 85 expressions of one resource.
class CBtlAlgoFunctionSet {
public:
    virtual ~CBtlAlgoFunctionSet();

    // 1 when loaded, also when the resource is missing (every expression empty); 0 without an
    // allocator, when the pool runs out, or when the words fail the program check (then every
    // expression stays empty).
    int Load(ovgl::IMemoryAllocator* allocator, int resourceId);
    int LoadWords(ovgl::IMemoryAllocator* allocator, std::span<const uint32_t> words);
    void Release();
    ExpressionRoot* GetExpression(int k) const;

    ExpressionRoot* roots = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;

private:
    int MakeRoots(ovgl::IMemoryAllocator* heap);
};

class CBtlAlgoFunctionSetManager {
public:
    virtual ~CBtlAlgoFunctionSetManager();

    int Load(ovgl::IMemoryAllocator* allocator);
    void Release();
    CBtlAlgoFunctionSet* GetSet(int k) const;

    CBtlAlgoFunctionSet* sets = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;
};
