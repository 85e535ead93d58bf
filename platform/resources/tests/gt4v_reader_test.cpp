/*
 * Checks the GT4V container reader against containers that the writer builds in memory, first
 * intact and then damaged or cut short. Most tests go through Load, which wraps the bytes in a
 * stream, calls LoadGt4vSurfaces and can report how far the stream moved. A successful load hands
 * the caller an array to release with FreeSurfaceArray; a failed one must leave the array null and
 * the count 0. In both cases the heap's used-block count has to return to the baseline taken in
 * SetUp. Logged captures the log text, so that the number of messages per failure can be checked
 * too.
 */
#include "platform/resources/gt4v_reader.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "tools/qvdata/gt4v_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvtool::Gt4vImage;
using qvtool::Gt4vLayout;
using qvtool::MakeGt4v;

// Every pixel distinct, alpha included, so a swapped channel, row or image shows.
Gt4vImage Pattern(int width, int height, uint32_t seed)
{
    Gt4vImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The seed's multiplier is odd, so different seeds give different products even after
            // wrapping, and the XOR carries that difference into each pixel. Two images of the
            // same size therefore differ everywhere.
            image.At(x, y) = (seed * 0x9E3779B9u) ^ (uint32_t(y) * 0x10001u + uint32_t(x) * 0x01000193u); // wraps
        }
    }
    return image;
}

uint32_t At(const CQorvuSurface& s, int x, int y)
{
    // Surface rows are stepped by the pitch, while the writer's images are stepped by their width,
    // so a comparison has to index the two separately.
    return s.Pixels()[y * s.Pitch() + x];
}

// Overwrites four bytes in place, least significant first. The vector does not grow, so at + 4
// must not exceed its size.
void Put32(Bytes& bytes, size_t at, uint32_t v)
{
    host::WriteLE32(bytes.data() + at, v);
}

// Surface blocks come from a heap of our own, so a test sees every block the reader leaves behind.
class Gt4vReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log writes through the engine's file system; the system lives as long as the program.
        static std::vector<uint8_t>& s_systemBlock = *new std::vector<uint8_t>();
        // Only the first test to run gets here. Assigning the block again would clear memory that
        // the live system is using.
        if (ovgl::GetSystem() == nullptr) {
            s_systemBlock.assign(32u << 20, 0);
            ASSERT_NE(ovgl::CreateSystem(s_systemBlock.data(), s_systemBlock.size(), &ovgl::kEngineSystemConfig),
                      nullptr);
        }
        m_block.assign(8u << 20, 0);
        s_heap.Initialize(m_block.data(), m_block.size(), 4, 4, 16);
        InstallSurfaceAllocatorCalls(
            {[](ovgl::IMemoryAllocator* a, size_t bytes) { return a->Alloc(bytes, &ovgl::kProgramRecord); },
             [](ovgl::IMemoryAllocator* a, void* block) { a->Free(block); }});
        // Later checks compare with this count, so blocks the heap may hold for itself do not
        // matter.
        m_baseline = s_heap.CountUsedBlocks();
        char pattern[] = "/tmp/qv_gt4v_XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        m_folder = dir;
    }
    void TearDown() override
    {
        ResetSurfaceAllocatorCalls();
        // The log has to go before the folder, which can be removed only when empty. For a test
        // that logged nothing there is no file, and the failed removal is ignored.
        std::remove((m_folder + "/test.log").c_str());
        std::remove(m_folder.c_str());
    }

    int Load(const Bytes& container, CQorvuSurface** array, int* count, uint32_t* consumed = nullptr)
    {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(container.data(), 0, uint32_t(container.size()));
        const int result = LoadGt4vSurfaces(&stream, array, count, &s_heap);
        // Filled in after a failed load as well; the truncation test uses this to bound how far
        // the reader went.
        if (consumed != nullptr) {
            *consumed = stream.GetPosition();
        }
        return result;
    }

    // The log's text while body runs.
    std::string Logged(const std::function<void()>& body)
    {
        const std::string path = m_folder + "/test.log";
        // EXPECT and not ASSERT, because the fatal macros cannot be used in a function that
        // returns a value. The path is the same at each call, so a count per call relies on the
        // log starting empty when it is opened.
        EXPECT_TRUE(OpenLogFileAtPath(path.c_str()));
        body();
        // Closed before the file is read back, so that text still waiting in a buffer is not
        // missed.
        CloseLogFile();
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
                text.append(chunk, n);
            }
            std::fclose(f);
        }
        return text;
    }

    static size_t CountOf(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    // Static, so it outlasts the fixture, but its memory is the fixture's m_block. SetUp must
    // initialise it again before each use.
    static ovgl::CMemoryAllocator s_heap;
    std::vector<uint8_t> m_block;
    int m_baseline = 0;
    std::string m_folder;
};

