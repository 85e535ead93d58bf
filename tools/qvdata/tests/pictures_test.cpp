/*
 * Makes the program's pictures and reads them back, checking sizes, colours and clear or opaque
 * spots at chosen pixels. ReadGt4v and PixelAt decode GT4V containers apart from the writer, while
 * stills, banners, plates and logos are raw 32-bit rows read with Le32. The writer keeps a list of
 * refused pictures that outlives a call, so the tests about refusals empty it first. The tie-in,
 * still, banner, plate and logo makers fill maps from id to bytes and fail, naming the id, when
 * one of theirs is already taken. Fixtures that need the font skip their tests without it.
 */
#include "tools/qvdata/pictures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "frontend/startup/logo_sequence.h"
#include "host/bytes.h"
#include "platform/cursor_pictures.h"
#include "tools/qvdata/cursors.h"
#include "tools/qvdata/data_set.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/tie_in_pictures.h"

namespace {

// Compared by hand: GCC 12 at -O3 takes std::vector's operator< lengths for possibly negative and
// warns (-Wstringop-overread), though no length ever is.
struct BytesLess {
    // Orders by the bytes of the common length, then by length: {1, 2} comes before {1, 2, 3}, and
    // that before {1, 3}. Equal pictures compare false both ways, so a std::set keeps one of them,
    // which is how the tests count distinct pictures. An empty vector's data() may be null, so
    // memcmp is not called for a common length of 0.
    bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const
    {
        const size_t common = std::min(a.size(), b.size());
        const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
        return order != 0 ? order < 0 : a.size() < b.size();
    }
};

using namespace qvtool;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // The offset is not checked; the caller has to know that four bytes lie there.
    return host::ReadLE32(b.data() + at);
}

// One picture found in a container. It holds no pixels itself, only where they begin in the
// container's bytes, so it is used together with the same vector.
struct ReadImage {
    int width = 0;
    int height = 0;
    size_t pixels = 0; // offset of the first pixel
};

// Reads a container the way the game's reader does: forward only, checking what it checks.
bool ReadGt4v(const std::vector<uint8_t>& b, std::vector<ReadImage>& images)
{
    // Twenty bytes reach just past the count at offset 16, so the header reads below stay inside
    // the vector.
    if (b.size() < 20 || std::string(b.begin(), b.begin() + 4) != "GT4V") {
        return false;
    }
    const std::string version(b.begin() + 4, b.begin() + 8);
    if (version != "0200" && version != "0300" && version != "0400") {
        return false;
    }
    const int32_t n = int32_t(Le32(b, 16));
    // A count with its top bit set turns negative in the cast and is refused along with 0.
    if (n <= 0) {
        return false;
    }
    // The word at 12 is where the offset table starts, and the pictures follow its n entries: with
    // the table at 20 and two pictures, the first is at 20 + 8 = 28. The table's entries are not
    // read here; each picture is found from the end of the one before.
    size_t at = Le32(b, 12) + 4 * size_t(n);
    for (int i = 0; i < n; ++i) {
        // Room for the picture's 8-byte head is checked before its format word is read.
        if (at + 8 > b.size()) {
            return false;
        }
        const uint32_t format = Le32(b, at);
        const uint32_t pixelFormat = (format >> 8) & 0xFF;
        if (((format >> 4) & 0xF) != 1 || (pixelFormat != 1 && pixelFormat != 6 && pixelFormat != 8)) {
            return false;
        }
        // The sides are stored as exponents of two in four bits each: 2 and 1 give 4 x 2. Four
        // bits end at 15, so 32768 is the longest side the format can express.
        ReadImage image{1 << ((format >> 16) & 0xF), 1 << ((format >> 20) & 0xF), at + 8};
        // Four bytes per pixel: a 4 x 2 picture takes 8 + 32 = 40 bytes. The new position is
        // checked before the picture is accepted, so the pixels of every listed picture lie inside
        // the vector.
        at += 8 + size_t(image.width) * size_t(image.height) * 4;
        if (at > b.size()) {
            return false;
        }
        images.push_back(image);
    }
    // Bytes left over after the last picture make the container invalid too.
    return at == b.size();
}

