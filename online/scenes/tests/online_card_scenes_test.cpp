// The rules of the deck editor, the card picker's filters, the ranking's pages, the record cards'
// medals and the one-time guides, without the service.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/game_options.h"
#include "host/window.h"
#include "info/image_list_cards.h"
#include "online/scenes/online_compose_view.h"
#include "online/scenes/online_deck_edit.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/tests/card_table_fixture.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/param_view.h"
#include "ui/widget/pull_down.h"

namespace {

// Costs 3, 3, 5, 2 and 9; masters 0 and 4 are the same officer.
const std::vector<TestMaster> kMasters = {
    {"あおい", 3, 70, 60, 50, 0, 2, 1000}, {"かえで", 3, 70, 80, 40, 1, 0, 1100},
    {"さくら", 5, 50, 90, 95, 2, 1, 900},  {"たちばな", 2, 90, 40, 60, 0, 3, 1300},
    {"あおい", 9, 95, 95, 95, 1, 3, 2000},
};
// The index is the master number. The repeated 401 lets two cards with different costs and stats
// break the one-officer rule.
constexpr int kPersons[5] = {401, 402, 403, 404, 401};

// Gives the tests five masters and five user cards with equal numbering, so a number written into
// a deck slot can be read as the master it shows. The fixtures for balloons, slot pictures and the
// compose scene build on this state.
class DeckRulesTest : public CardTableTest {
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        LoadMasters(kMasters);
        // The person ids go in after LoadMasters because they are written onto the loaded cards.
        // The count must match kMasters and kPersons.
        for (int i = 0; i < 5; ++i) {
            GetNetCardTable()->GetNetCard(i)->SetPersonId(kPersons[i]);
        }
        // User card k shows master k.
        LoadUserCards({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    }
};

TEST_F(DeckRulesTest, TheFirstFailingRuleNamesTheDecideButtonsNarration)
{
    // The slots hold user card numbers, and message 0 means that the deck may be saved. Both 6266
    // decks stay under the limit of 30 (3 + 9 = 12 and 9 + 5 + 3 + 2 + 3 = 22), so cost cannot be
    // what stops them.
    struct Case {
        int entryMode;
        std::vector<int32_t> slots;
        int message;
    } cases[] = {
        {0, {}, 6263},              // from the match menu an empty deck cannot be saved
        {1, {}, 0},                 // from home it can
        {1, {0, 4}, 6266},          // two cards of one officer
        {1, {4, 2, 1, 3, 0}, 6266}, // the officer of card 4 again in the last slot
        {1, {4, 2, 1, 3}, 0},       // cost 19 of 30
        {0, {2, 1, 3}, 0},          // cost 10 of 30
    };
    for (const Case& c : cases) {
        // A new scene for each case leaves the slots that the case does not list in their empty
        // starting state.
        COnlineSceneDeckEdit deck;
        deck.SetEntryMode(c.entryMode);
        for (size_t k = 0; k < c.slots.size(); ++k) {
            deck.m_scene.slotCards[k] = c.slots[k];
        }
        EXPECT_EQ(deck.ValidationMessage(), c.message) << "mode " << c.entryMode << ", " << c.slots.size() << " cards";
    }
}

TEST_F(DeckRulesTest, ADeckOverTheCostLimitCannotBeSavedAndOneAtTheLimitCan)
{
    // Four officers at 9 + 5 + 3 + 2 = 19 against limits of 18 and 19.
    COnlineSceneDeckEdit deck;
    deck.SetEntryMode(1);
    const int32_t slots[4] = {4, 2, 1, 3};
    // Only the first four slots are written; the others keep the empty value they were constructed
    // with. The byte copy relies on slotCards holding 32-bit elements.
    std::memcpy(deck.m_scene.slotCards, slots, sizeof(slots));
    GetNetConfig()->SetDeckCostLimit(18);
    EXPECT_EQ(deck.ValidationMessage(), 6262) << "19 over 18";
    // The deck is not touched between the two checks, so the limit must be read from the
    // configuration at each call. The comparison is strict: 19 > 18 fails, 19 > 19 does not.
    GetNetConfig()->SetDeckCostLimit(19);
    EXPECT_EQ(deck.ValidationMessage(), 0) << "at the limit";
}

TEST_F(DeckRulesTest, TheCardListsShowTheTickedCardsOrTheDecksCostAgainstTheLimit)
{
    COnlineSceneDeckEdit deck;
    // The slots stay empty, so the 17 expected below can only come from this field and not from a
    // sum over cards.
    deck.m_totalCost = 17;
    PickState state;
    ResetPickState(state);
    ASSERT_EQ(state.panelKind, -1) << "no cost panel unless asked";
    // The whole-deck list sums what is ticked; the picker's detailed list shows the deck's total.
    for (int mode : {0, 1}) {
        // The same state serves both passes, so the second call also has to replace the panel kind
        // left by the first.
        deck.SetCardListCost(state, mode);
        EXPECT_EQ(state.panelKind, mode);
        EXPECT_EQ(state.panelValue, 17);
        EXPECT_EQ(state.panelValue2, 30) << "the configuration's limit";
    }
}

TEST_F(DeckRulesTest, ATotalCostAboveTheLimitIsShownInRed)
{
    COnlineSceneDeckEdit deck;
    CParamView2 view;
    GetNetConfig()->SetDeckCostLimit(18);
    // The order matters because one view is reused: 19 turns the value to colour 1, and 18 must
    // then turn it back to 0. Equality with the limit counts as within it.
    for (const auto& [total, colour] : {std::pair{19, 1}, std::pair{18, 0}, std::pair{0, 0}}) {
        deck.ShowTotalCost(total, &view);
        EXPECT_EQ(view.m_partTextColor[CParamView2::kValue], colour) << total << " against 18";
        EXPECT_EQ(view.m_partTextColor[CParamView2::kLabel], 0) << "the label keeps its colour";
    }
}

// The headless display for fixtures that hold the card tables as well.
struct SceneDisplay : DisplayTest {
    // GoogleTest declares TestBody as pure virtual. The empty body makes this a concrete type that
    // another fixture can hold as a member, which avoids deriving from two fixtures that each
    // bring their own test base.
    void TestBody() override {}
    // SetUp and TearDown are called by hand through these wrappers, since GoogleTest runs them
    // only for the fixture of the running test. Each Up needs its Down.
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    CQorvuDisplayManager* Make() { return MakeDisplay(); }
};

// The slot views' balloons need the screen for its middle and the one balloon of the program.
class DeckBalloonTest : public DeckRulesTest {
protected:
    void SetUp() override
    {
        DeckRulesTest::SetUp();
        // The display comes up before the balloon and the slot view are created, and goes down
        // after both are gone.
        m_display.Up();
        ASSERT_NE(m_display.Make(), nullptr);
        // The holder is emptied first, so the balloon that GetBalloonTooltip returns from here on
        // is the one created on the next line.
        ResetBalloonHolder();
        CreateBalloonTooltip(GetBalloonHolder(), ovgl::GetRootAllocator());
        ASSERT_NE(GetBalloonTooltip(), nullptr);
        // No skills but for master 2, which has one in its fifth slot only.
        for (int m = 0; m < 5; ++m) {
            // Clearing all five skill slots of each master makes the single skill set afterwards
            // the only one in the tables.
            for (int slot = 0; slot < 5; ++slot) {
                GetNetCardTable()->GetNetCard(m)->SetSkill(slot, -1);
            }
        }
        // The skill sits in the last slot, so a check that stopped at the first empty slot would
        // wrongly report card 2 as having none.
        GetNetCardTable()->GetNetCard(2)->SetSkill(4, 12);
        // 0x40000 is the base of the view's control ids; the tactic label's id is counted from it.
        // The last two arguments place the slot at (300, 61).
        m_view.Create(ovgl::GetRootAllocator(), 0x40000, 0x1000, nullptr, kX, kY);
        // The view is given the address of m_slot, so a test changes the shown card by assigning
        // to m_slot without binding again. No scene is bound here.
        m_view.BindSlot(&m_slot, nullptr);
    }
    // Teardown runs opposite to setup: the view first, then the balloon, then the display, and the
    // card tables last.
    void TearDown() override
    {
        m_view.ReleaseSprite();
        FreeBalloonTooltip(GetBalloonHolder());
        m_display.Down();
        DeckRulesTest::TearDown();
    }
    static constexpr int32_t kX = 300, kY = 61;
    SceneDisplay m_display;
    CDeckEditPersonView m_view;
    int32_t m_slot = 2;
};

TEST_F(DeckBalloonTest, ThePictureShowsTheSkillsBesideTheSlotOnTheSideAwayFromTheCursor)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    const int32_t middle = ScreenWidth() / 2;
    // The first case expects the balloon on the right, which holds only if the cursor at x = 310
    // is left of the screen's middle.
    ASSERT_GT(middle, kX + 10);
    struct Case {
        int32_t slot;
        FieldPoint cursor;
        bool shown;
        int32_t x;
    } cases[] = {
        {2, {kX + 10, kY + 10}, true, kX + 170}, // left of the middle: to the right of the slot
        {2, {kX - 1, kY + 10}, false, 0},        // off the picture
        {0, {kX + 10, kY + 10}, false, 0},       // a card without skills
        {-1, {kX + 10, kY + 10}, false, 0},      // an empty slot
    };
    for (const Case& c : cases) {
        m_slot = c.slot;
        // The balloon is made visible before each call, so a hidden balloon afterwards proves that
        // the call hid it and not merely that nothing happened.
        balloon->SetVisible(1);
        m_view.ShowSkillBalloon(c.cursor);
        EXPECT_EQ(balloon->IsVisible(), c.shown) << c.slot << " at " << c.cursor.x;
        if (c.shown) {
            EXPECT_EQ(balloon->GetShownKind(), kBalloonCardSkills);
            EXPECT_EQ(balloon->m_x, c.x);
            // The height follows the slot alone: 61 + 20 = 81, whichever side the balloon opens
            // to.
            EXPECT_EQ(balloon->m_y, kY + 20);
        }
    }
    // Past the middle the balloon opens to the left; exactly at it, to the right.
    m_slot = 2;
    for (int32_t x : {middle, middle + 1}) {
        // The slot moves along with the cursor, which stays 10 pixels inside the picture, so only
        // the side of the middle changes. With the middle at M, a cursor at M puts the balloon at
        // M + 160, and one at M + 1 puts it at M - 9 less the balloon's width.
        m_view.MoveXY(x - 10, kY);
        m_view.ShowSkillBalloon(FieldPoint{x, kY + 10});
        EXPECT_TRUE(balloon->IsVisible());
        EXPECT_EQ(balloon->m_x, x == middle ? x - 10 + 170 : x - 10 - CBalloonInfo::kSurfaceWidth) << x;
    }
}

TEST_F(DeckBalloonTest, MovingOverThePictureOrTheLabelShowsItsBalloonAndLeavingHidesIt)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    // The slot is moved under wherever the cursor lands on the small test monitor.
    ASSERT_TRUE(host::SetCursorPos(40, 40));
    // The position is read back in client coordinates instead of assuming 40, 40, because the
    // window's origin and the monitor's size can shift it.
    const FieldPoint cursor = GetCursorClientPos();
    // This puts the cursor at (20, 330) within the slot. The tactic label starts at (9, 320), so
    // the cursor is 11 and 10 pixels inside it. The slot may hang off the screen; only the
    // relative place counts.
    m_view.MoveXY(cursor.x - 20, cursor.y - 330);
    m_slot = 2;
    ViewEvent move;
    move.code = kEventMouseMove;
    // The event's id says which control the mouse is over, while the position comes from the real
    // cursor. Both have to agree on the label for the balloon to show.
    move.id = m_view.m_tacticHover->m_id;
    m_view.OnEvent(move);
    EXPECT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetShownKind(), kBalloonCardTactic);
    ViewEvent leave;
    leave.code = kEventMouseLeave;
    leave.id = move.id;
    m_view.OnEvent(leave);
    EXPECT_FALSE(balloon->IsVisible());
    // The cursor is now at (20, 20) within the slot, which is on the picture, so the same kind of
    // event with the picture button's id must bring up the skills instead.
    m_view.MoveXY(cursor.x - 20, cursor.y - 20);
    move.id = m_view.m_buttons[0]->m_id;
    m_view.OnEvent(move);
    EXPECT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetShownKind(), kBalloonCardSkills);
}

