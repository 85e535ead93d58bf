// The whole road by mouse on the headless host: the title, the start menu, scenario and force
// selection and the confirmation, into the first month of the strategy loop, then quit.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/editor/new_officer_registration.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/officer_menus.h"
#include "frontend/startup/force_map_dialog.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/startup/start_menu_dialog.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_flow.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_list_page.h"
#include "frontend/startup/startup_map.h"
#include "frontend/startup/title_backdrop_cache.h"
#include "frontend/startup/title_selection_screens.h"
#include "frontend/tests/startup_dialog_parts.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/main_screen_control.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/selection_screens.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/paths.h"
#include "platform/resources/resource_pack.h"
#include "platform/resources/resource_streams.h"
#include "platform/shell_display.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/city_select_map.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/items_growth.h"
#include "world/tests/scripted_player_port.h"

namespace {

void (*s_officerEditor)() = nullptr;

// The title and the start menu as the game runs them; the officer editor a test's own.
class CRealStartMenus final : public CScriptedStartMenus {
public:
    int RunTitle() override
    {
        PlayOpeningTitle();
        return 1;
    }
    int RunStartDialog(int* scenario, int* force) override { return RunStartMenuForFlow(scenario, force); }
    void RunOfficerEditor() override
    {
        if (s_officerEditor != nullptr) {
            s_officerEditor();
        }
    }
};

CRealStartMenus s_startMenus;

// Over the headless run's script: the player goes through the real title and start menu.
void UseTheStartMenus()
{
    SetStartMenus(&s_startMenus);
}

namespace fs = std::filesystem;

struct TurnSeen {
    int scenario = -1;
    int playerForce = -1;
    int elapsedMonth = -1;
    int newOfficerForce[2] = {-1, -1}; // of persons 1000 and 1001
    int newOfficerCity[2] = {-1, -1};
};
std::vector<TurnSeen> s_turns;

void RecordTurn(int elapsedMonth)
{
    TurnSeen seen;
    seen.scenario = GetGameData()->GetScenarioNumber();
    CForce* player = GetPlayerForce();
    seen.playerForce = player != nullptr ? player->GetIndex() : -1;
    seen.elapsedMonth = elapsedMonth;
    for (int i = 0; i < 2; ++i) {
        const CPerson* p = GetPerson(1000 + i);
        seen.newOfficerForce[i] = p->IsValid() ? p->GetForceIndex() : -1;
        seen.newOfficerCity[i] = p->IsValid() ? p->GetCityIndex() : -1;
    }
    s_turns.push_back(seen);
}

class NewGameRoadTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        s_officerEditor = nullptr;
        m_display = OpenHeadlessDisplay(HeadlessScreen{});
        ASSERT_NE(m_display, nullptr);
        m_window = GetMainWindow();
        InstallScriptedUiPort();
        InstallSelectionScreens();
        ResetStartMenuSteps();
        ResetTitleBackdropCache();
        GetStartMenuSteps().runSettings = nullptr; // the settings dialog has tests of its own
        ResetFlowState();
        s_turns.clear();

        const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
        for (const char* name : {"Scenario/Scenario0.dat", "Scenario/Scenario1.dat", "Scenario/Scenario2.dat",
                                 "AdjustParam/AdjustParam.dat"}) {
            const std::vector<uint8_t> bytes = ReadBytes(data / name);
            ASSERT_FALSE(bytes.empty()) << name << ": the default data is built before the tests";
            WriteBytes(ModulePath(name), bytes);
        }
        InstallGameWorldHooks();
        ASSERT_EQ(LoadAdjustParamFile(), 1);

