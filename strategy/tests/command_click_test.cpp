// Every development command clicked from the main screen over the small world: the dialog runs
// in its real modal loop, a frame driver clicks its buttons (the picks answered by a script) and
// confirms it, the messages are taken on, and the records it made run to their end.
#include <algorithm>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/army_arrivals.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "info/rank_columns.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "platform/tests/scripted_shell_port.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/hensei_dialog.h"
#include "strategy/commands/houbi_dialog.h"
#include "strategy/commands/kanshaku_dialog.h"
#include "strategy/commands/shinsetsu_dialog.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/touyou_dialog.h"
#include "strategy/commands/travel_dialogs.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/tac_main_base.h"
#include "strategy/tests/default_font.h"
#include "strategy/tests/default_pictures.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/text_area.h"
#include "ui/view/dialog.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/image_button.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"
#include "ui/widget/yes_no_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"
#include "world/value_text.h"

namespace {

using DialogScript = std::function<void(CStrategyBaseCmdDialog2*)>;

std::deque<std::vector<int>> s_picks; // the marks of each pick, in turn
constexpr int kPickOk = -2;           // the marks {kPickOk}: the list's extra command (a pick loop's OK)
DialogScript s_script;
CStrategyBaseCmdDialog2* s_driven = nullptr;
int s_dialogsSeen = 0;
int s_framesInDialog = 0;

// The next pick's marks, as indexes into the candidates as the dialog handed them; none taken
// leaves the pick.
PickAnswer ScriptedPick(const ShownPick& shown)
{
    std::vector<int> marks;
    if (!s_picks.empty()) {
        marks = s_picks.front();
        s_picks.pop_front();
    }
    if (marks == std::vector<int>{kPickOk}) {
        return Extra();
    }
    std::vector<const CObject*> marked;
    for (int index : marks) {
        const int row =
            index >= 0 && index < int(shown.handed.size()) ? shown.IndexOf(shown.handed[size_t(index)]) : -1;
        if (row >= 0 && shown.enabled[size_t(row)] != 0 && int(marked.size()) < shown.maximum) {
            marked.push_back(shown.objects[size_t(row)]);
        }
    }
    return marked.empty() ? Leave() : Mark(marked);
}

void Click(CStrategyBaseCmdDialog2* dialog, int32_t id)
{
    ViewEvent event;
    event.code = kEventClick;
    event.id = id;
    dialog->OnEvent(event);
}

// Runs in every frame step: a command dialog gets its script and its OK (the messages and the
// lists are the clicking player's). A dialog that would not close is ended after a while, so a
// fault fails the test and never hangs it.
void DriveFrame()
{
    CMesWin* window = GetMessageWindow();
    if (window != nullptr && window->IsMessageOpen()) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* dialog = display != nullptr ? dynamic_cast<CStrategyBaseCmdDialog2*>(display->GetInputRoot()) : nullptr;
    if (dialog == nullptr) {
        return;
    }
    if (dialog != s_driven) {
        s_driven = dialog;
        s_framesInDialog = 0;
        ++s_dialogsSeen;
        if (s_script) {
            s_script(dialog);
        }
        dialog->EndOk();
        return;
    }
    if (++s_framesInDialog > 200) {
        ADD_FAILURE() << "the dialog did not take its confirmation";
        SetModalResult(0);
    }
}

struct ClickCase {
    const char* name;
    int city;    // the screen's city
    int subMenu; // the button that opens the sub-menu
    int command;
    std::vector<std::vector<int>> picks;
    DialogScript script;
    std::function<void()> prepare;
    std::function<void()> check; // after the records ran
};

class CommandClickTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (m_withPictures) {
            ASSERT_TRUE(m_pictures.Load());
        }
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        RefreshCityHopTables();
        ResetCommandExec();
        InstallScriptedUiPort();
        ResetMainScreenTick();
        MakeDisplay(1280, 720);
        InstallClickingLists().script = &ScriptedPick;
        SetOfficerPickPage(kOfficerPageMain);
        CScriptedShellPort& shell = InstallScriptedShellPort();
        shell.onUpdateSound = &DriveFrame;
        s_picks.clear();
        s_driven = nullptr;
        s_dialogsSeen = 0;
    }
    void TearDown() override
    {
        SetShellPort(nullptr);
        s_script = nullptr;
        DestroyMainScreenWindow(&m_holder);
        ResetScriptedSelection();
        InstallScriptedUiPort();
        ResetGamePorts();
        ClearWorld();
        if (m_withPictures) {
            m_pictures.Unload();
        }
        DisplayTest::TearDown();
    }
    static void Send(CTacMainBase* screen, int button)
    {
        ViewEvent event;
        event.code = kEventClick;
        event.id = int32_t(MakeControlId(kMainCommandDialogId, button));
        screen->OnEvent(event);
    }
    void Run(const ClickCase& c)
    {
        if (c.prepare) {
            c.prepare();
        }
        ASSERT_TRUE(CreateMainScreenWindow(&m_holder, 0, c.city, 1));
        CTacMainBase* screen = GetMainScreenWindow(&m_holder);
        ASSERT_NE(screen, nullptr);
        screen->ShowControls(1, 1, 1, 1, 1);
        SetMainScreenInputActive(&m_holder, 1);
        s_picks.assign(c.picks.begin(), c.picks.end());
        s_script = c.script;
        Send(screen, c.subMenu);
        ASSERT_TRUE(screen->m_buttons[c.command]->HasFlags(ViewFlags::kEnabled)) << c.name;
        Send(screen, c.command);
        EXPECT_EQ(s_dialogsSeen, 1) << c.name;
        // The records run in the player's travel and work phases until none is left.
        for (int turn = 0; turn < 8; ++turn) {
            ExecuteForceCommands(fixture::kPlayerForce, nullptr);
            ExecuteDistrictCommands(fixture::kPlayerForce, nullptr);
        }
        for (int i = 0; i < kActionUnitCount; ++i) {
            EXPECT_TRUE(GetActionUnit(i)->IsFree()) << c.name << ": record " << i << " never ended";
        }
        c.check();
    }

    MainScreenHolder m_holder;
    bool m_withPictures = false;
    DefaultPictures m_pictures;
};