TEST_F(DeckBalloonTest, TheTacticLabelShowsTheTacticAboveItAndNothingForAnEmptySlot)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    ASSERT_NE(m_view.m_tacticHover, nullptr);
    // The label's id is the base given to Create plus 256.
    EXPECT_EQ(m_view.m_tacticHover->m_id, 0x40000 + 256);
    const FieldPoint label{kX + 9, kY + 320};
    // Card 0 has no skills, so this also shows that the tactic balloon does not depend on them.
    m_slot = 0;
    m_view.ShowTacticBalloon(FieldPoint{label.x + 5, label.y + 5});
    EXPECT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetShownKind(), kBalloonCardTactic);
    // Traced with the fixture's numbers: the label is at (309, 381), so the balloon stands at
    // (449, 301), whatever the cursor's exact place on the label.
    EXPECT_EQ(balloon->m_x, label.x + 140);
    EXPECT_EQ(balloon->m_y, label.y - 80);
    // The picture is not the label: a cursor over it hides the tactic balloon.
    m_view.ShowTacticBalloon(FieldPoint{kX + 10, kY + 10});
    EXPECT_FALSE(balloon->IsVisible());
    m_slot = -1;
    // An empty slot has to hide a balloon that is already showing, not just refrain from opening
    // one.
    balloon->SetVisible(1);
    m_view.ShowTacticBalloon(FieldPoint{label.x + 5, label.y + 5});
    EXPECT_FALSE(balloon->IsVisible());
    // Hiding the slot hides the balloon with it.
    m_slot = 0;
    m_view.ShowTacticBalloon(FieldPoint{label.x + 5, label.y + 5});
    m_view.SetVisible(0);
    EXPECT_FALSE(balloon->IsVisible());
}