        // The regional map and the plates are pictures of the default data's image sets.
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        m_packFolder = data.string() + "/";
        SetResourcePackFolder(m_packFolder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
    }
    void TearDown() override
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
        ResetFlowState();
        HideMenuBackground();
        ResetTitleBackdropCache();
        InstallScriptedUiPort();
        SetSelectionScreens(nullptr);
        ResetModalLoops();
        CloseHeadlessDisplay();
        GameTest::TearDown();
    }
    static void ClickAt(int x, int y, uint32_t at)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, y, 0, at + 2);
        host::headless::PushMouse(WM_LBUTTONUP, x, y, 0, at + 4);
    }
    static void ClickRect(const Rect& r, uint32_t at) { ClickAt(r.x + r.w / 2, r.y + r.h / 2, at); }
    void PlayFromTheTitle(int card, int scenario);

    // Arenas the readers take: resource packs, preloads, work buffers, image sets, effects, faces. The
    // preloads and work buffers hold whole 1920x1200 pictures (the strategic map among them).
    static constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
    static constexpr size_t kArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20, 16u << 20, 16u << 20};

    host::WindowHandle m_window = nullptr;
    CQorvuDisplayManager* m_display = nullptr;
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_packFolder;
    ImageSetCache m_cache;
};

// From the title by mouse: the scenario card `card` of the selection page, a force on the map, the
// confirmation, into the first month of that scenario as that force.
void NewGameRoadTest::PlayFromTheTitle(int card, int scenario)
{
    // The forces of the scenario, as the force page lists them.
    ASSERT_EQ(LoadScenarioIntoWorld(scenario), 1);
    std::vector<int> forces;
    for (int f = 0; f < kForceCount; ++f) {
        if (GetForce(f)->IsValid()) {
            forces.push_back(f);
        }
    }
    ASSERT_GE(forces.size(), 3u);
    const int pickedRow = 2;
    const int expectedForce = forces[pickedRow];
    // The force is picked on the regional map, at the site of one of its cities.
    int city = -1;
    for (int c = 0; c < kCityCount && city == -1; ++c) {
        if (GetCity(c) != nullptr && GetCity(c)->GetForceIndex() == expectedForce) {
            city = c;
        }
    }
    ASSERT_NE(city, -1);
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);

    HeadlessRunScript script;
    script.monthLimit = 1;
    script.onPlayerTurn = &RecordTurn;
    InstallHeadlessRun(script);
    UseTheStartMenus();

    const uint32_t t0 = host::TimeGetTime();
    ClickAt(640, 400, t0 + 100); // the title
    // The menu's second entry, new game: its medallion's middle. The 256 x 168 entries stand from
    // (111, 482) of the 1280 x 800 design area, 160 apart; the medallion is centred at (128, 88).
    const auto entryCentre = [](int entry) { return FieldPoint{111 + 160 * entry + 128, 482 + 88}; };
    ClickAt(entryCentre(1).x, entryCentre(1).y, t0 + 4000);
    // The scenario's card: 164 x 116, the first from (174, 513) of the 1280 x 800 area, 130 apart.
    ClickAt(174 + 130 * card + 82, 513 + 58, t0 + 5000);
    const FieldPoint site = GetForceMapCityPoint(city);
    ClickAt(site.x, site.y, t0 + 6000); // on the city's mark
    // The confirmation's 1024 x 425 content, centred on the screen.
    const Rect confirmation{128, 187, 1024, 425};
    const Rect plate = GetStartupFrameRect(1, &confirmation);
    ClickAt(plate.x + 107 + 38, plate.y + 7 + 28, t0 + 7000); // OK of the confirmation
    // Back at the menu after the month: quit (the last entry), answered yes.
    ClickAt(entryCentre(5).x, entryCentre(5).y, t0 + 30000);

    EXPECT_EQ(RunGame(), 1);
    ASSERT_FALSE(s_turns.empty()) << LogText();
    EXPECT_EQ(s_turns.front().scenario, scenario);
    EXPECT_EQ(s_turns.front().playerForce, expectedForce);
    EXPECT_EQ(s_turns.front().elapsedMonth, 0) << "the first month";
    EXPECT_EQ(host::headless::PendingInputCount(), 0) << "every click was used";
}

TEST_F(NewGameRoadTest, ClicksFromTheTitleIntoTheFirstMonthPlayTheChosenScenarioAndForce)
{
    PlayFromTheTitle(0, 1);
}

// The selection page offers every default scenario: the second card starts the second one.
TEST_F(NewGameRoadTest, TheSecondScenarioCardStartsTheSecondDefaultScenario)
{
    PlayFromTheTitle(1, 2);
}