uint32_t PixelAt(const std::vector<uint8_t>& b, const ReadImage& image, int x, int y)
{
    // Rows lie one after another at the container's full width, not the drawn width: in a 4-wide
    // picture (3, 1) is pixel 7, at byte 28. An x past the width would read from the next row.
    return Le32(b, image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * 4);
}

TEST(Gt4vWriterTest, WritesHeaderOffsetsAndPixelsInTheReadersLayout)
{
    Gt4vImage a(4, 2, 0x11223344);
    Gt4vImage b(1, 8, 0xFF000000);
    // A single pixel off the first row and with a colour of its own shows whether rows and columns
    // are written in the right order.
    a.At(3, 1) = 0xAABBCCDD;
    const std::vector<uint8_t> bytes = MakeGt4v({a, b});
    std::vector<ReadImage> images;
    ASSERT_TRUE(ReadGt4v(bytes, images));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 4);
    EXPECT_EQ(images[0].height, 2);
    EXPECT_EQ(images[1].width, 1);
    EXPECT_EQ(images[1].height, 8);
    EXPECT_EQ(Le32(bytes, 20), 28u); // offset table: images follow it directly
    // The second picture starts after the first one's 8-byte head and its 4 * 2 * 4 = 32 bytes of
    // pixels, at 68.
    EXPECT_EQ(Le32(bytes, 24), 28u + 8 + 32);
    EXPECT_EQ(PixelAt(bytes, images[0], 3, 1), 0xAABBCCDDu);
    EXPECT_EQ(bytes[images[0].pixels], 0x44); // blue first
    // A refused picture gives an empty result. It also stays in the writer's list of refusals,
    // which is why the tests that count them empty the list first.
    EXPECT_TRUE(MakeGt4v({Gt4vImage(3, 4)}).empty()) << "sides must be powers of two";
}

