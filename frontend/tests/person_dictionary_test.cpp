// The officer dictionary: where the name list opens, what an unmet officer shows, the alternate
// faces, hidden parents, page turns, and the row it reports when run modally.
#include "frontend/startup/person_dictionary.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "frontend/tests/startup_game_fixture.h"
#include "host/process.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/scripted_selection_presenter.h"
#include "sound/tests/heard_sounds.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/param_view.h"
#include "world/person.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

class PersonDictionaryTest : public StartupGameTest {
protected:
    void SetUp() override
    {
        StartupGameTest::SetUp();
        BuildSmallWorld();
        // The default data's font, so texts leave pixels.
        const std::filesystem::path font =
            std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data/font/F_FONTJ.qvu";
        std::ifstream in(font, std::ios::binary);
        m_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A fatal failure in SetUp skips the test body, so no test here runs without a font.
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size())) << "build the data set first";
    }
    void TearDown() override
    {
        // Drops the font state while m_font still exists; the vector is destroyed only after
        // TearDown.
        ResetGlyphFontState();
        StartupGameTest::TearDown();
    }
    // Candidates: persons first .. first + n - 1, named and free.
    std::vector<PickItem> Candidates(int first, int n)
    {
        std::vector<PickItem> items(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            FixturePerson(first + i, "試", "験", kStatusFree, -1, 5, 50);
            items[size_t(i)].object = GetPerson(first + i);
        }
        return items;
    }
    // The view marks the chosen row in the caller's items, so the vector must outlive the view and
    // keep its storage. personId is a person's id, not a row.
    void Build(CPersonDictionaryView& view, std::vector<PickItem>& items, int personId, int baseDataMode = 1)
    {
        view.Create(ovgl::GetRootAllocator(), 0x2000, 0x50001, Rect{0, 0, 1024, 512}, nullptr, items.data(),
                    int(items.size()), personId, baseDataMode);
        view.SetVisible(1);
    }
    static bool HasInk(const CParamView2* view, int part)
    {
        // A missing view or surface counts as no ink, so a false answer also covers a part that
        // was not drawn at all.
        const CQorvuSurface* s = view != nullptr ? view->m_partSurface[part] : nullptr;
        if (s == nullptr || s->Pixels() == nullptr) {
            return false;
        }
        for (int y = 0; y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                // The top byte is the pixel's alpha, and anything above 0 counts as drawn. Pitch
                // is taken in pixels here, not in bytes.
                if ((s->Pixels()[y * s->Pitch() + x] >> 24) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    CScriptedProgressPort m_progress; // nobody known until a test says so
    std::vector<uint8_t> m_font;
};

TEST_F(PersonDictionaryTest, NameListOpensOnThePointedOfficerWithinTheScrollRange)
{
    struct Case {
        int count, pointedRow, wantRow, wantTop;
        bool found;
    };
    // The list shows ten rows, so the top row is the pointed row held to count - 10 and not below
    // 0: 25 rows give at most 15, so row 20 opens at 15 and row 3 at 3; 8 rows give 0.
    const Case cases[] = {
        {25, 20, 20, 15, true}, // near the end: the last ten rows
        {25, 3, 3, 3, true},
        {8, 7, 7, 0, true},    // ten rows or fewer never scroll
        {25, -1, 0, 0, false}, // not a candidate: row 0, nothing marked
    };
    for (const Case& c : cases) {
        std::vector<PickItem> items = Candidates(100, c.count);
        const int id = c.found ? 100 + c.pointedRow : 999;
        CPersonDictionaryView view;
        Build(view, items, id);
        EXPECT_EQ(view.m_currentRow, c.wantRow) << c.count << "/" << c.pointedRow;
        EXPECT_EQ(view.m_topRow, c.wantTop) << c.count << "/" << c.pointedRow;
        int marked = 0;
        for (const PickItem& item : items) {
            marked += item.selected;
        }
        EXPECT_EQ(marked, c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(items[size_t(c.wantRow)].selected, 1);
        }
    }
}

TEST_F(PersonDictionaryTest, ListStopsAtTheFirstEmptyCandidate)
{
    std::vector<PickItem> items = Candidates(100, 6);
    // Rows 0 to 3 remain; the officer at row 5 is cut off with the gap, though his object is set.
    items[4].object = nullptr;
    CPersonDictionaryView view;
    Build(view, items, 100);
    EXPECT_EQ(view.m_itemCount, 4);
    // Row 4 is inside the view's table and merely empty, so an entry comes back with no person;
    // 1500 is outside it and gives null.
    EXPECT_EQ(view.GetEntry(4)->person, nullptr);
    EXPECT_EQ(view.GetEntry(1500), nullptr);
}

TEST_F(PersonDictionaryTest, AnUnmetOfficerShowsOnlyHisName)
{
    std::vector<PickItem> items = Candidates(100, 2);
    GetPerson(100)->SetSkill(1, 3);
    CPersonDictionaryView view;
    Build(view, items, 100);
    EXPECT_TRUE(HasInk(view.m_params[0], CParamView2::kLabel)) << "the name line";
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(HasInk(view.m_params[i], CParamView2::kValue)) << "ability " << i;
    }
    // Marker numbers run one ahead of skill numbers, so skill 3 is marker 4. Colour 8 is lit and 9
    // is dark; the officer holds the skill, but an unmet one does not reveal it.
    EXPECT_EQ(view.m_markers[4]->m_textColor, 9) << "skill 3 dark";
    EXPECT_EQ(CPersonDictionaryView::IsPersonMetForList(GetPerson(100)), 0);

    m_progress.known.insert(100);
    // Refreshing reads the progress again, so the same view now shows him as met.
    view.RefreshPersonPage();
    EXPECT_TRUE(HasInk(view.m_params[1], CParamView2::kValue));
    EXPECT_EQ(view.m_markers[4]->m_textColor, 8) << "skill 3 lit";
    EXPECT_EQ(view.m_markers[5]->m_textColor, 9) << "skill 4 not held";
}

TEST_F(PersonDictionaryTest, AlwaysShownOfficersCountAsMetButShowNoSkills)
{
    std::vector<PickItem> items = Candidates(1300, 1);
    GetPerson(1300)->SetSkill(1, 0);
    // He is known and holds skill 0, so the dark marker comes from who he is, not from missing
    // progress.
    m_progress.known.insert(1300);
    CPersonDictionaryView view;
    Build(view, items, 1300);
    EXPECT_EQ(CPersonDictionaryView::IsPersonMetForList(GetPerson(1300)), 1);
    EXPECT_EQ(view.m_markers[1]->m_textColor, 9);
    EXPECT_STREQ(view.m_markers[0]->m_text, "");
}

TEST_F(PersonDictionaryTest, FaceSwitchCyclesTheAlternateFacesAndBack)
{
    struct Case {
        int person;
        std::vector<int> alternates;
    };
    // Persons with three, one and no alternate faces. A click moves one face on, and one click
    // more than there are alternates returns to index 0: person 194 needs four, while for person
    // 100 a click leaves the own face.
    const Case cases[] = {{194, {1102, 1107, 1108}}, {134, {1112}}, {100, {}}};
    for (const Case& c : cases) {
        std::vector<PickItem> items = Candidates(c.person, 1);
        m_progress.known.insert(c.person);
        CPersonDictionaryView view;
        Build(view, items, c.person);
        const int own = GetPerson(c.person)->GetFaceId();
        EXPECT_EQ(view.GetFaceForIndex(view.m_faceIndex), own);
        EXPECT_EQ(view.HasAlternateFace(), c.alternates.empty() ? 0 : 1) << c.person;
        for (int face : c.alternates) {
            ViewEvent click;
            click.code = kEventClick;
            click.id = view.m_id + CPersonDictionaryView::kFaceSwitchId;
            view.OnEvent(click);
            EXPECT_EQ(view.GetFaceForIndex(view.m_faceIndex), face) << c.person;
        }
        ViewEvent click;
        click.code = kEventClick;
        click.id = view.m_id + CPersonDictionaryView::kFaceSwitchId;
        view.OnEvent(click);
        EXPECT_EQ(view.m_faceIndex, 0) << c.person;
        EXPECT_EQ(view.GetFaceForIndex(10), own) << "past the table: the own face";
    }
}

TEST_F(PersonDictionaryTest, ParentsOfTheHiddenRangeAreLeftEmpty)
{
    std::vector<PickItem> items = Candidates(100, 2);
    m_progress.known.insert(100);
    // The mother is a real, named person, so her empty line comes from her number; the father
    // appears although only person 100 is known.
    FixturePerson(1450, "隠", "親", kStatusFree, -1, 5, 50);
    GetPerson(100)->SetFatherId(101);
    GetPerson(100)->SetMotherId(1450);
    CPersonDictionaryView view;
    Build(view, items, 100);
    EXPECT_TRUE(HasInk(view.m_params[5], CParamView2::kValue)) << "father 101";
    EXPECT_FALSE(HasInk(view.m_params[6], CParamView2::kValue)) << "mother in 1400..1499";
}

TEST_F(PersonDictionaryTest, PageTurnsStayInsideTheTwoPagesAndAlwaysSound)
{
    CHeardSounds heard(QV_DATA_DIR);
    std::vector<PickItem> items = Candidates(100, 1);
    CPersonDictionaryView view;
    Build(view, items, 100);
    view.HandlePageTurnRequest(CPersonDictionaryView::kTurnBack, CPersonDictionaryView::kKeyLeft);
    EXPECT_EQ(view.m_currentPage, 0);
    EXPECT_EQ(heard.Cues(), std::vector<int>{2});
    view.HandlePageTurnRequest(CPersonDictionaryView::kTurnOn, CPersonDictionaryView::kKeyRight);
    EXPECT_EQ(view.m_currentPage, 1);
    EXPECT_FALSE(view.m_params[1]->IsVisible()) << "the basic page's parts hide";
    view.HandlePageTurnRequest(CPersonDictionaryView::kTurnBack, CPersonDictionaryView::kKeyLeft);
    EXPECT_EQ(view.m_currentPage, 1) << "ignored while the slide runs";
    view.Animate(0.5f);
    view.HandlePageTurnRequest(CPersonDictionaryView::kTurnOn, CPersonDictionaryView::kKeyRight);
    EXPECT_EQ(view.m_currentPage, 1);
    // Four requests but three cues: turning past either end still sounds, while the request made
    // during the slide is silent.
    EXPECT_EQ(heard.Cues(), (std::vector<int>{2, 2, 2}));
}

// Whether any pixel of columns [x0, x1) of the surface is drawn.
bool InkInColumns(const CQorvuSurface* s, int x0, int x1)
{
    // A missing surface or missing pixels ends the loop at once and gives false; columns past the
    // surface's width are not read.
    for (int y = 0; s != nullptr && s->Pixels() != nullptr && y < s->Height(); ++y) {
        for (int x = x0; x < x1 && x < s->Width(); ++x) {
            if ((s->Pixels()[y * s->Pitch() + x] >> 24) != 0) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(PersonDictionaryTest, APageSlidesInFromTheSideOfItsTabAndThenShowsItsOwnParts)
{
    std::vector<PickItem> items = Candidates(100, 1);
    CPersonDictionaryView view;
    Build(view, items, 100);
    CImageSprite* slide = view.m_slideSprite;
    ASSERT_NE(slide, nullptr);
    EXPECT_FALSE(slide->IsVisible());
    EXPECT_EQ(slide->m_w, 460) << "shown through the page column, never over the name list";
    EXPECT_EQ(slide->m_x, 191);
    // Two pages of 1024 pixels lie side by side, the basic page from 0 and the other from 1024;
    // the slide moves a 460 pixel window between 191 and 1215 across them.
    EXPECT_EQ(slide->GetOwnSurface()->Width(), 2048);

    view.SetPage(1);
    EXPECT_TRUE(slide->IsVisible());
    EXPECT_EQ(slide->m_desc.srcX, 191) << "the basic page first";
    EXPECT_FALSE(view.m_params[0]->IsVisible());
    EXPECT_FALSE(view.m_biography->IsVisible()) << "the biography moves in the slide, not by itself";
    EXPECT_TRUE(InkInColumns(slide->GetOwnSurface(), 0, 1024)) << "the basic page in the left half";
    view.Animate(0.1f);
    // A tenth of a second moves 256 pixels, a quarter of the 1024, so the whole slide lasts 0.4 s.
    EXPECT_NEAR(slide->m_desc.srcX, 191 + 256, 1);
    EXPECT_EQ(slide->m_desc.srcW, 460);
    view.Animate(0.4f);
    EXPECT_FALSE(slide->IsVisible());
    EXPECT_EQ(slide->m_desc.srcX, 191);
    EXPECT_TRUE(view.m_biography->IsVisible());
    EXPECT_FALSE(view.m_params[0]->IsVisible());

    view.SetPage(0);
    EXPECT_EQ(slide->m_desc.srcX, 191 + 1024) << "back to a lower page: from the right half";
    view.Animate(0.3f);
    // 0.3 s at 2560 pixels a second is 768, and 1215 - 768 = 447, the same as 191 + 256.
    EXPECT_NEAR(slide->m_desc.srcX, 191 + 256, 1);
    view.Animate(0.1f);
    EXPECT_FALSE(slide->IsVisible());
    EXPECT_TRUE(view.m_params[0]->IsVisible());
    EXPECT_FALSE(view.m_biography->IsVisible());
}

TEST_F(PersonDictionaryTest, ModalRunReportsTheRowLastChosen)
{
    std::vector<PickItem> items = Candidates(100, 12);
    RightClick(host::TimeGetTime() + 200);
    // Person 105 among 100 to 111 is row 5; the queued right click closes the dictionary with no
    // other row chosen, so the opening row is reported.
    EXPECT_EQ(RunPersonDictionary(nullptr, items.data(), int(items.size()), 105, nullptr, 1), 5);
    RightClick(host::TimeGetTime() + 200);
    EXPECT_EQ(RunPersonDictionary(nullptr, items.data(), 0, 105, nullptr, 1), -1) << "no rows";
}

// With the mask on, an officer's details are his dictionary page (info's details tests click the
// unmasked details window).
TEST_F(PersonDictionaryTest, TheMaskedSelectionFlowShowsAnOfficersDetailsInTheDictionary)
{
    // Static, so that the lambda can count in it without a capture; it keeps its value between
    // runs and is therefore set to 0 below.
    static int s_returns;
    ResetScriptedSelection();
    // Started in the details, the run goes back to the map presentation, as it was never a list.
    ScriptSelection().map = [](int32_t, PickItem*, uint32_t, int32_t, int32_t, int32_t, uint32_t,
                               ovgl::IMemoryAllocator*) {
        ++s_returns;
        SetPickResult(kPickResultCancel);
        return -1;
    };
    std::vector<PickItem> items = Candidates(100, 6);
    s_returns = 0;
    PickState state;
    ResetPickState(state);
    state.mask = 1;
    RightClick(host::TimeGetTime() + 200); // leaves the dictionary
    EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeDetails, kPickTypeOfficers, items.data(),
                               uint32_t(items.size()), 0, 1, 0, nullptr, 0, 2, ovgl::GetRootAllocator(),
                               ovgl::GetRootAllocator(), 3, -1, nullptr, -1),
              -1);
    // The scripted map takes no input, so an empty queue shows that the dictionary ran.
    EXPECT_EQ(host::headless::PendingInputCount(), 0) << "the dictionary took the right click";
    EXPECT_EQ(s_returns, 1) << "back from the dictionary";
    // The script is global; left in place, it could answer later selection tests.
    ResetScriptedSelection();
}

} // namespace

// A row's name column is held to its width on whole characters: a two-byte character that does not
// fit is left out and the rest padded, so the column never ends in half a character.
TEST(PersonDictionaryNameTest, TheNameColumnIsCutOnWholeCharactersAndPadded)
{
    struct Case {
        const char* text;
        const char* courtesy;
        int width;
        const char* expected;
    };
    // Widths count bytes, two for a full-width character or bracket. 山田（太郎） is 4 + 2 + 4 + 2 = 12
    // and just fits; at 11 the closing bracket is dropped and one space fills up; at 5 the opening
    // bracket no longer fits after 4 bytes, so the courtesy name goes too. A null or empty
    // courtesy name adds no brackets.
    const Case cases[] = {
        {"ABCD", nullptr, 8, "ABCD    "},
        {"ABCD", "", 6, "ABCD  "},
        {"漢字漢字漢", nullptr, 9, "漢字漢字 "},
        {"漢字漢字漢", nullptr, 10, "漢字漢字漢"},
        {"山田", "太郎", 12, "山田（太郎）"},
        {"山田", "太郎", 11, "山田（太郎 "},
        {"山田", "太郎", 5, "山田 "},
        {"A漢", nullptr, 2, "A "},
    };
    for (const Case& c : cases) {
        char out[32];
        // Filled with x, so a pad byte or terminator left unwritten breaks the comparison; the
        // buffer needs width + 1 bytes.
        std::memset(out, 'x', sizeof out);
        FormatNamePart(out, c.width, c.text, c.courtesy, "（", "）");
        EXPECT_STREQ(out, c.expected) << c.width;
        EXPECT_EQ(int(std::strlen(out)), c.width);
    }
}