// The title and the menu would show again after a quit; it ends the program instead.
TEST_F(NewGameRoadTest, AQuitInTheTitleEndsTheProgram)
{
    InstallHeadlessRun(HeadlessRunScript());
    UseTheStartMenus();
    SetPlayerFlow(nullptr); // a closing window answers the quit question itself
    host::headless::PushInput(WM_QUIT, 0, 0, host::TimeGetTime() + 200);
    EXPECT_EQ(RunGame(), 1) << "a quit in the title";
    EXPECT_TRUE(s_turns.empty());
}

TEST_F(NewGameRoadTest, AQuitInTheStartMenuEndsTheProgram)
{
    InstallHeadlessRun(HeadlessRunScript());
    UseTheStartMenus();
    SetPlayerFlow(nullptr);
    ClickAt(640, 400, host::TimeGetTime() + 100);
    host::headless::PushInput(WM_QUIT, 0, 0, host::TimeGetTime() + 5000);
    EXPECT_EQ(RunGame(), 1) << "a quit in the start menu";
    EXPECT_TRUE(s_turns.empty());
}

// The menu's backdrop is decoded once while the menu shows it, however often it is rebuilt.
TEST_F(NewGameRoadTest, TheMenuBackdropIsDecodedOnceAndEveryPageCopiesTheSamePixels)
{
    CQorvuSurface* direct = nullptr;
    const Rect area{320, 200, 1280, 800};
    ASSERT_EQ(DrawTitleBackdrop(&direct, ovgl::GetRootAllocator(), area, Rect{0, 0, 1280, 800}), 1);
    ASSERT_EQ(GetTitleBackdropDecodeCount(), 1) << "no cache yet: decoded";

    ShowMenuBackground();
    ASSERT_NE(GetTitleBackdropPicture(), nullptr);
    const int decodes = GetTitleBackdropDecodeCount();
    for (int i = 0; i < 3; ++i) {
        RebuildMenuBackground();
    }
    CQorvuSurface* copied = nullptr;
    ASSERT_EQ(DrawTitleBackdrop(&copied, ovgl::GetRootAllocator(), area, Rect{0, 0, 1280, 800}), 1);
    EXPECT_EQ(GetTitleBackdropDecodeCount(), decodes) << "rebuilds and pages copy from the cache";
    ASSERT_NE(copied->Pixels(), nullptr);
    int differing = 0;
    for (int y = 0; y < 800; y += 7) {
        for (int x = 0; x < 1280; x += 5) {
            differing += direct->Pixels()[y * direct->Pitch() + x] != copied->Pixels()[y * copied->Pitch() + x];
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(DrawTitleBackdrop(&copied, nullptr, Rect{1800, 0, 200, 10}, Rect{0, 0, 200, 10}), 0)
        << "a rectangle past the picture is refused, as the decoder refuses it";

    // The start menu holds it too: hiding the background keeps it for the menu.
    CacheTitleBackdropPicture();
    HideMenuBackground();
    EXPECT_NE(GetTitleBackdropPicture(), nullptr);
    ReleaseTitleBackdropPicture();
    EXPECT_EQ(GetTitleBackdropPicture(), nullptr) << "the last hold frees it";
    DeleteSurface(direct);
    DeleteSurface(copied);
}

TEST_F(NewGameRoadTest, TheForcePagesPanelStandsInTheStartMenusFrame)
{
    CView owner;
    owner.m_flags = ViewFlags::kNewView;
    CStartupSovereignView view;
    view.Create(ovgl::GetRootAllocator(), 1, 0x100, Rect{0, 0, 1280, 800}, &owner);
    ASSERT_NE(view.m_backdrop, nullptr);
    const CQorvuSurface* s = view.m_backdrop->GetOwnSurface();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Width(), 1280) << "over the 1280 x 800 design area";
    const auto alphaAt = [s](int x, int y) { return s->Pixels()[y * s->Pitch() + x] >> 24; };
    // The top beam left at (61, -54) 579 x 150, the left post at (-67, -54) 129 wide, the
    // bottom-left piece at (0, 686) 128 x 78; the middle stays clear for the panel's rows and map.
    EXPECT_NE(alphaAt(300, 40), 0u) << "the top beam";
    EXPECT_NE(alphaAt(20, 300), 0u) << "the left post";
    EXPECT_NE(alphaAt(60, 720), 0u) << "the bottom-left piece";
    EXPECT_EQ(alphaAt(640, 400), 0u) << "the middle";
    view.ReleaseSprite();
    EXPECT_EQ(view.m_backdrop, nullptr);
}

// The officer editor's two menus stand on the start-up pages' backdrop: the centre panel, the ten
// side decorations and the bottom band, each where its layout row puts it.
TEST_F(NewGameRoadTest, TheOfficerEditorsMenusPaintTheStartUpBackdrop)
{
    const auto opaqueIn = [](const CQorvuSurface* s, const Rect& r) {
        int opaque = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, s->Height()); y += 3) {
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, s->Width()); x += 3) {
                opaque += (s->Pixels()[y * s->Pitch() + x] >> 24) != 0 ? 1 : 0;
            }
        }
        return opaque;
    };
    const int rows[] = {kLayoutCentrePanel, kLayoutSideRow2,  kLayoutSideRow3,  kLayoutSideRow5,
                        kLayoutSideRow6,    kLayoutSideRow7,  kLayoutSideRow8,  kLayoutSideRow9,
                        kLayoutSideRow10,   kLayoutSideRow11, kLayoutSideRow12, kLayoutBottomBand};
    CPersonMenuDialog officerMenu;
    CFaceEditMenuDialog faceMenu;
    for (CPersonMenuDialog* menu : {&officerMenu, static_cast<CPersonMenuDialog*>(&faceMenu)}) {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = ScreenWidth();
        setup.height = ScreenHeight();
        setup.idBase = 4096;
        menu->Setup(setup);
        menu->Open();
        ASSERT_NE(menu->m_backdrop, nullptr);
        const CQorvuSurface* s = menu->m_backdrop->GetOwnSurface();
        ASSERT_NE(s, nullptr);
        for (int row : rows) {
            EXPECT_GT(opaqueIn(s, PickStartupLayoutRow(row, 0)), 0) << "layout row " << row;
        }
        menu->Close();
    }
}