TEST(Gt4vWriterTest, RefusesWhatTheFormatCannotHoldAndKeepsTheReason)
{
    // Drops whatever earlier tests left in the list, so that the counts below are this test's own.
    TakeGt4vRefusals();
    Gt4vImage short_(4, 4);
    // A 4 x 4 picture needs 16 pixels; with one cut off, its sides no longer agree with what it
    // holds.
    short_.pixels.resize(15);
    struct Case {
        std::vector<Gt4vImage> images;
        const char* reason; // a part of it
    };
    // Pictures are numbered from 0, so a bad second picture is named as picture 1. The side 65536
    // is a power of two, but its exponent 16 does not fit in four bits; 32768, used further down,
    // is the longest that does.
    const Case cases[] = {
        {{Gt4vImage(180, 256)}, "picture 0 is 180 x 256: sides are not powers of two"},
        {{Gt4vImage(4, 4), Gt4vImage(8, 6)}, "picture 1 is 8 x 6"},
        {{Gt4vImage(65536, 1)}, "picture 0 is 65536 x 1"},
        {{Gt4vImage(0, 4)}, "picture 0 is 0 x 4"},
        {{short_}, "picture 0 is 4 x 4 but holds 15 pixels"},
        {{}, "no picture"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(MakeGt4v(c.images).empty()) << c.reason;
        EXPECT_NE(DescribeGt4vRefusal(c.images).find(c.reason), std::string::npos) << DescribeGt4vRefusal(c.images);
        // Taking the refusals empties the list, so each case finds exactly its own one. Describing
        // a refusal adds nothing to the list: it has been done by now, and the count is still 1.
        const std::vector<std::string> refusals = TakeGt4vRefusals();
        ASSERT_EQ(refusals.size(), 1u) << c.reason;
        EXPECT_EQ(refusals[0], DescribeGt4vRefusal(c.images));
    }
    // What it can hold it writes, and leaves nothing to report.
    EXPECT_FALSE(MakeGt4v({Gt4vImage(32768, 1), Gt4vImage(1, 1)}).empty());
    EXPECT_EQ(DescribeGt4vRefusal({Gt4vImage(2, 512)}), "");
    EXPECT_TRUE(TakeGt4vRefusals().empty());
}

TEST(Gt4vWriterTest, TheDataBuildStopsNamingThePictureAndItsEmptyResource)
{
    TakeGt4vRefusals();
    std::map<int, std::vector<uint8_t>> stored;
    std::map<int, std::vector<uint8_t>> compressed;
    stored[1289] = MakeGt4v({Gt4vImage(256, 256)});
    // The writer refuses these sides, so the resource is stored empty and a refusal is recorded.
    // The build check has to report both: the picture by its size and the resource by its id.
    stored[1290] = MakeGt4v({Gt4vImage(180, 250)}); // a plate someone forgot to pad
    std::string error;
    EXPECT_FALSE(CheckMadeResources(stored, compressed, error));
    EXPECT_NE(error.find("180 x 250"), std::string::npos) << error;
    EXPECT_NE(error.find("resources left empty: 1290 (resfiles_04.bin)"), std::string::npos) << error;
    EXPECT_EQ(error.find("1289"), std::string::npos) << error;
    // A picture refused inside a bank leaves no empty resource, and still stops the build.
    stored.erase(1290);
    // The result is dropped on purpose: only the recorded refusal is left, as when a picture
    // inside a bank is refused.
    MakeGt4v({Gt4vImage(48, 60)});
    error.clear();
    EXPECT_FALSE(CheckMadeResources(stored, compressed, error));
    EXPECT_NE(error.find("48 x 60"), std::string::npos) << error;
    EXPECT_EQ(error.find("left empty"), std::string::npos) << error;
    // An empty resource of any other kind is named too.
    compressed[87] = {};
    EXPECT_FALSE(CheckMadeResources(stored, compressed, error));
    EXPECT_NE(error.find("87 (resfiles_00.bin)"), std::string::npos) << error;
    compressed.erase(87);
    // This passes only because the checks before it used up the refusals they reported; one still
    // in the list would stop the build again.
    EXPECT_TRUE(CheckMadeResources(stored, compressed, error)) << error;
}

// Makes the picture resources anew for every test, as gtest builds a fixture object per test.
// Skipping in SetUp also skips the test's body, so without the font the tests here do not run with
// an empty map.
class PictureResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(BuildOptions().fontPath)) {
            GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
        }
        std::string error;
        ASSERT_TRUE(MakePictureResources(BuildOptions().fontPath, m_stored, error)) << error;
    }

    std::map<int, std::vector<uint8_t>> m_stored;
};

TEST_F(PictureResourcesTest, DigitStripsHoldTenDigitsInEachStrip)
{
    ASSERT_TRUE(m_stored.count(kDigitStripResourceId));
    const std::vector<uint8_t>& bytes = m_stored.at(kDigitStripResourceId);
    std::vector<ReadImage> images;
    ASSERT_TRUE(ReadGt4v(bytes, images));
    ASSERT_EQ(images.size(), 10u);
    for (int n = 0; n < 10; ++n) {
        const DigitStripSize size = kDigitStripSizes[n];
        // At least, not exactly: a container's sides are powers of two, so a strip is usually
        // wider and higher than its ten cells.
        EXPECT_GE(images[n].width, size.cellWidth * 10) << n;
        EXPECT_GE(images[n].height, size.cellHeight) << n;
        for (int digit = 0; digit < 10; ++digit) {
            int inked = 0;
            for (int y = 0; y < size.cellHeight; ++y) {
                for (int x = 0; x < size.cellWidth; ++x) {
                    // Counts the pixels that are not fully clear; the shift is done before the
                    // comparison, and the result adds 0 or 1. Digit n starts at column n times the
                    // cell's width.
                    inked += PixelAt(bytes, images[n], digit * size.cellWidth + x, y) >> 24 != 0;
                }
            }
            EXPECT_GT(inked, 0) << "strip " << n << " digit " << digit;
        }
    }
}

