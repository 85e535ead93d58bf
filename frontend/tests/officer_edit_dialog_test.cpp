// The new-officer edit dialog on the headless host: names typed through the input method land in
// the person record, are checked for the OK button, saved and found again after a restart.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "frontend/editor/editor_list_pages.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/officer_menus.h"
#include "frontend/startup/achievement_menu_dialog.h"
#include "frontend/tests/editor_fixture.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "info/tests/clicking_lists.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/resources/resource_pack.h"
#include "platform/shell_display.h"
#include "sound/tests/heard_sounds.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/ime_input.h"
#include "world/game_data.h"

namespace {

// Builds on EditorTest's world with a headless display, a scripted UI port and cleared
// input-method state, and gives back what it opened in TearDown. Events pushed at the host are
// stamped 5 ahead of its clock and take effect while frames are stepped, so a test has to call
// Steps between an input and the check of its outcome.
class EditDialogTest : public EditorTest {
protected:
    // The base fixture goes first and the display next, then the UI port and the input method are
    // put in their starting state. A fatal assertion here returns from this function alone: a
    // derived SetUp still goes on, gtest then skips the test's body, and TearDown runs even so.
    void SetUp() override
    {
        EditorTest::SetUp();
        HeadlessScreen screen;
        screen.modes = {{1280, 720, 32, 60}, {1280, 800, 32, 60}, {1920, 1200, 32, 60}};
        screen.windowHeight = m_screenHeight;
        screen.idleClockStep = 1;
        m_display = OpenHeadlessDisplay(screen);
        ASSERT_NE(m_display, nullptr);
        m_window = GetMainWindow();
        InstallScriptedUiPort();
        ResetImeInput();
    }
    // Runs roughly opposite to SetUp: input method, UI port and modal loops are reset while the
    // display is still open, and the base fixture goes last. A derived fixture that owns a dialog
    // must release it before calling this, because the display is gone afterwards.
    void TearDown() override
    {
        ResetImeInput();
        InstallScriptedUiPort();
        ResetModalLoops();
        CloseHeadlessDisplay();
        EditorTest::TearDown();
    }
    // Drives the program's own frame step by hand instead of a running main loop, so a test
    // decides exactly how much happens between two checks. With n at zero or below nothing runs.
    static void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            FrameStep();
        }
    }
    // Focuses the field through real clicks and then sends a composition: the strings in editing
    // are its intermediate states and result is the text finally committed. The click lands 10
    // from the left edge at half height, inside the field whatever its width beyond that.
    void TypeInto(CIMEInput* field, std::initializer_list<const char*> editing, const char* result)
    {
        const Rect r = field->GetAbsoluteRect();
        // A click outside the focused field only ends its focus; the next one gives it to this one.
        for (int i = 0; i < 2 && !field->HasFocus(); ++i) {
            host::headless::PushClick(r.x + 10, r.y + r.h / 2, host::TimeGetTime() + 5);
            Steps(20);
        }
        // This leaves just the helper when it fails, not the test that called it, so later checks
        // of the same test still run and may fail as a consequence.
        ASSERT_TRUE(field->HasFocus());
        host::headless::PushComposedText(editing, result, host::TimeGetTime() + 5);
        Steps(40);
    }

    host::WindowHandle m_window = nullptr;
    CQorvuDisplayManager* m_display = nullptr;
    int m_screenHeight = 800; // a fixture may ask for a lower screen in its constructor
};

// Covers the whole way of a typed name: composition, text field, person record, rule check, file,
// and back into an emptied world. The checks are ordered so that each stage is known to hold
// before the next one relies on it.
TEST_F(EditDialogTest, ANameTypedThroughTheInputMethodIsSavedAndFoundAfterARestart)
{
    CMakePerson* newOfficer = PrepareNewOfficer();
    ASSERT_NE(newOfficer, nullptr);
    const int id = newOfficer->GetPerson()->GetId();
    // The dialog is constructed without an officer; the one to edit is named through this shared
    // manager. It is set before Setup and Open, so the pages are filled from the intended record.
    GetPersonEditManager().m_currentPerson = id;
    CNewBushouEditDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1280;
    setup.height = 800;
    setup.idBase = 4096;
    dialog.Setup(setup);
    dialog.Open();
    // The result is a message number, with 0 meaning that the officer may be accepted. Checking
    // the refusal first shows that the later 0 comes from the typed texts and not from names that
    // were there already.
    EXPECT_EQ(dialog.ValidateNewOfficer(), 5208) << "no names yet";

    // Fields 0, 1 and 2 are the surname, the given name and the reading, as the record's getters
    // confirm below. The composed text differs from the committed one in the first two, so a field
    // that kept the intermediate string would fail the comparison.
    TypeInto(dialog.m_main.GetField(0), {"\xe3\x81\xa8"}, "\xe6\x9d\xb1"); // 東
    TypeInto(dialog.m_main.GetField(1), {"\xe3\x81\xb5"}, "\xe9\xa2\xa8"); // 風
    TypeInto(dialog.m_main.GetField(2), {"\xe3\x81\xa8"},
             "\xe3\x81\xa8\xe3\x81\x86\xe3\x81\xb5\xe3\x81\x86"); // とうふう
    const CPerson* x = GetPerson(id);
    EXPECT_STREQ(x->GetSurname(), "東");
    EXPECT_STREQ(x->GetGivenName(), "風");
    // The four kana committed to the field become four single-byte characters in the record. The
    // conversion matters to the next check, since the rule refuses a full-width reading.
    EXPECT_STREQ(x->GetNameReading(), "\xC4\xB3\xCC\xB3") << "ﾄｳﾌｳ: the reading field turns kana half-width";
    EXPECT_EQ(dialog.ValidateNewOfficer(), 0);
    // Ends the text focus while the fields still belong to an open dialog; Close follows after
    // that.
    dialog.m_main.KillTextFocus();
    dialog.Close();

    // The file is written before the world is emptied. Records, game data and the edit manager are
    // then all reset, so that nothing left in memory can stand in for what the file should supply.
    ASSERT_EQ(WriteMakeData(), 1);
    GetGameData()->ClearAllRecords();
    GetGameData()->Reset();
    ResetPersonEditManager();
    // Proves that the officer is really gone. Without this the comparisons after ReadMakeData
    // could pass on the old record even if reading restored nothing.
    ASSERT_FALSE(GetPerson(id)->IsValid());
    ASSERT_EQ(ReadMakeData(), 1);
    EXPECT_STREQ(GetPerson(id)->GetFullName(), "東風");
    EXPECT_STREQ(GetPerson(id)->GetNameReading(), "\xC4\xB3\xCC\xB3");
}

TEST_F(EditDialogTest, TheOkRuleOfNamesAndBiography)
{
    // One set of texts and the message number expected for it. The biography is a separate
    // argument of the check, not a part of the person record, so it has its own column.
    struct Case {
        const char* surname;
        const char* given;
        const char* reading;
        const char* biography;
        int expected;
    };
    // Reading the table by result: 0 accepts, 5208 means an empty name, 5209 a character of the
    // wrong width in a name or the reading, and 5210 such a character in the biography. The last
    // two rows each break two rules at once to pin down which number wins, for example an empty
    // surname with a half-width given name gives 5209 and not 5208.
    const Case cases[] = {
        {"東", "風", "\xC4\xB3", "", 0},
        {"", "風", "\xC4\xB3", "", 5208},
        {"A", "風", "\xC4\xB3", "", 5209},                // a half-width letter
        {"東", "風", "トウ", "", 5209},                   // a full-width reading
        {"東", "\x81\x40", "\xC4\xB3", "", 5209},         // a full-width space in a name
        {"東", "風", "\xC4\xB3", "北の\x81\x40港", 5210}, // a full-width space in the biography
        // A later check's narration replaces the empty-name one.
        {"", "A", "\xC4\xB3", "", 5209},
        {"", "風", "\xC4\xB3", "\x81\x40", 5210},
    };
    // Slot 0 is filled anew in each round, so the cases share one record and must set every text
    // they depend on. The expectations are not fatal, so one wrong row does not hide the others.
    for (const Case& c : cases) {
        CPerson* x = NewOfficer(0, c.surname, c.given);
        x->SetNameReading(c.reading);
        EXPECT_EQ(CheckNewOfficerTexts(x, c.biography), c.expected) << c.surname << c.given;
    }
}

// Builds three officers with links between them: new officer a (id 1000, from slot 0), new officer
// b (id 1001) who likes a, and the historical officer 77 married to a. Exporting must leave these
// links alone, while deleting a must clean up the reference that b holds.
TEST_F(EditDialogTest, DeletingAndExportingKeepTheOtherOfficersRight)
{
    CPerson* a = NewOfficer(0, "東", "風", 0, 180, 240);
    CPerson* b = NewOfficer(1, "南", "花", 1, 182, 240);
    Plain(77, "甲", 1, 181, 240)->SetSpouseId(0, -1);
    b->SetLikedId(0, 1000);
    // Marries the two through the shared rule instead of setting one field, so both records know
    // of it; the check after the export reads a's side.
    SetSpouse(GetPerson(77), a);
    CreateExchangeTable(nullptr);
    CPerson* chosen[] = {a};
    char last[kExchangeFileName] = {};
    // The return value counts the officers written. The array, its length and the size of the name
    // buffer are passed separately, and the buffer is zeroed beforehand so it holds a terminated
    // string from the start.
    EXPECT_EQ(ExportNewOfficers(chosen, 1, last, sizeof last), 1);
    EXPECT_EQ(a->GetSpouseId(0), 77) << "the world keeps the marriage";
    DeleteNewOfficer(a);
    EXPECT_FALSE(a->IsValid());
    // The id 1000 must not stay behind in b's liked slot: a later officer created in slot 0 would
    // get the same id and inherit the sympathy.
    EXPECT_EQ(b->GetLikedId(0), -1);
    ReleaseExchangeTable(nullptr);
}

// The question before an export is asked only for links the file leaves out.
TEST_F(EditDialogTest, TheExportAsksOnlyWhenAFileWouldLoseALink)
{
    CPerson* a = NewOfficer(0, "東", "風", 0, 180, 240);
    CPerson* b = NewOfficer(1, "南", "花", 1, 182, 240);
    Plain(77, "甲", 1, 181, 240);
    // Pairs a function that makes exactly one link on officer a with the answer expected. The
    // functions capture by reference, so they are valid for as long as a and the rest of this
    // test's locals are.
    struct Case {
        const char* what;
        std::function<void()> make;
        bool asks;
    };
    // The answer depends on the kind of link as well as on its target. Officer 77 as a liked
    // person or a father raises no question, yet as a spouse or in a sworn group he does; the new
    // officer 1001 raises one in each of the roles tried here.
    const Case cases[] = {
        {"nothing linked", [] {}, false},
        {"a historical liked officer", [&] { a->SetLikedId(0, 77); }, false},
        {"a historical father", [&] { a->SetFatherId(77); }, false},
        {"a new officer liked", [&] { a->SetLikedId(0, 1001); }, true},
        {"a new officer disliked", [&] { a->SetDislikedId(0, 1001); }, true},
        {"a new officer as mother", [&] { a->SetMotherId(1001); }, true},
        {"married to a historical officer", [&] { a->SetSpouseId(0, 77); }, true},
        {"a sworn group", [&] { a->SetSwornBrotherId(77); }, true},
        {"a new officer's compatibility", [&] { GetMakePersonTable()->GetMakePerson(0)->SetCompatibilityRef(1001); },
         true},
        {"a face of no officer", [&] { a->SetFaceId(1500); }, true},
    };
    for (const Case& c : cases) {
        // Officer a is shared by all rows, so the links are taken off before the next one is made.
        // Otherwise the first row that asks would make the rows after it ask too, whatever they
        // set themselves.
        a->SetFatherId(-1);
        a->SetMotherId(-1);
        a->SetSpouseId(0, -1);
        a->SetSwornBrotherId(-1);
        a->SetLikedId(0, -1);
        a->SetDislikedId(0, -1);
        a->SetFaceId(10);
        // This reference is kept in the make-person entry and not in the person record, so
        // clearing the person's fields alone would leave it behind.
        GetMakePersonTable()->GetMakePerson(0)->SetCompatibilityRef(-1);
        c.make();
        // The linked officer stands second on purpose. With a count of 2 he is examined and
        // decides the answer; with a count of 1 only b is, and the result must be false even
        // though a is still in the array.
        CPerson* chosen[] = {b, a};
        EXPECT_EQ(ExportLosesLinks(chosen, 2), c.asks) << c.what;
        EXPECT_FALSE(ExportLosesLinks(chosen, 1)) << c.what << ": only the chosen count";
    }
}