// The ruler's face and the rows stand beside the regional map, not over it, and inside the panel.
TEST_F(NewGameRoadTest, TheForcePagesFaceAndRowsStandClearOfTheMap)
{
    CView owner;
    owner.m_flags = ViewFlags::kNewView;
    CStartupSovereignView view;
    view.Create(ovgl::GetRootAllocator(), 1, 0x100, Rect{0, 0, 1280, 800}, &owner);
    ASSERT_NE(view.m_face, nullptr);
    ASSERT_NE(view.m_panel, nullptr);
    const Rect map = GetForceMapRect();
    const Rect panel = view.m_panel->GetRect();
    const Rect face = view.m_face->GetRect();
    EXPECT_GE(face.x, map.x + map.w) << "the face starts right of the map";
    EXPECT_LE(face.x + face.w, panel.x + panel.w);
    EXPECT_GE(face.y, panel.y);
    EXPECT_LE(face.y + face.h, panel.y + panel.h);
    EXPECT_EQ(face.w * 342 / 240, face.h) << "the portrait keeps its proportions";
    EXPECT_GE(face.w, 180) << "still a portrait";
    for (CParamView2* row : view.m_rows) {
        ASSERT_NE(row, nullptr);
        const Rect r = row->GetAbsoluteRect();
        EXPECT_LE(r.x + r.w, map.x) << "a row's value ends before the map";
        EXPECT_GE(r.x, panel.x);
    }
    view.ReleaseSprite();
}

bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// On the small and the medium layouts the placement hub's map reaches down over its first two
// actions: every action stands above whatever part of the map it meets, picture and cities.
TEST_F(NewGameRoadTest, ThePlacementHubsActionsStandAboveItsMapAtEveryLayout)
{
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    struct Case {
        int w, h;
        int met; // actions whose rectangle meets the map's
    };
    for (const Case c : {Case{1280, 720, 2}, Case{1600, 900, 2}, Case{1920, 1200, 0}}) {
        m_display->SetScreenSize(c.w, c.h);
        CNewBushouManageDlg dialog;
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = c.w;
        setup.height = c.h;
        setup.idBase = 4096;
        setup.dialogId = -1;
        dialog.Setup(setup);
        dialog.Open();
        ASSERT_NE(dialog.m_map, nullptr) << c.w << "x" << c.h;
        const Rect map = dialog.m_map->GetAbsoluteRect();
        int met = 0;
        for (int i = 0; i < CNewBushouManageDlg::kActionCount; ++i) {
            const CQorvuStrNarButton* button = dialog.m_buttons[i];
            ASSERT_NE(button, nullptr);
            const Rect r = button->GetAbsoluteRect();
            if (!Overlap(r, map)) {
                continue;
            }
            ++met;
            EXPECT_GT(button->GetPriority(), dialog.m_map->GetPriority()) << c.w << "x" << c.h << " action " << i;
            for (const CQorvuButton& city : dialog.m_map->m_cityButtons) {
                if (Overlap(r, city.GetAbsoluteRect())) {
                    EXPECT_GT(button->GetPriority(), city.GetPriority()) << c.w << "x" << c.h << " action " << i;
                }
            }
            const FieldPoint corner{std::max(r.x, map.x) + 1, std::max(r.y, map.y) + 1};
            EXPECT_EQ(button->IsCovered(corner), 0) << c.w << "x" << c.h << " action " << i;
        }
        EXPECT_EQ(met, c.met) << c.w << "x" << c.h;
        dialog.Close();
    }
}

// The start-up map of the scenario and placement pages draws its own 308 x 400 picture resource,
// with the city shapes lying on its land; picture 118 stays the other map's.
TEST_F(NewGameRoadTest, TheStartupMapShowsItsOwnPictureAndItsCitiesOnItsLand)
{
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    CView owner;
    owner.m_flags = ViewFlags::kNewView;
    for (const int raw : {1, 0}) {
        CStartupMap map;
        StartupMapPlacement placement;
        placement.owner = &owner;
        placement.ownerPriority = 0x100;
        ASSERT_EQ(map.Create(placement, ovgl::GetRootAllocator(), raw), 1) << raw;
        const CQorvuSurface* picture = map.GetMapPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), raw != 0 ? 308 : 320) << raw;
        EXPECT_EQ(picture->Height(), raw != 0 ? 400 : 320) << raw;
        const auto at = [picture](int x, int y) { return picture->Pixels()[y * picture->Pitch() + x]; };
        int land = 0;
        for (int c = 0; c < kCityCount; ++c) {
            const FieldPoint site = GetCitySite(c);
            land += at(site.x, site.y) >> 24 == 0xFF && at(site.x, site.y) != at(2, picture->Height() - 3) ? 1 : 0;
        }
        EXPECT_EQ(land, kCityCount) << "every city's site on land, not the sea of the corner: " << raw;
        map.ReleaseSprite();
    }
}

// The force page over the regional map: the items come back in force-id order with the clicked
// city's force alone selected; the back button (a right click) leaves without a pick.
TEST_F(NewGameRoadTest, TheForcePageReturnsTheClickedCitysForceInForceIdOrder)
{
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    std::vector<PickItem> items;
    for (int f = kForceCount - 1; f >= 0; --f) {
        if (GetForce(f)->IsValid()) {
            items.push_back(PickItem{GetForce(f), 1, 0}); // the highest id first
        }
    }
    ASSERT_GE(items.size(), 3u);
    const CForce* wanted = static_cast<const CForce*>(items[1].object);
    int city = -1;
    for (int c = 0; c < kCityCount && city == -1; ++c) {
        city = GetCity(c)->GetForceIndex() == wanted->GetIndex() ? c : -1;
    }
    ASSERT_NE(city, -1);
    const uint32_t t0 = host::TimeGetTime();
    const FieldPoint site = GetForceMapCityPoint(city);
    ClickAt(site.x, site.y, t0 + 600); // after the fade-in
    const int32_t picked = PickForceOnMap(ovgl::GetRootAllocator(), items.data(), uint32_t(items.size()));
    ASSERT_GE(picked, 0);
    ASSERT_LT(picked, int32_t(items.size()));
    EXPECT_EQ(items[size_t(picked)].object, wanted);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].selected, int32_t(i) == picked ? 1 : 0) << i;
        if (i > 0) {
            EXPECT_LT(static_cast<const CForce*>(items[i - 1].object)->GetIndex(),
                      static_cast<const CForce*>(items[i].object)->GetIndex())
                << "force-id order";
        }
    }

    for (PickItem& item : items) {
        item.selected = 0;
    }
    host::headless::PushMouse(WM_RBUTTONDOWN, 640, 400, 0, host::TimeGetTime() + 600);
    host::headless::PushMouse(WM_RBUTTONUP, 640, 400, 0, host::TimeGetTime() + 602);
    EXPECT_EQ(PickForceOnMap(ovgl::GetRootAllocator(), items.data(), uint32_t(items.size())), -1);
    EXPECT_EQ(FindFirstSelectedItem(uint32_t(items.size()), items.data()), nullptr);
}

