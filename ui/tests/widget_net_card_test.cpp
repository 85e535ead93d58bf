/*
 * Checks how net cards, user plates and part previews are drawn, using made-up picture data in
 * place of real images. The first fixture installs a tiny digit sheet whose colours identify each
 * digit, so a drawn number can be read back as positions and digits. The second builds on it with
 * a scripted picture source that logs takes and give-backs, plus a three-entry parts table. Its
 * tests therefore compare the order of picture requests instead of pixels. The logs are file-level
 * and must be cleared before each use.
 */
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ui/image/image_set_table.h"
#include "ui/tests/image_set_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/widget/net_card.h"
#include "world/online_tables.h"

namespace {

constexpr int kSmallDigit = 1820;

// Digit d is one pixel of colour PieceColour(d, 0, 0), so a pixel tells which digit landed where.
class NetCardTest : public ImageSetTest {
protected:
    void SetUp() override
    {
        ImageSetTest::SetUp();
        for (int s = 0; s < kImageSetCount; ++s) {
            if (kImageSetTable[s].first <= kSmallDigit && kSmallDigit <= kImageSetTable[s].last) {
                m_set = s;
            }
        }
        // Stops here when no set's range holds the digit picture, since the next line indexes the
        // table with m_set.
        ASSERT_GE(m_set, 0);
        // Pieces are indexed by picture number minus the set's first number, so the list must
        // reach digit 9. In a set starting at 1800, digit 3 would be entry 23 of 30.
        std::vector<Rect> pieces(size_t(kSmallDigit - kImageSetTable[m_set].first + 10));
        for (int d = 0; d < 10; ++d) {
            pieces[size_t(kSmallDigit - kImageSetTable[m_set].first + d)] = Rect{2 * d, 0, 1, 1};
        }
        CQorvuSurface* sheet = InstallSheet(m_set, 20, 1, pieces);
        for (int d = 0; d < 10; ++d) {
            sheet->Pixels()[2 * d] = PieceColour(d, 0, 0);
        }
    }
    // The digits drawn on row 0, as (x, digit).
    std::vector<std::pair<int, int>> Digits(const CQorvuSurface* s) const
    {
        std::vector<std::pair<int, int>> found;
        for (int x = 0; x < s->Width(); ++x) {
            const uint32_t p = At(s, x, 0);
            if (p != 0) {
                // The red channel holds the digit plus one, which keeps a drawn 0 distinct from an
                // untouched pixel.
                found.emplace_back(x, int((p >> 16) & 0xFF) - 1);
            }
        }
        return found;
    }
    int m_set = -1;
};

TEST_F(NetCardTest, DigitsLeaveOutLeadingZerosAndCentreByHalfSteps)
{
    using D = std::vector<std::pair<int, int>>;
    struct Case {
        int value, centre;
        D digits;
    };
    // Three places, 6 pixels apart, start at x 0, 6 and 12. Uncentred, 45 takes the last two
    // places, 6 and 12. Centring moves it left 3 pixels for its one missing digit, to 3 and 9; 7
    // misses two and moves 6, from 12 to 6. Zero still draws one digit.
    const Case cases[] = {
        {7, 0, {{12, 7}}}, {7, 1, {{6, 7}}}, {45, 0, {{6, 4}, {12, 5}}},          {45, 1, {{3, 4}, {9, 5}}},
        {0, 0, {{12, 0}}}, {0, 1, {{6, 0}}}, {105, 0, {{0, 1}, {6, 0}, {12, 5}}},
    };
    for (const Case& c : cases) {
        CQorvuSurface* s = Surface(40, 12);
        DrawCardDigits(3, s, Rect{0, 0, 1, 1}, c.value, c.centre);
        EXPECT_EQ(Digits(s), c.digits) << c.value << (c.centre != 0 ? " centred" : "");
    }
    DrawCardDigits(0, Surface(40, 12), Rect{0, 0, 1, 1}, 5, 0); // no places: nothing
    // Neither call has an expectation; a null target passes simply by returning.
    DrawCardDigits(3, nullptr, Rect{0, 0, 1, 1}, 5, 0);
}

TEST_F(NetCardTest, PlateNumbersFollowTheScore)
{
    struct Case {
        uint32_t score;
        int frame, title;
    };
    // The first two rows pin the boundary: 4999 is still frame 0, and 5000 already counts as frame
    // 1.
    const Case cases[] = {{4999, 0, 4}, {5000, 1, 5}, {20000, 2, 20}, {35000, 2, 29}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetNetScoreFrameId(c.score), c.frame) << c.score;
        EXPECT_EQ(GetNetTitlePictureId(c.score), c.title) << c.score;
    }
    EXPECT_EQ(GetNetWinRate(0, 3, 0), -1) << "no battles";
    EXPECT_EQ(GetNetWinRate(10, 0, 0), -1) << "no wins and no other result";
    EXPECT_EQ(GetNetWinRate(10, 3, 0), 30);
    EXPECT_EQ(GetNetCardSize(3).w, 256);
    EXPECT_EQ(GetNetCardSize(7).w, 98) << "an unknown layout has layout 0's size";
}