// The battle card lays strip 2's troops (and strip 4's morale) five digits at a step of 7 from x 19
// on a 56-wide card: each digit, edge included, keeps to its cell's first seven columns, and the
// figure is edged in black over the face.
TEST_F(PictureResourcesTest, TheCardsFigureStripsKeepEachDigitInItsStepAndEdgeIt)
{
    const std::vector<uint8_t>& bytes = m_stored.at(kDigitStripResourceId);
    std::vector<ReadImage> images;
    ASSERT_TRUE(ReadGt4v(bytes, images));
    for (int n : {2, 4}) {
        const DigitStripSize size = kDigitStripSizes[n];
        for (int digit = 0; digit < 10; ++digit) {
            // The rightmost column with a visible pixel, or -1 for a blank cell. A blank cell
            // would pass the column check, but it fails the one for the edge.
            int last = -1;
            int edge = 0;
            for (int y = 0; y < size.cellHeight; ++y) {
                for (int x = 0; x < size.cellWidth; ++x) {
                    const uint32_t p = PixelAt(bytes, images[n], digit * size.cellWidth + x, y);
                    if (p >> 24 != 0) {
                        last = std::max(last, x);
                        // The edge is recognised by its exact colour, with the alpha masked off.
                        edge += (p & 0xFFFFFF) == 0x100808;
                    }
                }
            }
            // Five digits at a step of 7 from x 19 end at 19 + 35 = 54, inside the card's 56. A
            // pixel in column 7 or beyond would run into the next digit.
            EXPECT_LT(last, 7) << "strip " << n << " digit " << digit;
            EXPECT_GT(edge, 0) << "strip " << n << " digit " << digit;
        }
    }
}

TEST_F(PictureResourcesTest, FramePicturesCoverEverySlice)
{
    const int kIds[] = {168, 169, 170, 171, 172, 173, 175, 176, 177, 179, 180, 191, 194};
    for (int id : kIds) {
        ASSERT_TRUE(m_stored.count(id)) << id;
        std::vector<ReadImage> images;
        ASSERT_TRUE(ReadGt4v(m_stored.at(id), images)) << id;
        ASSERT_EQ(images.size(), 1u) << id;
    }
    // The nine-slice panel 191 reaches 148 x 108; its centre is opaque enough to read on.
    std::vector<ReadImage> images;
    ASSERT_TRUE(ReadGt4v(m_stored.at(191), images));
    // The smallest powers of two that hold 148 x 108 are 256 x 128, so there is space around the
    // panel inside the container.
    EXPECT_GE(images[0].width, 148);
    EXPECT_GE(images[0].height, 108);
    EXPECT_GE(PixelAt(m_stored.at(191), images[0], 70, 60) >> 24, 0xC0u);
    // Row 107 is the panel's last, so this pixel shows that the slices reach its lower right
    // corner.
    EXPECT_NE(PixelAt(m_stored.at(191), images[0], 146, 107) >> 24, 0u);
    // Column 148 is the first one past the panel, yet still inside the container, so it must be
    // wholly clear.
    EXPECT_EQ(PixelAt(m_stored.at(191), images[0], 148, 60), 0u) << "outside the slices stays clear";
}

} // namespace

