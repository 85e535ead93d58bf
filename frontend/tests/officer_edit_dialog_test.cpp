// The new-officer edit dialog on the headless host: names typed through the input method land in
// the person record, are checked for the OK button, saved and found again after a restart.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/officer_menus.h"
#include "frontend/tests/editor_fixture.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "platform/display_checks.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/ime_input.h"
#include "world/game_data.h"

namespace {

class EditDialogTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(host::headless::IsActive());
        ResetDisplayManager();
        SetShellDisplay(nullptr);
        host::headless::Reset();
        ResetMainWindowState();
        ResetMessagePumpState();
        ResetDisplayChecks();
        host::headless::FakeMonitor monitor;
        monitor.rect = host::Rect{0, 0, 1920, 1200};
        monitor.modes = {{1280, 800, 32, 60}, {1920, 1200, 32, 60}};
        host::headless::SetMonitors({monitor});
        host::headless::SetIdleClockStep(1);
        SelectMonitor();
        SetStartColorDepth(host::GetScreenBitsPerPixel());
        ASSERT_NE(CreateFrameWindow(0, nullptr, 1280, 800), 0);
        m_window = GetMainWindow();
        host::Rect client;
        host::GetClientRect(m_window, &client);
        m_display = CreateDisplayManager(nullptr, client.Width(), client.Height());
        ASSERT_NE(m_display, nullptr);
        SetShellDisplay(m_display);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ResetModalLoops();
        ResetUiHooks();
        ResetImeInput();
    }
    void TearDown() override
    {
        ResetImeInput();
        ResetUiHooks();
        ResetModalLoops();
        ResetDisplayManager();
        SetShellDisplay(nullptr);
        host::headless::Reset();
        ResetMainWindowState();
        EditorTest::TearDown();
    }
    static void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            FrameStep();
        }
    }
    void TypeInto(CIMEInput* field, std::initializer_list<const char*> editing, const char* result)
    {
        const Rect r = field->GetAbsoluteRect();
        // A click outside the focused field only ends its focus; the next one gives it to this one.
        for (int i = 0; i < 2 && !field->HasFocus(); ++i) {
            host::headless::PushClick(r.x + 10, r.y + r.h / 2, host::TimeGetTime() + 5);
            Steps(20);
        }
        ASSERT_TRUE(field->HasFocus());
        host::headless::PushComposedText(editing, result, host::TimeGetTime() + 5);
        Steps(40);
    }

    host::WindowHandle m_window = nullptr;
    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(EditDialogTest, ANameTypedThroughTheInputMethodIsSavedAndFoundAfterARestart)
{
    CMakePerson* newOfficer = PrepareNewOfficer();
    ASSERT_NE(newOfficer, nullptr);
    const int id = newOfficer->GetPerson()->GetId();
    GetPersonEditManager().m_currentPerson = id;
    CNewBushouEditDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1280;
    setup.height = 800;
    setup.idBase = 4096;
    dialog.Setup(setup);
    dialog.Open();
    EXPECT_EQ(dialog.ValidateNewOfficer(), 5208) << "no names yet";

    TypeInto(dialog.m_main.GetField(0), {"\xe3\x81\xa8"}, "\xe6\x9d\xb1"); // 東
    TypeInto(dialog.m_main.GetField(1), {"\xe3\x81\xb5"}, "\xe9\xa2\xa8"); // 風
    TypeInto(dialog.m_main.GetField(2), {"\xe3\x81\xa8"},
             "\xe3\x81\xa8\xe3\x81\x86\xe3\x81\xb5\xe3\x81\x86"); // とうふう
    const CPerson* x = GetPerson(id);
    EXPECT_STREQ(x->GetSurname(), "東");
    EXPECT_STREQ(x->GetGivenName(), "風");
    EXPECT_STREQ(x->GetNameReading(), "\xC4\xB3\xCC\xB3") << "ﾄｳﾌｳ: the reading field turns kana half-width";
    EXPECT_EQ(dialog.ValidateNewOfficer(), 0);
    dialog.m_main.KillTextFocus();
    dialog.Close();

    ASSERT_EQ(WriteMakeData(), 1);
    GetGameData()->ClearAllRecords();
    GetGameData()->Reset();
    ResetPersonEditManager();
    ASSERT_FALSE(GetPerson(id)->IsValid());
    ASSERT_EQ(ReadMakeData(), 1);
    EXPECT_STREQ(GetPerson(id)->GetFullName(), "東風");
    EXPECT_STREQ(GetPerson(id)->GetNameReading(), "\xC4\xB3\xCC\xB3");
}