ovgl::CMemoryAllocator Gt4vReaderTest::s_heap;

// One container to write and read back: an image for each width and height pair in sizes, stored
// as layout says.
struct RoundTripCase {
    const char* what;
    std::vector<std::pair<int, int>> sizes;
    Gt4vLayout layout;
};

TEST_F(Gt4vReaderTest, EveryVersionAndSizeReadsBackWhatTheWriterWrote)
{
    const RoundTripCase cases[] = {
        {"one pixel", {{1, 1}}, {}},
        {"narrow rows keep their pitch", {{1, 4}, {2, 8}, {2, 1}}, {}},
        {"several sizes", {{4, 4}, {64, 32}, {8, 128}, {256, 2}}, {}},
        {"0300, extra header bytes", {{16, 16}, {4, 8}}, {.version = "0300", .extraHeaderBytes = 12}},
        {"0400, pixel format 6", {{32, 4}}, {.version = "0400", .pixelFormat = 6}},
        {"0500 header of 28, two 4x4", {{4, 4}, {4, 4}}, {.version = "0500"}},
        {"0500 ignores the image extension bit", {{4, 4}, {8, 2}}, {.version = "0500", .imageFlags = 0x80000000u}},
        {"0600 skips the image extension", {{4, 4}, {8, 2}}, {.version = "0600", .imageFlags = 0x80000000u}},
        {"0600, format 8, flags below the top nibble",
         {{2, 2}, {128, 64}},
         {.version = "0600", .extraHeaderBytes = 4, .imageFlags = 0x0FFFFFFFu, .pixelFormat = 8}},
    };
    for (const RoundTripCase& c : cases) {
        std::vector<Gt4vImage> images;
        for (const auto& [w, h] : c.sizes) {
            // The seed is the image's position plus one, so the two 4x4 images of one case still
            // differ and would show if they were swapped.
            images.push_back(Pattern(w, h, uint32_t(images.size() + 1)));
        }
        const Bytes container = MakeGt4v(images, c.layout);
        ASSERT_FALSE(container.empty()) << c.what;

        CQorvuSurface* array = nullptr;
        int count = 0;
        uint32_t consumed = 0;
        ASSERT_EQ(Load(container, &array, &count, &consumed), 1) << c.what;
        EXPECT_EQ(consumed, container.size()) << c.what << ": every byte read, none beyond";
        ASSERT_EQ(count, int(images.size())) << c.what;
        for (int i = 0; i < count; ++i) {
            const CQorvuSurface& s = array[i];
            const Gt4vImage& image = images[size_t(i)];
            // Fatal on purpose: the pixel loop below runs over the written image's size and would
            // index outside a smaller surface.
            ASSERT_EQ(s.Width(), image.width) << c.what << " image " << i;
            ASSERT_EQ(s.Height(), image.height) << c.what << " image " << i;
            EXPECT_FALSE(s.HasDepth());
            EXPECT_EQ(s.Allocator(), &s_heap);
            int wrong = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    wrong += At(s, x, y) != image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
                }
            }
            EXPECT_EQ(wrong, 0) << c.what << " image " << i;
        }
        // Takes both addresses so that it can clear the pointer and the count together, which
        // leaves them ready for another load.
        FreeSurfaceArray(&array, &count);
        EXPECT_EQ(array, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline) << c.what;
    }
}

