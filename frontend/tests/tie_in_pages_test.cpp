// The tie-in pages: the mobile service's panels revealed by the one-time notices, the bonus marks
// from the tie-in bonus word, the bonus pages over the sibling game's page, and the book's link.
#include "frontend/startup/tie_in_pages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "frontend/tests/startup_game_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/process.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/glyph_font.h"
#include "ui/widget/str_button.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

// Checks the tie-in pages in two ways: some tests open a page or create a view and inspect its
// parts, others queue mouse input and run the dialog modally until that input closes it. The game
// options are the shared input: the seen-once flags decide which panels show and the bonus word
// decides the marks. SetUp zeroes both, and a test writes its own values before it creates the
// page that reads them. A dialog is given its Setup and buttons before it is opened or run.
class TieInPagesTest : public StartupGameTest {
protected:
    void SetUp() override
    {
        StartupGameTest::SetUp();
        BuildSmallWorld();
        GameOptionsRecord& options = GetGameOptions();
        for (int n = 0; n < 4; ++n) {
            options.SetInt(kOptSeenOnce + 4 * n, 0);
        }
        options.SetInt(kOptTieInBonus, 0);
        m_player.openResult = 2; // the shell refused: the page stays all the same
    }
    void TearDown() override { StartupGameTest::TearDown(); }
    static DialogSetup Setup(int height, int32_t idBase = 0x10000)
    {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 16;
        setup.width = 1024;
        setup.height = height;
        setup.idBase = idBase;
        return setup;
    }
    // Stands in for the shell and records the addresses it is asked to open. Each test gets a new
    // fixture object, so the list starts empty.
    CScriptedPlayerPort m_player;
};

TEST_F(TieInPagesTest, TheFirstVisitRevealsPanelZeroOnceAndTheOtherNoticesRevealTheirPanels)
{
    struct Case {
        int seen; // seen-once flags before the visit, bit n for flag n
        bool firstVisit;
        bool revealed[4];
    };
    // In the third case flag 0 is clear, so the visit counts as the first and reveals panel 0;
    // flags 2 and 3 reveal their own panels, and panel 1 stays hidden.
    constexpr Case kCases[] = {
        {0b0000, true, {true, false, false, false}},
        {0b0001, false, {true, false, false, false}}, // a later visit: no notice
        {0b1100, true, {true, false, true, true}},
        {0b1111, false, {true, true, true, true}},
    };
    for (const Case& c : kCases) {
        for (int n = 0; n < 4; ++n) {
            // All four flags are rewritten for each case because opening the dialog sets flag 0,
            // which would otherwise carry over. For 0b1100 this stores 0, 0, 1, 1.
            GetGameOptions().SetInt(kOptSeenOnce + 4 * n, (c.seen >> n) & 1);
        }
        CStartupPocketlarkDialog dialog;
        dialog.Setup(Setup(428));
        dialog.SetButtons(-1, 0, -1);
        dialog.Open();
        ASSERT_NE(dialog.View(), nullptr);
        EXPECT_EQ(dialog.View()->IsFirstVisitPending() != 0, c.firstVisit) << "seen " << c.seen;
        EXPECT_EQ(GetGameOptions().IsSeenOnce(0), 1) << "kept for the next visit";
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(dialog.View()->IsPanelRevealed(n) != 0, c.revealed[n]) << "seen " << c.seen << " panel " << n;
            ASSERT_NE(dialog.View()->GetPicture(n), nullptr);
            ASSERT_NE(dialog.View()->GetAddressText(n), nullptr);
            EXPECT_EQ(dialog.View()->GetPicture(n)->IsVisible(), c.revealed[n]);
            EXPECT_EQ(dialog.View()->GetAddressText(n)->IsVisible(), c.revealed[n]);
        }
        // Hiding and showing the page again keeps the hidden panels' pictures and addresses hidden.
        dialog.SetVisible(0);
        dialog.SetVisible(1);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(dialog.View()->GetAddressText(n)->IsVisible(), c.revealed[n]) << "after SetVisible";
        }
        dialog.View()->m_firstVisit = 0; // the notice itself is not shown here
        dialog.Close();
    }
    // Panel 3 is the last with an address; the index on either side of the range gives an empty
    // string.
    EXPECT_STRNE(GetPocketlarkAddress(3), "");
    EXPECT_STREQ(GetPocketlarkAddress(4), "");
    EXPECT_STREQ(GetPocketlarkAddress(-1), "");
}