namespace {

TEST(TieInPicturesTest, TheDecorationsAndPanelPicturesKeepTheirDrawnSizeAndClaimNoTakenId)
{
    struct Case {
        int id, w, h; // the drawn picture inside its power-of-two container
    };
    // For example, 311 is drawn 140 x 968 and sits in a 256 x 1024 container, while the 128 x 128
    // pictures have sides that are powers of two already.
    constexpr Case kCases[] = {
        {311, 140, 968},  {313, 868, 224},  {318, 188, 148}, {330, 336, 116},
        {328, 1920, 324}, {345, 1726, 832}, {351, 128, 128}, {354, 128, 128},
    };
    std::map<int, std::vector<uint8_t>> stored;
    std::string error;
    ASSERT_TRUE(MakeTieInPictureResources(BuildOptions().fontPath, stored, error)) << error;
    for (const Case& c : kCases) {
        std::vector<ReadImage> images;
        ASSERT_TRUE(ReadGt4v(stored[c.id], images)) << c.id;
        ASSERT_EQ(images.size(), 1u) << c.id;
        EXPECT_EQ(images[0].width, NextPowerOfTwo(c.w)) << c.id;
        EXPECT_EQ(images[0].height, NextPowerOfTwo(c.h)) << c.id;
        EXPECT_NE(PixelAt(stored[c.id], images[0], c.w / 2, c.h / 2) >> 24, 0u) << c.id << ": drawn inside";
        // Column c.w is the first beside the drawing. Where the drawing is as wide as its
        // container there is no such column, and reading it would give the first pixel of the next
        // row.
        if (c.w < images[0].width) {
            EXPECT_EQ(PixelAt(stored[c.id], images[0], c.w, 0), 0u) << c.id << ": clear padding";
        }
    }
    // One of the maker's own ids is taken beforehand. The map must come back with that single
    // entry untouched, so the maker has to refuse before it stores a picture.
    std::map<int, std::vector<uint8_t>> taken{{345, {1, 2, 3}}};
    EXPECT_FALSE(MakeTieInPictureResources(BuildOptions().fontPath, taken, error));
    EXPECT_NE(error.find("345"), std::string::npos) << error;
    EXPECT_EQ(taken.size(), 1u) << "nothing written";
    EXPECT_EQ(taken[345].size(), 3u) << "the resource that was there stays";
}

// The lettered pictures need the font the data build letters with; without it they are skipped.
class LetteredPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(font)) {
            GTEST_SKIP() << "no font for the lettering";
        }
    }
    const std::string font = BuildOptions().fontPath;
    // These start empty for each test because the fixture is built anew, so the makers find no id
    // taken unless the test puts one there.
    std::map<int, std::vector<uint8_t>> compressed, stored;
    std::string error;
};
using TieInLetteringTest = LetteredPicturesTest;
using DuelBannersTest = LetteredPicturesTest;
using DuelPlatesTest = LetteredPicturesTest;
using LogoPicturesTest = LetteredPicturesTest;

// The option page's heading is lettered into its centre panel below the band the page's title
// plate covers (the panel's rows 178 to 264 at the large size), not under the plate.
TEST_F(TieInLetteringTest, TheOptionHeadingStandsBelowTheTitlePlate)
{
    ASSERT_TRUE(MakeTieInPictureResources(font, stored, error)) << error;
    std::vector<ReadImage> images;
    ASSERT_TRUE(ReadGt4v(stored[345], images));
    ASSERT_EQ(images.size(), 1u);
    // The lettering's colour (0xF8ECC8) is lighter than anything of the landscape.
    const auto lettered = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 600; x < 1126; ++x) {
                const uint32_t c = PixelAt(stored[345], images[0], x, y);
                // The lettering's 0xF8ECC8 passes with red 0xF8 over 0xE0 and green 0xEC over
                // 0xD0. Columns 600 to 1125 are the middle of the 1726-wide picture, where the
                // centre panel stands.
                n += (c >> 16 & 0xFF) > 0xE0 && (c >> 8 & 0xFF) > 0xD0 ? 1 : 0;
            }
        }
        return n;
    };
    // The end row is not included: row 263 still belongs to the plate's band, and row 264 is the
    // first below it.
    EXPECT_EQ(lettered(178, 264), 0) << "nothing lettered under the title plate";
    EXPECT_GT(lettered(264, 420), 200) << "the heading is lettered below it";
}