TEST_F(EditDialogTest, TheOkRuleOfNamesAndBiography)
{
    struct Case {
        const char* surname;
        const char* given;
        const char* reading;
        const char* biography;
        int expected;
    };
    const Case cases[] = {
        {"東", "風", "\xC4\xB3", "", 0},
        {"", "風", "\xC4\xB3", "", 5208},
        {"A", "風", "\xC4\xB3", "", 5209},                // a half-width letter
        {"東", "風", "トウ", "", 5209},                   // a full-width reading
        {"東", "\x81\x40", "\xC4\xB3", "", 5209},         // a full-width space in a name
        {"東", "風", "\xC4\xB3", "北の\x81\x40港", 5210}, // a full-width space in the biography
    };
    for (const Case& c : cases) {
        CPerson* x = NewOfficer(0, c.surname, c.given);
        x->SetNameReading(c.reading);
        EXPECT_EQ(CheckNewOfficerTexts(x, c.biography), c.expected) << c.surname << c.given;
    }
}

TEST_F(EditDialogTest, DeletingAndExportingKeepTheOtherOfficersRight)
{
    CPerson* a = NewOfficer(0, "東", "風", 0, 180, 240);
    CPerson* b = NewOfficer(1, "南", "花", 1, 182, 240);
    Plain(77, "甲", 1, 181, 240)->SetSpouseId(0, -1);
    b->SetLikedId(0, 1000);
    SetSpouse(GetPerson(77), a);
    CreateExchangeTable(nullptr);
    CPerson* chosen[] = {a};
    char last[kExchangeFileName] = {};
    EXPECT_EQ(ExportNewOfficers(chosen, 1, last, sizeof last), 1);
    EXPECT_EQ(a->GetSpouseId(0), 77) << "the world keeps the marriage";
    DeleteNewOfficer(a);
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(b->GetLikedId(0), -1);
    ReleaseExchangeTable(nullptr);
}

// Sprites of the screen's list that would draw something and belong to the view.
int CountDrawnSprites(const CField* owner)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    int n = 0;
    for (CQorvuBaseLink* l = top->GetHead()->GetNext(); l != top->GetHead(); l = l->GetNext()) {
        const auto* s = static_cast<const CQorvuSprite*>(l);
        if (!s->IsVisible() || s->m_desc.source == nullptr) {
            continue;
        }
        for (const CField* node = s; node != nullptr; node = node->GetParent()) {
            if (node == owner) {
                ++n;
                break;
            }
        }
    }
    return n;
}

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

    const Rect page = dialog.m_main.GetAbsoluteRect();
    host::headless::PushClick(page.x + 150, page.y + 424, host::TimeGetTime() + 5); // the face button
    Steps(20);
    EXPECT_EQ(CountDrawnSprites(&dialog.m_main), 0) << "the main page left standing under the face page";
    EXPECT_GT(CountDrawnSprites(&dialog.m_face), 20) << "panel, portrait, slots and their names";

    host::headless::PushClick(page.x + 150, page.y + 424, host::TimeGetTime() + 5, 1);
    Steps(20);
    EXPECT_GT(CountDrawnSprites(&dialog.m_main), 40);
    EXPECT_EQ(CountDrawnSprites(&dialog.m_face), 0);
    dialog.Close();
}

TEST_F(EditDialogTest, TheAgeLinesCountAnOfficerFromHisBirthYearToTheYearBeforeHisDeath)
{
    struct Case {
        int birth, death, period;
        const char* expected;
    };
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
    char line[8] = "x";
    FormatAgeLine(line, sizeof line, 6, 181, 234);
    EXPECT_STREQ(line, "") << "no seventh period";
}

TEST_F(EditDialogTest, TheAgeViewDrawsItsLinesAndRendersThemElsewhere)
{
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
    ASSERT_TRUE(target->Create(400, 240, ovgl::GetRootAllocator()));
    view.RenderTo(nullptr, 0, 0); // nothing to draw on: nothing happens
    view.RenderTo(target, 5, 5);
    EXPECT_EQ(inked(target), 320 * 160) << "the panel at the view's place, offset by (5, 5)";
    EXPECT_EQ(target->Pixels()[24 * target->Pitch() + 14] >> 24, 0u) << "left of it nothing";
    DeleteSurface(target);
    view.ReleaseSprite();
}

// ---- The personality, ability and birth pages, reached by their "変更" buttons

