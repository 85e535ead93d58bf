#include <vector>

#include <gtest/gtest.h>

#include "online/service/shared_string.h"
#include "ovgl/memory_allocator.h"

namespace {

// The service client's strings and arrays need their allocator, as the engine start gives it.
class StringArenaEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_block.resize(4u << 20);
        m_heap.Initialize(m_block.data(), m_block.size(), 4, 4, 16);
        SetStringAllocator(&m_heap);
    }
    // Before the heap goes: the pools free their chunks at exit through the shared allocator.
    void TearDown() override
    {
        ResetStringPools();
        SetStringAllocator(nullptr);
    }

private:
    std::vector<uint8_t> m_block;
    ovgl::CMemoryAllocator m_heap;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new StringArenaEnvironment);

} // namespace