TEST(StillPicturesTest, EveryStillOfTheStratagemWindowIsAFullPictureOfItsOwn)
{
    std::map<int, std::vector<uint8_t>> compressed, stored;
    std::string error;
    ASSERT_TRUE(MakeStillPictureResources(compressed, stored, error)) << error;
    std::vector<int> ids;
    // Two runs of ids: 468 to 480 are 13 stills and 1302 to 1312 are 11, so 24 pictures are
    // expected and no other id may be made.
    for (int id = 468; id <= 480; ++id) {
        ids.push_back(id);
    }
    for (int id = 1302; id <= 1312; ++id) {
        ids.push_back(id);
    }
    EXPECT_EQ(compressed.size(), ids.size());
    std::set<std::vector<uint8_t>, BytesLess> distinct;
    for (int id : ids) {
        ASSERT_EQ(compressed.count(id), 1u) << id;
        const std::vector<uint8_t>& p = compressed[id];
        ASSERT_EQ(p.size(), size_t(1024) * 576 * 4) << id; // raw 32-bit rows, no header
        // The words are little-endian, so byte 3 is the alpha of the first pixel.
        EXPECT_EQ(p[3], 0xFF) << "opaque, id " << id;
        std::set<uint32_t> colours;
        // Takes every 997th pixel, about 592 of the 589824. As 997 shares no factor with the width
        // of 1024, the samples move across the columns instead of staying on a few.
        for (size_t i = 0; i < p.size(); i += 4 * 997) {
            colours.insert(Le32(p, i));
        }
        EXPECT_GT(colours.size(), 20u) << "a scene, not a flat fill: id " << id;
        distinct.insert(p);
    }
    // Equal pictures fall together in the set, so a smaller size means that two ids got the same
    // picture.
    EXPECT_EQ(distinct.size(), ids.size()) << "each picture its own";

    std::map<int, std::vector<uint8_t>> taken;
    // The stills go into `compressed`, yet an id taken in `stored` must stop them too: an id may
    // be used in one of the two maps only.
    stored[1305] = {1, 2, 3};
    EXPECT_FALSE(MakeStillPictureResources(taken, stored, error));
    EXPECT_NE(error.find("1305"), std::string::npos);
}

TEST_F(DuelBannersTest, EachPairOfSexesAndOutcomeHasItsOwnLetteredBanner)
{
    ASSERT_TRUE(MakeDuelBannerResources(compressed, stored, font, error)) << error;
    ASSERT_EQ(compressed.size(), 16u);
    std::set<std::vector<uint8_t>, BytesLess> distinct;
    for (int id = 452; id <= 467; ++id) {
        ASSERT_EQ(compressed.count(id), 1u) << id;
        const std::vector<uint8_t>& p = compressed[id];
        ASSERT_EQ(p.size(), size_t(480) * 72 * 4) << id;
        // The lettering is light over a dark ground: some pixels near white in the middle third.
        int light = 0;
        // Rows 14 to 57 and columns 160 to 319 leave out the banner's rims and its outer thirds.
        for (int y = 14; y < 58; ++y) {
            for (int x = 160; x < 320; ++x) {
                const uint32_t c = Le32(p, (size_t(y) * 480 + size_t(x)) * 4);
                // A sum over 480 means an average above 160 per channel; the dark ground must stay
                // below that for the count to speak of the lettering.
                light += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 480 ? 1 : 0;
            }
        }
        EXPECT_GT(light, 100) << "the banner's title is lettered: " << id;
        distinct.insert(p);
    }
    EXPECT_EQ(distinct.size(), 16u) << "each banner its own";
    // The left half's ground follows the challenger's sex: a woman's (pairs 0, 1) differs from a
    // man's (pairs 2, 3), and likewise the right half with the other's.
    const auto at = [&](int id, int x) { return Le32(compressed[id], (size_t(36) * 480 + size_t(x)) * 4); };
    // The pairs are four ids apart: 452 is in pair 0, 456 in pair 1 and 460 in pair 2. Column 120
    // lies in the left half and 360 in the right, both on the middle row. Pairs 0 and 1 share the
    // challenger's sex, so the left halves match; pairs 0 and 2 share the other's, so the right
    // halves do.
    EXPECT_EQ(at(452, 120), at(456, 120));
    EXPECT_NE(at(452, 120), at(460, 120));
    EXPECT_EQ(at(452, 360), at(460, 360));
    EXPECT_NE(at(452, 360), at(456, 360));

    std::map<int, std::vector<uint8_t>> taken;
    stored[460] = {1, 2, 3};
    EXPECT_FALSE(MakeDuelBannerResources(taken, stored, font, error));
    EXPECT_NE(error.find("460"), std::string::npos);
}