TEST_F(DeckBalloonTest, ASlotsNarrationGoesToItsSceneEvenWhileTheSlotTakesNoInput)
{
    // Records what the slot passes on. The starting "-" tells a call that never came from one that
    // brought a null or empty text, which is stored as \"\".
    struct NarratedDeck : COnlineSceneDeckEdit {
        void ShowNarration(const char* text) override { heard = text != nullptr ? text : ""; }
        std::string heard = "-";
    } deck;
    // With no scene bound the text has nowhere to go; the call must simply do nothing.
    m_view.ShowNarration("残りのカードがありません");
    EXPECT_EQ(deck.heard, "-");
    m_view.BindSlot(&m_slot, &deck);
    m_view.SetInputEnabled(0);
    m_view.ShowNarration("残りのカードがありません");
    EXPECT_EQ(deck.heard, "残りのカードがありません");
    // The deck is a local of this test while the view belongs to the fixture and is still used in
    // TearDown, so the pointer to the deck is taken back before it dies.
    m_view.BindSlot(&m_slot, nullptr);
}

TEST_F(DeckBalloonTest, AModalViewOnTopKeepsTheBalloonsOfViewsOutsideItHidden)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    CQorvuDisplayManager* display = GetDisplayManager();
    // Both points lie inside their targets, and the bound card 2 has a skill, so in each case only
    // the input root can decide whether a balloon appears.
    const FieldPoint picture{kX + 10, kY + 10}, label{kX + 14, kY + 325};
    CView list;  // a list window over the scene
    CView scene; // the scene that holds the slot
    scene.AddChild(&m_view);
    struct Case {
        CView* modal;
        bool shown;
    } cases[] = {{&list, false}, {&scene, true}, {&m_view, true}, {nullptr, true}};
    for (const Case& c : cases) {
        // A balloon may show when there is no input root, or when the root is the slot view itself
        // or a view above it. The list is neither, so it blocks both balloons.
        display->SetInputRoot(c.modal);
        for (int part = 0; part < 2; ++part) {
            balloon->SetVisible(1);
            if (part == 0) {
                m_view.ShowSkillBalloon(picture);
            } else {
                m_view.ShowTacticBalloon(label);
            }
            EXPECT_EQ(balloon->IsVisible(), c.shown) << (part == 0 ? "skills" : "tactic") << ", modal "
                                                     << (c.modal == &list     ? "list"
                                                         : c.modal == nullptr ? "none"
                                                                              : "own");
        }
    }
    // The root is cleared and the slot taken out of the scene before the local views are
    // destroyed; otherwise the display and the fixture's view would keep pointers to dead objects.
    display->SetInputRoot(nullptr);
    scene.RemoveChild(&m_view);
}