class SubPagesTest : public EditDialogTest {
protected:
    void SetUp() override
    {
        EditDialogTest::SetUp();
        GetUiHooks().playSoundById = [](int id) { s_sounds += std::to_string(id) + " "; };
        s_sounds.clear();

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
        setup.height = 800;
        setup.idBase = 4096;
        m_dialog = std::make_unique<CNewBushouEditDlg>();
        m_dialog->Setup(setup);
        m_dialog->Open();
        Steps(10);
    }
    void TearDown() override
    {
        m_dialog->Close();
        m_dialog.reset();
        EditDialogTest::TearDown();
    }
    static void Click(const CView& view)
    {
        const Rect r = view.GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime() + 5);
        Steps(20);
    }

    static std::string s_sounds;
    std::unique_ptr<CNewBushouEditDlg> m_dialog;
    CPerson* m_officer = nullptr;
};

std::string SubPagesTest::s_sounds;
int s_asked = 0;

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
    page.UpdateDisplays();
    EXPECT_EQ(page.m_values4[0] + page.m_values4[1] + page.m_values4[2] + page.m_values4[3], 1 + 60 + 70 + 100);
    EXPECT_EQ(m_officer->GetBaseLeadership(), 50);
    Click(page.GetBackButton());
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBaseLeadership(), 50) << "戻る stores nothing";
    EXPECT_NE(s_sounds.find("3"), std::string::npos);

    Click(m_dialog->m_main.GetAbilityButton());
    EXPECT_EQ(page.m_values4[0], 50) << "the stored values again";
    page.m_sliders[0].SetRange(100, 1, 1);
    page.m_sliders[3].SetRange(100, 1, 100);
    page.UpdateDisplays();
    Click(page.GetDecideButton());
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBaseLeadership(), 1);
    EXPECT_EQ(m_officer->GetBasePolitics(), 100);
    EXPECT_EQ(m_officer->GetBaseWarPower(), 60);
}

TEST_F(SubPagesTest, ThePersonalityPageStoresItsChoicesAndAsksBeforeASexChange)
{
    Click(m_dialog->m_main.GetPersonalityButton());
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kPersonalityPage);
    CPersonalityEditView& page = m_dialog->m_personality;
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
    SetFamilyRulesQuestion([](int) {
        ++s_asked;
        return 0;
    });
    CPerson* child = NewOfficer(1, "青葉", "光", 0, 190, 250);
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
    Click(m_dialog->m_main.GetBirthDeathButton());
    ASSERT_EQ(m_dialog->m_page, CNewBushouEditDlg::kBirthDeathPage);
    CBirthDeathEditView& page = m_dialog->m_birthDeath;
    EXPECT_EQ(page.m_birth, 170);
    EXPECT_EQ(page.m_lifespan, 60);
    EXPECT_EQ(page.m_lifeSlider.m_minimum, 30u);
    EXPECT_EQ(page.m_lifeSlider.m_maximum, 99u);
    page.m_birthSlider.m_value = 150;
    page.m_lifeSlider.m_value = 60;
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
    host::headless::PushClick(r.x + 20, r.y + r.h / 2, host::TimeGetTime() + 5, 1);
    Steps(20);
    EXPECT_EQ(m_dialog->m_page, CNewBushouEditDlg::kMainPage);
    EXPECT_EQ(m_officer->GetBirthYear(), 150);
}

// The bulk birth-year dialog: the range keeps every selected officer within 135-250, a shift moves
// them all and keeps each lifespan, and links to officers left out are found.
class BulkBirthTest : public EditDialogTest {
protected:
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
        CBirthDeathEditDlg dialog(items.data(), int(items.size()));
        EXPECT_EQ(dialog.WouldBreakKin(), c.breaks) << c.chosen.size() << " chosen, first " << c.chosen[0]->GetId();
    }
}

// The officer menu and the face-edit menu: their choices fade in, ignore clicks meanwhile, and end
// the page with the choice once faded out; reset waits for an edited face.
class OfficerMenuTest : public EditDialogTest {
protected:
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

TEST_F(OfficerMenuTest, AChoiceCountsOnlyAfterTheFadeInAndEndsThePageAfterTheFadeOut)
{
    CPersonMenuDialog menu;
    OpenMenu(menu);
    ASSERT_NE(menu.m_choices[0], nullptr);
    ASSERT_NE(menu.m_choices[1], nullptr);
    ASSERT_TRUE(menu.IsFading());
    ClickChoice(menu, 1);
    EXPECT_EQ(menu.m_choice, CPersonMenuDialog::kNoChoice) << "ignored during the fade-in";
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

} // namespace
