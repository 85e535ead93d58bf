/*
 * Builds the face banks once from the world sources and reads them back through a small parser of
 * its own, so the tests check stored bytes rather than the builder's data. A person's or item's
 * picture number picks a row in both tables of a bank: one leads to the image container, the other
 * gives the rectangle and sheet. The tests share the loaded world and faces and only read them.
 * The presence file is checked apart from the banks, as a bit per face number.
 */
#include "tools/qvdata/faces.h"

#include <set>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "tools/qvdata/world_sources.h"

namespace {

using namespace qvtool;

// The environment variable wins over the path built into the test, so the same binary can run
// against another source tree.
std::string SourceDir()
{
    const char* root = std::getenv("QORVU_SOURCE_DIR");
    return std::string(root != nullptr ? root : QV_SOURCE_DIR) + "/data";
}

// Reads without a bounds check: the caller keeps all four bytes inside b.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return host::ReadLE32(b.data() + at);
}

uint32_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return host::ReadLE16(b.data() + at);
}

// The defaults describe a picture that was not found. The rectangle and sheet are filled before
// the container is checked, so they can hold table values while present is still false.
struct BankPicture {
    bool present = false;
    int imageWidth = 0, imageHeight = 0;
    uint32_t x = 0, y = 0, w = 0, h = 0, sheet = 0;
};

// Picture k of a bank, as the face cache reads it: the tables from the header, then the one-image
// container at the table-1 offset.
BankPicture ReadBankPicture(const std::vector<uint8_t>& bank, uint32_t k)
{
    BankPicture p;
    // The size test comes first because the tag and the header words are read unchecked after it.
    if (bank.size() < 32 || std::string(bank.begin(), bank.begin() + 4) != "LINK" || k >= Le32(bank, 4)) {
        return p;
    }
    const size_t t1 = Le32(bank, 8);
    const size_t t2 = Le32(bank, 16);
    // Rows of table 2 are 12 bytes: four 16-bit values and a 32-bit sheet number. Table 1 below
    // has rows of 8 bytes that begin with the container's offset from the start of the bank.
    const size_t r = t2 + 12 * size_t(k);
    p.x = Le16(bank, r);
    p.y = Le16(bank, r + 2);
    p.w = Le16(bank, r + 4);
    p.h = Le16(bank, r + 6);
    p.sheet = Le32(bank, r + 8);
    // An offset of 0 means the bank has no picture under this number.
    const size_t at = Le32(bank, t1 + 8 * size_t(k));
    if (at == 0 || at + 28 > bank.size() ||
        std::string(bank.begin() + long(at), bank.begin() + long(at) + 4) != "GT4V") {
        return p;
    }
    if (Le32(bank, at + 16) != 1) {
        return p;
    }
    // The word at + 12 leads to a list of one 4-byte entry per image, and the format word follows
    // it; with exactly one image that is 4 bytes on. Its 4-bit fields are powers of two: a field
    // of 8 gives 1 << 8 = 256 pixels.
    const uint32_t format = Le32(bank, at + Le32(bank, at + 12) + 4);
    p.imageWidth = 1 << ((format >> 16) & 15);
    p.imageHeight = 1 << ((format >> 20) & 15);
    p.present = true;
    return p;
}

class FacesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SourceError error;
        ASSERT_TRUE(LoadWorldSources(SourceDir(), s_world, error)) << error.Text();
        s_faces = MakeFaces(s_world);
    }

    static inline WorldSources s_world;
    static inline FaceSet s_faces;
};

TEST_F(FacesTest, EveryBankTheFaceCacheLoadsExists)
{
    for (int id : {502, 503, 504, 505, 506, 512, 513, 514, 515}) {
        ASSERT_TRUE(s_faces.banks.count(id)) << id;
        const std::vector<uint8_t>& bank = s_faces.banks.at(id);
        EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "LINK") << id;
        EXPECT_LE(Le32(bank, 4), 2000u) << id;
        // Both tables must have the same number of rows, since one picture number indexes them
        // both.
        EXPECT_EQ(Le32(bank, 4), Le32(bank, 12)) << id;
    }
}