TEST_F(DeckBalloonTest, ThePickersSortPullDownAndItsFilterPullDownsHaveTheirOwnCaptionColours)
{
    COnlineSceneDeckEdit deck;
    CDeckEditSelectCardView picker;
    picker.Create(&deck, ovgl::GetRootAllocator(), deck.m_items);
    // One colour id for each of the pull-down's six states. Pull-down 0 is the sort, 1 to 3 are
    // the filters and share one set.
    const int32_t sort[6] = {10, 11, 12, 12, 13, 13}, filter[6] = {39, 40, 41, 41, 42, 42};
    for (int n = 0; n < 4; ++n) {
        ASSERT_NE(picker.m_pullDowns[n], nullptr);
        const int32_t* want = n == 0 ? sort : filter;
        for (int state = 0; state < 6; ++state) {
            EXPECT_EQ(picker.m_pullDowns[n]->m_textColorIds[state], want[state])
                << "pull-down " << n << " state " << state;
        }
    }
    // The picker's sprites are released while the display and the deck that it was created with
    // still exist.
    picker.ReleaseSprite();
}

// A font whose digits and slash are full blocks: only the colours and places matter.
struct BlockFont {
    bool Up()
    {
        image.assign(GlyphFontImageSize(1), 0);
        image[0] = 1;
        // Glyphs take 100 bytes each, counted from the space character: '/' is code 47 and starts
        // 15 x 100 = 1500 bytes into the area, '0' starts at 1600. Characters outside this string
        // stay zero and draw nothing.
        for (char c : std::string("0123456789/")) {
            std::memset(&image[GlyphAreaOffset(1, 0, false) + size_t(c - 32) * 100], 0xFF, 100);
        }
        // A refused image ends the setup before any work surface exists; the fixtures assert on
        // the result.
        if (!SetGlyphFontImage(image.data(), image.size())) {
            return false;
        }
        CreateGlyphWorkSurfaces(ovgl::GetRootAllocator());
        return true;
    }
    // The work surfaces are released before the font state is reset, the reverse of Up.
    void Down()
    {
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
    }
    std::vector<uint8_t> image;
};

// The compose scene opened in the driver's frame over the cards of the deck tests.
class ComposeViewTest : public DeckRulesTest {
protected:
    void SetUp() override
    {
        DeckRulesTest::SetUp();
        m_display.Up();
        // The modal loops and the scripted port are shared by the whole program, so they are reset
        // both before the scene opens and after it closes.
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(m_display.Make(), nullptr);
        ASSERT_TRUE(m_font.Up());
        GetGameOptions().SetDeckEditFlag(6); // the screen's guide was seen
        // Card 0 (master 1, the lowest rarity) at level 2 takes card 1 (master 3) at level 4:
        // 4 x 80 x 50 % = 160 more, 150 -> 310, level 3.
        LoadUserCards({{1, 150}, {3, 650}});
        // From here on card numbers are 0 and 1 only: the two-card load replaced the five cards of
        // the base fixture, so a card's number no longer equals its master's.
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        // Home becomes the bottom scene and compose is pushed on top of it, so the view is
        // attached to an entry with a scene below it to return to.
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        m_driver.PushScene(MakeSceneEntry(kSceneCompose));
        m_view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        // The fixture's own view is made the driver's current scene, which lets the tests reach
        // its members directly.
        m_driver.m_currentScene = &m_view;
        m_view.Open();
        ASSERT_NE(m_view.m_container, nullptr);
    }
    void TearDown() override
    {
        m_view.Close();
        // The view is a member of the fixture and already closed, so the driver must let go of it
        // before it closes itself.
        m_driver.m_currentScene = nullptr;
        m_driver.Close();
        InstallScriptedUiPort();
        ResetModalLoops();
        // The font's surfaces go before the display, and the card tables last.
        m_font.Down();
        m_display.Down();
        DeckRulesTest::TearDown();
    }
    // Both arguments are user card numbers. Only the first material place is filled, and the
    // figures change only through the UpdateView call at the end.
    void Choose(int32_t base, int32_t material)
    {
        m_view.m_choice.base = base;
        m_view.m_choice.materials[0] = material;
        m_view.UpdateView();
    }
    // The leftmost and rightmost x of the glyph pixels of one text colour on a surface; {-1, -1}
    // for none.
    static std::pair<int, int> ColumnsOf(const CQorvuSurface* surface, uint32_t rgb)
    {
        std::pair<int, int> span{-1, -1};
        // The null test comes first in the condition, so a missing surface ends the loop before
        // its height is asked for and gives {-1, -1}.
        for (int y = 0; surface != nullptr && y < surface->Height(); ++y) {
            for (int x = 0; x < surface->Width(); ++x) {
                // The pitch counts pixels here, not bytes, because it indexes 32-bit values
                // directly.
                const uint32_t p = surface->Pixels()[y * surface->Pitch() + x];
                // Fully transparent pixels are skipped whatever their colour; partly covered ones
                // count as long as their colour bits match exactly.
                if ((p >> 24) != 0 && (p & 0xFFFFFF) == rgb) {
                    // The first hit must replace the -1, which would otherwise win every minimum.
                    // The maximum needs no such care, since any x is above -1.
                    span.first = span.first < 0 ? x : std::min(span.first, x);
                    span.second = std::max(span.second, x);
                }
            }
        }
        return span;
    }
    // The pixel colours that go with text colour 0 (plain) and text colour 2 (highlight) in the
    // checks below.
    static constexpr uint32_t kNormal = 0xEFDFCE, kHighlight = 0xB6F2FF;
    SceneDisplay m_display;
    BlockFont m_font;
    COnlineMainManager m_driver;
    COnlineSceneComposeView m_view;
};