TEST_F(Gt4vReaderTest, HeaderKeepsItsFieldsAndSkipsToTheOffsetTable)
{
    // The 0500 header has 28 bytes, so 8 extra ones make a header size of 36. The reader must skip
    // them and stop where the offset table begins.
    Bytes v5 = MakeGt4v({Pattern(4, 4, 1)}, {.version = "0500", .extraHeaderBytes = 8});
    // The three patched words are ones the reader only passes on. Their values differ, so a field
    // taken from the wrong offset shows.
    Put32(v5, 8, 0x11223344u);
    Put32(v5, 20, 0xAABBCCDDu);
    Put32(v5, 24, 0x01020304u);
    ovgl::CByteArrayInputStream stream;
    stream.Attach(v5.data(), 0, uint32_t(v5.size()));
    Gt4vHeader header;
    ASSERT_EQ(ReadGt4vHeader(&header, &stream), 1);
    EXPECT_EQ(header.version, 500);
    EXPECT_EQ(header.reserved, 0x11223344u);
    EXPECT_EQ(header.headerSize, 36u);
    EXPECT_EQ(header.imageCount, 1);
    EXPECT_EQ(header.extension[0], 0xAABBCCDDu);
    EXPECT_EQ(header.extension[1], 0x01020304u);
    EXPECT_EQ(stream.GetPosition(), 36u);

    const Bytes v2 = MakeGt4v({Pattern(4, 4, 1), Pattern(2, 2, 2)});
    stream.Attach(v2.data(), 0, uint32_t(v2.size()));
    // A leftover value: the 0200 header ends at byte 20, before the extension words, so the reader
    // has to clear them and not keep what an earlier read left.
    header.extension[1] = 7;
    ASSERT_EQ(ReadGt4vHeader(&header, &stream), 1);
    EXPECT_EQ(header.version, 200);
    EXPECT_EQ(header.imageCount, 2);
    EXPECT_EQ(header.extension[1], 0u);
    EXPECT_EQ(stream.GetPosition(), 20u);
}

// spoil damages a copy of the intact container in one respect; what names the case in failure
// messages.
struct CorruptCase {
    const char* what;
    std::function<void(Bytes&)> spoil;
};