TEST_F(DuelPlatesTest, TheFramesCaptionsAndCountdownFrameAreLetteredPicturesOfTheirSizes)
{
    ASSERT_TRUE(MakeDuelPlateResources(compressed, stored, font, error)) << error;
    // A picture the duel screen needs and its exact size. These are raw rows without a container,
    // so sides such as 180 or 300 need not be powers of two.
    struct Plate {
        int id, w, h;
        bool lettered;
    };
    const Plate plates[] = {
        {kDuelPortraitFrameResource, 180, 256, false}, {kDuelPortraitFrameResource + 1, 180, 256, false},
        {kDuelHandCaptionResource, 300, 24, true},     {kDuelHandCaptionResource + 1, 300, 24, true},
        {kDuelSpecialCaptionResource, 108, 24, true},  {kDuelSpecialCaptionResource + 1, 108, 24, true},
        {kDuelCountdownFrameResource, 480, 26, true}};
    ASSERT_EQ(compressed.size(), std::size(plates));
    for (const Plate& plate : plates) {
        ASSERT_EQ(compressed.count(plate.id), 1u) << plate.id;
        const std::vector<uint8_t>& p = compressed[plate.id];
        ASSERT_EQ(p.size(), size_t(plate.w) * size_t(plate.h) * 4) << plate.id;
        int light = 0;
        for (int y = 0; y < plate.h; ++y) {
            for (int x = 0; x < plate.w; ++x) {
                const uint32_t c = Le32(p, (size_t(y) * size_t(plate.w) + size_t(x)) * 4);
                // Counts pixels that are more than half opaque and whose channels add up to over
                // 600 of at most 765. Without the alpha test, a clear pixel with light colour bits
                // would be counted as lettering.
                light += (c >> 24) > 0x80 && ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 600 ? 1 : 0;
            }
        }
        // This checks both ways: a caption needs more than 20 light pixels, and a portrait frame
        // must not have more than 20.
        EXPECT_EQ(light > 20, plate.lettered) << "lettered: " << plate.id;
    }
    // A portrait's frame is open in the middle, its rim lined with the side's colour.
    const auto frame = [&](int side, int x, int y) {
        // The two sides' frames have neighbouring ids, so the side is simply added to the first
        // one.
        return Le32(compressed[kDuelPortraitFrameResource + side], (size_t(y) * 180 + size_t(x)) * 4);
    };
    // (90, 128) is the middle of the 180 x 256 frame, where it must be fully clear. Rows 2 and 4
    // are on its upper rim, and row 4 falls on the part with the side's colour.
    EXPECT_EQ(frame(0, 90, 128) >> 24, 0u);
    EXPECT_NE(frame(0, 90, 2) >> 24, 0u);
    EXPECT_NE(frame(0, 90, 4), frame(1, 90, 4));

    std::map<int, std::vector<uint8_t>> taken;
    stored[kDuelHandCaptionResource] = {1, 2, 3};
    EXPECT_FALSE(MakeDuelPlateResources(taken, stored, font, error));
    EXPECT_NE(error.find(std::to_string(kDuelHandCaptionResource)), std::string::npos);
}

// The two logos of the sequence without movies: raw pictures of the sizes it centres, opaque, on
// the ground of the plate each is shown on (so no seam shows around them), and lettered.
TEST_F(LogoPicturesTest, EachLogoIsAnOpaqueLetteredPictureOnItsPlatesGround)
{
    ASSERT_TRUE(MakeLogoPictureResources(compressed, stored, font, error)) << error;
    // The ground is a whole 32-bit pixel, alpha included, so the comparisons below ask for an
    // opaque match.
    struct Logo {
        int id, w, h;
        uint32_t ground;
    };
    for (const Logo& logo :
         {Logo{kMakerLogoPicture, 340, 280, kLogoGreyPlate}, Logo{kSeriesLogoPicture, 468, 212, kLogoWhitePlate}}) {
        ASSERT_EQ(stored.count(logo.id), 1u) << logo.id;
        const std::vector<uint8_t>& p = stored[logo.id];
        ASSERT_EQ(p.size(), size_t(logo.w) * size_t(logo.h) * 4) << logo.id;
        int clear = 0, ground = 0;
        for (size_t at = 0; at < p.size(); at += 4) {
            const uint32_t c = Le32(p, at);
            // Any alpha below 0xFF counts as clear here, so even one slightly transparent pixel
            // fails the logo.
            clear += (c >> 24) != 0xFF ? 1 : 0;
            ground += c == logo.ground ? 1 : 0;
        }
        EXPECT_EQ(clear, 0) << logo.id;
        EXPECT_EQ(Le32(p, 0), logo.ground) << "the corner is the plate's colour: " << logo.id;
        // The first and last four bytes are the upper left and lower right corners.
        EXPECT_EQ(Le32(p, p.size() - 4), logo.ground) << logo.id;
        // The limit for a 340 x 280 logo is 95200 * 97 / 100 = 92344 pixels of bare ground, so
        // about 3 in 100 have to be drawn on.
        EXPECT_LT(ground, logo.w * logo.h * 97 / 100) << "something is drawn: " << logo.id;
    }
    std::map<int, std::vector<uint8_t>> taken, none;
    // The logos go into `stored`, and here the id is taken in the other map, which must stop them
    // as well.
    taken[kSeriesLogoPicture] = {1, 2, 3};
    EXPECT_FALSE(MakeLogoPictureResources(taken, none, font, error));
    EXPECT_NE(error.find("495"), std::string::npos);
}

} // namespace