TEST_F(ComposeViewTest, APreviewOverALevelShowsTheOldFiguresPlainAndTheNewOnesHighlighted)
{
    Choose(0, 1);
    // The single figures 0, 1, 2 and 4 give way to the before-and-after figures 15 to 18 while a
    // preview crosses a level.
    for (int k : {0, 1, 2, 4}) {
        EXPECT_FALSE(m_view.m_params[k]->IsVisible()) << k;
    }
    for (int k = 15; k <= 18; ++k) {
        CParamView2* view = m_view.m_params[k];
        EXPECT_TRUE(view->IsVisible()) << k;
        ASSERT_NE(view->m_partSprite[CParamView2::kValueAfter], nullptr) << k << ": the new figure has its own part";
        EXPECT_EQ(view->m_partTextColor[CParamView2::kValue], 0) << k;
        EXPECT_EQ(view->m_partTextColor[CParamView2::kValueAfter], 2) << k;
        // The colour number alone would not show that anything was drawn, so the surfaces are
        // searched for pixels of each colour too.
        EXPECT_NE(ColumnsOf(view->m_partSurface[CParamView2::kValueAfter], kHighlight).first, -1) << k;
        EXPECT_NE(ColumnsOf(view->m_partSurface[CParamView2::kValue], kNormal).first, -1) << k;
    }
    // "10" of the new level in the highlight, "/300" after it in the plain look.
    ASSERT_NE(m_view.m_expTexts[0], nullptr);
    const CQorvuSurface* text = m_view.m_expTexts[0]->GetOwnSurface();
    // The new level starts at 300, so 310 reads as 10 into it and the text is "10/300". Its six
    // characters of 10 pixels end at 80: the value cannot begin before 20, nor the slash before
    // 40.
    const auto value = ColumnsOf(text, kHighlight);
    const auto span = ColumnsOf(text, kNormal);
    ASSERT_NE(value.first, -1);
    ASSERT_NE(span.first, -1);
    EXPECT_LT(value.second, span.first);
    EXPECT_GE(value.first, 80 - 6 * 10) << "right-aligned: six characters end at the edge";
    EXPECT_GE(span.first, 80 - 4 * 10);
}

TEST_F(ComposeViewTest, TheReinforcementHighlightsTheFiguresOnceTheyClimbAboveTheStartLevel)
{
    Choose(0, 1);
    const int master = Card(0)->GetMasterIndex();
    struct Case {
        int current;
        int colour;
    } cases[] = {{200, 0}, {310, 2}};
    for (const Case& c : cases) {
        // The start is 150 and the end 310. At 200 the card is still in its old level, so the
        // figures stay plain; 310 is past the boundary at 300, so they turn to the highlight.
        m_view.ShowReinforceProgress(c.current, 310, 100, 300, master, 150, 3600);
        for (int k : {0, 1, 2, 4}) {
            EXPECT_TRUE(m_view.m_params[k]->IsVisible()) << k;
            EXPECT_EQ(m_view.m_params[k]->m_partTextColor[CParamView2::kValue], c.colour) << k << " at " << c.current;
        }
    }
    // The scene's own figures are plain again.
    m_view.m_choice.materials[0] = -1;
    // Without a material there is no preview, and this update must also take back the highlight
    // that the last progress step left on the same views.
    m_view.UpdateView();
    for (int k : {0, 1, 2, 4}) {
        EXPECT_EQ(m_view.m_params[k]->m_partTextColor[CParamView2::kValue], 0) << k;
    }
}

TEST_F(ComposeViewTest, TheScenesPanelsAndPicturesFollowItsFadeAndItsVisibility)
{
    Choose(0, 1);
    ASSERT_NE(m_view.m_panels[0], nullptr);
    ASSERT_NE(m_view.m_centre[COnlineSceneComposeView::kReinforcePicture], nullptr);
    ASSERT_NE(m_view.m_centre[COnlineSceneComposeView::kFusionResult], nullptr);
    m_view.SetAlpha(100);
    // One sprite of each kind stands for the rest. The casts give the list a single element type,
    // which the loop needs.
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_view.m_panels[0]), static_cast<CQorvuSprite*>(m_view.m_panels[1]),
          static_cast<CQorvuSprite*>(m_view.m_gauges[0][COnlineSceneComposeView::kGaugeBack]),
          static_cast<CQorvuSprite*>(m_view.m_centre[COnlineSceneComposeView::kReinforcePicture]),
          static_cast<CQorvuSprite*>(m_view.m_expTexts[0])}) {
        // Only the low byte of the field is compared, as that is where the opacity is kept.
        EXPECT_EQ(sprite->m_desc.alpha & 0xFFu, 100u);
    }
    m_view.SetAlpha(255);
    EXPECT_EQ(m_view.m_panels[0]->m_desc.alpha & 0xFFu, 255u);

    EXPECT_TRUE(m_view.m_centre[COnlineSceneComposeView::kReinforcePicture]->IsVisible());
    EXPECT_FALSE(m_view.m_centre[COnlineSceneComposeView::kFusionResult]->IsVisible());
    m_view.SetVisible(0);
    EXPECT_FALSE(m_view.m_panels[0]->IsVisible());
    EXPECT_FALSE(m_view.m_centre[COnlineSceneComposeView::kReinforcePicture]->IsVisible());
    // Showing the scene again must bring back just what was visible before it was hidden. The
    // fusion result was already hidden by the scene itself and must not appear along with the
    // others.
    m_view.SetVisible(1);
    EXPECT_TRUE(m_view.m_panels[0]->IsVisible());
    EXPECT_TRUE(m_view.m_centre[COnlineSceneComposeView::kReinforcePicture]->IsVisible());
    EXPECT_FALSE(m_view.m_centre[COnlineSceneComposeView::kFusionResult]->IsVisible()) << "hidden by the scene";
}