TEST_F(Gt4vReaderTest, CorruptContainersFailWithOneLogLineAndNothingAllocated)
{
    // Two images, so that a fault in the second finds the first already read.
    const Bytes good = MakeGt4v({Pattern(8, 4, 1), Pattern(4, 2, 2)}, {.version = "0600", .imageFlags = 1u << 31});
    // The first image follows the 28-byte header and two 4-byte offsets, at byte 36.
    const size_t image0 = 28 + 8;
    // Each image starts with 8 bytes of words and a 12-byte extension record, 20 in all, and then
    // its pixels at 4 bytes each. The second image is therefore at 36 + 20 + 128 = 184.
    const size_t image1 = image0 + 20 + 8 * 4 * 4;
    // The words patched at 12 and 16 are the header size and the image count. A count of
    // 0x7FFFFFFF needs nearly 8 GiB of offsets, and the product would wrap to 0xFFFFFFFC in 32
    // bits, so the reader must notice the overflow. Faults in the second image test that the first
    // one's surface is given back.
    const CorruptCase cases[] = {
        {"bad magic", [](Bytes& b) { b[3] = 'X'; }},
        {"version 0100", [](Bytes& b) { b[5] = '1', b[6] = '0'; }},
        {"version 0700", [](Bytes& b) { b[5] = '7'; }},
        {"version not digits", [](Bytes& b) { b[6] = 'A'; }},
        {"header size inside the header", [](Bytes& b) { Put32(b, 12, 20); }},
        {"header size 0", [](Bytes& b) { Put32(b, 12, 0); }},
        {"header size past the end", [](Bytes& b) { Put32(b, 12, 0xFFFFFFF0u); }},
        {"image count 0", [](Bytes& b) { Put32(b, 16, 0); }},
        {"image count negative", [](Bytes& b) { Put32(b, 16, 0xFFFFFFFFu); }},
        {"offset table beyond 4 GiB", [](Bytes& b) { Put32(b, 16, 0x7FFFFFFFu); }},
        {"offset table past the end", [](Bytes& b) { Put32(b, 16, 1000); }},
        {"one image more than stored", [](Bytes& b) { Put32(b, 16, 3); }},
        {"format word bits 4-7 not 1", [=](Bytes& b) { b[image0] = 0x20; }},
        {"pixel format 2", [=](Bytes& b) { b[image0 + 1] = 2; }},
        {"pixel format 0 in the second image", [=](Bytes& b) { b[image1 + 1] = 0; }},
        {"second image larger than stored", [=](Bytes& b) { b[image1 + 2] = 0x05; }},
        {"32768 x 32768 claimed", [=](Bytes& b) { b[image0 + 2] = 0xFF; }},
        {"extension record cut", [=](Bytes& b) { b.resize(image1 + 8 + 5); }},
    };
    for (const CorruptCase& c : cases) {
        // A new copy for each case, so the damage does not add up.
        Bytes bytes = good;
        c.spoil(bytes);
        CQorvuSurface* array = nullptr;
        int count = 0;
        // The load runs inside Logged, so the text holds what this one case wrote and the count of
        // one message below is exact.
        const std::string log = Logged([&] { EXPECT_EQ(Load(bytes, &array, &count), 0) << c.what; });
        EXPECT_EQ(array, nullptr) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline) << c.what;
        EXPECT_EQ(CountOf(log, "GT4V picture: "), 1u) << c.what << ": " << log;
    }
}

TEST_F(Gt4vReaderTest, EveryTruncationFailsWithoutReadingPastTheEnd)
{
    const Bytes good = MakeGt4v({Pattern(4, 4, 1), Pattern(2, 8, 2)}, {.version = "0600", .imageFlags = 1u << 30});
    // Starts with an empty stream and stops one byte short of the whole container, which would
    // load.
    for (size_t size = 0; size < good.size(); ++size) {
        // Only the prefix is in the stream, so any read beyond it shows as a short read.
        const Bytes cut(good.begin(), good.begin() + long(size));
        CQorvuSurface* array = nullptr;
        int count = 0;
        uint32_t consumed = 0;
        EXPECT_EQ(Load(cut, &array, &count, &consumed), 0) << size;
        EXPECT_LE(consumed, size);
        EXPECT_EQ(array, nullptr) << size;
        EXPECT_EQ(count, 0) << size;
        // Fatal, because one leaked block would make the comparison fail for the remaining sizes
        // as well.
        ASSERT_EQ(s_heap.CountUsedBlocks(), m_baseline) << size;
    }
}

// Counts the calls a reader makes of a memory stream.
class CCountingStream : public ovgl::CByteArrayInputStream {
public:
    uint32_t ReadByte(uint8_t* out) override
    {
        // Counts, then forwards with a qualified call; an unqualified one would come back to this
        // override without end.
        ++byteReads;
        return CByteArrayInputStream::ReadByte(out);
    }
    uint32_t Read(void* buffer, uint32_t offset, uint32_t count) override
    {
        ++reads;
        return CByteArrayInputStream::Read(buffer, offset, count);
    }
    int reads = 0;
    int byteReads = 0;
};

TEST_F(Gt4vReaderTest, PixelsArriveInOneReadPerImage)
{
    const Bytes container = MakeGt4v({Pattern(64, 64, 1), Pattern(2, 16, 2), Pattern(128, 8, 3)});
    CCountingStream stream;
    stream.Attach(container.data(), 0, uint32_t(container.size()));
    CQorvuSurface* array = nullptr;
    int count = 0;
    ASSERT_EQ(LoadGt4vSurfaces(&stream, &array, &count, &s_heap), 1);
    EXPECT_EQ(stream.byteReads, 0);
    // The total is 7 whatever the number of rows, 64, 16 or 8, so a reader that went row by row
    // would fail here. It also leaves no room for a separate read of the offset table.
    EXPECT_EQ(stream.reads, 1 + 3 * 2) << "the header, then each image's words and its pixels";
    FreeSurfaceArray(&array, &count);
}