TEST_F(TieInPagesTest, TheBonusMarksFollowTheirBitsOfTheTieInBonusWord)
{
    struct Case {
        uint32_t word;
        uint32_t page1Obtained, page2Obtained; // bit i for bonus i
    };
    // Page 1 takes bits 0 to 6 of the word and page 2 bits 7 to 13. Bit 8 is therefore index 1 on
    // page 2 (8 - 7), and 0x3FFF sets all fourteen.
    constexpr Case kCases[] = {
        {0, 0, 0},
        {1u << 8, 0, 1u << 1},            // page 2's bonus 2 only
        {(1u << 0) | (1u << 6), 0x41, 0}, // page 1's first and last
        {0x3FFF, 0x7F, 0x7F},
    };
    for (const Case& c : kCases) {
        GetGameOptions().SetInt(kOptTieInBonus, int32_t(c.word));
        for (int page = 1; page <= 2; ++page) {
            CStartupPellagonSpView view;
            view.Create(page, ovgl::GetRootAllocator(), 0x20001, 17, Rect{0, 0, 1024, 432}, nullptr);
            const uint32_t obtained = page == 1 ? c.page1Obtained : c.page2Obtained;
            for (int i = 0; i < kPellagonBonusCount; ++i) {
                // The shift is done before the mask: 0x41 gives 1 for i = 0 and i = 6, and 0 for
                // those between.
                EXPECT_EQ(view.GetMarkPicture(i), (obtained >> i & 1) != 0 ? CStartupPellagonSpView::kObtainedMark
                                                                           : CStartupPellagonSpView::kMissingMark)
                    << "word " << c.word << " page " << page << " bonus " << i;
            }
            // One past the last bonus answers -1 instead of a picture number.
            EXPECT_EQ(view.GetMarkPicture(kPellagonBonusCount), -1);
        }
    }
}

// Every text of the two bonus pages ends inside its own place: page 2's "(必要ポイント：%d)" was
// given 160 pixels, so its closing figure and bracket were cut off at every bonus.
TEST_F(TieInPagesTest, EveryBonusTextEndsInsideItsPlace)
{
    // The first parent_path drops the program's file name and the second leaves its folder, so the
    // data folder must lie beside the folder holding the test program.
    const std::filesystem::path fontPath =
        std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data/font/F_FONTJ.qvu";
    // A file that cannot be opened yields an empty vector, not an error, so the result of
    // installing the font is asserted.
    std::ifstream in(fontPath, std::ios::binary);
    std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size())) << "build the data set first";
    GetGameOptions().SetInt(kOptTieInBonus, 0x3FFF);
    for (int page = 1; page <= 2; ++page) {
        CStartupPellagonSpView view;
        view.Create(page, ovgl::GetRootAllocator(), 0x20001, 17, Rect{0, 0, 1024, 432}, nullptr);
        int texts = 0;
        for (int i = 0; i < view.m_parts.Count(); ++i) {
            // The parts list also holds sprites that are not text; the cast gives null for those
            // and the loop skips them.
            const auto* text = dynamic_cast<const CFontSprite*>(view.m_parts.At(i));
            const CQorvuSurface* s = text != nullptr ? text->GetOwnSurface() : nullptr;
            if (s == nullptr || s->Pixels() == nullptr) {
                continue;
            }
            int right = -1;
            for (int y = 0; y < s->Height(); ++y) {
                for (int x = 0; x < s->Width(); ++x) {
                    // Keeps the rightmost column holding a pixel whose top byte is not zero; a
                    // blank surface stays at -1.
                    right = (s->Pixels()[y * s->Pitch() + x] >> 24) != 0 ? std::max(right, x) : right;
                }
            }
            texts += right >= 0 ? 1 : 0;
            // The last two columns must be empty: on a surface 160 wide, ink may reach column 157
            // but not 158. Text cut off by the edge would leave ink there.
            EXPECT_LT(right, s->Width() - 2)
                << "page " << page << " text " << i << " at " << text->m_x << "," << text->m_y << " runs to its edge";
        }
        // Guards against passing with nothing drawn: seven bonuses with two texts each make 14,
        // with three each 21.
        EXPECT_GE(texts, page == 1 ? 14 : 21) << "page " << page << ": every number, name and required points";
        view.ReleaseSprite();
    }
    // The font came from a local buffer, so the font state is reset before that buffer is
    // destroyed.
    ResetGlyphFontState();
}

