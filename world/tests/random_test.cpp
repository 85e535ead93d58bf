/*
 * Pins down three numeric helpers by fixed expected values: the seeded random draw, the integer
 * square root and the merge sort. The random tests also check the side effect on the thread's ovgl
 * generator, which a seeded draw reseeds and leaves advanced. The square root is compared with a
 * second algorithm kept here, and the sort is run with comparators that expose tie handling and
 * merge direction. The sort's scratch allocator is shared state, so the test that replaces it has
 * to put it back.
 */
#include "world/random.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/system.h"

namespace {

// The first value can be checked by hand with the well-known step x * 214013 + 2531011: from seed
// 1 it gives 2745024, and 2745024 >> 16 is 41. A change in multiplier, increment or shift shows up
// within these ten values.
TEST(SeededRandomTest, GeneratorReproducesTheClassicSequenceFromSeedOne)
{
    CRandomGenerator random;
    random.Seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) {
        EXPECT_EQ(random.Next(), value);
    }
}

// One row of inputs and the value they must give. When a key of -1 zeroes the product, game seed
// and month drop out: the two rows with k4 = 0 both seed with 0 + 1 = 1 and so both expect 25.
struct SeededCase {
    int gameSeed, month;
    // Inclusive upper bound, so limit 0 can only give 0. The divisor limit + 1 would wrap to 0 for
    // 0xFFFFFFFF, which is why that value has a row of its own.
    uint32_t limit;
    int k1, k2, k3, k4;
    int expected;
};

// Values from an independent model of the seed, skip and two-draw rule.
constexpr SeededCase kSeededCases[] = {
    {1234, 0, 99, 5, 6, 7, 8, 8},
    {1234, 1, 99, 5, 6, 7, 8, 59}, // next month, another value
    {0, 0, 99, -1, 3, 4, 0, 25},   // a -1 key zeroes the product: seed is k4 + 1
    {123, 45, 99, -1, 3, 4, 0, 25},
    {32767, 32767, 99, 1499, 39, 39, 1000, 92},
    {-5, 12, 1000, 100000, 200000, 300000, -7, 628}, // products wrap silently
    {77, 3, 0, 1, 2, 3, 4, 0},
    {77, 3, 0xFFFFFFFFu, 1, 2, 3, 4, 0}, // all bits set: 0 without dividing
    {77, 3, 0xFFFFFFFEu, 1, 2, 3, 4, 2136213636},
    {500, 20, 39, -1, -1, -1, -1, 5},
};

TEST(SeededRandomTest, DrawsMatchTheModel)
{
    for (const SeededCase& c : kSeededCases) {
        EXPECT_EQ(SeededRandomWith(c.gameSeed, c.month, c.limit, c.k1, c.k2, c.k3, c.k4), c.expected)
            << "seed " << c.gameSeed << " month " << c.month << " limit " << c.limit;
    }
}

TEST(SeededRandomTest, SameInputsSameValueWhateverCameBefore)
{
    const int first = SeededRandomWith(10, 4, 99, 1, 2, 3, 4);
    // Moves the shared generator to an unrelated state. A draw that continued from there instead
    // of reseeding would no longer match the first value.
    ovgl::SeedRandom(999);
    ovgl::Random();
    EXPECT_EQ(SeededRandomWith(10, 4, 99, 1, 2, 3, 4), first);
}

TEST(SeededRandomTest, LaterDrawsOfTheThreadsGeneratorContinueFromTheSeededDraw)
{
    SeededRandomWith(10, 4, 99, 1, 2, 3, 4);
    const int after = ovgl::Random();
    // Overwrites the state left by the first round, so that the match below can only come from the
    // seeded draw itself.
    ovgl::SeedRandom(12345);
    SeededRandomWith(10, 4, 99, 1, 2, 3, 4);
    EXPECT_EQ(ovgl::Random(), after) << "the draw left the thread's generator in its own state";
    SeededRandomWith(11, 4, 99, 1, 2, 3, 4);
    EXPECT_NE(ovgl::Random(), after);
}

// The last two rows bracket the top of the int range: 46340 squared is 2147395600, and 46341
// squared no longer fits, so the largest int still has root 46340. Negative input gives 0.
TEST(IntSqrtTest, FloorOfTheRoot)
{
    const int cases[][2] = {{0, 0},
                            {-5, 0},
                            {1, 1},
                            {2, 1},
                            {3, 1},
                            {4, 2},
                            {8, 2},
                            {9, 3},
                            {99, 9},
                            {100, 10},
                            {65535, 255},
                            {65536, 256},
                            {2147395600, 46340},
                            {2147483647, 46340}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntSqrt(c[0]), c[1]) << c[0];
    }
}