int s_placementCity = -1;
int s_scenarioYear = 0;
int s_listPicks = 0, s_mapPicks = 0;

// The pickers of the registration page: every listed officer, and the city of s_placementCity.
// The road's clicks are queued ahead, so the real lists are answered by their rows' marks and
// their buttons' events, once each (a list that closed is passed over): the placement list
// places everyone with its "place" button, then confirms with nothing selected.
bool TakeEveryOfficer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* list = dynamic_cast<CListBase*>(display != nullptr ? display->GetInputRoot() : nullptr);
    if (list == nullptr) {
        return false;
    }
    if (list->m_closed != 0 || list->m_drawer == nullptr || GetModalLoopState().modalEndFlag != 0) {
        return true;
    }
    ++s_listPicks;
    static bool placed = false;
    const bool placing = GetPickExtraConfirmKind() == 1;
    const bool place = placing && !placed;
    placed = placing ? !placed : placed;
    for (uint32_t r = 0; r < list->m_rowCount; ++r) {
        list->m_drawer->SetRowSelected(int(r), !placing || place ? 1 : 0);
    }
    list->UpdateButtons();
    ViewEvent button;
    button.code = kEventClick;
    button.id = place ? kListExtraId : kListDecideId;
    list->OnEvent(button);
    return true;
}

int32_t TakePlacementCity(int32_t, PickItem* items, uint32_t count, int32_t, int32_t, int32_t, uint32_t,
                          ovgl::IMemoryAllocator*)
{
    ++s_mapPicks;
    for (uint32_t i = 0; i < count; ++i) {
        if (items[i].object != nullptr && static_cast<CCity*>(items[i].object)->GetIndex() == s_placementCity) {
            items[i].selected = 1;
            SetPickResult(kPickResultConfirm);
            return int32_t(i);
        }
    }
    SetPickResult(kPickResultCancel);
    return -1;
}

// Officers made in the editor over scenario 0 are registered on the placement page of the new-game
// road, clicked like the rest of it, and serve the chosen force from the first month.
// A page with buttons of its own keeps none of the frame's: the button plate is then left empty, so
// nothing of it stands over the page's lower edge on a low screen.
TEST_F(NewGameRoadTest, TheButtonPlateIsEmptyWithoutButtons)
{
    CStartupBaseDialog dialog;
    BuildStartupDialogParts(dialog);
    ASSERT_NE(dialog.m_buttonPlate, nullptr);
    const auto drawn = [&dialog] {
        Size used{0, 0};
        dialog.m_buttonPlate->GetOwnSurface()->GetUsedExtent(&used);
        return used.w * used.h > 0;
    };
    dialog.SetButtons(0, -1, -1);
    ASSERT_TRUE(drawn()) << "one button's plate";
    dialog.SetButtons(-1, -1, -1);
    EXPECT_FALSE(drawn());
    dialog.SetButtons(0, 0, -1);
    EXPECT_TRUE(drawn());
    dialog.DestroyButtons();
    dialog.DetachSprites();
    dialog.ReleaseSurface();
}