// A deck slot's card picture in the font of the digits: only where the card's texts fall matters.
class DeckSlotPictureTest : public DeckBalloonTest {
protected:
    void SetUp() override
    {
        DeckBalloonTest::SetUp();
        ASSERT_TRUE(m_font.Up());
    }
    void TearDown() override
    {
        // The font's surfaces are released before the base fixture takes the display down.
        m_font.Down();
        DeckBalloonTest::TearDown();
    }
    BlockFont m_font;
};

TEST_F(DeckSlotPictureTest, TheSlotShowsTheWholeCardFaceAtItsPlaceInTheButton)
{
    m_view.Refresh(1);
    const CQorvuSurface* normal = m_view.m_states[0];
    ASSERT_NE(normal, nullptr);
    // The card's troops are lettered at (65, 4, 50, 20) of the 144 x 220 face, which stands at (12, 10).
    int lettered = 0;
    // Scans x from 77 to 126 and y from 14 to 33 of the button, which is the troops' box moved by
    // the face's place. Digits are solid blocks in this font, so a lettered number leaves opaque
    // pixels there.
    for (int y = 10 + 4; y < 10 + 24; ++y) {
        for (int x = 12 + 65; x < 12 + 115; ++x) {
            lettered += (normal->Pixels()[y * normal->Pitch() + x] >> 24) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lettered, 0) << "the troops of card 2 (900) at the face's top";
}

TEST_F(DeckRulesTest, TheSavedDeckCarriesEachCardsKeyWordsAndZerosForEmptySlots)
{
    COnlineSceneDeckEdit deck;
    deck.m_scene.slotCards[0] = 3;
    deck.m_scene.slotCards[2] = 1;
    // A number without a loaded card must be written as an empty slot, not looked up.
    deck.m_scene.slotCards[5] = 999; // not a loaded card
    // Six slots of eight bytes: slot k starts at 8k with two little-endian words. Card 3 in slot 0
    // gives 503 and 903, card 1 in slot 2 gives 501 and 901 at 16 and 20, and the unknown card in
    // slot 5 gives 0 at 40.
    uint8_t block[48];
    deck.BuildSaveBlock(block);
    EXPECT_EQ(host::ReadLE32(block), 503u);
    EXPECT_EQ(host::ReadLE32(block + 4), 903u);
    EXPECT_EQ(host::ReadLE32(block + 8), 0u);
    EXPECT_EQ(host::ReadLE32(block + 16), 501u);
    EXPECT_EQ(host::ReadLE32(block + 20), 901u);
    EXPECT_EQ(host::ReadLE32(block + 40), 0u);
}

TEST(CardPickerTest, PullDownRowsMapToTheFiltersAndAllPutsTheCaptionBack)
{
    // Filter rows count down or are shifted by the "all" row: cost is 11 - row (row 1 is 10, row
    // 10 is 1), heika is row - 1 and rarity is 4 - row. The sort takes the row as its key. A row
    // of -1, or sort row 7, leaves the settings as they were.
    struct Case {
        int pullDown, row;
        PickerSettings expected;
    } cases[] = {
        {0, 3, {3, -1, -1, -1}}, {1, 1, {0, 10, -1, -1}},  {1, 10, {0, 1, -1, -1}},
        {2, 1, {0, -1, 0, -1}},  {2, 3, {0, -1, 2, -1}},   {3, 1, {0, -1, -1, 3}},
        {3, 4, {0, -1, -1, 0}},  {1, -1, {0, -1, -1, -1}}, {0, 7, {0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // The picker is never created, so the mapping must work without its pull-downs existing.
        CDeckEditSelectCardView picker;
        picker.ApplyPullDownRow(c.pullDown, c.row);
        const PickerSettings& s = picker.m_settings;
        EXPECT_EQ(s.sortKey, c.expected.sortKey) << c.pullDown << "/" << c.row;
        EXPECT_EQ(s.cost, c.expected.cost) << c.pullDown << "/" << c.row;
        EXPECT_EQ(s.heika, c.expected.heika) << c.pullDown << "/" << c.row;
        EXPECT_EQ(s.rarity, c.expected.rarity) << c.pullDown << "/" << c.row;
    }
    // "全て" takes a filter away again; a list closed without a row keeps it.
    CDeckEditSelectCardView picker;
    picker.ApplyPullDownRow(3, 2);
    picker.ApplyPullDownRow(3, -1);
    EXPECT_EQ(picker.m_settings.rarity, 2);
    picker.ApplyPullDownRow(3, 0);
    EXPECT_EQ(picker.m_settings.rarity, -1);
}

// Each request answers a page whose focus is the rank asked for, over the given total.
class PagedRanking : public COnlineSceneRankingView {
public:
    int RequestRanking(const uint8_t* block) override
    {
        // The request block carries the wanted rank at byte 136.
        const int32_t rank = int32_t(host::ReadLE32(block + 136));
        asked.push_back(rank);
        // An answer with no rows: the count at byte 0 stays zero, byte 4 holds the focus, byte 16
        // the total and byte 20 the update time. Without rows the focus value itself is taken as
        // the rank.
        uint8_t head[64] = {};
        host::WriteLE32(head + 4, uint32_t(rank));
        host::WriteLE32(head + 16, total);
        // The text has the last 44 bytes of the header; copying at most 43 keeps its closing zero.
        std::memcpy(head + 20, updated.c_str(), std::min<size_t>(updated.size(), 43));
        LoadOnlineRanking(head, nullptr);
        return 1;
    }
    int IsCallPending() override { return 0; }
    uint32_t total = 0;
    std::string updated;
    std::vector<int32_t> asked;
};

TEST(RankingPagesTest, PageButtonsAskForTheRankOfTheirPage)
{
    struct Case {
        // A page step is 100 ranks: 101 back gives 1 and 250 forward gives 350, while 9950 forward
        // would be 10050 and is held at 9999. The first page asks for 0.
        int32_t focus;
        uint32_t total;
        int button;
        int32_t asked;
    } cases[] = {
        {100, 500, COnlineSceneRankingView::kPrevious, 0},   {101, 500, COnlineSceneRankingView::kPrevious, 1},
        {9950, 10000, COnlineSceneRankingView::kNext, 9999}, {250, 10000, COnlineSceneRankingView::kNext, 350},
        {250, 10000, COnlineSceneRankingView::kFirst, 0},    {250, 10000, COnlineSceneRankingView::kLast, 9999},
    };
    for (const Case& c : cases) {
        PagedRanking view;
        view.total = c.total;
        ASSERT_EQ(view.LoadRankingPage(c.focus), 1);
        EXPECT_EQ(GetRankingFocusRank(), c.focus);
        view.MovePage(c.button);
        // The first request came from LoadRankingPage, the second from the button, so the button's
        // rank is at index 1.
        ASSERT_EQ(view.asked.size(), 2u);
        EXPECT_EQ(view.asked[1], c.asked) << "focus " << c.focus << " button " << c.button;
    }
    // The loaded ranking and its position outlive the view, so an empty header and a reset keep
    // them from reaching the next test.
    LoadOnlineRanking(std::vector<uint8_t>(64, 0).data(), nullptr);
    ResetRankingPosition();
}

TEST(RankingPagesTest, NoRankedUserMeansPageZeroOfZeroAndNoNextPage)
{
    PagedRanking view;
    view.total = 0;
    // A focus of -1 means that no rank is known; it goes out as 0, not as a large unsigned number.
    ASSERT_EQ(view.LoadRankingPage(-1), 1);
    EXPECT_EQ(view.asked[0], 0) << "a blank request";
    EXPECT_EQ(view.CurrentPage(), 0);
    EXPECT_EQ(view.LastPage(), 0);
    ResetRankingPosition();
    EXPECT_EQ(GetRankingFocusRank(), -1);
    EXPECT_EQ(GetRankingListPosition(), -1);
}

// The ranking in the driver's frame, its service call held pending or answered at will.
class RankingFrameTest : public ::testing::Test {
protected:
    struct PendingRanking : PagedRanking {
        int IsCallPending() override { return pending; }
        int pending = 0;
    };
    void SetUp() override
    {
        m_display.Up();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(m_display.Make(), nullptr);
        ASSERT_TRUE(m_font.Up());
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        m_driver.PushScene(MakeSceneEntry(kSceneRanking));
        // The total and the time are set before Open, because opening the view already makes the
        // request that reads them.
        m_view.total = 300;
        m_view.updated = "2026-12-20 15:13:00";
        m_view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        m_driver.m_currentScene = &m_view;
        m_view.Open();
        ASSERT_NE(m_view.m_container, nullptr);
        ASSERT_NE(m_driver.m_helpButton, nullptr);
    }
    void TearDown() override
    {
        m_view.Close();
        m_driver.m_currentScene = nullptr;
        m_driver.Close();
        LoadOnlineRanking(std::vector<uint8_t>(64, 0).data(), nullptr);
        ResetRankingPosition();
        InstallScriptedUiPort();
        ResetModalLoops();
        m_font.Down();
        m_display.Down();
    }
    SceneDisplay m_display;
    BlockFont m_font;
    COnlineMainManager m_driver;
    PendingRanking m_view;
};

TEST_F(RankingFrameTest, WhileAPageIsOnItsWayNoButtonOfTheFrameActs)
{
    m_view.pending = 1;
    // The buttons do not follow the pending state by themselves; UpdateButtons reads it and sets
    // both the frame's and the scene's buttons.
    m_view.UpdateButtons();
    EXPECT_FALSE(m_driver.m_helpButton->HasFlags(ViewFlags::kEnabled));
    // This button of the frame may be absent, so it is checked only when it exists.
    if (m_driver.m_button[1] != nullptr) {
        EXPECT_FALSE(m_driver.m_button[1]->HasFlags(ViewFlags::kEnabled));
    }
    for (int n = 0; n < COnlineSceneRankingView::kButtons; ++n) {
        EXPECT_FALSE(m_view.m_buttons[n]->HasFlags(ViewFlags::kEnabled)) << n;
    }
    m_view.pending = 0;
    m_view.UpdateButtons();
    EXPECT_TRUE(m_driver.m_helpButton->HasFlags(ViewFlags::kEnabled));
    EXPECT_TRUE(m_view.m_buttons[COnlineSceneRankingView::kNext]->HasFlags(ViewFlags::kEnabled));
}

// The time of the last update stands on the scene's own panel, clear of every control of its bar.
TEST_F(RankingFrameTest, TheLastUpdateIsWrittenOnThePanelClearOfTheBarsControls)
{
    ASSERT_NE(m_view.m_updateText, nullptr);
    const Rect at = m_view.m_updateText->GetRect();
    EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + at.w <= 1024 && at.y + at.h <= 464)
        << at.x << "," << at.y << " outside the 1024 x 464 panel";
    ASSERT_NE(m_view.m_nameField, nullptr);
    ASSERT_NE(m_view.m_pageView, nullptr);
    std::vector<Rect> controls = {m_view.m_nameField->GetRect(), m_view.m_pageView->GetRect()};
    for (const CQorvuNarButton* b : m_view.m_buttons) {
        ASSERT_NE(b, nullptr);
        controls.push_back(b->GetRect());
    }
    for (const Rect& r : controls) {
        // Two rectangles are clear of each other when one ends before the other begins on at least
        // one axis. Touching edges pass.
        EXPECT_TRUE(at.x + at.w <= r.x || r.x + r.w <= at.x || at.y + at.h <= r.y || r.y + r.h <= at.y)
            << "covers the control at " << r.x << "," << r.y;
    }
    const CQorvuSurface* text = m_view.m_updateText->GetOwnSurface();
    ASSERT_NE(text, nullptr);
    // Counts the pixels of the two letter colours. The text leaves out the year and the seconds of
    // the stored time.
    int dark = 0, light = 0;
    for (int y = 0; y < text->Height(); ++y) {
        for (int x = 0; x < text->Width(); ++x) {
            const uint32_t p = text->Pixels()[y * text->Pitch() + x];
            if ((p >> 24) != 0) {
                dark += (p & 0xFFFFFF) == 0x2B101E ? 1 : 0;
                light += (p & 0xFFFFFF) == 0xEFDFCE ? 1 : 0;
            }
        }
    }
    EXPECT_GT(light, 0) << "12/20 15:13 in the panel's light letters";
    EXPECT_EQ(dark, 0);
    EXPECT_TRUE(m_view.m_updateText->IsVisible());
}

TEST_F(RankingFrameTest, APageOpensAndASearchLandsOnTheFocusRow)
{
    // Twenty ranks from 121; the focus row of the page is the header's, 7 (rank 128) and then 12.
    struct FullRanking : COnlineSceneRankingView {
        int RequestRanking(const uint8_t*) override
        {
            uint8_t head[64] = {};
            host::WriteLE32(head, 20);
            host::WriteLE32(head + 4, uint32_t(focusRow));
            host::WriteLE32(head + 12, 2);
            host::WriteLE32(head + 16, 500);
            // Twenty rows of 176 bytes with the rank at byte 160, giving ranks 121 to 140. Focus
            // row 7 therefore means rank 121 + 7 = 128.
            std::vector<uint8_t> rows(20 * 176, 0);
            for (int k = 0; k < 20; ++k) {
                host::WriteLE32(rows.data() + 176 * k + 160, uint32_t(121 + k));
            }
            return LoadOnlineRanking(head, rows.data()) ? 1 : 0;
        }
        int IsCallPending() override { return 0; }
        int focusRow = 7;
    } view;
    // The fixture's view is closed first, since the local view is attached to the same scene
    // entry.
    m_view.Close();
    ResetRankingPosition();
    view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
    m_driver.m_currentScene = &view;
    view.Open();
    ASSERT_NE(view.m_list, nullptr);
    EXPECT_EQ(GetRankingFocusRank(), 128);
    EXPECT_EQ(view.m_list->GetScrollValue(), 7);
    // The canned answer ignores the name that is sent; the new focus row is what the search has to
    // scroll to, replacing the 7 from opening.
    view.focusRow = 12;
    std::strcpy(view.m_name, "鷹野");
    view.SearchByName();
    EXPECT_EQ(view.m_list->GetScrollValue(), 12);
    view.Close();
    // The driver must not keep a pointer to the local view. TearDown then closes m_view a second
    // time, so Close has to bear being called on a closed view.
    m_driver.m_currentScene = &m_view;
}

TEST(RecordCardTest, TheMedalFollowsTheRankComparedUnsigned)
{
    // Ranks 0 and 1 share the first medal, 2 and 3 have their own, 4 to 99 share the next and 100
    // starts the last. Taken as unsigned, -5 becomes 4294967291 and so falls in the last group,
    // not the first.
    const int cases[][2] = {{0, 1722},  {1, 1722},  {2, 1723},   {3, 1724},   {4, 1725},
                            {57, 1725}, {99, 1725}, {100, 1726}, {150, 1726}, {-5, 1726}};
    for (const auto& c : cases) {
        EXPECT_EQ(CImageListRecordCardBtn::MedalOf(c[0]), c[1]) << "rank " << c[0];
    }
}

TEST(OnlineGuideTest, TopicsNameTheirLinesAndAFlaggedTopicIsNotShownAgain)
{
    // Indexed by topic; topics 0, 4 and 5 open with the same line.
    const int messages[kOnlineGuideTopics] = {6305, 6306, 6307, 6311, 6305, 6305, 6313, 6314, 6315};
    for (int topic = 0; topic < kOnlineGuideTopics; ++topic) {
        const OnlineGuideRow* rows = nullptr;
        ASSERT_EQ(GetOnlineGuideRows(topic, &rows), 1);
        EXPECT_EQ(rows[0].messageId, messages[topic]);
        EXPECT_EQ(rows[0].picture, -1);
    }
    const OnlineGuideRow* rows = nullptr;
    // Nine topics are numbered 0 to 8, so 9 is the first number out of range and must be refused.
    EXPECT_EQ(GetOnlineGuideRows(9, &rows), 0);
    InstallScriptedUiPort();
    CHeardSounds heard(QV_DATA_DIR);
    // The flag has to be set before the call, since it is what keeps topic 6 from being shown.
    GetGameOptions().SetDeckEditFlag(6);
    ShowOnlineGuideOnce(6);
    EXPECT_TRUE(heard.Cues().empty()) << "flagged (even unsaved): no sound, no line";
    InstallScriptedUiPort();
}

TEST(OnlineGuideTest, AnUnlinkedSpriteFadesOutAtOnce)
{
    CQorvuSprite sprite;
    // With no manager linked there is nothing to carry a fade over later frames, so the call has
    // to finish by itself and leave the sprite unlinked.
    FadeOutOverlaySprite(&sprite);
    EXPECT_EQ(sprite.GetManager(), nullptr);
    DestroyOverlaySprite(&sprite);
}

} // namespace
