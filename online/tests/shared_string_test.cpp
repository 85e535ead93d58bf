/*
 * Checks the copy-on-write string, its block pools and the growing array against an allocator that
 * records what it is asked for. The fixture puts its own small heap under the pools before each
 * test and gives the previous allocator back afterwards. Pointer equality and reference counts
 * show when a buffer is shared, recorded sizes and chunk counts show where it came from. Text
 * lengths and positions are in bytes, so one Japanese character counts as two.
 */
#include "online/service/shared_string.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/service/grow_array.h"
#include "ovgl/memory_allocator.h"

namespace {

// Records the sizes asked of the shared allocator; scribbles over freed blocks, so that a read of
// freed memory shows.
class CountingAllocator : public ovgl::CMemoryAllocator {
public:
    void Free(void* pointer) override
    {
        // The block size has to be read and the fill done while the block is still allocated;
        // after the base class frees it, neither is allowed.
        if (pointer != nullptr) {
            std::memset(pointer, 0xDD, GetBlockSize(pointer));
        }
        ovgl::CMemoryAllocator::Free(pointer);
    }
    void* Alloc(size_t size, const ovgl::AllocationRecord* record) override
    {
        sizes.push_back(size);
        // A request without a record is noted as tag 0, so sizes and tags stay the same length.
        tags.push_back(record != nullptr ? record->tag : 0);
        return ovgl::CMemoryAllocator::Alloc(size, record);
    }
    std::vector<size_t> sizes;
    std::vector<int> tags;
};

// m_block is declared before m_heap and is therefore destroyed after it: the heap's storage
// outlives the heap.
class SharedStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_block.resize(2u << 20);
        m_heap.Initialize(m_block.data(), m_block.size(), 4, 4, 16);
        m_previous = GetStringAllocator();
        ResetStringPools(); // the environment's chunks go back to its allocator
        SetStringAllocator(&m_heap);
    }
    void TearDown() override
    {
        // The same order as in SetUp: the pools hand their chunks back while m_heap is still the
        // allocator they came from, and only then does the previous one return.
        ResetStringPools();
        SetStringAllocator(m_previous);
    }
    std::vector<uint8_t> m_block;
    CountingAllocator m_heap;
    ovgl::IMemoryAllocator* m_previous = nullptr;
};

struct BufferCase {
    int length, capacity;
    size_t blockSize; // the pool's block, or what the shared allocator is asked for
};

// Lengths 64 and 65 sit on either side of a pool limit. A pool block is the capacity plus 16,
// enough for the 13 bytes of header and terminator: 64 + 16 = 80. Past 512 there is no rounding:
// 513 + 12 + 1 = 526.
constexpr BufferCase kBufferCases[] = {
    {1, 64, 80},     {64, 64, 80},    {65, 128, 144},  {128, 128, 144},
    {129, 256, 272}, {256, 256, 272}, {512, 512, 528}, {513, 513, 526}, // length + 12 header bytes + terminator
};

TEST_F(SharedStringTest, BufferComesFromThePoolOfItsLengthOrTheSharedAllocator)
{
    for (const BufferCase& c : kBufferCases) {
        m_heap.sizes.clear();
        std::string text(size_t(c.length), 'a');
        SharedString s(text.c_str());
        EXPECT_EQ(s.GetLength(), c.length);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << "length " << c.length;
        EXPECT_EQ(s.GetReferences(), 1);
        EXPECT_STREQ(s.c_str(), text.c_str());
        // Above 512 the buffer bypasses the pools, so exactly one request of the exact size
        // reaches the heap.
        if (c.length > 512) {
            ASSERT_EQ(m_heap.sizes.size(), 1u);
            EXPECT_EQ(m_heap.sizes[0], c.blockSize);
        } else {
            int pool = c.capacity == 64 ? 0 : c.capacity == 128 ? 1 : c.capacity == 256 ? 2 : 3;
            EXPECT_EQ(GetStringPool(pool).GetBlockSize(), c.blockSize);
            // Capacities 64, 128 and 256 occur twice, yet the count stays 1, since a chunk has
            // room for 64 blocks.
            EXPECT_EQ(GetStringPool(pool).CountChunks(), 1);
        }
    }
    // Unlike sizes, tags is not cleared between cases, so this covers the pool chunks as well as
    // the direct request.
    for (int tag : m_heap.tags) {
        EXPECT_EQ(tag, 37);
    }
}