TEST_F(FacesTest, PicturesFillTheSlotOfTheirSizeKind)
{
    const SourceRow& person = s_world.persons.rows[10];
    const uint32_t face = uint32_t(s_world.persons.Int(person, "face"));
    for (int kind = 1; kind <= 3; ++kind) {
        const FaceKind& k = kFaceKinds[kind];
        const BankPicture p = ReadBankPicture(s_faces.banks.at(k.resourceId), face);
        ASSERT_TRUE(p.present) << "kind " << kind;
        // The game reads slot-size pixels into its slot surface, whatever the container says.
        EXPECT_EQ(p.imageWidth, k.slotSize);
        EXPECT_EQ(p.imageHeight, k.slotSize);
        EXPECT_EQ(p.w, uint32_t(k.faceWidth));
        EXPECT_EQ(p.h, uint32_t(k.faceHeight));
        EXPECT_EQ(p.sheet, 0u);
    }
    for (int i = 0; i < 4; ++i) {
        for (uint32_t n = 0; n < 4; ++n) {
            EXPECT_TRUE(ReadBankPicture(s_faces.banks.at(kSpecialFaceBanks[i]), n).present) << i << " " << n;
        }
    }
}

// The message window shows any speaker's portrait from the large kind: an officer who is no ruler
// (the advisor, a petitioner) has his large face too. Kind 4 holds the items' pictures, 240 x 240.
TEST_F(FacesTest, LargeKindsHoldEveryPersonsFaceAndKindFourTheItemsPictures)
{
    for (const SourceRow& p : s_world.persons.rows) {
        const uint32_t face = uint32_t(s_world.persons.Int(p, "face"));
        SCOPED_TRACE(face);
        EXPECT_TRUE(ReadBankPicture(s_faces.banks.at(kFaceKinds[0].resourceId), face).present);
    }
    std::set<int> pictures;
    for (const SourceRow& item : s_world.items.rows) {
        const int picture = ItemPictureNumber(s_world, item);
        SCOPED_TRACE(picture);
        // insert reports false for a number already in the set, so two items sharing a picture
        // fail here.
        EXPECT_TRUE(pictures.insert(picture).second) << "each item a picture of its own";
        const BankPicture p = ReadBankPicture(s_faces.banks.at(kFaceKinds[4].resourceId), uint32_t(picture));
        ASSERT_TRUE(p.present);
        EXPECT_EQ(p.w, 240u);
        EXPECT_EQ(p.h, 240u);
    }
    // A number past the end of the tables would come back with sheet 0. The 0xFFFFFFFF below thus
    // shows that 1199 has a row of its own, marked as empty.
    const BankPicture nobody = ReadBankPicture(s_faces.banks.at(kFaceKinds[0].resourceId), 1199);
    EXPECT_FALSE(nobody.present) << "a face no person has";
    EXPECT_EQ(nobody.sheet, 0xFFFFFFFFu);
}

TEST_F(FacesTest, PresenceFileMarksEveryPersonsFace)
{
    const std::vector<uint8_t>& f = s_faces.presence;
    ASSERT_EQ(f.size(), 262u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "QVU.");
    // The length word leaves out the 12 bytes before the bits: 250 + 12 = 262, and 250 bytes hold
    // 2000 faces.
    EXPECT_EQ(Le32(f, 4) + 12, f.size());
    EXPECT_GE(Le32(f, 8), 2000u);
    // The highest bit of a byte is its lowest face number. Face 800 is the top bit of byte 12 +
    // 100 = 112; face 1999 is the lowest bit of the last byte, 261.
    auto present = [&](uint32_t n) { return (f[12 + n / 8] >> (7 - n % 8)) & 1; };
    for (const SourceRow& p : s_world.persons.rows) {
        EXPECT_TRUE(present(uint32_t(s_world.persons.Int(p, "face"))));
    }
    EXPECT_TRUE(present(800));
    EXPECT_FALSE(present(1999));
}

} // namespace