namespace {

// The alpha of a cursor pixel.
int AlphaAt(const CursorPicture& p, int x, int y)
{
    // The alpha is the top byte of the pixel. The position is not checked, so it must lie inside
    // the picture.
    return int(p.pixels[size_t(y) * size_t(p.width) + size_t(x)] >> 24);
}

} // namespace

// Every cursor the program shows: 32 x 32 with its hot spot on the drawn shape (the arrow's tip, the
// move cross's middle), drawn (not a plate), and the battle's shapes told apart by their badges.
TEST(CursorArtTest, TheArrowAndTheBattleShapesAreDrawnWithTheirHotSpotOnTheTip)
{
    // The file is read back with the program's own parser, so this also shows that the writer's
    // layout is one the program accepts.
    const std::vector<uint8_t> file = qvtool::MakeCursorFile();
    std::vector<CursorPicture> pictures;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), pictures));
    std::set<int> resources;
    std::set<uint32_t> badgeColours;
    for (const CursorPicture& p : pictures) {
        resources.insert(p.resource);
        EXPECT_EQ(p.width, qvtool::kCursorSide);
        EXPECT_EQ(p.height, qvtool::kCursorSide);
        // An alpha of 200 out of 255 leaves room for a softened edge, but a hot spot beside the
        // shape fails.
        EXPECT_GE(AlphaAt(p, p.hotX, p.hotY), 200) << p.resource << ": the hot spot is on the drawn tip";
        EXPECT_EQ(AlphaAt(p, 31, 0), 0) << p.resource << ": the corner beside the tip stays clear";
        int opaque = 0;
        for (uint32_t px : p.pixels) {
            opaque += (px >> 24) > 128 ? 1 : 0;
        }
        EXPECT_GT(opaque, 60) << p.resource;
        // Two thirds of the 1024 pixels is 682; a filled plate would go well beyond it, and the
        // lower bound of 60 catches an all but empty picture.
        EXPECT_LT(opaque, 32 * 32 * 2 / 3) << p.resource << ": a shape, not a plate";
        // Pixel (17, 28), at index 28 * 32 + 17 = 913, with its alpha masked off so that only the
        // colour tells the badges apart.
        const uint32_t badge = p.pixels[size_t(28) * 32 + 17] & 0xFFFFFF; // the badge's left rim side
        if (p.resource == qvtool::kMoveCursor) {
            EXPECT_EQ(p.hotX, 15);
            EXPECT_EQ(p.hotY, 15);
            EXPECT_EQ(AlphaAt(p, 0, 0), 0) << "the move cross leaves the corners clear";
            EXPECT_GE(AlphaAt(p, 15, 3), 200) << "its upper arrowhead";
            EXPECT_GE(AlphaAt(p, 28, 15), 200) << "its right arrowhead";
        } else if (p.resource != 129) {
            // Only the battle shapes get here: the move cross took the branch above, and 129, the
            // arrow, is left out by the condition. Of the seven resources five remain, and five
            // distinct colours mean that no two share a badge.
            badgeColours.insert(badge);
        }
    }
    EXPECT_EQ(resources, (std::set<int>{129, 134, 135, 136, 137, 138, 139}));
    EXPECT_EQ(badgeColours.size(), 5u) << "each battle shape has its own badge";
}