// Sprites of the screen's list that would draw something and belong to the view.
int CountDrawnSprites(const CField* owner)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    int n = 0;
    // The list is circular and its head is a sentinel that carries no sprite, so the walk starts
    // at the entry after the head and ends on meeting it again. An empty list gives 0. The cast
    // below relies on the other entries being sprites.
    for (CQorvuBaseLink* l = top->GetHead()->GetNext(); l != top->GetHead(); l = l->GetNext()) {
        const auto* s = static_cast<const CQorvuSprite*>(l);
        if (!s->IsVisible() || s->m_desc.source == nullptr) {
            continue;
        }
        // Climbs from the sprite itself through its parents, so the owner counts when it is a
        // drawn sprite too, and sprites nested at whatever depth count as well. The break stops
        // the climb at the first match, which keeps one sprite from being counted twice.
        for (const CField* node = s; node != nullptr; node = node->GetParent()) {
            if (node == owner) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// The sprite is in the top screen's list, visible, with a surface to draw.
bool IsDrawnOnTopScreen(const CQorvuSprite& sprite)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    for (CQorvuBaseLink* l = top->GetHead()->GetNext(); l != top->GetHead(); l = l->GetNext()) {
        // Compares addresses, so the sprite has to be this very object. A sprite that is visible
        // and has a surface but was not put in the list still yields false, which is the
        // difference from looking at its own flags.
        if (static_cast<const CQorvuSprite*>(l) == &sprite) {
            return sprite.IsVisible() && sprite.m_desc.source != nullptr;
        }
    }
    return false;
}

// Opens the dialog, goes to the face page with a left click and back with a right click, and
// counts the drawn sprites of both pages at each stop. The page in use is held to a lower bound,
// the other to exactly 0, so a layout change may add sprites without breaking the test.
TEST_F(EditDialogTest, OnlyTheCurrentPageHasSpritesToDraw)
{
    CMakePerson* newOfficer = PrepareNewOfficer();
    ASSERT_NE(newOfficer, nullptr);
    GetPersonEditManager().m_currentPerson = newOfficer->GetPerson()->GetId();
    CNewBushouEditDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1280;
    setup.height = 800;
    setup.idBase = 4096;
    dialog.Setup(setup);
    dialog.Open();
    Steps(10);
    EXPECT_GT(CountDrawnSprites(&dialog.m_main), 40) << "panel, portrait, captions and values";
    EXPECT_EQ(CountDrawnSprites(&dialog.m_face), 0);

    // Taken while the main page is up and used again for the right click later on, when the face
    // page has replaced the button. That second click therefore tests the page under the point and
    // not the button.
    const Rect face = dialog.m_main.GetFaceButton().GetAbsoluteRect();
    host::headless::PushClick(face.x + face.w / 2, face.y + face.h / 2, host::TimeGetTime() + 5);
    Steps(20);
    EXPECT_EQ(CountDrawnSprites(&dialog.m_main), 0) << "the main page left standing under the face page";
    EXPECT_GT(CountDrawnSprites(&dialog.m_face), 20) << "panel, portrait, slots and their names";

    // The last argument of 1 makes this a right click, which brings back the main page without
    // pressing a button.
    host::headless::PushClick(face.x + face.w / 2, face.y + face.h / 2, host::TimeGetTime() + 5, 1);
    Steps(20);
    EXPECT_GT(CountDrawnSprites(&dialog.m_main), 40);
    EXPECT_EQ(CountDrawnSprites(&dialog.m_face), 0);
    dialog.Close();
}

// The sub-pages stand under the dialog's title plate, not over it, and on the screen.
TEST_F(EditDialogTest, TheSubPagesKeepClearOfTheTitlePlate)
{
    CMakePerson* newOfficer = PrepareNewOfficer();
    ASSERT_NE(newOfficer, nullptr);
    GetPersonEditManager().m_currentPerson = newOfficer->GetPerson()->GetId();
    // The dialog lays itself out for the size in its setup, so one open headless display serves
    // all three sizes. A new dialog is built for each of them, since the positions are worked out
    // as it is set up and opened.
    for (Size screen : {Size{1920, 1200}, Size{1280, 800}, Size{1600, 1000}}) {
        CNewBushouEditDlg dialog;
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = screen.w;
        setup.height = screen.h;
        setup.idBase = 4096;
        dialog.Setup(setup);
        dialog.Open();
        // Asks for the title's frame with the dialog's content rectangle, which is known once the
        // dialog has been set up. The pages are measured without being switched to: their
        // rectangles are in place even while the main page is the one shown.
        const Rect title = GetStartupFrameRect(0, &dialog.m_contentRect);
        for (const CView* page : std::initializer_list<const CView*>{&dialog.m_personality, &dialog.m_ability,
                                                                     &dialog.m_birthDeath, &dialog.m_face}) {
            const Rect r = page->GetAbsoluteRect();
            EXPECT_GE(r.y, title.y + title.h) << screen.w << "x" << screen.h << ": page at " << r.x << "," << r.y;
            EXPECT_LE(r.y + r.h, screen.h) << screen.w << "x" << screen.h;
        }
        dialog.Close();
    }
}

// The age counts the birth year as 1, so it is the period's year minus the birth year plus 1. A
// dashed field stands for a person not yet born in that year, or already dead.
TEST_F(EditDialogTest, TheAgeLinesCountAnOfficerFromHisBirthYearToTheYearBeforeHisDeath)
{
    struct Case {
        int birth, death, period;
        const char* expected;
    };
    // Worked rows: born 181, the year 184 gives 184 - 181 + 1 = 4. In the year 200 a man of 150 to
    // 201 is 51, but with death in 200 he shows dashes, so the death year itself no longer counts.
    // Born 215, he shows dashes in 214, while 190 in 190 gives 1.
    const Case cases[] = {
        {181, 234, 0, "184年  群雄割拠  4歳"},  {181, 234, 1, "190年  諸侯争覇  10歳"},
        {181, 234, 2, "195年  三極鼎立  15歳"}, {181, 234, 3, "200年  北方統一  20歳"},
        {181, 234, 4, "207年  南北対峙  27歳"}, {181, 234, 5, "214年  天下分裂  34歳"},
        {190, 250, 1, "190年  諸侯争覇  1歳"},  {150, 200, 3, "200年  北方統一  ----"},
        {150, 201, 3, "200年  北方統一  51歳"}, {215, 260, 5, "214年  天下分裂  ----"},
        {215, 260, 0, "184年  群雄割拠  ----"},
    };
    for (const Case& c : cases) {
        char line[64];
        FormatAgeLine(line, sizeof line, c.period, c.birth, c.death);
        EXPECT_STREQ(line, c.expected) << c.birth << "-" << c.death << " period " << c.period;
    }
    // The buffer starts with a character in it, so the empty result proves that the function wrote
    // a terminator for the period out of range; periods 0 to 5 are the valid ones.
    char line[8] = "x";
    FormatAgeLine(line, sizeof line, 6, 181, 234);
    EXPECT_STREQ(line, "") << "no seventh period";
}

// Checks the position of the lines inside the view and then draws the view into a foreign surface,
// where the covered area can be counted pixel by pixel.
TEST_F(EditDialogTest, TheAgeViewDrawsItsLinesAndRendersThemElsewhere)
{
    // Counts the pixels whose top byte, the alpha, is not zero. Rows are stepped by the pitch and
    // not by the width, as a surface may have padding at the end of a row. A null surface counts
    // as 0.
    const auto inked = [](const CQorvuSurface* s) {
        int n = 0;
        for (int y = 0; s != nullptr && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                n += (s->Pixels()[y * s->Pitch() + x] >> 24) != 0 ? 1 : 0;
            }
        }
        return n;
    };
    CPersonAgeView view;
    view.Create(Rect{10, 20, 320, 160}, ovgl::GetRootAllocator(), 77, 0x50001, nullptr);
    view.SetYears(181, 234); // the texts themselves: the test above (this fixture loads no font)
    for (int n = 0; n < CPersonAgeView::kLineCount; ++n) {
        ASSERT_NE(view.GetLine(n).GetOwnSurface(), nullptr);
        EXPECT_EQ(view.GetLine(n).m_y, 8 + 24 * n);
        EXPECT_EQ(view.GetLine(n).m_x * 2 + view.GetLine(n).m_w, 320) << "centred";
    }
    CQorvuSurface* target = NewSurface(ovgl::GetRootAllocator());
    // The surface is larger than needed on purpose: the panel goes from (15, 25) to (335, 185),
    // well inside 400 by 240, so clipping cannot lower the count.
    ASSERT_TRUE(target->Create(400, 240, ovgl::GetRootAllocator()));
    view.RenderTo(nullptr, 0, 0); // nothing to draw on: nothing happens
    view.RenderTo(target, 5, 5);
    // The view's own place (10, 20) and the offset (5, 5) add up to (15, 25). The count of 320
    // times 160 means that the whole panel is covered and nothing outside it.
    EXPECT_EQ(inked(target), 320 * 160) << "the panel at the view's place, offset by (5, 5)";
    // The pixel at x 14 and y 24 is the diagonal neighbour of the panel's first corner, so a panel
    // drawn one pixel too far left and up would be seen here.
    EXPECT_EQ(target->Pixels()[24 * target->Pitch() + 14] >> 24, 0u) << "left of it nothing";
    DeleteSurface(target);
    view.ReleaseSprite();
}

// ---- The personality, ability and birth pages, reached by their "変更" buttons

class SubPagesTest : public EditDialogTest {
protected:
    // The order matters: the display must be open before the sound listener and the dialog are
    // made, and the officer has to be complete and named as the current person before Setup. The
    // four abilities have different values, so a page that mixed up two of them would show it.
    void SetUp() override
    {
        EditDialogTest::SetUp();
        m_heard.emplace(QV_DATA_DIR);

        m_officer = NewOfficer(0, "青葉", "誠", 0, 170, 229);
        m_officer->SetBaseLeadership(50);
        m_officer->SetBaseWarPower(60);
        m_officer->SetBaseIntelligence(70);
        m_officer->SetBasePolitics(80);
        m_officer->SetVoiceType(3);
        m_officer->SetBravery(1);
        m_officer->SetSenseOfDuty(2);
        GetPersonEditManager().m_currentPerson = m_officer->GetId();
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 1280;
        // Uses the fixture's height and not a fixed 800, so the dialog agrees with the host window
        // when a derived fixture asks for a lower screen.
        setup.height = m_screenHeight;
        setup.idBase = 4096;
        m_dialog = std::make_unique<CNewBushouEditDlg>();
        m_dialog->Setup(setup);
        m_dialog->Open();
        Steps(10);
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        // Closed and destroyed while the display it draws on still exists; the base TearDown
        // closes that display.
        m_dialog->Close();
        m_dialog.reset();
        EditDialogTest::TearDown();
    }
    // Clicks the middle of the view where it currently stands on the screen. The position is read
    // at the call, so a view that is about to move, as during a tab slide, has to come to rest
    // first.
    static void Click(const CView& view)
    {
        const Rect r = view.GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime() + 5);
        Steps(20);
    }

    // The cues heard since the set-up or the last Clear, each followed by a space.
    std::string Heard() const
    {
        // Gives the cues in the order heard, so one cancel cue reads as "3 " and a click cue
        // before it would read as "1 3 ". Comparing the whole string therefore checks number,
        // order and count together.
        std::string heard;
        for (const int id : m_heard->Cues()) {
            heard += std::to_string(id) + " ";
        }
        return heard;
    }

    // Held in an optional so that it can be built after the base SetUp and destroyed ahead of the
    // base TearDown, which a plain member could not do.
    std::optional<CHeardSounds> m_heard;
    std::unique_ptr<CNewBushouEditDlg> m_dialog;
    CPerson* m_officer = nullptr;
};