template <class T> T* As(CStrategyBaseCmdDialog2* dialog)
{
    T* typed = dynamic_cast<T*>(dialog);
    EXPECT_NE(typed, nullptr);
    return typed;
}

int IndexIn(const int32_t* ids, int count, int id)
{
    for (int i = 0; i < count; ++i) {
        if (ids[i] == id) {
            return i;
        }
    }
    return -1;
}

void MakeStoreItem()
{
    CItem* item = GetItem(0);
    item->SetName("宝剣");
    item->SetValue(5);
    item->SetHolder(-1);
    item->SetOwnerForce(fixture::kPlayerForce);
    item->SetState(1);
}

void MakeRanks()
{
    for (int r = 0; r < 4; ++r) {
        GetRank(r)->SetName("官");
        GetRank(r)->SetGrade(4 - r);
    }
    GetPerson(0)->SetRankField(0);
}

constexpr int kCorpsMenu = 16, kPersonnelMenu = 15, kMovementMenu = 13;

TEST_F(CommandClickTest, MoveSendsTheChosenOfficerWhoArrives)
{
    Run({"move",
         1,
         kMovementMenu,
         18,
         {{0}},
         [](CStrategyBaseCmdDialog2* d) {
             CIdouCmdDialog* move = As<CIdouCmdDialog>(d);
             s_picks.push_front({IndexIn(move->m_cities, move->m_cityCount, 0)});
             Click(d, CIdouCmdDialog::kCityListId);
             Click(d, CIdouCmdDialog::kOfficerListId);
         },
         nullptr,
         [] { EXPECT_TRUE(GetPerson(3)->GetCityIndex() == 0 || GetPerson(2)->GetCityIndex() == 0); }});
}