TEST_F(Gt4vReaderTest, CallerMistakesReadNothing)
{
    const Bytes good = MakeGt4v({Pattern(4, 4, 1)});
    ovgl::CByteArrayInputStream stream;
    stream.Attach(good.data(), 0, uint32_t(good.size()));
    CQorvuSurface other;
    // Each call breaks one precondition while the others hold: an array already set, a count that
    // is not 0, no allocator, no stream. The stream is not rewound between calls, so position 0 at
    // the end shows that none of them read from it.
    CQorvuSurface* array = &other;
    int count = 0;
    EXPECT_EQ(LoadGt4vSurfaces(&stream, &array, &count, &s_heap), 0);
    EXPECT_EQ(array, &other) << "the caller's array is not touched";
    array = nullptr;
    count = 1;
    EXPECT_EQ(LoadGt4vSurfaces(&stream, &array, &count, &s_heap), 0);
    count = 0;
    EXPECT_EQ(LoadGt4vSurfaces(&stream, &array, &count, nullptr), 0);
    EXPECT_EQ(LoadGt4vSurfaces(nullptr, &array, &count, &s_heap), 0);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(s_heap.CountUsedBlocks(), m_baseline);
}

TEST_F(Gt4vReaderTest, OneImageReadsIntoAReadySurfaceAtTheSurfacesSize)
{
    const Gt4vImage image = Pattern(4, 4, 3);
    const Bytes one = MakeGt4v({image}, {.version = "0600", .imageFlags = 1u << 28});
    ovgl::CByteArrayInputStream stream;

    CQorvuSurface same;
    ASSERT_TRUE(same.Create(4, 4, &s_heap));
    stream.Attach(one.data(), 0, uint32_t(one.size()));
    ASSERT_EQ(ReadGt4vIntoSurface(&stream, &same), 1);
    EXPECT_EQ(stream.GetPosition(), one.size());
    EXPECT_EQ(At(same, 3, 2), image.pixels[2 * 4 + 3]);

    // The image's own size is not used: a 2 x 3 surface takes the first 6 pixels as its rows.
    CQorvuSurface smaller;
    ASSERT_TRUE(smaller.Create(2, 3, &s_heap));
    stream.Attach(one.data(), 0, uint32_t(one.size()));
    ASSERT_EQ(ReadGt4vIntoSurface(&stream, &smaller), 1);
    for (int i = 0; i < 6; ++i) {
        // With rows of 2, index i lands at column i % 2 and row i / 2, so stored pixel 5 becomes
        // (1, 2).
        EXPECT_EQ(At(smaller, i % 2, i / 2), image.pixels[size_t(i)]) << i;
    }

    // A larger surface than the stored pixels: the read comes up short.
    CQorvuSurface larger;
    // 8 x 8 asks for 64 pixels where the container holds 16.
    ASSERT_TRUE(larger.Create(8, 8, &s_heap));
    stream.Attach(one.data(), 0, uint32_t(one.size()));
    EXPECT_EQ(ReadGt4vIntoSurface(&stream, &larger), 0);

    // The surface would fit either image, so the refusal comes from the image count alone.
    const Bytes two = MakeGt4v({image, image});
    stream.Attach(two.data(), 0, uint32_t(two.size()));
    EXPECT_EQ(ReadGt4vIntoSurface(&stream, &same), 0);

    // Create was not called on this surface, so it has no pixels to fill, and both ways of reading
    // into it must return 0.
    CQorvuSurface empty;
    stream.Attach(one.data(), 0, uint32_t(one.size()));
    EXPECT_EQ(ReadGt4vIntoSurface(&stream, &empty), 0);
    EXPECT_EQ(ReadSurfacePixels(&empty, &stream), 0);
}

} // namespace