// Counter for the family question below. The handler there is a lambda without captures, so it
// needs a variable of static duration to report through.
int s_asked = 0;

// Walks the page twice with the same slider changes, leaving by the back button first and by the
// decide button second, so the two ways out differ in nothing but the button.
TEST_F(SubPagesTest, TheAbilityPageStoresOnlyOnDecideAndShowsTheTotal)
{
    Click(m_dialog->m_main.GetAbilityButton());
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kAbilityPage);
    CAbilityEditView& page = m_dialog->m_ability;
    EXPECT_EQ(page.m_values4[2], 70);
    EXPECT_GT(CountDrawnSprites(&page), 10);
    EXPECT_EQ(CountDrawnSprites(&m_dialog->m_main), 0);

    // Moved sliders change the shown values at once, the officer only on "決定".
    page.m_sliders[0].SetRange(100, 1, 1);
    page.m_sliders[3].SetRange(100, 1, 100);
    // The sliders are set from code and not dragged, so the page is told explicitly to take over
    // their positions. The order is leadership, war power, intelligence, politics: 1 + 60 + 70 +
    // 100 makes 231.
    page.UpdateDisplays();
    EXPECT_EQ(page.m_values4[0] + page.m_values4[1] + page.m_values4[2] + page.m_values4[3], 1 + 60 + 70 + 100);
    EXPECT_EQ(m_officer->GetBaseLeadership(), 50);
    Click(page.GetBackButton());
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBaseLeadership(), 50) << "戻る stores nothing";
    EXPECT_NE(Heard().find("3"), std::string::npos);

    // Opening the page again must load from the officer. The slider was left at 1 in the abandoned
    // visit, so a value of 50 shows that the old working copy was not kept.
    Click(m_dialog->m_main.GetAbilityButton());
    EXPECT_EQ(page.m_values4[0], 50) << "the stored values again";
    page.m_sliders[0].SetRange(100, 1, 1);
    page.m_sliders[3].SetRange(100, 1, 100);
    page.UpdateDisplays();
    Click(page.GetDecideButton());
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBaseLeadership(), 1);
    EXPECT_EQ(m_officer->GetBasePolitics(), 100);
    // A slider that was not moved has to store its loaded value back unchanged.
    EXPECT_EQ(m_officer->GetBaseWarPower(), 60);
}

// The default data's packs and image sets over arenas of their own (the packs' tables, the
// reading buffers and the sets' sheets live in them), released when it goes.
class DefaultDataSets {
public:
    // Prepares the arenas, then the packs, then the image cache, as the later ones allocate from
    // the earlier. On false the caller stops, and the destructor still takes down whatever had
    // been set up by then.
    bool Open()
    {
        for (int arena : kArenas) {
            // Gives each of the six arenas 16 MiB. The outer vector may reallocate as it grows,
            // but moving an inner vector keeps its heap buffer at the same address, so the
            // pointers already handed to arenas stay valid.
            m_blocks.emplace_back(size_t(16u << 20), 0);
            ovgl::GetMemoryArena(arena)->Initialize(m_blocks.back().data(), m_blocks.back().size(), 4, 4, 16);
        }
        // The data folder is looked for beside the folder that holds the executable: a program in
        // build/bin reads from build/data. The slash at the end is added because the path is used
        // as a prefix.
        const std::string packs =
            (std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data").string() + "/";
        SetResourcePackFolder(packs.c_str());
        if (CreateResourcePackManager() != 1 || CreateResourcePreloadTable() != 1) {
            return false;
        }
        m_cache = std::make_unique<ImageSetCache>();
        UseImageSetCache(m_cache.get(), ovgl::GetMemoryArena(kImageSetArena));
        return true;
    }
    // The cache and the packs have tables and sheets inside the arenas, so they are reset before
    // the blocks are detached. The vectors that own the memory are freed after this body has run.
    ~DefaultDataSets()
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        // Runs over the blocks actually made and not over the list of arenas, with the same index
        // in both, so it detaches exactly those arenas that Open had reached.
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }

private:
    static constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
    std::vector<std::vector<uint8_t>> m_blocks;
    // Declared after the blocks and therefore destroyed before them, so the cache object does not
    // outlive the memory its sets were placed in.
    std::unique_ptr<ImageSetCache> m_cache;
};

// A sub-page stands in its own frame from the default data: its rim is drawn over the plain fill
// (the frame's set was never loaded when the page was made, so the page showed the fill alone).
TEST_F(SubPagesTest, TheSubPagesDrawTheirFrame)
{
    // Declared ahead of the page: locals are destroyed in reverse order, so the page goes while
    // the arenas and the image cache are still there.
    DefaultDataSets data;
    ASSERT_TRUE(data.Open());
    CAbilityEditView page;
    page.Create(ovgl::GetRootAllocator(), 0x7000, 0x50001, nullptr, Rect{0, 0, 900, 420});
    const CQorvuSurface* s = page.GetFrame().GetOwnSurface();
    ASSERT_NE(s, nullptr);
    // Compares two pixels of the same column, the centre of the frame and row 1 near its top. With
    // the plain fill alone both would have the same colour.
    const uint32_t middle = s->Pixels()[(s->Height() / 2) * s->Pitch() + s->Width() / 2];
    const uint32_t rim = s->Pixels()[1 * s->Pitch() + s->Width() / 2];
    EXPECT_NE(rim, middle) << "the top rim differs from the inside";
    EXPECT_FALSE(IsImageSetLoaded(70)) << "held only for the drawing";
    page.ReleaseSprite();
}

// The sub-pages' buttons are as high as their picture (36 from the default data): a 48-high button
// centred its caption on 48 and put it on the picture's bottom edge.
TEST_F(SubPagesTest, TheSubPagesButtonsAreAsHighAsTheirPicture)
{
    DefaultDataSets data;
    ASSERT_TRUE(data.Open());
    {
        CPersonalityEditView page;
        page.Create(ovgl::GetRootAllocator(), 0x7000, 0x50001, nullptr, Rect{0, 0, 900, 420});
        // Keeps the sets loaded while the picture is looked up. Its rectangle is copied into a
        // local, so the sets can be given back before the buttons are measured.
        HoldImageSets6To9(1);
        Rect picture{};
        ASSERT_NE(FindImageRect(362, &picture), nullptr);
        HoldImageSets6To9(0);
        // Guards the meaning of the comparison below: if the picture were 48 or higher, a button
        // of the old fixed height could not be told from a correct one.
        ASSERT_LT(picture.h, 48);
        for (const CQorvuStrButton* b :
             {&page.GetDecideButton(), &page.GetBackButton(), static_cast<const CQorvuStrButton*>(&page.m_play)}) {
            EXPECT_EQ(b->GetAbsoluteRect().h, picture.h);
            EXPECT_EQ(b->GetAbsoluteRect().w, 180);
        }
        // Released within the inner block, before the arenas behind the data sets are detached at
        // the end of the test.
        page.ReleaseSprite();
    }
}

// Each sub-page's "戻る" answers with the cancel sound alone: not the click, and not both.
TEST_F(SubPagesTest, EverySubPagesBackButtonPlaysTheCancelSoundOnce)
{
    // A page and the main page's tab on which its button stands. The birth button is on tab 1, the
    // other two on tab 0, so the tab has to be chosen before the click.
    struct Case {
        CNewBushouEditDlg::Page page;
        int tab;
    };
    for (const Case c : {Case{CNewBushouEditDlg::kAbilityPage, 0}, Case{CNewBushouEditDlg::kPersonalityPage, 0},
                         Case{CNewBushouEditDlg::kBirthDeathPage, 1}}) {
        m_dialog->m_main.SelectTab(c.tab);
        // Carries the slide to its end at once. While the tabs slide the real buttons are hidden
        // behind a picture, and the click would reach nothing. Where the tab was already the
        // current one there is no slide to end.
        m_dialog->m_main.Animate(1.0f);
        Click(c.page == CNewBushouEditDlg::kAbilityPage       ? m_dialog->m_main.GetAbilityButton()
              : c.page == CNewBushouEditDlg::kPersonalityPage ? m_dialog->m_main.GetPersonalityButton()
                                                              : m_dialog->m_main.GetBirthDeathButton());
        ASSERT_EQ(m_dialog->m_page, c.page);
        const CEditSubPage& page =
            c.page == CNewBushouEditDlg::kAbilityPage       ? static_cast<const CEditSubPage&>(m_dialog->m_ability)
            : c.page == CNewBushouEditDlg::kPersonalityPage ? static_cast<const CEditSubPage&>(m_dialog->m_personality)
                                                            : static_cast<const CEditSubPage&>(m_dialog->m_birthDeath);
        // Drops the cues made by the tab change and by opening the page, so that what is heard
        // afterwards comes from the back button alone.
        m_heard->Clear();
        Click(page.GetBackButton());
        EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage) << c.page;
        EXPECT_EQ(Heard(), "3 ") << c.page;
    }
}

// Every choice of the personality radios lies inside its radio's frame and off its corner pieces.
TEST_F(SubPagesTest, ThePersonalityChoicesStandInsideTheirFramesAndOffTheCorners)
{
    Click(m_dialog->m_main.GetPersonalityButton());
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kPersonalityPage);
    // Strict comparisons on all sides: two rectangles that merely share an edge do not overlap, so
    // a choice may stand right against a corner piece.
    const auto overlaps = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (int n = 0; n < CPersonalityEditView::kRadioCount; ++n) {
        const CRadioButtonView& radio = m_dialog->m_personality.m_radios[n];
        // Starts at (0, 0) because the marks, labels and corners have positions relative to the
        // radio and not to the screen.
        const Rect frame{0, 0, radio.m_w, radio.m_h};
        for (int c = 0; c < CRadioButtonView::kOptionCount; ++c) {
            // A radio may offer fewer choices than it has places for. The empty ones are skipped
            // before their mark and label are touched.
            if (radio.m_optionPresent[c] == 0) {
                continue;
            }
            for (const CQorvuSprite* part : {static_cast<const CQorvuSprite*>(radio.m_optionMark[c]),
                                             static_cast<const CQorvuSprite*>(radio.m_optionLabel[c])}) {
                const Rect r{part->m_x, part->m_y, part->m_w, part->m_h};
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= frame.w && r.y + r.h <= frame.h)
                    << "radio " << n << " choice " << c << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h
                    << " outside " << frame.w << "x" << frame.h;
                for (const CImageSprite* corner : radio.m_cornerSprite) {
                    // Corner pieces may be absent or hidden, and then there is nothing on the
                    // screen a choice could collide with.
                    if (corner != nullptr && corner->IsVisible()) {
                        EXPECT_FALSE(overlaps(r, Rect{corner->m_x, corner->m_y, corner->m_w, corner->m_h}))
                            << "radio " << n << " choice " << c << " under a corner piece";
                    }
                }
            }
        }
    }
}