// The sortie from the main screen's button: the target picked, the army organised in the dialog;
// it marches in the force's turn and takes the ownerless city.
TEST_F(CommandClickTest, SortieSendsAnArmyThatTakesItsTarget)
{
    Run({"sortie",
         1,
         kMovementMenu,
         20,
         {{0}},
         [](CStrategyBaseCmdDialog2* d) {
             CShutsujinCmdDialog* sortie = As<CShutsujinCmdDialog>(d);
             EXPECT_EQ(sortie->m_order.targetCity, 5);
             // At 1280 x 720 the title plate stands clear of the top edge and the OK / cancel plate
             // with its buttons ends on the screen.
             const Rect upper = GetBannerRectAbove(sortie->m_dialogRect, 0);
             const Rect lower = GetBannerRectBelow(sortie->m_dialogRect, 0);
             EXPECT_GT(sortie->m_areaRect.y + upper.y, 0);
             EXPECT_LE(sortie->m_areaRect.y + lower.y + lower.h, 720);
             for (const Rect& b : sortie->m_buttonRects) {
                 EXPECT_LE(sortie->m_areaRect.y + b.y + b.h, 720);
             }
             sortie->OrganiseAutomatically();
             sortie->m_reserve = 1000; // no question about a missing reserve
         },
         [] {
             SetParam(31, 1000);
             SetParam(52, 10);
             SetParam(53, 6);
             SetParam(96, 5000);
             GetCity(1)->SetTroops(50'000);
             GetDistrict(0)->SetFood(1'000'000);
         },
         [] {
             int marching = -1;
             for (int a = 0; a < kGunzeiCount; ++a) {
                 if (!GetGunzei(a)->IsFree()) {
                     EXPECT_EQ(marching, -1) << "one army";
                     marching = a;
                 }
             }
             ASSERT_NE(marching, -1);
             EXPECT_EQ(GetGunzei(marching)->GetTargetCityIndex(), 5);
             EXPECT_LT(GetCity(1)->GetTroops(), 50'000);
             ResolveArmyArrivals(nullptr, GetForce(fixture::kPlayerForce));
             EXPECT_EQ(GetCity(5)->GetForceIndex(), fixture::kPlayerForce);
         }});
}

TEST_F(CommandClickTest, SummonCallsAnOfficerWhoArrives)
{
    Run({"summon",
         0,
         kMovementMenu,
         19,
         {{0}},
         [](CStrategyBaseCmdDialog2* d) { Click(d, CYobiyoseCmdDialog::kOfficerListId); },
         nullptr,
         [] { EXPECT_TRUE(GetPerson(2)->GetCityIndex() == 0 || GetPerson(3)->GetCityIndex() == 0); }});
}

TEST_F(CommandClickTest, TransportDeliversItsGoods)
{
    int before = 0;
    Run({"transport",
         1,
         kMovementMenu,
         21,
         {{0}, {0}},
         [](CStrategyBaseCmdDialog2* d) {
             // 輸送可能兵力 is six full-width characters: its label holds them on one line (it
             // wrapped, and the panel cut its second line to a stray glyph) and the value beside it.
             CParamView2* panel = As<CYusouCmdDialog>(d)->m_panels[5];
             ASSERT_NE(panel, nullptr);
             EXPECT_GE(panel->m_partWidth[CParamView2::kLabel], CountTextChars("輸送可能兵力") * 10);
             EXPECT_GE(panel->m_partX[CParamView2::kValue],
                       panel->m_partX[CParamView2::kLabel] + panel->m_partWidth[CParamView2::kLabel]);
             EXPECT_LE(panel->m_partX[CParamView2::kValue] + panel->m_partWidth[CParamView2::kValue],
                       panel->GetRect().w);
             EXPECT_EQ(As<CYusouCmdDialog>(d)->m_panels[0]->m_partWidth[CParamView2::kLabel], 90)
                 << "a label that fits keeps its column";
             Click(d, CYusouCmdDialog::kLeaderId);
             // The options are a pair: both enabled, the chosen one down (the chosen one was
             // disabled and looked as faded as a barred one); a click moves the choice.
             CYusouCmdDialog* transport = As<CYusouCmdDialog>(d);
             const auto enabled = [](const CButton* b) { return (b->m_flags & ViewFlags::kEnabled) != 0; };
             for (int pick : {0, 1, 0}) {
                 if (pick == 1) {
                     Click(d, CYusouCmdDialog::kEnterId);
                 } else if (transport->m_returnFlag == 0) {
                     Click(d, CYusouCmdDialog::kReturnId);
                 }
                 EXPECT_EQ(transport->m_returnFlag, pick == 0 ? 1 : 0);
                 EXPECT_TRUE(enabled(transport->m_optionButtons[0]));
                 EXPECT_TRUE(enabled(transport->m_optionButtons[1]));
                 EXPECT_EQ(transport->m_optionButtons[0]->IsDown(), pick == 0 ? 1 : 0);
                 EXPECT_EQ(transport->m_optionButtons[1]->IsDown(), pick == 1 ? 1 : 0);
             }
             As<CYusouCmdDialog>(d)->SetAmount(1, 2);
         },
         [&before] {
             GetCity(1)->SetRams(3);
             before = GetCity(0)->GetRams();
         },
         [&before] { EXPECT_EQ(GetCity(0)->GetRams(), before + 2); }});
}

TEST_F(CommandClickTest, NewCorpsIsFormedOfTheChosenCity)
{
    Run({"new corps",
         0,
         kCorpsMenu,
         22,
         {{0}},
         [](CStrategyBaseCmdDialog2* d) { Click(d, CShinsetsuCmdDialog::kChooseId); },
         nullptr,
         [] {
             EXPECT_EQ(GetForce(fixture::kPlayerForce)->GetDistrictCount(), 3);
             EXPECT_EQ(GetDistrict(GetCity(1)->GetDistrictIndex())->GetCommanderId(), 2);
         }});
}

// The organisation's cities are clicked on the region map, whose city buttons are cut from the
// map's pictures: this case runs over the built data set.
class CommandClickOverDataTest : public CommandClickTest {
protected:
    CommandClickOverDataTest() { m_withPictures = true; }
};

TEST_F(CommandClickOverDataTest, OrganisationMovesACityClickedOnTheMapIntoAnotherCorps)
{
    Run({"organisation",
         0,
         kCorpsMenu,
         23,
         {},
         [](CStrategyBaseCmdDialog2* d) {
             Click(d, CHenseiCmdDialog::kFirstSlotId + 1);
             Click(d, kRegionMapFirstCityId + 1); // city 1 on the map
         },
         nullptr,
         [] { EXPECT_EQ(GetCity(1)->GetDistrictIndex(), 1); }});
}

// 帰還 and 入城 are the first and last of a row of choices (text-button groups 374 and 398): their
// pictures were asked for while no set held them, so the captions stood dark on nothing.
TEST_F(CommandClickOverDataTest, TheTransportOptionsStandOnTheirChoicePictures)
{
    Run({"transport options",
         1,
         kMovementMenu,
         21,
         {{0}, {0}},
         [](CStrategyBaseCmdDialog2* d) {
             CYusouCmdDialog* transport = As<CYusouCmdDialog>(d);
             for (CQorvuStrNarButton* option : transport->m_optionButtons) {
                 ASSERT_NE(option, nullptr);
                 for (int state : {0, 2}) {
                     const CQorvuSurface* look = GetButtonStateSurface(option, state);
                     ASSERT_NE(look, nullptr);
                     // Inside the rim, left of the centred caption: the choice's own ground.
                     const uint32_t ground = look->Pixels()[size_t(18 * look->Width() + 4)];
                     EXPECT_GE(ground >> 24, 0xC0u) << "state " << state << " " << std::hex << ground;
                 }
             }
             Click(d, CYusouCmdDialog::kLeaderId);
             transport->SetAmount(1, 1);
         },
         [] { GetCity(1)->SetRams(3); },
         [] {}});
}

TEST_F(CommandClickTest, CorpsSettingsChangeAPermission)
{
    int before = 0;
    Run({"corps settings",
         0,
         kCorpsMenu,
         24,
         {},
         [](CStrategyBaseCmdDialog2* d) {
             Click(d, CShinsetsuCmdDialog::kFirstPermissionId + 2);
             // The split's sliders span both corps' gold and food and stand at the other corps' share.
             CShinsetsuCmdDialog* corps = As<CShinsetsuCmdDialog>(d);
             ASSERT_NE(corps->GetSlider(0), nullptr);
             ASSERT_NE(corps->GetSlider(1), nullptr);
             EXPECT_EQ(corps->GetSlider(0)->m_maximum, uint32_t(corps->m_totalGold));
             EXPECT_EQ(corps->GetSlider(0)->m_value, uint32_t(corps->m_otherGold));
             EXPECT_EQ(corps->GetSlider(1)->m_value, uint32_t(corps->m_otherFood));
         },
         [&before] { before = GetDistrict(1)->GetSettingFlag(2); },
         [&before] { EXPECT_EQ(GetDistrict(1)->GetSettingFlag(2), 1 - before); }});
}

TEST_F(CommandClickTest, RewardGrantsAStoreItem)
{
    Run({"reward",
         0,
         kPersonnelMenu,
         26,
         {},
         [](CStrategyBaseCmdDialog2* d) {
             CHoubiCmdDialog* reward = As<CHoubiCmdDialog>(d);
             s_picks = {{IndexIn(reward->m_candidates, reward->m_candidateCount, 2)}, {0}};
             Click(d, CHoubiCmdDialog::kOfficerId);
             Click(d, CHoubiCmdDialog::kGrantId);
         },
         &MakeStoreItem,
         [] { EXPECT_EQ(GetItem(0)->GetHolderId(), 2); }});
}

TEST_F(CommandClickTest, RanksAreGivenOneByOne)
{
    Run({"ranks",
         0,
         kPersonnelMenu,
         27,
         {{0}, {0}, {kPickOk}},
         [](CStrategyBaseCmdDialog2* d) {
             Click(d, CKanshakuCmdDialog::kAppointId);
             CKanshakuCmdDialog* ranks = As<CKanshakuCmdDialog>(d);
             ASSERT_NE(ranks->GetRowView(), nullptr);
             EXPECT_EQ(ranks->GetRowView()->m_rowCount, 1u) << "the one appointment has its row";
             // The rank pick showed only its close button: its OK (the ring) comes held back, and
             // after the appointment keeps it; the pick names the force's holders.
             std::vector<ShownPick> rankPicks;
             for (const ShownPick& pick : GetClickingLists().shown) {
                 if (pick.typeCode == kCommandPickRanks) {
                     rankPicks.push_back(pick);
                 }
             }
             ASSERT_EQ(rankPicks.size(), 2u);
             EXPECT_TRUE(rankPicks[0].extraShown);
             EXPECT_FALSE(rankPicks[0].extraEnabled) << "nothing appointed yet";
             EXPECT_TRUE(rankPicks[1].extraEnabled);
             EXPECT_EQ(rankPicks[0].pages, GetRankOwnPages());
         },
         &MakeRanks,
         [] {
             int holders = 0;
             for (int id : {1, 2, 3}) {
                 holders += GetPerson(id)->GetRankIndex() == 1 ? 1 : 0;
             }
             EXPECT_EQ(holders, 1);
         }});
}

// Opened from the main screen, the five buttons stood as dark captions without their plates, the
// list showed only its last column's title (each title drawn wiped the frame and those before it)
// and the changes' rows stayed empty.
TEST_F(CommandClickOverDataTest, TheRanksDialogsButtonsStandOnTheirPlatesOverAFramedListHead)
{
    const DefaultFont font;
    ASSERT_TRUE(font.Loaded());
    Run({"ranks drawn",
         0,
         kPersonnelMenu,
         27,
         {{0}, {0}, {kPickOk}},
         [](CStrategyBaseCmdDialog2* d) {
             CKanshakuCmdDialog* ranks = As<CKanshakuCmdDialog>(d);
             for (CQorvuStrNarButton* button : ranks->m_narrowButtons) {
                 ASSERT_NE(button, nullptr);
                 const CQorvuSurface* look = GetButtonStateSurface(button, 0);
                 ASSERT_NE(look, nullptr);
                 const uint32_t ground = look->Pixels()[size_t(18 * look->Width() + 6)];
                 EXPECT_GE(ground >> 24, 0xC0u) << std::hex << ground;
             }
             const CQorvuSurface* head = ranks->m_listFrame.GetOwnSurface();
             ASSERT_NE(head, nullptr);
             auto inked = [head](int x0, int x1, int y0, int y1) {
                 int n = 0;
                 for (int y = y0; y < y1; ++y) {
                     for (int x = x0; x < x1; ++x) {
                         n += (head->Pixels()[size_t(y * head->Width() + x)] >> 24) != 0 ? 1 : 0;
                     }
                 }
                 return n;
             };
             EXPECT_GT(inked(0, head->Width(), 0, 3), head->Width() / 2) << "the frame's top edge";
             EXPECT_GT(inked(20, 70, 8, 24), 0) << "the frame under the first column's title";
             // The rule between the name and rank columns (its pictures are another set's).
             const uint32_t rule = head->Pixels()[size_t(head->Height() / 2 * head->Width() + 87 + 3)];
             for (const auto& [shift, want] : {std::pair{16, 0x80}, std::pair{8, 0x60}, std::pair{0, 0x40}}) {
                 EXPECT_NEAR(int((rule >> shift) & 0xFF), want, 3) << std::hex << rule;
             }
             // One appointment: its row is drawn on a page (the rows given after opening stood empty).
             Click(d, CKanshakuCmdDialog::kAppointId);
             ASSERT_EQ(ranks->GetRowView()->m_rowCount, 1u);
             int rowInk = 0;
             for (const CImageSprite* page : ranks->GetRowView()->m_pages) {
                 const CQorvuSurface* look = page != nullptr ? page->GetOwnSurface() : nullptr;
                 for (int i = 0; look != nullptr && i < look->Width() * look->Height(); ++i) {
                     rowInk += (look->Pixels()[size_t(i)] >> 24) != 0 ? 1 : 0;
                 }
             }
             EXPECT_GT(rowInk, 0) << "the appointment's row";
             // His four-letter name whole in its 87-pixel column (the fourth letter was cut off).
             const CQorvuSurface* row = ranks->GetRowView()->m_pages[1]->GetOwnSurface();
             int fourth = 0;
             for (int y = 8; y < 26; ++y) {
                 for (int x = 66; x < 84; ++x) {
                     fourth += (row->Pixels()[size_t(y * row->Width() + x)] & 0xFFFFFFu) > 0xC0C0C0u ? 1 : 0;
                 }
             }
             EXPECT_GT(fourth, 0) << "the name's fourth letter";
             d->EndCancel();
         },
         [] {
             MakeRanks();
             for (int id : {1, 2, 3}) {
                 GetPerson(id)->SetSurname("朝森");
                 GetPerson(id)->SetGivenName("信範");
             }
         },
         [] {}});
}

TEST_F(CommandClickTest, TheInterviewShowsTheFaceNamesAndEverySkill)
{
    CPerson* person = GetPerson(fixture::kFreePerson);
    person->SetSkill(1, 3);
    person->SetSkill(0, 4);
    bool checked = false;
    s_script = [&](CStrategyBaseCmdDialog2* d) {
        CTouyouCmdDialog* interview = As<CTouyouCmdDialog>(d);
        ASSERT_NE(interview, nullptr);
        EXPECT_STREQ(interview->GetNameText(0), GetPersonNameWithCourtesy(fixture::kFreePerson));
        ASSERT_NE(interview->GetMarker(2 + 3), nullptr);
        EXPECT_STREQ(interview->GetMarker(2 + 3)->m_text, GetSkillNameText(3));
        EXPECT_NE(interview->GetMarker(2 + 3)->m_textColor, interview->GetMarker(2 + 4)->m_textColor)
            << "a skill he lacks is shown, greyed";
        EXPECT_STREQ(interview->GetMarker(0)->m_text, GetHealthText(person->GetHealth()));
        ASSERT_NE(interview->GetFace().GetOwnSurface(), nullptr);
        EXPECT_EQ(interview->GetFace().GetOwnSurface()->Width(), 360) << "the whole-length portrait";
        EXPECT_EQ(interview->GetFace().GetOwnSurface()->Height(), 512);
        EXPECT_EQ(interview->GetFace().GetRect().y + 512, 426) << "it stands on the dialog's bottom edge";
        // It rises above the dialog beside the title plate, not over its corner.
        const Rect content = interview->m_contentView->GetAbsoluteRect();
        const Rect plate = GetBannerRectAbove(interview->m_dialogRect, 0);
        EXPECT_LE(content.x + interview->GetFace().GetRect().x + 360, plate.x);
        EXPECT_GE(content.x + interview->GetFace().GetRect().x, 0) << "and stays on the screen";
        checked = true;
    };
    TouyouRequest request;
    request.recruiter = 0;
    request.person = fixture::kFreePerson;
    RunJoinNotice(nullptr, &request);
    EXPECT_TRUE(checked);
    EXPECT_EQ(s_dialogsSeen, 1);
}

TEST_F(CommandClickTest, TheInterviewShowsALongTacticDescriptionWhole)
{
    CPerson* person = GetPerson(fixture::kFreePerson);
    ASSERT_TRUE(GetTacticsTable()->SetCount(1));
    CTactics* tactic = GetTacticsTable()->GetTactics(0);
    ASSERT_NE(tactic, nullptr);
    tactic->SetIndex(0);
    tactic->SetName("迂回");
    person->SetTacticsIndex(0);
    // 24 full-width characters, as long as the list's description column holds.
    tactic->SetDescription("敵の側面へ回り込み一気に突き崩して陣形を乱す");
    // The value row has room for a second line (the view wraps a longer value), above the marks
    // below it.
    const auto twoLinesAboveTheMarks = [](CTouyouCmdDialog* interview) {
        CParamView2* panel = interview->m_panels[10];
        const CQorvuSurface* value = panel->m_partSurface[CParamView2::kValue];
        EXPECT_GE(value->Height(), panel->m_textY + 2 * 20 + 4) << "room for a second line";
        for (int n = 0; n < CTouyouCmdDialog::kMarkerCount; ++n) {
            if (const CMarkerView* mark = interview->GetMarker(n)) {
                EXPECT_GE(mark->GetRect().y, panel->GetRect().y + panel->GetRect().h) << "mark " << n;
                EXPECT_LE(mark->GetRect().y + mark->GetRect().h, 426) << "mark " << n << " inside the dialog";
            }
        }
    };
    bool checked = false;
    s_script = [&](CStrategyBaseCmdDialog2* d) {
        CTouyouCmdDialog* interview = As<CTouyouCmdDialog>(d);
        ASSERT_NE(interview, nullptr);
        CParamView2* panel = interview->m_panels[10];
        ASSERT_NE(panel, nullptr);
        EXPECT_STREQ(interview->GetPanelText(10), tactic->GetDescription());
        CQorvuSurface* value = panel->m_partSurface[CParamView2::kValue];
        ASSERT_NE(value, nullptr);
        // The value column was 140 px wide and cut the text after seven characters; a full-width
        // character takes two 10 px cells.
        EXPECT_GE(panel->m_partWidth[CParamView2::kValue], CountTextChars(tactic->GetDescription()) * 10);
        EXPECT_GE(value->Width(), panel->m_partWidth[CParamView2::kValue]);
        EXPECT_LE(panel->m_partX[CParamView2::kValue] + value->Width(), panel->GetRect().w);
        EXPECT_LE(panel->GetRect().x + panel->GetRect().w, 1024) << "inside the dialog";
        for (int n = 1; n < 10; ++n) {
            CParamView2* other = interview->m_panels[n];
            ASSERT_NE(other, nullptr);
            EXPECT_LE(other->m_partX[CParamView2::kValue] + other->m_partWidth[CParamView2::kValue], other->GetRect().w)
                << "panel " << n << " keeps its value inside it";
        }
        twoLinesAboveTheMarks(interview);
        checked = true;
    };
    TouyouRequest request;
    request.recruiter = 0;
    request.person = fixture::kFreePerson;
    RunJoinNotice(nullptr, &request);
    EXPECT_TRUE(checked);

    tactic->SetDescription("敵の側面へ回り込み一気に突き崩して陣形を乱し、退路を断って囲む。");
    // The record ends its description where the cost and target word begins: a longer text keeps
    // its first 24 full-width characters, shown whole.
    ASSERT_EQ(CountTextChars(tactic->GetDescription()), 48);
    checked = false;
    s_driven = nullptr; // the second dialog may stand where the first stood
    RunJoinNotice(nullptr, &request);
    EXPECT_TRUE(checked);
}

} // namespace

namespace {

int s_mostSprites = 0;

// A finished strategy's card stands over the screen while its leader speaks, and only then: the
// message of a finished siege weapon, spoken the same way, shows one sprite fewer.
TEST_F(CommandClickTest, ANewStrategysCardStandsOverTheScreenWhileItsLeaderSpeaks)
{
    ASSERT_TRUE(CreateMainScreenWindow(&m_holder, 0, 1, 1));
    GetHisakuTable()->SetCount(20);
    GetHisakuTable()->GetHisaku(5)->SetName("奇策");
    CScriptedShellPort& shell = InstallScriptedShellPort();
    shell.onUpdateSound = [] {
        CMesWin* window = GetMessageWindow();
        if (window != nullptr && window->IsWaiting()) {
            s_mostSprites = std::max(s_mostSprites, GetTopScreen()->CountSprites());
        }
        DriveFrame();
    };
    GetHouse(kHouseSlotsPerCity)->SetDesign(0);
    GetHouse(kHouseSlotsPerCity)->SetState(1);
    s_mostSprites = 0;
    ASSERT_NE(CreateSeizouRecord(2, 3, kHouseSlotsPerCity), nullptr);
    ExecuteDistrictCommands(fixture::kPlayerForce, nullptr);
    const int plain = s_mostSprites;
    ASSERT_GT(plain, 0) << "the weapon's message was shown";
    s_mostSprites = 0;
    CActionUnit* record = TakeFreeActionUnit();
    const int members[5] = {3, -1, -1, -1, -1};
    record->Fill(kActionHisakuDevelopment, members, 0, 1, 5, 1, false, 0, 0, 0, false, nullptr, 0, -1);
    const int before = GetTopScreen()->CountSprites();
    ExecuteDistrictCommands(fixture::kPlayerForce, nullptr);
    EXPECT_TRUE(record->IsFree());
    EXPECT_TRUE(GetForce(fixture::kPlayerForce)->HasHisaku(5));
    EXPECT_EQ(s_mostSprites, plain + 1);
    EXPECT_EQ(GetTopScreen()->CountSprites(), before) << "the card goes with the message";
}

} // namespace

namespace {

int s_answer = -1; // the yes/no window's result: -1 no, anything else yes
int s_questions = 0;

// The city screen's upgrade asks first, telling the cost; only the player's yes charges the corps.
TEST_F(CommandClickTest, AnUpgradeFromTheCityScreenStartsOnlyOnThePlayersYes)
{
    ASSERT_TRUE(CreateMainScreenWindow(&m_holder, 0, 1, 1));
    CScriptedShellPort& shell = InstallScriptedShellPort();
    shell.onUpdateSound = [] {
        CQorvuDisplayManager* display = GetDisplayManager();
        if (display != nullptr && dynamic_cast<CYNWindow*>(display->GetInputRoot()) != nullptr) {
            ++s_questions;
            SetModalResult(s_answer);
            EndModalLoop();
            return;
        }
        DriveFrame();
    };
    GetHouseDesign(0)->SetName("市場");
    GetHouseDesign(1)->SetName("市場");
    GetHouseDesign(1)->SetCost(500);
    CHouse* house = GetHouse(kHouseSlotsPerCity);
    house->SetDesign(0);
    house->SetState(1);
    for (const auto& [answer, started] : {std::pair{-1, false}, std::pair{1, true}}) {
        s_answer = answer;
        s_questions = 0;
        house->SetMonthsRemaining(0);
        GetDistrict(0)->SetGold(100'000);
        EXPECT_EQ(StartHouseUpgrade(house), started ? 1 : 0);
        EXPECT_EQ(s_questions, 1);
        EXPECT_EQ(house->GetMonthsRemaining() > 0, started);
        EXPECT_EQ(GetDistrict(0)->GetGold(), started ? 100'000 - house->GetUpgradeCost() : 100'000);
    }
}

} // namespace