// The road's questions answered yes as they come up. The road's clicks are queued ahead at their
// times, so the answer is given to the question window itself, not queued behind them.
std::vector<std::string> s_questions;

bool AnswerQuestionsYes()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* popup = display != nullptr ? dynamic_cast<CYNWindow*>(display->GetInputRoot()) : nullptr;
    if (popup != nullptr && GetModalLoopState().modalResult == -1 && GetModalLoopState().modalEndFlag == 0) {
        auto* owner = dynamic_cast<const CMesWin*>(popup->m_owner);
        s_questions.push_back(owner != nullptr ? owner->GetShownText() : "");
        ViewEvent yes;
        yes.code = kEventClick;
        yes.id = CYNWindow::kYesId;
        popup->OnEvent(yes);
    }
    return true;
}

class NewOfficerRoadTest : public NewGameRoadTest {
protected:
    void SetUp() override
    {
        NewGameRoadTest::SetUp();
        m_documents = m_root / "docs";
        fs::create_directories(m_documents);
        setenv("QORVU_DOCUMENTS", m_documents.c_str(), 1);
        ASSERT_EQ(CreateUserFolders(), 1);
        ResetScriptedSelection();
        InitSelectionContext();
        GetMakePersonTable()->Reset();
        for (int i = 0; i < 300; ++i) {
            WriteLE32(GetMakePersonTable()->RecordBytes(i), uint32_t(i) | 0x7FFu << 11);
        }
        for (int id = 1000; id < 1300; ++id) {
            GetPerson(id)->SetId(id);
        }
        s_listPicks = s_mapPicks = 0;
        // Scenario 1's start year, of which the new officers' ages are reckoned.
        ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
        s_scenarioYear = GetGameData()->GetYear();
    }
    void TearDown() override
    {
        ResetScriptedSelection();
        unsetenv("QORVU_DOCUMENTS");
        NewGameRoadTest::TearDown();
    }
    static void MakeOfficer(int index, const char* surname, const char* given, int birth)
    {
        CPerson* p = GetPerson(1000 + index);
        p->SetId(1000 + index);
        p->ClearNewOfficer();
        GetMakePersonTable()->GetMakePerson(index)->Clear();
        p->SetSurname(surname);
        p->SetGivenName(given);
        p->SetSex(0);
        p->SetBirthYear(birth);
        p->SetDebutYear(birth + 14);
        p->SetDeathYearField(birth + 70);
    }
    fs::path m_documents;

public:
    // The new-game road from the title with the registration page, the new officers taking part
    // and placed in a city of the third force; the clicks start at delay ms after the title.
    void PlayNewGameRoad(uint32_t t0, uint32_t delay)
    {
        ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
        std::vector<int> forces;
        for (int f = 0; f < kForceCount; ++f) {
            if (GetForce(f)->IsValid()) {
                forces.push_back(f);
            }
        }
        ASSERT_GE(forces.size(), 3u);
        m_expectedForce = forces[2];
        s_placementCity = -1;
        for (int c = 0; c < kCityCount && s_placementCity == -1; ++c) {
            if (GetCity(c) != nullptr && GetCity(c)->GetForceIndex() == m_expectedForce) {
                s_placementCity = c;
            }
        }
        ASSERT_NE(s_placementCity, -1);
        ASSERT_EQ(LoadScenarioIntoWorld(0), 1);

        // The real registration page; its pickers answer at once, its question (serve the city's
        // force) is answered yes.
        s_questions.clear();
        InstallClickingPlayer().clickOther = [] { return TakeEveryOfficer() || AnswerQuestionsYes(); };
        ScriptSelection().map = &TakePlacementCity;

        HeadlessRunScript script;
        script.monthLimit = 1;
        script.onPlayerTurn = &RecordTurn;
        InstallHeadlessRun(script);
        UseTheStartMenus();

        const Rect screen{0, 0, 1280, 800};
        t0 += delay;
        ClickAt(entryCentre(1).x, entryCentre(1).y, t0 + 4000);
        ClickAt(174 + 82, 513 + 58, t0 + 5000); // scenario 1, the first card
        // The registration page on the 1280 x 800 area: actions 164 x 116 from (264, 513), 150
        // apart, clickable once their 250 ms fade has ended.
        const auto actionCentre = [](int action) { return FieldPoint{264 + 150 * action + 82, 513 + 58}; };
        ClickAt(actionCentre(0).x, actionCentre(0).y, t0 + 6500); // take part
        ClickAt(actionCentre(2).x, actionCentre(2).y, t0 + 8000); // place
        const Rect plate = GetStartupFrameRect(1, &screen);
        ClickAt(plate.x + 107 + 38, plate.y + 7 + 28, t0 + 9500); // done
        const FieldPoint site = GetForceMapCityPoint(s_placementCity);
        ClickAt(site.x, site.y, t0 + 11000);
        const Rect confirmation{128, 187, 1024, 425};
        const Rect confirmPlate = GetStartupFrameRect(1, &confirmation);
        ClickAt(confirmPlate.x + 107 + 38, confirmPlate.y + 7 + 28, t0 + 12500); // OK of the confirmation
        ClickAt(entryCentre(5).x, entryCentre(5).y, t0 + 35000);
    }