// Two visits to the page: one changes harmless values and is stored without a question, the other
// changes the sex of an officer with a child and is turned down. The second also changes the
// bravery, to show that a refusal discards the whole page and not just the sex.
TEST_F(SubPagesTest, ThePersonalityPageStoresItsChoicesAndAsksBeforeASexChange)
{
    Click(m_dialog->m_main.GetPersonalityButton());
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kPersonalityPage);
    CPersonalityEditView& page = m_dialog->m_personality;
    // Entries 1 and 2 of the working copy hold the voice type 3 and the bravery 1 given in SetUp.
    // The radios use the same numbering, with the sex at 0 and the sense of duty at 3.
    EXPECT_EQ(page.m_working[1], 3);
    EXPECT_EQ(page.m_working[2], 1);
    page.m_radios[1].Select(12);
    page.m_radios[3].Select(4);
    page.UpdateValues();
    Click(page.GetDecideButton());
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage) << "no question without a sex change";
    EXPECT_EQ(m_officer->GetVoiceType(), 12);
    EXPECT_EQ(m_officer->GetSenseOfDuty(), 4);
    EXPECT_EQ(m_officer->GetSex(), 0);

    // A sex change is put to the family rules, which may decline it: then nothing is stored.
    s_asked = 0;
    // Returning 0 declines. The handler is shared state and is taken out again at the end of the
    // test, so that later tests do not get its answer.
    SetFamilyRulesQuestion([](int) {
        ++s_asked;
        return 0;
    });
    CPerson* child = NewOfficer(1, "青葉", "光", 0, 190, 250);
    // Gives the officer a child who names him as father, so that changing his sex touches a family
    // link and the rules have a reason to ask.
    child->SetFatherId(m_officer->GetId());
    Click(m_dialog->m_main.GetPersonalityButton());
    page.m_radios[0].Select(1);
    page.m_radios[2].Select(3);
    page.UpdateValues();
    Click(page.GetDecideButton());
    EXPECT_EQ(s_asked, 1);
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kPersonalityPage) << "declined: the page stays";
    EXPECT_EQ(m_officer->GetSex(), 0);
    EXPECT_EQ(m_officer->GetBravery(), 1);
    SetFamilyRulesQuestion(nullptr);
}

TEST_F(SubPagesTest, TheBirthPageKeepsTheAppearanceYearAndTheLifespansLimits)
{
    m_dialog->m_main.SelectTab(1); // the birth button stands on the kin tab
    m_dialog->m_main.Animate(1.0f);
    Click(m_dialog->m_main.GetBirthDeathButton());
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kBirthDeathPage);
    CBirthDeathEditView& page = m_dialog->m_birthDeath;
    EXPECT_TRUE(IsDrawnOnTopScreen(page.GetNote())) << "the lifespan's guidance line is on the screen";
    EXPECT_EQ(page.m_birth, 170);
    // Both end years count: 229 - 170 + 1 = 60. The same rule runs the other way when the page
    // stores its values.
    EXPECT_EQ(page.m_lifespan, 60);
    EXPECT_EQ(page.m_lifeSlider.m_minimum, 30u);
    EXPECT_EQ(page.m_lifeSlider.m_maximum, 99u);
    page.m_birthSlider.m_value = 150;
    page.m_lifeSlider.m_value = 60;
    // The slider values are written directly, so the page has to be told to follow. Birth 150 with
    // a lifespan of 60 then stores the death year 150 + 60 - 1 = 209, and the debut year stays 14
    // after the birth, at 164.
    page.UpdateDisplays();
    EXPECT_STREQ(page.m_ageView.GetLine(0).GetOwnSurface() != nullptr ? "drawn" : "", "drawn");
    Click(page.GetDecideButton());
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBirthYear(), 150);
    EXPECT_EQ(m_officer->GetDebutYear(), 164);
    EXPECT_EQ(m_officer->GetDeathYearField(), 209);

    // A right click on a sub-page returns without storing.
    Click(m_dialog->m_main.GetBirthDeathButton());
    page.m_birthSlider.m_value = 200;
    page.UpdateDisplays();
    const Rect r = page.GetAbsoluteRect();
    // The point lies 20 inside the page's left edge at half height, and the final 1 makes it a
    // right click. The birth year 200 set just before must be dropped, leaving the 150 stored
    // earlier.
    host::headless::PushClick(r.x + 20, r.y + r.h / 2, host::TimeGetTime() + 5, 1);
    Steps(20);
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBirthYear(), 150);
}

// ---- The main page: its three tabs, kin buttons and the host's pickers

// The player at the list: marks the person (or object) with the wanted id, or leaves the list.
struct FakePick {
    // The state is static because Run is installed as a plain function without an object. It lives
    // on from test to test, so MainPageTest::SetUp puts back the entries that steer it.
    static inline int wanted = -1; // -2 leaves the list
    static inline std::vector<int> wantedSkills;
    // What the last shown list looked like, noted for the test to read afterwards. Nothing resets
    // these between lists, so a test that wants to prove that no list appeared sets typeCode to -1
    // itself first.
    static inline int32_t typeCode = -1, maximum = -1, count = -1, preselected = -1;
    static inline CView* page = nullptr;
    static inline bool pageShown = false;
    static inline const void* columns = nullptr;
    static inline bool refusable = false; // the list may hold its OK back for the wanted one
    // Stands in for the player whenever the program opens a list. It first notes type, columns,
    // limit, count and marking, then chooses by the wanted id or ids, or leaves.
    static PickAnswer Run(const ShownPick& shown)
    {
        typeCode = shown.typeCode;
        columns = shown.pages;
        pageShown = page != nullptr && page->IsVisible();
        maximum = shown.maximum;
        count = int32_t(shown.objects.size());
        const auto marked = std::find(shown.selected.begin(), shown.selected.end(), 1);
        // The position of the first marked line, counted from 0, or -1 when nothing was marked as
        // the list opened.
        preselected = marked != shown.selected.end() ? int32_t(marked - shown.selected.begin()) : -1;
        if (wanted == -2) {
            return Leave();
        }
        std::vector<const CObject*> chosen;
        for (CObject* object : shown.objects) {
            // The type code tells which class the objects have, and so which cast is right: 91
            // holds skills and may take several of them, 92 holds tactics compared by index, and
            // the rest are treated as persons.
            if (shown.typeCode == 91) {
                const int id = static_cast<CSkill*>(object)->GetNumber();
                if (std::find(wantedSkills.begin(), wantedSkills.end(), id) != wantedSkills.end()) {
                    chosen.push_back(object);
                }
                continue;
            }
            const int id = shown.typeCode == 92 ? int(static_cast<CTactics*>(object)->GetIndexByte())
                                                : static_cast<CPerson*>(object)->GetId();
            if (id == wanted) {
                chosen.push_back(object);
            }
        }
        // With nobody marked a list that needs one holds its OK back: the player can only leave.
        // With nobody marked a list may hold its OK back: the player leaves it then.
        return refusable || chosen.empty() ? MarkOrLeave(chosen) : Mark(chosen);
    }
};

class MainPageTest : public SubPagesTest {
protected:
    void SetUp() override
    {
        SubPagesTest::SetUp();
        InstallClickingLists().script = &FakePick::Run;
        FakePick::page = &m_dialog->m_main;
        FakePick::wanted = -1;
        FakePick::refusable = false;
        FakePick::wantedSkills.clear();
        s_questions.clear();
        s_answer = 1;
        // The question handler notes the message number and gives the prepared answer, 1 for yes
        // unless a test changes it. It captures nothing and so works on static members.
        SetEditQuestion([](int id, const char*) {
            s_questions.push_back(id);
            return s_answer;
        });
    }
    void TearDown() override
    {
        SetEditQuestion(nullptr);
        SubPagesTest::TearDown();
    }
    CPersonEditView& Page() { return m_dialog->m_main; }
    // The kin lists made again after the world changed under the page.
    void Rebuild()
    {
        Page().BuildCandidates();
        Page().Refresh();
    }
    // Sends a control's click straight to the dialog, which is the one that opens the pickers. The
    // handler runs the list to its end before returning, so the result can be checked on the next
    // line.
    void Command(int32_t offset)
    {
        ViewEvent event;
        event.code = kEventClick;
        // The first 4096 is the dialog's idBase from SetUp and the second leads to the main page's
        // own range; the offset then names the control.
        event.id = 4096 + 4096 + offset;
        m_dialog->OnEvent(event);
    }
    // Like Command, but delivered to the page, which itself handles the clear buttons and the
    // troop radio. Neither helper goes through the screen position, so they work for controls on a
    // tab that is not shown.
    void PageClick(int32_t offset)
    {
        ViewEvent event;
        event.code = kEventClick;
        event.id = 4096 + 4096 + offset;
        Page().OnEvent(event);
    }
    void EndSlide()
    {
        Page().Animate(1.0f);
        ASSERT_FALSE(Page().IsSliding());
    }
    static bool Enabled(const CView& v) { return (v.m_flags & ViewFlags::kEnabled) != 0; }
    // Both parts are needed: a control of another tab must be out of sight and must also not take
    // input.
    static bool Shown(const CView& v) { return v.IsVisible() && v.TakesInput(); }

    static inline std::vector<int> s_questions;
    static inline int s_answer = 1;
};

TEST_F(MainPageTest, OnTheLowestScreenTheBasicTabStandsBetweenTheTitleAndTheButtonPlates)
{
    CPersonEditView& page = Page();
    ASSERT_NE(m_dialog->m_titlePlate, nullptr);
    ASSERT_NE(m_dialog->m_buttonPlate, nullptr);
    // A plate's own coordinates are relative to its parent, so the absolute position is looked up
    // before it is compared with views measured on the screen.
    const auto placed = [](const CImageSprite& plate) {
        const FieldPoint at = GetAbsolutePosition(&plate);
        return Rect{at.x, at.y, plate.m_w, plate.m_h};
    };
    const Rect title = placed(*m_dialog->m_titlePlate);
    const Rect buttons = placed(*m_dialog->m_buttonPlate);
    const auto between = [&](const Rect& r) { return r.y >= title.y + title.h && r.y + r.h <= buttons.y; };
    for (int n = 0; n < CPersonEditView::kMarkerCount; ++n) {
        EXPECT_TRUE(between(page.GetMarker(n).GetAbsoluteRect())) << "marker " << n;
    }
    for (int n = 0; n < 7; ++n) {
        EXPECT_TRUE(between(page.GetBasicButton(n).GetAbsoluteRect())) << "button " << n;
    }
    // The panel begins 8 below the page's top edge, so the page's rectangle itself may reach that
    // far under the title plate.
    EXPECT_GE(page.GetAbsoluteRect().y + 8, title.y + title.h) << "the page's panel begins under the title";
}

// The lowest screen the game runs on: the whole page fits between the plates, its rows closer.
class LowScreenPageTest : public MainPageTest {
protected:
    // Set in the constructor because SetUp already reads the height when it opens the display and
    // the dialog; a value assigned after the base SetUp would come too late for both.
    LowScreenPageTest() { m_screenHeight = 720; }
};

