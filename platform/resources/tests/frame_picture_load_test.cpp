/*
 * Loads and draws pictures end to end, from resource packs that the fixture writes into a
 * temporary folder. SetUp prepares the engine system and arenas, routes surface blocks to a heap
 * of the fixture, writes the packs and then creates the pack manager. The tests pass that heap to
 * the loading and drawing calls and compare its used-block count with the baseline, so a block
 * left behind shows. The picture generators serve twice, as the stored content and as the source
 * of expected pixel values.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/frame_picture.h"
#include "platform/resources/resource_ids.h"
#include "platform/resources/resource_pack.h"
#include "tools/pack/pack_set_writer.h"
#include "tools/qvdata/gt4v_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvtool::Gt4vImage;

constexpr int kBar = 176;       // three slices side by side: 28 | 8 | 28 of 8 rows
constexpr int kPanel = 171;     // nine slices: columns 36 | 8 | 12, rows 12 | 8 | 12
constexpr int kPlain = 300;     // no layout
constexpr int kTwoImages = 301; // no layout, a container of two pictures
constexpr int kCorrupt = 302;   // not a picture container
constexpr int kMissing = 303;   // an empty entry

// Each colour fills one channel at full alpha, so a pixel blended from two of them at a seam
// equals none of the three.
constexpr uint32_t kLeft = 0xFFFF0000u, kMiddle = 0xFF00FF00u, kRight = 0xFF0000FFu;

// Row and column land in separate bits, which gives the nine cells nine different opaque colours:
// row 1, column 2 is 0xFF200030.
constexpr uint32_t PanelColour(int row, int column)
{
    return 0xFF000000u | uint32_t(row + 1) << 20 | uint32_t(column + 1) << 4;
}

// The whole image starts as kRight and the loop repaints columns 0 to 35 only, so columns 36 to 63
// keep the right end's colour.
Gt4vImage BarPicture()
{
    Gt4vImage image(64, 8, kRight);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 36; ++x) {
            image.At(x, y) = x < 28 ? kLeft : kMiddle;
        }
    }
    return image;
}

// The cuts must agree with the slices of layout 171. Each slice then holds one flat colour, which
// stretching leaves unchanged, so a wrong colour means a wrong slice.
Gt4vImage PanelPicture()
{
    Gt4vImage image(64, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.At(x, y) = PanelColour(y < 12 ? 0 : y < 20 ? 1 : 2, x < 36 ? 0 : x < 44 ? 1 : 2);
        }
    }
    return image;
}

// The seed goes above y and y above x, so pictures with different small seeds differ in every
// pixel: seed 2 at (5, 6) is 0xFF020605. A seed of 256 or more would run into the alpha bits and
// be lost there.
Gt4vImage PlainPicture(uint32_t seed)
{
    Gt4vImage image(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            image.At(x, y) = 0xFF000000u | (seed << 16) | uint32_t(y << 8 | x);
        }
    }
    return image;
}

uint32_t At(const CQorvuSurface& s, int x, int y)
{
    // The pitch counts pixels, not bytes, and is used instead of the width so that padded rows are
    // still addressed correctly.
    return s.Pixels()[y * s.Pitch() + x];
}

// The packs hold the pictures as a data set would: picture containers stored in place.
class FramePictureLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetResourcePacks();
        static std::vector<uint8_t>& s_systemBlock = *new std::vector<uint8_t>(); // lives as long as the program
        static std::vector<uint8_t>* s_arenaBlocks = new std::vector<uint8_t>[3];
        // The first test to run creates the system and later ones find it. Filling its block again
        // would wipe memory that the live system is using.
        if (ovgl::GetSystem() == nullptr) {
            s_systemBlock.assign(32u << 20, 0);
            ASSERT_NE(ovgl::CreateSystem(s_systemBlock.data(), s_systemBlock.size(), &ovgl::kEngineSystemConfig),
                      nullptr);
        }
        const size_t sizes[3] = {1u << 20, 8u << 20, 8u << 20};
        for (int i = 0; i < 3; ++i) {
            // Unlike the system, the arenas start afresh for each test, after the resource packs
            // have been reset above.
            s_arenaBlocks[i].assign(sizes[i], 0);
            ovgl::GetMemoryArena(i)->Initialize(s_arenaBlocks[i].data(), sizes[i], 4, 4, 16);
        }
        ResetFileWait();

        // Pictures and targets take their blocks from a heap of the test's own, so leaks show.
        m_heapBlock.assign(4u << 20, 0);
        s_heap.Initialize(m_heapBlock.data(), m_heapBlock.size(), 4, 4, 16);
        // These calls are shared by the whole program, so TearDown has to reset them before a test
        // elsewhere relies on the default ones.
        InstallSurfaceAllocatorCalls(
            {[](ovgl::IMemoryAllocator* a, size_t bytes) { return a->Alloc(bytes, &ovgl::kProgramRecord); },
             [](ovgl::IMemoryAllocator* a, void* block) { a->Free(block); }});
        // Taken before the first load. The tests compare with this count and not with zero, so
        // they need not know what the heap itself uses.
        m_baseline = s_heap.CountUsedBlocks();

        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qv_frames_XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        m_folder = std::string(dir) + "/";
        SetResourcePackFolder(m_folder.c_str());

        qvpack::CPackSetWriter packs;
        packs.SetStored(kBar, qvtool::MakeGt4v({BarPicture()}));
        // The panel is stored as version 0600 with an image flag set and the bar with the writer's
        // defaults, so loading by id meets both forms of container.
        packs.SetStored(kPanel, qvtool::MakeGt4v({PanelPicture()}, {.version = "0600", .imageFlags = 1u << 31}));
        packs.SetStored(kPlain, qvtool::MakeGt4v({PlainPicture(1)}));
        packs.SetStored(kTwoImages, qvtool::MakeGt4v({PlainPicture(2), PlainPicture(3)}));
        // The magic is right but the version digits read 0900, so the refusal has to come from the
        // reader and not from a failed lookup of the id.
        const Bytes notAPicture = {'G', 'T', '4', 'V', '0', '9', '0', '0', 0, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0};
        packs.SetStored(kCorrupt, notAPicture);
        ASSERT_TRUE(packs.WriteFiles(m_folder));
        ASSERT_EQ(CreateResourcePackManager(), 1);
    }
    void TearDown() override
    {
        // The packs are reset before their files are deleted, and the folder goes last because a
        // directory must be empty to be removed.
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetSurfaceAllocatorCalls();
        for (const char* name : kResourcePackNames) {
            std::remove((m_folder + name).c_str());
        }
        std::remove(m_folder.substr(0, m_folder.size() - 1).c_str());
    }

    // Static, so it outlasts the fixture object whose m_heapBlock it works in. It is usable only
    // between SetUp and the end of that test.
    static ovgl::CMemoryAllocator s_heap;
    std::vector<uint8_t> m_heapBlock;
    int m_baseline = 0;
    std::string m_folder;
};

ovgl::CMemoryAllocator FramePictureLoadTest::s_heap;

TEST_F(FramePictureLoadTest, PicturesLoadByIdAndReleaseCompletely)
{
    CQorvuSurface* picture = nullptr;
    ASSERT_EQ(LoadPictureResource(kPanel, &picture, &s_heap), 1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 64);
    EXPECT_EQ(picture->Height(), 32);
    EXPECT_EQ(At(*picture, 40, 15), PanelColour(1, 1));
    EXPECT_EQ(At(*picture, 63, 31), PanelColour(2, 2));
    // Takes the pointer's address so that it can clear it; the same variable then receives the
    // next picture.
    ReleasePicture(&picture);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);

    // A container of two keeps its first picture; the second's planes do not outlive the release.
    ASSERT_EQ(LoadPictureResource(kTwoImages, &picture, &s_heap), 1);
    EXPECT_EQ(At(*picture, 5, 6), PlainPicture(2).At(5, 6));
    ReleasePicture(&picture);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);

    // A refused container, an entry without content and an id that was not stored must look alike
    // to the caller: 0, a null pointer and no block kept.
    for (int id : {kCorrupt, kMissing, 5000}) {
        CQorvuSurface* other = nullptr;
        EXPECT_EQ(LoadPictureResource(id, &other, &s_heap), 0) << id;
        EXPECT_EQ(other, nullptr) << id;
        EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline) << id;
    }
}

TEST_F(FramePictureLoadTest, BarStretchesItsMiddleBetweenFixedEnds)
{
    CQorvuSurface* target = nullptr;
    // With a null target and a last argument of 0 the call creates the surface at the rectangle's
    // size, and the caller has to delete it. The ends keep 28 columns each, so the middle's 8
    // columns spread over 100 - 28 - 28 = 44, from column 28 to 71.
    ASSERT_EQ(DrawNineSlicePicture(&target, kBar, {0, 0, 100, 20}, &s_heap, 0), 1);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->Width(), 100);
    ASSERT_EQ(target->Height(), 20);
    for (int y : {0, 9, 19}) {
        for (int x : {0, 14, 26}) {
            EXPECT_EQ(At(*target, x, y), kLeft) << x << "," << y;
        }
        for (int x : {36, 50, 64}) { // the filter blends a few pixels at each seam
            EXPECT_EQ(At(*target, x, y), kMiddle) << x << "," << y;
        }
        for (int x : {73, 85, 99}) {
            EXPECT_EQ(At(*target, x, y), kRight) << x << "," << y;
        }
    }
    DeleteSurface(target);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline) << "the picture is released after drawing";
}

TEST_F(FramePictureLoadTest, PanelKeepsCornersAndStretchesEdgesAndCentre)
{
    CQorvuSurface* target = nullptr;
    // The middle column becomes 120 - 36 - 12 = 72 wide and the middle row 60 - 12 - 12 = 36 high.
    ASSERT_EQ(DrawNineSlicePicture(&target, kPanel, {0, 0, 120, 60}, &s_heap, 0), 1);
    ASSERT_NE(target, nullptr);
    // Column bands 0-35 | 36-107 | 108-119, row bands 0-11 | 12-47 | 48-59; the filter blends a few
    // pixels at the seams of the stretched middle column.
    const int xs[3][2] = {{1, 34}, {44, 100}, {109, 118}};
    const int ys[3][2] = {{1, 10}, {14, 45}, {49, 58}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int x : xs[column]) {
                for (int y : ys[row]) {
                    EXPECT_EQ(At(*target, x, y), PanelColour(row, column)) << x << "," << y;
                }
            }
        }
    }
    DeleteSurface(target);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);
}

TEST_F(FramePictureLoadTest, IdWithoutLayoutCopiesItsOwnRectangleIntoAnExistingTarget)
{
    CQorvuSurface* target = NewSurface(&s_heap);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->Create(16, 16, &s_heap));
    // Without a layout the rectangle serves as both source and destination: target pixel (2, 3)
    // comes from picture pixel (2, 3), not from (0, 0). Outside it the new surface must keep its
    // zeros.
    ASSERT_EQ(DrawNineSlicePicture(&target, kPlain, {2, 3, 8, 8}, &s_heap, 1), 1);
    const Gt4vImage picture = PlainPicture(1);
    int wrong = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 10 && y >= 3 && y < 11;
            // Adds 1 for each mismatch, so a failure reports one number instead of up to 256
            // lines.
            wrong += At(*target, x, y) != (inside ? picture.pixels[size_t(y * 16 + x)] : 0u);
        }
    }
    EXPECT_EQ(wrong, 0);
    DeleteSurface(target);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);
}

TEST_F(FramePictureLoadTest, NothingIsDrawnWithoutAPictureOrATarget)
{
    CQorvuSurface* target = nullptr;
    EXPECT_EQ(DrawNineSlicePicture(&target, kCorrupt, {0, 0, 100, 20}, &s_heap, 0), 0);
    EXPECT_EQ(target, nullptr) << "no target made for a picture that cannot be loaded";
    EXPECT_EQ(DrawNineSlicePicture(&target, kBar, {0, 0, 100, 20}, &s_heap, 1), 0) << "useExisting without one";
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);

    // A target narrower than both ends: only the ends are drawn.
    ASSERT_EQ(DrawNineSlicePicture(&target, kBar, {0, 0, 40, 8}, &s_heap, 0), 1);
    for (int x = 0; x < 40; ++x) {
        EXPECT_NE(At(*target, x, 4), kMiddle) << x;
    }
    EXPECT_EQ(At(*target, 2, 4), kLeft);
    EXPECT_EQ(At(*target, 38, 4), kRight);
    DeleteSurface(target);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);
}

} // namespace