TEST_F(TieInPagesTest, ABonusPageRunsOverTheSiblingPageWhichComesBackWithBothButtons)
{
    Rect buttons[2];
    {
        // A first dialog is opened only to learn where the two buttons lie. The one run below has
        // the same setup, so the same positions can be clicked.
        CStartupPellagonDialog probe;
        probe.Setup(Setup(432));
        probe.SetButtons(-1, 0, -1);
        probe.Open();
        auto* view = static_cast<CStartupPellagonView*>(probe.m_view);
        // The cast keeps a null pointer null, so this check still catches a page without a view.
        ASSERT_NE(view, nullptr);
        for (int b = 0; b < 2; ++b) {
            ASSERT_NE(view->m_buttons[b], nullptr);
            buttons[b] = view->m_buttons[b]->GetAbsoluteRect();
        }
        probe.Close();
    }
    CStartupPellagonDialog dialog;
    dialog.Setup(Setup(432));
    dialog.SetButtons(-1, 0, -1);
    // All input is queued before DoModalOver, which returns only once the page has closed. One
    // base time keeps the order fixed: the first click ends at t + 204, well before the right
    // click at t + 800.
    const uint32_t t = host::TimeGetTime();
    ClickCentre(buttons[1], t + 200);
    RightClick(t + 800);               // closes bonus page 2
    ClickCentre(buttons[0], t + 1400); // the sibling page is back, its first button takes clicks
    RightClick(t + 2000);              // closes bonus page 1
    RightClick(t + 2600);              // closes the sibling page
    EXPECT_EQ(dialog.DoModalOver(nullptr), 0);
    // Two runs show that the second button click reached the sibling page after the first bonus
    // page had closed.
    EXPECT_EQ(dialog.m_bonusPagesRun, 2);
}

TEST_F(TieInPagesTest, TheBookLinkOpensTheWebPageAndThePageStaysOpenWithoutHelp)
{
    CStartupHarrowdeepDialog dialog;
    dialog.Setup(Setup(428));
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    ASSERT_NE(dialog.m_linkButton, nullptr);
    EXPECT_EQ(dialog.m_helpButton, nullptr) << "the book's page has no help";
    // The rectangle is kept past Close, for clicking the same place in the second dialog.
    const Rect link = dialog.m_linkButton->GetAbsoluteRect();
    EXPECT_EQ(link.w, 330);
    dialog.Close();

    CStartupHarrowdeepDialog run;
    run.Setup(Setup(428));
    run.SetButtons(-1, 0, -1);
    ClickCentre(link, host::TimeGetTime() + 200);
    // This click can reach the link only if the first one left the page open; the right click then
    // ends the run.
    ClickCentre(link, host::TimeGetTime() + 500);
    RightClick(host::TimeGetTime() + 900);
    EXPECT_EQ(run.DoModalOver(nullptr), 0);
    EXPECT_EQ(m_player.openedAddresses.size(), 2u) << "each click asked the shell; the page stayed open";
}

} // namespace