TEST_F(LowScreenPageTest, OnA720HighScreenThePageAndEveryPartStandBetweenThePlatesApart)
{
    CPersonEditView& page = Page();
    // Makes sure that the lower screen is really in effect. At 800 the layout has more room, and
    // the checks below would pass without testing the closer rows.
    ASSERT_EQ(ScreenHeight(), 720);
    ASSERT_NE(m_dialog->m_titlePlate, nullptr);
    ASSERT_NE(m_dialog->m_buttonPlate, nullptr);
    const auto placed = [](const auto& sprite) {
        const FieldPoint at = GetAbsolutePosition(&sprite);
        return Rect{at.x, at.y, sprite.m_w, sprite.m_h};
    };
    const Rect title = placed(*m_dialog->m_titlePlate);
    const Rect buttons = placed(*m_dialog->m_buttonPlate);
    const Rect whole = page.GetAbsoluteRect();
    EXPECT_GE(whole.y + 8, title.y + title.h) << "the page's panel begins under the title";
    EXPECT_LE(whole.y + whole.h - 8, buttons.y) << "and ends above the buttons";
    const auto between = [&](const Rect& r) { return r.y >= title.y + title.h && r.y + r.h <= buttons.y; };
    // True when the rectangles are clear of each other in at least one direction; sharing an edge
    // is allowed.
    const auto apart = [](const Rect& a, const Rect& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    for (int n = 0; n < CPersonEditView::kMarkerCount; ++n) {
        const Rect marker = page.GetMarker(n).GetAbsoluteRect();
        EXPECT_TRUE(between(marker)) << "marker " << n;
        for (int v : {6, 7, 8, 9, 11, 12, 13, 14}) { // the personal values and the abilities
            EXPECT_TRUE(apart(marker, placed(page.GetBasicValue(v)))) << "marker " << n << ", value " << v;
        }
    }
    for (int n = 0; n < 7; ++n) {
        EXPECT_TRUE(between(page.GetBasicButton(n).GetAbsoluteRect())) << "button " << n;
    }
    for (int n = 0; n < CPersonEditView::kFieldCount; ++n) {
        EXPECT_TRUE(between(page.GetField(n)->GetAbsoluteRect())) << "field " << n;
    }
    // The tabs stand beside the title and not below it, so they are held to a weaker rule than the
    // other parts: no overlap with the plate, and not above the page's top.
    for (int t = 0; t < 3; ++t) { // beside the title plate
        const Rect tab = page.GetTabButton(t).GetAbsoluteRect();
        EXPECT_TRUE(apart(tab, title) && tab.y >= whole.y) << "tab " << t;
    }
}

// The name fields' text stands on the low screen too: each field's text area holds a line of glyphs
// (20 high; a lower area draws no line at all).
TEST_F(LowScreenPageTest, TheNameFieldsHoldALineOfText)
{
    CPersonEditView& page = Page();
    for (int n = 0; n < CPersonEditView::kFieldCount; ++n) {
        EXPECT_GE(page.GetField(n)->m_textAreaSize.h, 20) << "field " << n;
    }
}

// The face page's grid and the main page's portrait on both screen heights: the grid lies under
// the title plate, not behind it, and the portrait has the face's own shape.
void ExpectFacesClearOfThePlates(CNewBushouEditDlg& dialog)
{
    ASSERT_NE(dialog.m_titlePlate, nullptr);
    const FieldPoint at = GetAbsolutePosition(dialog.m_titlePlate);
    const Rect title{at.x, at.y, dialog.m_titlePlate->m_w, dialog.m_titlePlate->m_h};
    for (int k = 0; k < CFaceEditView::kSlotsPerPage; ++k) {
        const Rect slot = dialog.m_face.GetSlotButton(k).GetAbsoluteRect();
        EXPECT_GE(slot.y, title.y + title.h) << "face " << k;
    }
    const CImageSprite& portrait = dialog.m_main.GetPortrait();
    // Comes before the division, so a portrait without height fails clearly here and does not
    // yield a meaningless ratio.
    ASSERT_GT(portrait.m_h, 100);
    // The face's shape is 360 by 512, about 0.703. The tolerance of 0.01 leaves room for rounding
    // to whole pixels: at a height of 200 it allows a width of roughly 139 to 142.
    EXPECT_NEAR(double(portrait.m_w) / portrait.m_h, 360.0 / 512.0, 0.01);
}

TEST_F(MainPageTest, TheFaceGridAndThePortraitStandClearOfTheTitle)
{
    ExpectFacesClearOfThePlates(*m_dialog);
}

TEST_F(LowScreenPageTest, TheFaceGridAndThePortraitStandClearOfTheTitle)
{
    ExpectFacesClearOfThePlates(*m_dialog);
}

TEST_F(MainPageTest, TheTabsSlideTheirPictureAndShowOnlyTheCurrentTabsParts)
{
    CPersonEditView& page = Page();
    ASSERT_EQ(page.GetTab(), 0);
    EXPECT_TRUE(Shown(*page.GetField(0)));
    EXPECT_FALSE(Shown(page.GetBirthDeathButton()));
    EXPECT_FALSE(Shown(page.GetBiographyField()));

    page.SelectTab(0);
    EXPECT_FALSE(page.IsSliding()) << "the current tab starts no slide";

    // 0 -> 2 runs the window from 0 to 1024, 2 -> 0 back from 1024 to 0; 1 and 2 as 0 and 2.
    const struct {
        // The slide is even, 1024 in 0.4 seconds. After 0.1 it has covered 256 and after 0.3 it
        // has covered 768; going back the same distances are taken from 1024, giving 768 and then
        // 256.
        int from, to;
        int xAfterOneTenth, xAfterThreeTenths;
    } cases[] = {{0, 2, 256, 768}, {2, 0, 768, 256}, {0, 1, 256, 768}, {1, 2, 256, 768}, {2, 1, 768, 256}};
    for (const auto& c : cases) {
        // Brings the page to the row's starting tab and lets that slide finish, so the one under
        // test begins at rest.
        if (page.GetTab() != c.from) {
            page.SelectTab(c.from);
            EndSlide();
        }
        page.SelectTab(c.to);
        ASSERT_TRUE(page.IsSliding());
        page.Animate(0.1f);
        EXPECT_NEAR(page.GetSlideWindowX(), c.xAfterOneTenth, 1) << c.from << " -> " << c.to;
        EXPECT_FALSE(Shown(*page.GetField(0))) << "the real parts hide behind the picture";
        EXPECT_FALSE(Shown(page.GetBirthDeathButton()));
        // Animate takes the time passed since the last call. This 0.2 comes on top of the 0.1
        // before, which makes the three tenths of the table.
        page.Animate(0.2f);
        EXPECT_NEAR(page.GetSlideWindowX(), c.xAfterThreeTenths, 1) << c.from << " -> " << c.to;
        EndSlide();
        EXPECT_EQ(page.GetSlideWindowX(), 0);
        EXPECT_EQ(page.GetTab(), c.to);
        EXPECT_EQ(Shown(*page.GetField(0)), c.to == 0);
        EXPECT_EQ(Shown(page.GetBirthDeathButton()), c.to == 1);
        EXPECT_EQ(Shown(page.GetBiographyField()), c.to == 2);
    }
    EXPECT_TRUE(Shown(page.GetTabButton(0))) << "the tab buttons stand on every tab";

    // Refresh waits for the end of a slide.
    page.SelectTab(0);
    m_officer->SetBirthYear(181);
    m_officer->SetDeathYearField(234);
    // The slide has begun when Refresh is called, so the new years must not show yet. They appear
    // once the slide ends: 234 - 181 + 1 = 54, where the officer of SetUp had 60.
    page.Animate(0.1f);
    page.Refresh();
    EXPECT_STRNE(page.GetKinValueText(3), "54");
    EndSlide();
    EXPECT_STREQ(page.GetKinValueText(3), "54") << "the lifespan counts both years";
}

// Runs through both ends of the tab row and the middle. A step past the first or last tab moves
// nothing but still sounds, while a step during a slide is ignored and stays silent.
TEST_F(MainPageTest, TheArrowKeysStepThroughTheTabsAndAlwaysAnswerWithTheTabSound)
{
    CPersonEditView& page = Page();
    m_heard->Clear();
    page.StepTab(0x104, 37);
    EXPECT_FALSE(page.IsSliding()) << "no tab left of the first";
    EXPECT_EQ(Heard(), "2 ");
    page.StepTab(0x104, 39); // a key-down with the right arrow steps nowhere
    EXPECT_FALSE(page.IsSliding());
    // The same key with the other message code is the one that counts for a step to the right. The
    // tab index changes at once, although the slide to it is still to come.
    page.StepTab(0x105, 39);
    EXPECT_TRUE(page.IsSliding());
    EXPECT_EQ(page.GetTab(), 1);
    m_heard->Clear();
    page.StepTab(0x105, 39);
    EXPECT_EQ(page.GetTab(), 1) << "ignored until the slide has ended";
    EXPECT_EQ(Heard(), "");
    EndSlide();

    // The dialog turns plain arrow keys into the same steps while no text field has the focus.
    ViewEvent key;
    // These events go to the dialog and not to StepTab, which tests the way a plain key press
    // takes. No text field was given the focus in this test.
    key.code = kEventKeyDown;
    key.id = 39;
    m_dialog->OnEvent(key);
    EXPECT_EQ(page.GetTab(), 2);
    EndSlide();
    m_heard->Clear();
    page.StepTab(0x105, 39);
    EXPECT_FALSE(page.IsSliding()) << "no tab right of the last";
    EXPECT_EQ(Heard(), "2 ");
    key.id = 37;
    m_dialog->OnEvent(key);
    EXPECT_EQ(page.GetTab(), 1);
}

// A tab button clicked by the mouse answers with the tab sound, as the arrow keys do.
TEST_F(MainPageTest, AClickedTabButtonAnswersWithTheTabSound)
{
    CPersonEditView& page = Page();
    m_heard->Clear();
    Click(page.GetTabButton(1));
    EXPECT_EQ(page.GetTab(), 1);
    EXPECT_EQ(Heard(), "2 ");
}

TEST_F(MainPageTest, PenFlicksAreAllowedOnlyWhileTheMainPageIsInUse)
{
    // Keeps just the flick bit of the display manager's input flags, so other flags do not disturb
    // the comparison with 0.
    const auto flicks = [] { return GetDisplayManager()->InputFlags() & InputFlagBits::kFlicksAllowed; };
    EXPECT_NE(flicks(), 0u);
    m_dialog->SetPage(CNewBushouEditDlg::kFacePage);
    EXPECT_EQ(flicks(), 0u);
    m_dialog->SetPage(CNewBushouEditDlg::kMainPage);
    EXPECT_NE(flicks(), 0u);
    Page().ReleaseSprite();
    EXPECT_EQ(flicks(), 0u) << "a released page leaves them off";
}

// Moves from a world without candidates to one with a father and a mother to choose, then to an
// officer with links, and finally clears them. After each change made behind the page's back the
// lists are rebuilt, because the buttons follow those lists.
TEST_F(MainPageTest, KinButtonsFollowTheCandidatesAndTheLinks)
{
    CPersonEditView& page = Page();
    m_officer->SetBirthYear(130); // nobody is old enough to be his parent
    m_officer->SetDeathYearField(200);
    Rebuild();
    ASSERT_EQ(page.GetPickCount(kKinFather), 0);
    EXPECT_FALSE(Enabled(page.GetKinPickButton(kKinFather)));
    EXPECT_FALSE(Enabled(page.GetKinClearButton(kKinFather))) << "no father";
    EXPECT_TRUE(Enabled(page.GetKinPickButton(kKinLiked))) << "relations have no candidate list of the page";

    m_officer->SetBirthYear(200);
    m_officer->SetDeathYearField(260);
    // The arguments after the name are the sex, the birth year and the death year. Both are grown
    // up when the officer is born in 200, so officer 100 can be his father and officer 101 his
    // mother.
    Plain(100, "甲", 0, 160, 230);
    Plain(101, "乙", 1, 165, 230);
    Rebuild();
    EXPECT_TRUE(Enabled(page.GetKinPickButton(kKinFather)));
    EXPECT_TRUE(Enabled(page.GetKinPickButton(kKinMother)));
    EXPECT_EQ(page.GetPickCount(9), page.GetPickCount(0)) << "a list past the last is the father's";
    EXPECT_STREQ(page.GetKinPickButton(kKinFather).m_narration, EditorMessageText(5203));

    m_officer->SetFatherId(100);
    m_officer->SetMotherId(101);
    for (int s = 0; s < 5; ++s) {
        m_officer->SetLikedId(s, 100 + s);
        m_officer->SetDislikedId(s, 200 + s);
    }
    Rebuild();
    // The kin values follow the links with an offset of 4, so the text for link 0, the father, is
    // number 4; number 3 is the lifespan.
    EXPECT_STREQ(page.GetKinValueText(4), GetPerson(100)->GetFullName());
    int marked = -1;
    for (int i = 0; i < page.GetPickCount(kKinFather); ++i) {
        if (page.GetPickList(kKinFather)[i].selected != 0) {
            marked = static_cast<CPerson*>(page.GetPickList(kKinFather)[i].object)->GetId();
        }
    }
    EXPECT_EQ(marked, 100) << "the current father is marked in his list";
    for (int link : {kKinFather, kKinMother, kKinLiked, kKinDisliked}) {
        EXPECT_TRUE(Enabled(page.GetKinClearButton(link))) << link;
    }
    EXPECT_FALSE(Enabled(page.GetKinClearButton(kKinSpouse)));
    EXPECT_FALSE(Enabled(page.GetKinClearButton(kKinCompatibility)));

    for (int link : {kKinFather, kKinMother, kKinLiked, kKinDisliked}) {
        // Each link has two ids in a row, the pick button at 2 * link and the clear button one
        // after it.
        PageClick(kEditKinFirst + 2 * link + 1);
        EXPECT_FALSE(Enabled(page.GetKinClearButton(link))) << link;
    }
    EXPECT_EQ(m_officer->GetFatherId(), -1);
    EXPECT_EQ(m_officer->GetMotherId(), -1);
    // The officer was given five liked and five disliked entries, 100 to 104 and 200 to 204, and
    // one click each has to remove them all.
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(m_officer->GetLikedId(s), -1) << "all five liked slots, not only the shown one";
        EXPECT_EQ(m_officer->GetDislikedId(s), -1);
    }
    EXPECT_STREQ(page.GetKinValueText(4), "");
}