    // The menu's entries: 256 x 168 from (111, 482) of the 1280 x 800 area, 160 apart.
    static FieldPoint entryCentre(int entry) { return FieldPoint{111 + 160 * entry + 128, 482 + 88}; }

    void ExpectTheNewOfficersServeInTheFirstMonth()
    {
        EXPECT_EQ(s_listPicks, 3) << "the take-part list and the placement's officer list, placing and then confirming";
        EXPECT_EQ(s_mapPicks, 1) << "the placement's city";
        ASSERT_FALSE(s_turns.empty()) << LogText();
        EXPECT_EQ(s_turns.front().scenario, 1);
        EXPECT_EQ(s_turns.front().playerForce, m_expectedForce);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(s_turns.front().newOfficerForce[i], m_expectedForce) << 1000 + i;
            EXPECT_EQ(s_turns.front().newOfficerCity[i], s_placementCity) << 1000 + i;
        }
        EXPECT_EQ(host::headless::PendingInputCount(), 0) << "every click was used";
        EXPECT_EQ(s_questions.size(), 1u) << "the placement asked whether they serve";
    }

    // Two grown officers made over scenario 0, as the officer editor stores them.
    static void MakeTwoOfficers()
    {
        const int year = s_scenarioYear;
        MakeOfficer(0, "霧", "岳", year - 30);
        MakeOfficer(1, "霧", "嵐", year - 25);
        ASSERT_EQ(WriteMakeData(), 1);
    }

    int m_expectedForce = -1;
};

TEST_F(NewOfficerRoadTest, NewOfficersPlacedOnTheRegistrationPageServeTheChosenForceInTheFirstMonth)
{
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    MakeTwoOfficers();
    const uint32_t t0 = host::TimeGetTime();
    ClickAt(640, 400, t0 + 100); // the title
    PlayNewGameRoad(t0, 0);
    EXPECT_EQ(RunGame(), 1);
    ExpectTheNewOfficersServeInTheFirstMonth();
}

int s_editorRuns = 0;

// The officer editor as the start menu opens it: it stores the two officers in MakeData.
void RunEditorMakingTwoOfficers()
{
    ++s_editorRuns;
    NewOfficerRoadTest::MakeTwoOfficers();
}

// The menu's fourth entry opens the officer editor; what is made there takes part in the new game
// begun from the menu it returns to.
TEST_F(NewOfficerRoadTest, OfficersMadeInTheEditorOpenedFromTheStartMenuServeInTheNewGame)
{
    s_editorRuns = 0;
    s_officerEditor = &RunEditorMakingTwoOfficers;
    const uint32_t t0 = host::TimeGetTime();
    ClickAt(640, 400, t0 + 100);                            // the title
    ClickAt(entryCentre(3).x, entryCentre(3).y, t0 + 4000); // the officer editor
    PlayNewGameRoad(t0, 4000);
    EXPECT_EQ(RunGame(), 1);
    EXPECT_EQ(s_editorRuns, 1);
    ExpectTheNewOfficersServeInTheFirstMonth();
}

} // namespace