TEST_F(SharedStringTest, EmptyStringsShareOneStaticBufferAndNeedNoMemory)
{
    // With no allocator at all, anything that needed a buffer would fail, which proves that the
    // empty strings use none.
    SetStringAllocator(nullptr);
    SharedString a, b(""), c(reinterpret_cast<const char*>(uintptr_t(1234))); // a resource id, not a text
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    // A count of -1 marks the static buffer; releasing it must leave the count alone.
    EXPECT_EQ(a.GetReferences(), -1);
    EXPECT_EQ(a.Find('x'), -1);
    EXPECT_EQ(a.Find("x"), -1);
    SharedString d("text without an allocator");
    EXPECT_TRUE(d.IsEmpty()) << "a buffer that cannot be had leaves the string empty";
    ReleaseSharedString(a);
    EXPECT_EQ(a.GetReferences(), -1) << "the empty string is never freed";
}

TEST_F(SharedStringTest, CopiesShareUntilOneIsWritten)
{
    SharedString first("武将");
    SharedString copy(first);
    EXPECT_EQ(first.c_str(), copy.c_str());
    EXPECT_EQ(first.GetReferences(), 2);
    // Appending to a shared buffer first gives copy its own, so first keeps its text and both
    // counts drop to 1.
    copy += "一覧";
    EXPECT_STREQ(first.c_str(), "武将");
    EXPECT_STREQ(copy.c_str(), "武将一覧");
    EXPECT_EQ(first.GetReferences(), 1);
    EXPECT_EQ(copy.GetReferences(), 1);

    SharedString third;
    third = first;
    EXPECT_EQ(third.GetReferences(), 2);
    // Two bytes are one character here, so the first character goes and the second stays. The
    // write must also detach third from first.
    third.Delete(0, 2);
    EXPECT_STREQ(third.c_str(), "将");
    EXPECT_STREQ(first.c_str(), "武将");
    // Source and destination are the same buffer; the length to append has to be fixed before the
    // text grows.
    third += third;
    EXPECT_STREQ(third.c_str(), "将将");
    third = third.c_str() + 2; // assigning a text from its own buffer
    EXPECT_STREQ(third.c_str(), "将");
}

TEST_F(SharedStringTest, SearchesAndPartsFollowTheCharacters)
{
    // "表" is 0x95 0x5C: its trail byte is a backslash, which Find must not take for one.
    SharedString path("表\\data\\a.bin");
    // Bytes 0 and 1 are the character, 2 the first real backslash, 3 to 6 "data", 7 the second
    // backslash. A plain byte search would answer 1.
    EXPECT_EQ(path.Find('\\'), 2);
    EXPECT_EQ(path.ReverseFind('\\'), 7);
    EXPECT_EQ(path.Find("data", 0), 3);
    EXPECT_EQ(path.Find("data", 4), -1);
    EXPECT_EQ(path.Find("a", 100), -1);
    EXPECT_STREQ(path.Mid(3, 4).c_str(), "data");
    // A negative start counts as 0, and a start past the end gives an empty string.
    EXPECT_STREQ(path.Mid(-5, 2).c_str(), "表");
    EXPECT_STREQ(path.Mid(8).c_str(), "a.bin");
    EXPECT_STREQ(path.Mid(99).c_str(), "");
    EXPECT_EQ(path.Mid(0).c_str(), path.c_str()) << "the whole string shares the buffer";
    EXPECT_STREQ(path.Left(100).c_str(), path.c_str());
    EXPECT_STREQ(SharedString("host:8080/x").SpanExcluding(":/").c_str(), "host");
    EXPECT_STREQ(path.SpanExcluding("\\").c_str(), "表") << "not cut inside the character";
    EXPECT_STREQ(path.SpanExcluding("").c_str(), path.c_str());
    SharedString d("abcdef");
    // Delete returns the new length: the start is raised to 0 and two of six bytes go, leaving 4.
    // Below, a count of 100 is cut to the two bytes that remain after position 2.
    EXPECT_EQ(d.Delete(-3, 2), 4);
    EXPECT_STREQ(d.c_str(), "cdef");
    EXPECT_EQ(d.Delete(2, 100), 2);
    EXPECT_STREQ(d.c_str(), "cd");
}

TEST_F(SharedStringTest, FormatBuffersAndWideTexts)
{
    SharedString s;
    s.Format("%s=%05d", "PL", 42);
    EXPECT_STREQ(s.c_str(), "PL=00042");
    std::string big(600, 'z');
    // 600 + 8 = 608 also passes the 512 limit, so the result needs a new buffer while the old one
    // is still being read as an argument.
    s.Format("%s%s", big.c_str(), s.c_str()); // an argument from its own buffer
    EXPECT_EQ(s.GetLength(), 608);
    EXPECT_STREQ(s.c_str() + 600, "PL=00042");

    SharedString b;
    char* p = b.GetBuffer(10);
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "abc");
    // -1 takes the length from the terminator that strcpy wrote; the explicit 2 below cuts "aXc"
    // to "aX".
    b.ReleaseBuffer(-1);
    EXPECT_EQ(b.GetLength(), 3);
    b.GetBuffer(3)[1] = 'X';
    b.ReleaseBuffer(2);
    EXPECT_STREQ(b.c_str(), "aX");

    const char16_t wide[] = u"城X";
    SharedString w;
    w.AssignWide(wide);
    EXPECT_STREQ(w.c_str(), "城X");
}