TEST_F(MainPageTest, EachKinPickerSetsItsLinkAndTheClearButtonTakesItAway)
{
    CPersonEditView& page = Page();
    m_officer->SetBirthYear(200);
    m_officer->SetDeathYearField(260);
    Plain(100, "甲", 0, 160, 230);
    Plain(101, "乙", 1, 165, 230);
    NewOfficer(1, "白石", "凛", 1, 198, 250); // a new officer's side of a marriage is kept too
    Plain(103, "丁", 0, 199, 250);
    Rebuild();
    // The compatibility reference lives in the entry of the make-person table for slot 0, not in
    // m_officer, so the test reads it from there.
    const CMakePerson* newOfficer = GetMakePersonTable()->GetMakePerson(0);
    struct Case {
        int link, pick;
        int32_t listType;
    };
    // Sex and birth years fit the roles: a man and a woman of the older generation as parents, and
    // people of nearly his own age as spouse and sworn brother. The rows run one after another on
    // the same officer, so each choice is made with the earlier links in place.
    const Case cases[] = {
        {kKinFather, 100, 78}, {kKinMother, 101, 78},   {kKinSpouse, 1001, 78},       {kKinSworn, 103, 78},
        {kKinLiked, 103, 78},  {kKinDisliked, 100, 78}, {kKinCompatibility, 101, 78},
    };
    const auto linked = [&](int link) {
        switch (link) {
        case kKinFather:
            return m_officer->GetFatherId();
        case kKinMother:
            return m_officer->GetMotherId();
        case kKinSpouse:
            return m_officer->GetSpouseId(0);
        case kKinSworn:
            return m_officer->GetSwornBrotherId();
        case kKinCompatibility:
            return newOfficer->GetCompatibilityRef();
        case kKinLiked:
            return m_officer->GetLikedId(0);
        default:
            return m_officer->GetDislikedId(0);
        }
    };
    for (const Case& c : cases) {
        FakePick::wanted = c.pick;
        // Opens the picker, has FakePick choose the wanted person and returns with the link
        // stored, in one call. The checks that follow cover the list as it was shown and then the
        // page as it was left.
        Command(kEditKinFirst + 2 * c.link);
        EXPECT_EQ(FakePick::typeCode, c.listType);
        EXPECT_EQ(FakePick::maximum, 1);
        EXPECT_EQ(FakePick::columns, GetEditorListPages(EditorList::kKinCandidates)) << "new officers marked";
        EXPECT_FALSE(FakePick::pageShown) << "the main page steps aside for the list";
        EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage) << "back on the main page";
        EXPECT_TRUE(m_dialog->m_main.IsVisible());
        EXPECT_EQ(linked(c.link), c.pick) << "link " << c.link;
        EXPECT_STREQ(page.GetKinValueText(4 + c.link), GetPerson(c.pick)->GetFullName()) << c.link;
        EXPECT_TRUE(Enabled(page.GetKinClearButton(c.link))) << c.link;
    }
    // A marriage is kept in two records, so the partner's side is read as well; the same goes for
    // clearing it further down.
    EXPECT_EQ(GetPerson(1001)->GetSpouseId(0), m_officer->GetId()) << "the spouse is married to him too";
    // Choosing a father also moves the officer into that father's blood line, which is a separate
    // field of the record.
    EXPECT_EQ(m_officer->GetBloodKinId(), GetPerson(100)->GetBloodKinId()) << "the father's line";

    // Reopening a picker marks the current link.
    FakePick::wanted = -2;
    Command(kEditKinFirst + 2 * kKinFather);
    EXPECT_GE(FakePick::preselected, 0);

    for (const Case& c : cases) {
        PageClick(kEditKinFirst + 2 * c.link + 1);
        EXPECT_EQ(linked(c.link), -1) << "cleared: link " << c.link;
        EXPECT_FALSE(Enabled(page.GetKinClearButton(c.link))) << c.link;
    }
    EXPECT_EQ(GetPerson(1001)->GetSpouseId(0), -1) << "the spouse lets him go too";
}

// Compares the whole person record byte by byte around picks that should have no effect, then lets
// a choice through after a question. A change in a field that no getter here reads would still be
// noticed.
TEST_F(MainPageTest, ALeftPickerOrARefusedChoiceLeavesTheRecordUntouched)
{
    m_officer->SetBirthYear(200);
    m_officer->SetDeathYearField(260);
    Plain(100, "甲", 0, 160, 230);
    Plain(104, "戊", 0, 162, 230);
    // Puts the second candidate in a line of his own, so changing from father 100 to father 104 is
    // a change of line and brings up the question.
    GetPerson(104)->SetBloodKinId(104);
    Rebuild();
    std::vector<uint8_t> before(kPersonRecordBytes);
    m_officer->CopyRecordTo(before.data());
    const auto record = [this] {
        std::vector<uint8_t> now(kPersonRecordBytes);
        m_officer->CopyRecordTo(now.data());
        return now;
    };

    FakePick::wanted = -2;
    for (int link = 0; link < kEditKinLinkCount; ++link) {
        Command(kEditKinFirst + 2 * link);
    }
    Command(kEditDomesticSkills);
    Command(kEditTacticButton);
    EXPECT_EQ(record(), before) << "left lists";

    // The list was made before the candidate became a woman: the rules, asked again, refuse him
    // (the list holds its OK back).
    GetPerson(100)->SetSex(1);
    FakePick::wanted = 100;
    FakePick::refusable = true;
    Command(kEditKinFirst + 2 * kKinFather);
    FakePick::refusable = false;
    EXPECT_EQ(m_officer->GetFatherId(), -1);
    // Nobody to mark: the list is confirmed empty or left, and nothing changes.
    FakePick::wanted = 999;
    Command(kEditKinFirst + 2 * kKinLiked);
    EXPECT_EQ(record(), before);

    // A father of another line asks first; no keeps the old one.
    GetPerson(100)->SetSex(0);
    m_officer->SetFatherId(100);
    // The father was set directly and not through the picker, so the blood line is brought up to
    // date by hand. Without it the officer would not yet belong to the line the next choice takes
    // him out of.
    UpdateBloodKin(m_officer);
    Rebuild();
    s_answer = 0;
    FakePick::wanted = 104;
    Command(kEditKinFirst + 2 * kKinFather);
    EXPECT_EQ(s_questions, std::vector<int>{5204});
    EXPECT_EQ(m_officer->GetFatherId(), 100);
    s_answer = 1;
    // The same request once more, now answered with yes. Father and blood line change together,
    // which the two checks after it read separately.
    Command(kEditKinFirst + 2 * kKinFather);
    EXPECT_EQ(m_officer->GetFatherId(), 104);
    EXPECT_EQ(m_officer->GetBloodKinId(), 104);
}

TEST_F(MainPageTest, SkillAndTacticPickersAndTheTroopTypesQuestion)
{
    for (int i = 0; i < 20; ++i) {
        // FakePick finds skills by their number, so the numbers are made equal to the positions in
        // the table.
        GetSkillTable()->GetSkill(i)->SetNumber(i);
    }
    ASSERT_TRUE(GetTacticsTable()->SetCount(3));
    // Tactic 0 for all, 1 for spearmen only, 2 for bowmen only.
    const uint32_t allowed[3][3] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}};
    for (int t = 0; t < 3; ++t) {
        CTactics* tactic = GetTacticsTable()->GetTactics(t);
        tactic->SetIndex(t);
        tactic->SetName(t == 0 ? "突撃" : t == 1 ? "槍陣" : "斉射");
        for (int troop = 0; troop < 3; ++troop) {
            tactic->SetUsableBy(troop, allowed[t][troop] != 0);
        }
    }
    m_officer->SetSkill(1, 2);  // domestic
    m_officer->SetSkill(1, 11); // battle
    m_officer->SetHeikaIndex(0);
    SetPersonTactic(m_officer, 1);
    Page().Refresh();

    FakePick::wantedSkills = {12, 15, 19};
    Command(kEditBattleSkills);
    EXPECT_EQ(FakePick::typeCode, 91);
    EXPECT_EQ(FakePick::maximum, 5);
    EXPECT_EQ(FakePick::count, 10);
    // The battle list covers skills 10 to 19, hence the ten lines above, and its answer replaces
    // that half alone: 11 goes, 12, 15 and 19 come, and the domestic skill 2 stays.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m_officer->HasOwnSkill(i), i == 2 || i == 12 || i == 15 || i == 19) << "skill " << i;
    }
    // The marker of a skill stands one place after its number, so skill 12 is marker 13. Skill 11
    // was taken away by the list and must have lost the bright look.
    EXPECT_EQ(Page().GetMarker(1 + 12).m_textColor, 8) << "a skill he has in the bright look";
    EXPECT_EQ(Page().GetMarker(1 + 11).m_textColor, 9);

    FakePick::wanted = 0;
    Command(kEditTacticButton);
    EXPECT_EQ(FakePick::typeCode, 92);
    EXPECT_EQ(FakePick::count, 2) << "tactics 0 and 1 suit spearmen";
    EXPECT_EQ(FakePick::preselected, 1);
    EXPECT_EQ(m_officer->GetTacticsIndex(), 0);
    // Goes back to the tactic for spearmen alone, so that the first change to cavalry in the table
    // below has something to ask about.
    SetPersonTactic(m_officer, 1);

    CRadioButtonView& radio = Page().GetTroopRadio();
    const struct {
        int troop, answer;
        std::vector<int> asked;
        int troopAfter, tacticAfter;
    } cases[] = {
        {0, 1, {}, 0, 1},     // unchanged: nothing asked
        {1, 0, {5202}, 0, 1}, // cavalry cannot use it; no keeps both
        {1, 1, {5202}, 1, 0}, // yes gives tactic 0
        {2, 1, {}, 2, 0},     // tactic 0 suits bowmen: nothing asked
    };
    for (const auto& c : cases) {
        s_questions.clear();
        s_answer = c.answer;
        // Select moves the radio from code without telling the page, so the click event follows by
        // hand. After a no the radio must also return to the old type, which the last check of the
        // loop covers.
        radio.Select(c.troop);
        PageClick(kEditTroopRadio);
        EXPECT_EQ(s_questions, c.asked) << c.troop;
        EXPECT_EQ(m_officer->GetHeikaIndex(), c.troopAfter) << c.troop;
        EXPECT_EQ(m_officer->GetTacticsIndex(), c.tacticAfter) << c.troop;
        EXPECT_EQ(radio.m_selectedIndex, c.troopAfter);
    }
}

// A pen or touch tap that no control took reaches the page with the page's own id: the page and then
// the dialog find what lies under its point.
class PenTapTest : public MainPageTest {
protected:
    // The tap as the page sends it on: page first, then up to the dialog.
    void Tap(const FieldPoint& at)
    {
        ViewEvent event;
        event.code = kEventClick;
        event.id = 4096 + 4096; // the page's own id
        event.x = at.x;
        event.y = at.y;
        event.value = 1; // from pen or touch
        // Dispatching starts at the page and goes on to the dialog, in contrast to Command and
        // PageClick, which each call one handler directly. The event has no control's id, so the
        // point alone decides what is hit.
        DispatchViewEvent(&Page(), event);
    }
    static FieldPoint Centre(const CView& view)
    {
        const Rect r = view.GetAbsoluteRect();
        return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
    }
    FieldPoint Blank() const
    {
        // A point 4 inside the page's lower right corner, where no control stands.
        const Rect r = m_dialog->m_main.GetAbsoluteRect();
        return FieldPoint{r.x + r.w - 4, r.y + r.h - 4};
    }
};