// Newton's iteration from a power of two at or above the root: the integer root the battle
// distances and the growth rules were written against.
int NewtonRoot(int n)
{
    if (n <= 0) {
        return 0;
    }
    int x = 1;
    int y = n;
    // Doubles x while halving y until they meet, which starts x at or above the root. For n = 10
    // the pairs are 1/10, 2/5, 4/2, so x starts at 4.
    while (x < y) {
        x *= 2;
        y >>= 1;
    }
    int previous;
    // From above, x falls until it reaches the floor of the root, and the first step that doesn't
    // fall ends the loop. The answer is the value before that step, because x may bounce up: for n
    // = 3 it goes 2, 1, 2 and the root is 1. For n = 10 it goes 4, 3, 3.
    do {
        previous = x;
        x = (x + n / x) >> 1;
    } while (x < previous);
    return previous;
}

TEST(IntSqrtTest, AgreesWithNewtonsIterationAtEveryPerfectSquareAndBesideIt)
{
    int mismatches = 0;
    // 46340 is the last k whose square fits an int, and square + k still fits as well. An
    // off-by-one root would show right at a square or just below it.
    for (int k = 1; k <= 46'340; ++k) {
        const int square = k * k;
        for (int n : {square - 1, square, square + 1, square + k}) {
            // Counts all mismatches but reports only the first four, so a broken root doesn't
            // flood the log.
            if (IntSqrt(n) != NewtonRoot(n) && ++mismatches < 5) {
                ADD_FAILURE() << n;
            }
        }
    }
    // The counter is unsigned because the last step goes past the largest int, which would be
    // undefined overflow in a signed one. Values inside the loop still convert to int unchanged.
    for (uint32_t n = 2'147'000'000u; n <= 2'147'483'647u; n += 997) {
        mismatches += IntSqrt(int(n)) != NewtonRoot(int(n));
    }
    EXPECT_EQ(mismatches, 0);
}

struct Item {
    int key;
    int order; // input position
};

// Not a three-way comparison: 1 asks for the right element first, 0 keeps the left one. Equal keys
// give 0, and this is what keeps the sort stable.
int ByKeyAscending(const void*, const void* left, const void* right)
{
    const Item* a = static_cast<const Item*>(left);
    const Item* b = static_cast<const Item*>(right);
    return a->key > b->key ? 1 : 0;
}

int AlwaysRightFirst(const void*, const void*, const void*)
{
    return 1;
}

TEST(MergeSortTest, SortsAndKeepsEqualElementsInInputOrder)
{
    std::vector<Item> items = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {3, 5}, {0, 6}, {2, 7}, {1, 8}};
    MergeSort(items.data(), items.size(), sizeof(Item), ByKeyAscending, items.data());
    // Input positions after sorting: key 0 was at 6, key 1 at 1, 4, 8, key 2 at 3, 7 and key 3 at
    // 0, 2, 5. Positions rise within a key, which proves stability.
    const int expectedOrder[] = {6, 1, 4, 8, 3, 7, 0, 2, 5};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].order, expectedOrder[i]) << i;
    }
}

TEST(MergeSortTest, PositiveResultPutsTheRightElementFirst)
{
    // Answering "right first" everywhere makes every merge take the right run before the left
    // one, which reverses the array.
    std::vector<int> values = {1, 2, 3, 4, 5};
    MergeSort(values.data(), values.size(), sizeof(int), AlwaysRightFirst, values.data());
    EXPECT_EQ(values, (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(MergeSortTest, EmptyAndSingleArraysAreLeftAlone)
{
    int one = 7;
    MergeSort(&one, 1, sizeof(int), AlwaysRightFirst, &one);
    EXPECT_EQ(one, 7);
    // A null array is acceptable with a count of 0; the call only has to return.
    MergeSort(nullptr, 0, sizeof(int), AlwaysRightFirst, nullptr);
}

void* NoScratch(size_t)
{
    return nullptr;
}

TEST(MergeSortTest, WithoutScratchMemoryTheArrayStaysUnsorted)
{
    SetSortScratchAllocator(NoScratch, nullptr);
    std::vector<Item> items = {{3, 0}, {1, 1}, {2, 2}};
    MergeSort(items.data(), items.size(), sizeof(Item), ByKeyAscending, items.data());
    // Reset before the checks, because the replacement outlives this test and would leave later
    // sorts without memory.
    SetSortScratchAllocator(nullptr, nullptr);
    EXPECT_EQ(items[0].key, 3);
    EXPECT_EQ(items[1].key, 1);
    EXPECT_EQ(items[2].key, 2);
}

} // namespace