TEST_F(SharedStringTest, PoolMakesAChunkPer64BlocksAndHandsOutTheLastFreedFirst)
{
    BlockPool& pool = GetStringPool(0);
    std::vector<void*> blocks;
    // 64 blocks fill one chunk exactly, so the next Alloc has to make a second one.
    for (int i = 0; i < 64; ++i) {
        blocks.push_back(pool.Alloc());
    }
    EXPECT_EQ(pool.CountChunks(), 1);
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 80) << "first block first";
    void* extra = pool.Alloc();
    EXPECT_EQ(pool.CountChunks(), 2);
    // Freed blocks are reused last in, first out: 3 then 7 go in, 7 then 3 come out.
    pool.Free(blocks[3]);
    pool.Free(blocks[7]);
    EXPECT_EQ(pool.Alloc(), blocks[7]);
    EXPECT_EQ(pool.Alloc(), blocks[3]);
    pool.Free(nullptr);
    pool.Free(extra);
}

TEST_F(SharedStringTest, GrowArrayStepsAutomaticallyOrByItsStoredStep)
{
    GrowArray<int32_t> a;
    ASSERT_TRUE(a.SetSize(100));
    EXPECT_EQ(a.GetCapacity(), 100);
    ASSERT_TRUE(a.SetSize(101));
    EXPECT_EQ(a.GetCapacity(), 112) << "100 / 8 = 12";
    EXPECT_EQ(a[100], 0) << "new elements are zero";
    GrowArray<int32_t> big;
    ASSERT_TRUE(big.SetSize(10000));
    // 10000 / 8 = 1250 is capped at 1024, and below 2 / 8 = 0 is raised to 4, giving 2 + 4 = 6.
    ASSERT_TRUE(big.SetSize(10001));
    EXPECT_EQ(big.GetCapacity(), 11024) << "the step stops at 1024";
    GrowArray<int32_t> small;
    ASSERT_TRUE(small.SetSize(2));
    ASSERT_TRUE(small.SetSize(3));
    EXPECT_EQ(small.GetCapacity(), 6) << "at least 4";
    // A step passed in is stored and replaces the automatic one: 6 + 10 = 16.
    ASSERT_TRUE(small.SetSize(7, 10));
    EXPECT_EQ(small.GetCapacity(), 16);
    EXPECT_EQ(small.GetGrowStep(), 10);
    ASSERT_TRUE(small.SetSize(0));
    EXPECT_EQ(small.GetCapacity(), 0);

    GrowArray<SharedString> texts;
    for (int i = 0; i < 20; ++i) {
        SharedString s;
        s.Format("notice %d", i);
        ASSERT_TRUE(texts.Add(s));
    }
    EXPECT_STREQ(texts[19].c_str(), "notice 19");
    EXPECT_STREQ(texts[0].c_str(), "notice 0") << "moved bytewise on growing";
    // A count of 1 shows that the moves neither added a reference nor dropped one, and that the
    // loop's own string has let go.
    EXPECT_EQ(texts[0].GetReferences(), 1);
    ASSERT_TRUE(texts.SetSize(1));
    EXPECT_EQ(texts.GetCount(), 1);
}

TEST_F(SharedStringTest, GrowArrayAddsOneOfItsOwnElementsAcrossAGrowth)
{
    GrowArray<int32_t> numbers;
    ASSERT_TRUE(numbers.SetSize(1)); // capacity 1: the next add moves the data
    numbers[0] = 7;
    // The argument lies in the storage that the growth replaces, so its value must be taken before
    // the old block is freed and overwritten with 0xDD.
    ASSERT_TRUE(numbers.Add(numbers[0]));
    EXPECT_EQ(numbers[1], 7);

    GrowArray<SharedString> texts;
    ASSERT_TRUE(texts.SetSize(1));
    texts[0] = "城下";
    ASSERT_TRUE(texts.Add(texts[0]));
    EXPECT_STREQ(texts[1].c_str(), "城下");
    // Both elements share one buffer, with one reference each.
    EXPECT_EQ(texts[0].c_str(), texts[1].c_str());
    EXPECT_EQ(texts[0].GetReferences(), 2);
}

} // namespace