TEST_F(PenTapTest, ATapOnTheBasicTabReachesTheControlUnderIt)
{
    CPersonEditView& page = Page();
    ASSERT_TRUE(GetTacticsTable()->SetCount(2));
    // Tactic 0 suits all three troop types and tactic 1 bowmen alone. Changing from spearmen to
    // bowmen thus keeps the current tactic usable and offers both in the picker.
    for (int t = 0; t < 2; ++t) {
        CTactics* tactic = GetTacticsTable()->GetTactics(t);
        tactic->SetIndex(t);
        tactic->SetName(t == 0 ? "突撃" : "斉射");
        tactic->SetUsableBy(0, t == 0);
        tactic->SetUsableBy(1, t == 0);
        tactic->SetUsableBy(2, true);
    }
    m_officer->SetHeikaIndex(0);
    SetPersonTactic(m_officer, 0);
    page.Refresh();

    Tap(Centre(*page.GetField(1)));
    EXPECT_TRUE(page.GetField(1)->HasFocus()) << "a name field takes the focus";

    // The radio's choice under the point, then the troop-type change; 突撃 suits bowmen, so nothing is asked.
    CRadioButtonView& radio = page.GetTroopRadio();
    ASSERT_NE(radio.m_optionMark[2], nullptr);
    // The mark's coordinates are relative to the radio, so its absolute position is added, plus 2
    // to land inside the mark and not on its edge.
    const FieldPoint base = radio.GetAbsolutePosition();
    Tap(FieldPoint{base.x + radio.m_optionMark[2]->m_x + 2, base.y + radio.m_optionMark[2]->m_y + 2});
    EXPECT_EQ(radio.m_selectedIndex, 2);
    EXPECT_EQ(m_officer->GetHeikaIndex(), 2);
    EXPECT_TRUE(s_questions.empty());

    // A basic button the dialog carries out: the tactic picker, with the tactics bowmen may use.
    FakePick::wanted = 1;
    Tap(Centre(page.GetBasicButton(6)));
    EXPECT_EQ(FakePick::typeCode, 92);
    EXPECT_EQ(FakePick::count, 2);
    EXPECT_EQ(m_officer->GetTacticsIndex(), 1);
    // The page remembers the button under the tap and the dialog carries it out. The memory has to
    // be back at -1 afterwards, or the next tap on empty ground would open the picker again.
    EXPECT_EQ(page.GetLastClickedId(), -1) << "the pending button runs once";
    FakePick::typeCode = -1;
    Tap(Blank());
    EXPECT_EQ(FakePick::typeCode, -1) << "a tap on nothing runs nothing";

    // The face button opens the face page.
    Tap(Centre(page.GetFaceButton()));
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kFacePage);
    m_dialog->EndCancel();
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);

    // The automatic setting: a face for a man from the new officers' first 50.
    m_officer->SetFaceId(1290);
    // The officer starts with face 1290, outside the range checked next, so an automatic setting
    // that left the face alone would be caught.
    Tap(Centre(page.GetBasicButton(0)));
    EXPECT_GE(m_officer->GetFaceId(), 1200);
    EXPECT_LE(m_officer->GetFaceId(), 1249);
}

TEST_F(PenTapTest, TabsAndTheBiographyAnswerATapAndHiddenTabsDoNot)
{
    CPersonEditView& page = Page();
    // Noted while the basic tab is up. The same point is tapped again on the biography tab, during
    // the slide and after it, with a different outcome expected each time.
    const FieldPoint field = Centre(*page.GetField(0));
    Tap(Centre(page.GetTabButton(2)));
    EXPECT_EQ(page.GetTab(), 2);
    EXPECT_NE(page.GetTabButton(2).m_flags & ViewFlags::kLatched, 0u);
    EXPECT_EQ(page.GetTabButton(0).m_flags & ViewFlags::kLatched, 0u) << "one tab button latched";
    EndSlide();

    Tap(field);
    EXPECT_FALSE(page.GetField(0)->HasFocus()) << "the basic tab's field is not on the biography tab";
    Tap(Centre(page.GetBiographyField()));
    EXPECT_TRUE(page.GetBiographyField().HasFocus());

    Tap(Centre(page.GetTabButton(0)));
    EXPECT_EQ(page.GetTab(), 0);
    Tap(field);
    EXPECT_FALSE(page.GetField(0)->HasFocus()) << "nothing is hit while the tabs slide";
    EndSlide();
    Tap(field);
    EXPECT_TRUE(page.GetField(0)->HasFocus());
}

TEST_F(PenTapTest, TheFramesButtonsAnswerATapTheDialogTook)
{
    ASSERT_NE(m_dialog->m_button[0], nullptr);
    ASSERT_NE(m_dialog->m_button[1], nullptr);
    // Makes the officer valid, so that the refusal seen below comes from the disabled button and
    // not from his texts.
    m_officer->SetNameReading("\xB1\xB5\xCA"); // half-width: OK may be enabled
    m_heard->Clear();
    m_dialog->m_button[0]->SetEnabled(0);
    ViewEvent event;
    event.code = kEventClick;
    event.id = m_dialog->m_id;
    const FieldPoint ok = Centre(*m_dialog->m_button[0]);
    event.x = ok.x;
    event.y = ok.y;
    // A value that neither button leaves behind, so an untouched result can be told from a cancel
    // (0) and an OK (1).
    m_dialog->m_result = -1;
    m_dialog->OnEvent(event);
    // UpdateControls enables OK again for the valid officer; the disabled button was not run.
    EXPECT_EQ(m_dialog->m_result, -1) << "a disabled OK is not run";
    ASSERT_NE(m_dialog->m_button[0]->m_flags & ViewFlags::kEnabled, 0u);
    // The very same event again: the first one ended with the controls being updated, which
    // enabled OK, and now it runs. One cue in total shows that the refused tap made no sound.
    m_dialog->OnEvent(event);
    EXPECT_EQ(m_dialog->m_result, 1);
    EXPECT_EQ(Heard(), "1 ");
}

// The bulk birth-year dialog: the range keeps every selected officer within 135-250, a shift moves
// them all and keeps each lifespan, and links to officers left out are found.
class BulkBirthTest : public EditDialogTest {
protected:
    // Takes the items by reference because their array is passed on to the dialog by pointer; a
    // copy made for this call would be gone on return. The caller keeps the vector alive and at
    // its size while the dialog exists.
    std::unique_ptr<CBirthDeathEditDlg> Open(std::vector<PickItem>& items)
    {
        auto dialog = std::make_unique<CBirthDeathEditDlg>(items.data(), int(items.size()));
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 1280;
        setup.height = 800;
        setup.idBase = 4096;
        dialog->Setup(setup);
        dialog->Open();
        Steps(5);
        return dialog;
    }
};

// The slider shows the current officer's birth year, and the others limit how far it may go. With
// births in 140 and 240 the group can move 5 down, until a reaches 135, and 10 up, until b reaches
// 250, so the slider for a runs from 135 to 150.
TEST_F(BulkBirthTest, TheRangeKeepsEveryOfficerInsideAndTheShiftKeepsLifespans)
{
    CPerson* a = NewOfficer(0, "青葉", "誠", 0, 140, 199);
    CPerson* b = NewOfficer(1, "白石", "凛", 1, 240, 300);
    std::vector<PickItem> items(2);
    items[0].object = a;
    items[1].object = b;
    GetPersonEditManager().m_currentPerson = a->GetId();
    auto dialog = Open(items);
    CBirthDeathEditView& page = dialog->m_page;
    EXPECT_EQ(page.m_birthSlider.m_minimum, 135u);
    EXPECT_EQ(page.m_birthSlider.m_maximum, 150u);
    EXPECT_EQ(page.m_lifeSlider.m_minimum, page.m_lifeSlider.m_maximum) << "the lifespan cannot move";
    EXPECT_GT(CountDrawnSprites(&page), 8);

    page.m_birthSlider.m_value = 145;
    page.UpdateDisplays();
    // The shift is the slider's new value less the officer's old year, 145 - 140 = 5, and it is
    // added to birth, debut and death alike. Officer b goes from 240-300 to 245-305, although his
    // years were not shown.
    dialog->ApplyShift();
    EXPECT_EQ(a->GetBirthYear(), 145);
    EXPECT_EQ(a->GetDebutYear(), 159);
    EXPECT_EQ(a->GetDeathYearField(), 204);
    EXPECT_EQ(b->GetBirthYear(), 245);
    EXPECT_EQ(b->GetDeathYearField(), 305);
    dialog->Close();
}

TEST_F(BulkBirthTest, LinksToOfficersLeftOutWouldBreak)
{
    CPerson* father = NewOfficer(0, "青葉", "誠", 0, 140, 199);
    CPerson* son = NewOfficer(1, "青葉", "光", 0, 165, 230);
    CPerson* other = NewOfficer(2, "白石", "凛", 1, 170, 230);
    son->SetFatherId(father->GetId());
    GetPersonEditManager().m_currentPerson = other->GetId();
    // Links are tested from both ends: choosing the father without the son breaks one, and so does
    // choosing the son without the father. Choosing both, or an officer without links, breaks
    // none.
    struct Case {
        std::vector<CPerson*> chosen;
        bool breaks;
    } cases[] = {
        {{other}, false},
        {{father, son}, false},
        {{father}, true}, // his son is left out
        {{son}, true},    // his father is left out
    };
    for (const Case& c : cases) {
        std::vector<PickItem> items(c.chosen.size());
        for (size_t i = 0; i < c.chosen.size(); ++i) {
            items[i].object = c.chosen[i];
        }
        // Neither set up nor opened: the question about links is answered from the chosen items
        // and the world's records, without a layout.
        CBirthDeathEditDlg dialog(items.data(), int(items.size()));
        EXPECT_EQ(dialog.WouldBreakKin(), c.breaks) << c.chosen.size() << " chosen, first " << c.chosen[0]->GetId();
    }
}

// The officer menu and the face-edit menu: their choices fade in, ignore clicks meanwhile, and end
// the page with the choice once faded out; reset waits for an edited face.
class OfficerMenuTest : public EditDialogTest {
protected:
    // A template, so the concrete menu type is kept and its own Setup and Open are the ones
    // called. The menu stays with the test, which also has to close it.
    template <class Menu> void OpenMenu(Menu& menu)
    {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 1280;
        setup.height = 800;
        setup.idBase = 4096;
        menu.Setup(setup);
        menu.Open();
    }
    static void ClickChoice(const CPersonMenuDialog& menu, int index)
    {
        const Rect r = menu.m_choices[index]->GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime() + 5);
        Steps(20);
    }
};

// Clicks the same choice during the fade-in and again after it, and follows the closing fade to
// the end. The choice is stored at the click, but the result is looked at once the closing has run
// out.
TEST_F(OfficerMenuTest, AChoiceCountsOnlyAfterTheFadeInAndEndsThePageAfterTheFadeOut)
{
    CPersonMenuDialog menu;
    OpenMenu(menu);
    ASSERT_NE(menu.m_choices[0], nullptr);
    ASSERT_NE(menu.m_choices[1], nullptr);
    ASSERT_TRUE(menu.IsFading());
    ClickChoice(menu, 1);
    EXPECT_EQ(menu.m_choice, CPersonMenuDialog::kNoChoice) << "ignored during the fade-in";
    // Steps a frame at a time for at most 2000 frames, so a fade that gets stuck fails at the
    // assertion after the loop and does not hang the test.
    for (int i = 0; i < 2000 && menu.IsFading(); ++i) {
        Steps(1);
    }
    ASSERT_FALSE(menu.IsFading());
    EXPECT_EQ(menu.m_plates[0].m_desc.alpha & 0xFFu, 255u);
    ClickChoice(menu, 1);
    EXPECT_EQ(menu.m_choice, 1);
    for (int i = 0; i < 2000 && menu.m_closing != 0; ++i) {
        Steps(1);
    }
    EXPECT_EQ(menu.m_closing, 0);
    EXPECT_EQ(menu.m_result, 1) << "ended with OK after the fade-out";
    menu.Close();
}