TEST_F(NetCardTest, CardsRefuseWrongTargets)
{
    // One surface serves all three calls, so a single pixel left by any of them fails the scan
    // below.
    CQorvuSurface* wrong = Surface(144, 200);
    DrawNetCardInPlace(0, wrong, Allocator());   // not 144 x 220
    DrawNetCard(0, 0, 2, wrong, 0, Allocator()); // layout 2 is not drawn here
    DrawNetCard(1000, 0, 3, wrong, 0, Allocator());
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 144; ++x) {
            ASSERT_EQ(At(wrong, x, y), 0u);
        }
    }
}

// The online frame buffer as the plates see it: every picture a 4 x 4 solid, every take and give-back recorded.
std::vector<std::pair<int, int>> s_taken;
std::vector<std::pair<int, int>> s_givenBack;
CQorvuSurface* s_picture = nullptr;

class NetPlateTest : public NetCardTest {
protected:
    void SetUp() override
    {
        NetCardTest::SetUp();
        // These lists outlive a test, so entries from an earlier one would otherwise be compared
        // too.
        s_taken.clear();
        s_givenBack.clear();
        s_picture = Surface(4, 4, 0xFF8040C0u);
        // The callbacks capture nothing and reach the lists and the picture through file-level
        // variables.
        ScriptedUi().takePicture = [](int id, int category, Rect* rect) {
            s_taken.emplace_back(id, category);
            *rect = Rect{0, 0, 4, 4};
            return s_picture;
        };
        ScriptedUi().giveBackPicture = [](int id, int category) { s_givenBack.emplace_back(id, category); };
        // Parts 0 background (picture 5), 1 avatar (picture 6), 2 plate (picture 7).
        uint8_t records[3 * 41] = {};
        const int kinds[3] = {2, 3, 1};
        for (int i = 0; i < 3; ++i) {
            // Each record is 41 bytes, with the picture number at byte 0 and the kind at byte 37.
            records[41 * i] = uint8_t(5 + i);
            records[41 * i + 37] = uint8_t(kinds[i]);
        }
        ASSERT_TRUE(GetNetPartsTable()->Load(records, 3));
    }
    void TearDown() override
    {
        // Empties the parts table and reinstalls the scripted port, so neither the three parts nor
        // these callbacks carry over into the next test.
        GetNetPartsTable()->Load(nullptr, 0);
        InstallScriptedUiPort();
        NetCardTest::TearDown();
    }
};

TEST_F(NetPlateTest, APlateLayersItsPicturesAndGivesEachBack)
{
    NetUserPlateData user;
    user.name = "北辰の旅人";
    user.backgroundPart = 0;
    user.avatarPart = 1;
    user.platePart = 2;
    user.score = 20000;
    user.battles = 10;
    user.wins = 3;
    CQorvuSurface* plate = Surface(10, 10);
    DrawNetUserPlate(plate, &user);
    EXPECT_EQ(plate->Width(), 224) << "resized to the plate";
    // Pairs are picture and category, bottom layer first. Parts 0, 1 and 2 give pictures 5, 6 and
    // 7; the score of 20000 then gives title 20 and frame 2. Give-backs follow this same order,
    // not the reverse.
    const std::vector<std::pair<int, int>> order = {{5, 1}, {6, 0}, {7, 3}, {20, 4}, {2, 2}};
    EXPECT_EQ(s_taken, order);
    EXPECT_EQ(s_givenBack, order);
}

TEST_F(NetPlateTest, APreviewShowsAPartOverItsBackgroundOnlyWhenThatIsOne)
{
    struct Case {
        int part, background;
        std::vector<std::pair<int, int>> taken;
    };
    const Case cases[] = {
        {0, 1, {{5, 1}}},         // a background alone
        {1, 0, {{5, 1}, {6, 0}}}, // an avatar over its background
        {1, 2, {{6, 0}}},         // part 2 is no background: the avatar alone
        {9, 0, {}},               // no such part: clear
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the last one proves that a missing part takes not even its
        // valid background.
        s_taken.clear();
        CQorvuSurface* preview = Surface(156, 218);
        DrawNetPartPreview(preview, c.part, c.background);
        EXPECT_EQ(s_taken, c.taken) << c.part << " over " << c.background;
    }
}

} // namespace