TEST_F(OfficerMenuTest, TheBackButtonLeavesTheAchievementsMenuEvenDuringTheFadeIn)
{
    CAchievementMenuDlg menu;
    OpenMenu(menu);
    menu.SetVisible(1);
    ASSERT_NE(menu.m_button[1], nullptr);
    ASSERT_TRUE(menu.IsFading());
    // The flag belongs to the shared modal loop state, so it is cleared before the click to show
    // that this click sets it, and cleared again afterwards for whatever runs next.
    GetModalLoopState().modalEndFlag = 0;
    const Rect back = menu.m_button[1]->GetAbsoluteRect();
    host::headless::PushClick(back.x + back.w / 2, back.y + back.h / 2, host::TimeGetTime() + 5);
    Steps(20);
    EXPECT_EQ(GetModalLoopState().modalEndFlag, 1) << "only the choices wait for the fade";
    EXPECT_EQ(menu.m_choice, CPersonMenuDialog::kNoChoice);
    EXPECT_EQ(menu.m_result, 0);
    GetModalLoopState().modalEndFlag = 0;
    menu.Close();
}

// The menu is opened on an empty edit table, where reset is disabled with an explanation. One
// entry is then edited behind its back, so the menu has to be told to look at the table again.
TEST_F(OfficerMenuTest, TheResetChoiceWaitsForAnEditedFace)
{
    CreateEditTable(ovgl::GetRootAllocator());
    CFaceEditMenuDialog menu;
    OpenMenu(menu);
    menu.SetVisible(1);
    ASSERT_NE(menu.m_choices[1], nullptr);
    EXPECT_EQ(menu.m_choices[1]->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_STREQ(menu.m_choices[1]->m_disabledNarration, EditorMessageText(5219));
    GetEditPerson(7)->SetFaceId(1200);
    GetEditPerson(7)->SetEdited(true);
    menu.UpdateResetButton();
    EXPECT_NE(menu.m_choices[1]->m_flags & ViewFlags::kEnabled, 0u);
    menu.Close();
    ReleaseEditTable(ovgl::GetRootAllocator());
}

// The reset list: takes every line; after two showings it is left.
struct ResetList {
    static inline int shown = 0;
    static inline std::vector<int> faces;
    static inline const void* columns = nullptr;
    static PickAnswer Run(const ShownPick& pick)
    {
        columns = pick.pages;
        // The increment comes first, so showings 1 and 2 are answered and a third is left. Should
        // the list keep coming back, the test ends with a wrong count and does not loop for ever.
        if (++shown > 2) {
            return Leave();
        }
        for (CObject* object : pick.objects) {
            faces.push_back(static_cast<CPerson*>(object)->GetFaceId());
        }
        return Mark(std::vector<const CObject*>(pick.objects.begin(), pick.objects.end()));
    }
};

// The answers are no and then yes. The no must leave the faces as they were and bring the list
// back; the yes restores the scenario's faces and ends the loop, since nothing edited is left.
TEST_F(OfficerMenuTest, ResettingFacesAsksAndAfterANoShowsTheListAgain)
{
    Plain(7, "甲", 0, 160, 230)->SetFaceId(7);
    Plain(8, "乙", 1, 160, 230)->SetFaceId(8);
    // Made after the two persons have been given their own faces and before those are replaced by
    // 1200, so there is an original face for the reset to go back to.
    CreateEditTable(ovgl::GetRootAllocator());
    for (int id : {7, 8}) {
        GetEditPerson(id)->SetFaceId(1200);
        GetEditPerson(id)->SetEdited(true);
        GetPerson(id)->SetFaceId(1200);
    }
    ResetList::shown = 0;
    ResetList::faces.clear();
    InstallClickingLists().script = &ResetList::Run;
    static std::vector<int> answers;
    // Statics keep their contents if the test is run repeatedly, so both lists are filled or
    // emptied here and not by their declarations.
    answers = {0, 1};
    static std::vector<int> asked;
    asked.clear();
    SetEditQuestion([](int id, const char*) {
        asked.push_back(id);
        const int answer = answers.front();
        // One answer is used up per question, so the list needs at least as many entries as there
        // are questions.
        answers.erase(answers.begin());
        return answer;
    });
    ResetFaces();
    SetEditQuestion(nullptr);
    EXPECT_EQ(asked, (std::vector<int>{5220, 5220}));
    // Two officers in two showings give four entries. That the last two are still 1200 proves that
    // the no at the first question had not reset them.
    EXPECT_EQ(ResetList::faces, (std::vector<int>{1200, 1200, 1200, 1200})) << "a no changes nothing";
    EXPECT_EQ(ResetList::shown, 2) << "once nothing is edited the list is not shown again";
    EXPECT_EQ(ResetList::columns, GetEditorListPages(EditorList::kFaceReset));
    for (int id : {7, 8}) {
        EXPECT_EQ(GetPerson(id)->GetFaceId(), id) << "the scenario's face is back";
        EXPECT_FALSE(GetEditPerson(id)->IsValid());
    }
    ReleaseEditTable(ovgl::GetRootAllocator());
}

// Looks at the two extremes: with no officer creating is the one thing on offer among the first
// five buttons, and with 150 the table is full and creating is the one refused.
TEST_F(OfficerMenuTest, TheNewOfficerMenuListsTheOfficersAndEnablesWhatCanBeDone)
{
    CreateExchangeTable(ovgl::GetRootAllocator());
    {
        CNewBushouMenuDialog menu;
        OpenMenu(menu);
        menu.SetVisible(1);
        EXPECT_EQ(menu.m_createdCount, 0);
        EXPECT_NE(menu.m_buttons[0]->m_flags & ViewFlags::kEnabled, 0u) << "create";
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(menu.m_buttons[i]->m_flags & ViewFlags::kEnabled, 0u) << i;
            EXPECT_STREQ(menu.m_buttons[i]->m_disabledNarration, EditorMessageText(5191)) << i;
        }
        EXPECT_STREQ(menu.m_buttons[5]->m_disabledNarration, EditorMessageText(5193)) << "no exchange file";
        menu.Close();
    }
    // Fills slots 0 to 149, which gives the ids 1000 to 1149. Officer 1200, made next, lies above
    // that range and appears as one more row without raising the count.
    for (int i = 0; i < 150; ++i) {
        NewOfficer(i, "青葉", "誠");
    }
    MakePerson(1200, "白石", kStatusServing, 170);
    ASSERT_TRUE(GetPerson(1200)->IsValid());
    {
        CNewBushouMenuDialog menu;
        OpenMenu(menu);
        menu.SetVisible(1);
        EXPECT_EQ(menu.m_createdCount, 150);
        EXPECT_EQ(menu.m_rowCount, 151) << "persons from 1150 are listed below, not counted";
        // Rows count from 0, so number 150 is the one after the 150 created officers; its third
        // word carries the person's id.
        EXPECT_EQ(menu.m_rows[150].words[2], 1200);
        EXPECT_EQ(menu.m_buttons[0]->m_flags & ViewFlags::kEnabled, 0u);
        EXPECT_STREQ(menu.m_buttons[0]->m_disabledNarration, EditorMessageText(5190));
        EXPECT_NE(menu.m_buttons[1]->m_flags & ViewFlags::kEnabled, 0u);
        Steps(10);
        EXPECT_GT(CountDrawnSprites(menu.m_list), 2) << "the list draws its rows";
        menu.Close();
    }
    ReleaseExchangeTable(ovgl::GetRootAllocator());
}

// The new-officer menu's back button leaves at once, fade or not; its action buttons wait for the fade.
TEST_F(OfficerMenuTest, TheBackButtonLeavesTheNewOfficerMenuEvenDuringTheFadeIn)
{
    CreateExchangeTable(ovgl::GetRootAllocator());
    CNewBushouMenuDialog menu;
    OpenMenu(menu);
    menu.SetVisible(1);
    ASSERT_NE(menu.m_button[1], nullptr);
    ASSERT_NE(menu.m_buttons[0], nullptr);
    ASSERT_TRUE(menu.IsFading());
    GetModalLoopState().modalEndFlag = 0;
    const Rect create = menu.m_buttons[0]->GetAbsoluteRect();
    host::headless::PushClick(create.x + create.w / 2, create.y + create.h / 2, host::TimeGetTime() + 5);
    // Kept short so that the fade is still running at the second click, which the assertion below
    // confirms. Both clicks thus meet the same state and differ in the button alone.
    Steps(5);
    EXPECT_EQ(menu.m_action, CNewBushouMenuDialog::kNoAction) << "an action waits for the fade";
    EXPECT_EQ(GetModalLoopState().modalEndFlag, 0);
    ASSERT_TRUE(menu.IsFading());
    const Rect back = menu.m_button[1]->GetAbsoluteRect();
    host::headless::PushClick(back.x + back.w / 2, back.y + back.h / 2, host::TimeGetTime() + 5);
    Steps(20);
    EXPECT_EQ(GetModalLoopState().modalEndFlag, 1) << "back does not wait";
    EXPECT_EQ(menu.m_result, 0);
    EXPECT_EQ(menu.m_action, CNewBushouMenuDialog::kNoAction);
    GetModalLoopState().modalEndFlag = 0;
    menu.Close();
    ReleaseExchangeTable(ovgl::GetRootAllocator());
}

// A row of the new-officer menu shows all six cells: name, years and the four abilities.
TEST_F(OfficerMenuTest, ANewOfficersRowShowsEveryCell)
{
    CPerson* officer = NewOfficer(0, "青葉", "誠");
    ASSERT_NE(officer, nullptr);
    // The default data's font, so texts leave pixels.
    const std::filesystem::path fontFile =
        std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data/font/F_FONTJ.qvu";
    std::ifstream in(fontFile, std::ios::binary);
    // Reads the whole font file into memory. The bytes have to stay alive while the font is in
    // use, so the font state is reset at the end of the test, before this vector goes out of
    // scope.
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size())) << "build the data set first";
    CRenderScrollSpriteNBMenu renderer;
    ASSERT_EQ(renderer.Create(ovgl::GetRootAllocator()), 1);
    CImageSprite page;
    ASSERT_NE(page.Create(ovgl::GetRootAllocator(), FieldPoint{0, 0}, 1, Size{542, 30}, nullptr, 1), 0);
    ScrollPageRecord record;
    record.row.words[2] = officer->GetId();
    // Draws the empty row first. A copy of its pixels is taken as the reference, so lines and
    // background do not count as text later.
    renderer.ResetPage(&page);
    const CQorvuSurface* s = page.GetOwnSurface();
    ASSERT_NE(s, nullptr);
    const std::vector<uint32_t> bare(s->Pixels(), s->Pixels() + 542 * 30);
    renderer.RenderPage(&page, record);
    // Text drawn over the bare row inside each cell's text band.
    const auto inked = [&](int x0, int x1) {
        // Looks at rows 5 to 24 of the 30 and stops at the first pixel that differs from the bare
        // row, so the answer is whether there is text, not how much.
        for (int y = 5; y < 25; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (s->Pixels()[y * s->Width() + x] != bare[size_t(y * 542 + x)]) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(6, 90)) << "name";
    EXPECT_TRUE(inked(96, 176)) << "years";
    for (int k = 0; k < 4; ++k) {
        // The ability cells follow each other at 90 and are examined over a width of 80: the first
        // from 186 to 266, the last from 456 to 536, which still lies inside the page's 542.
        EXPECT_TRUE(inked(186 + 90 * k, 266 + 90 * k)) << "ability " << k;
    }
    page.Release();
    ResetGlyphFontState();
}

} // namespace
