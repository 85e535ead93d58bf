// The city screen over the small world: the facility objects and layout, the forecast, the work
// flags, and the road from the map through building, staffing and cancelling a facility.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/tests/map_looks_fixture.h"
#include "blit/surface.h"
#include "game/advisor.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/month_start.h"
#include "game/petitions.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "info/image_list_types.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/resources/resource_pack.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/kenkyuu.h"
#include "strategy/commands/seizou_dialog.h"
#include "strategy/commands/zinzai_dialog.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/facility_forecast.h"
#include "strategy/screen/facility_panel_faces.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/tac_domain_city.h"
#include "strategy/screen/tac_main_base.h"
#include "strategy/tests/default_font.h"
#include "strategy/tests/default_pictures.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/window_stack.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/pull_down.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// A facility slot's fields, to see that a forecast changed none of them.
std::array<int, 5> HouseFields(const CHouse* h)
{
    return {h->GetIndex(), h->GetDesignIndex(), h->GetState(), h->GetMonthsRemaining(), h->GetPostedPersonId()};
}

// The slot's own fields as one value that changes with any of them (each fits its bits).
uint32_t HouseStateValue(const CHouse* h)
{
    return uint32_t(h->GetIndex()) | uint32_t(h->GetDesignIndex()) << 10 | uint32_t(h->GetState() & 0xF) << 18 |
           uint32_t(h->GetMonthsRemaining()) << 22;
}

// A pointer click at p through the headless host, and the frames that deliver it.
void ClickAndStep(FieldPoint p, int frames = 3)
{
    host::headless::PushMouseMove(p.x, p.y);
    host::headless::PushMouseButton(0, true, p.x, p.y);
    host::headless::PushMouseButton(0, false, p.x, p.y);
    for (int i = 0; i < frames; ++i) {
        host::headless::AdvanceClock(1);
        FrameStep();
    }
}

// ---- Objects, layouts and sizes.

struct ObjectCase {
    int design; // -1 empty
    int state;  // 0 building site, 1 finished
    int months; // upgrade months still to run
    int position;
    int slotCount;
    int object;
};

// Design d is of kind d / 5 and level d % 5 + 1 (set up by the fixture below).
constexpr ObjectCase kObjectCases[] = {
    {-1, 1, 0, 2, 4, 80},           // empty slot: the position's first object
    {0, 0, 3, 1, 4, 41},            // a building site whatever its upgrade months
    {4, 1, 2, 0, 4, 22},            // upgrading at level 5 still shows the upgrade: kind 0 gives v 0
    {4, 1, 0, 0, 4, 12},            // level 5, kind 0
    {26, 1, 0, 3, 4, 120 + 2 + 6},  // kind 5 gives v 6 (level 2)
    {39, 1, 0, 3, 4, 120 + 12 + 8}, // kind 7 at level 5 gives v 8
    {10, 1, 0, 5, 4, 200},          // beyond the slot count: the first object
};

void SetUpDesigns()
{
    for (int d = 0; d < kHouseDesignCount; ++d) {
        CHouseDesign* design = GetHouseDesign(d);
        design->SetIndex(d);
        design->SetKind(d / 5);
        design->SetLevel(d % 5 + 1);
        design->SetCost(1000 * (d % 5 + 1));
        const int kind = d / 5;
        design->SetOutputType(kind <= 2 ? kind : (kind == 7 ? 3 : -1));
        design->SetBaseOutput(100 * (d % 5 + 1));
        design->SetAbilityKind(3);
        design->SetSkill(0, -1);
        design->SetSkill(1, -1);
    }
    GetHouseDesign(0)->SetName("市場");
    GetHouseDesign(35)->SetName("楼閣");
}

TEST(CityScreenLayoutTest, FacilityObjectsFollowTheSlotState)
{
    ClearWorld();
    SetUpDesigns();
    for (const ObjectCase& c : kObjectCases) {
        CHouse* h = GetHouse(13);
        h->SetDesign(c.design);
        h->SetState(c.design == -1 ? -1 : c.state);
        h->SetMonthsRemaining(c.months);
        EXPECT_EQ(GetFacilityObjectId(c.position, h, c.slotCount), c.object) << "design " << c.design;
        EXPECT_EQ(GetFacilityIndexOfObject(c.object), c.position);
    }
}

TEST(CityScreenLayoutTest, PictureViewPanelsAndAnchors)
{
    // 1920 x 1080 is wider than 4:3: full width; 1280 x 1024 is taller: full height.
    EXPECT_EQ(CalcCityViewSize(1920, 1080).w, 1920);
    EXPECT_EQ(CalcCityViewSize(1920, 1080).h, 1440);
    EXPECT_EQ(CalcCityPictureSize(48, 1920, 1080).w, 3600);
    EXPECT_EQ(CalcCityPictureSize(48, 1920, 1080).h, 3152);
    EXPECT_EQ(CalcCityViewSize(1280, 1024).w, 1365);
    EXPECT_EQ(CalcCityPictureSize(60, 1280, 1024).w, 2560);
    EXPECT_EQ(CalcCityPictureSize(60, 1280, 1024).h, 2241);
    EXPECT_EQ(CalcCityPictureSize(47, 1280, 1024).w, 1920); // a battle terrain id: the fixed picture

    struct PanelCase {
        int32_t w, h, x, y;
    };
    for (const PanelCase& c :
         {PanelCase{1024, 576, 0, 28}, PanelCase{1280, 720, 24, 30}, PanelCase{1920, 1200, 112, 102}}) {
        const Rect officer = GetOfficerPanelRectFor(c.w, c.h);
        const Rect construction = GetConstructionPanelRectFor(c.w, c.h);
        EXPECT_EQ(officer.x, c.x) << c.w;
        EXPECT_EQ(officer.y, c.y) << c.h;
        EXPECT_EQ(officer.h, 422);
        EXPECT_EQ(construction.h, 400);
        EXPECT_EQ(construction.w, 188);
    }
    EXPECT_EQ(GetCityLayout(0), 2);
    EXPECT_EQ(GetCityLayoutAnchor(0).x, 137);
    EXPECT_EQ(GetCityLayoutAnchor(39).y, 110); // layout 19
    EXPECT_EQ(GetCityLayout(40), -1);
}

TEST(CityScreenLayoutTest, CollectionStopsAtTheCapacity)
{
    ClearWorld();
    BuildSmallWorld();
    int ids[3] = {-7, -7, -7};
    // City 1 has persons 2 and 3 at hand; a table of one keeps the first and writes nothing past it.
    EXPECT_EQ(CollectCityAvailablePersonsUpTo(1, ids, 1, 0, 0), 1);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], -7);
    EXPECT_EQ(CollectCityAvailablePersonsUpTo(1, ids, 3, 0, 0), 2);
}

// ---- The screen over the small world.

class CityScreenTest : public DisplayTest {
protected:
    static constexpr int kCity = 1; // district 0: the player's ruler corps; persons 2 and 3

    void SetUp() override
    {
        DisplayTest::SetUp();
        LoadPictures();
        ClearWorld();
        BuildSmallWorld();
        SetUpDesigns();
        ResetGamePorts();
        ResetCommandExec();
        InstallScriptedUiPort();
        ResetMainScreenTick();
        ResetFacilityCommands();
        ClearFacilityWorkFlags();
        m_heard.emplace(QV_DATA_DIR);
        GetCity(kCity)->SetHouseSlotCount(4);
        GetDistrict(0)->SetGold(10'000);
        MakeDisplay();
        // A posting's report and the notices of stopped work are clicked on, the questions answered
        // by clicks, in the default wording.
        InstallClickingPlayer();
        ASSERT_TRUE(m_messages.Install());
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        DestroyMainScreenWindow(&m_holder);
        m_messages.Uninstall();
        ResetFacilityCommands();
        InstallScriptedUiPort();
        ClearWorld();
        UnloadPictures();
        DisplayTest::TearDown();
    }
    // The screens of most tests need no pictures.
    virtual void LoadPictures() {}
    virtual void UnloadPictures() {}

    CTacDomainCity* OpenCityFromMap(int city)
    {
        EXPECT_TRUE(CreateMainScreenWindow(&m_holder, 0, city, 1));
        CTacMainBase* map = GetMainScreenWindow(&m_holder);
        if (map == nullptr) {
            return nullptr;
        }
        map->ShowControls(1, 1, 1, 1, 1);
        SetMainScreenInputActive(&m_holder, 1);
        ViewEvent click;
        click.code = kEventClick;
        click.id = int32_t(MakeControlId(kForceMapDialogId, city));
        map->OnEvent(click); // the map's own city: the screen asks to be left for it
        MainScreenResult result;
        EXPECT_TRUE(PollMainScreenResult(&m_holder, &result));
        EXPECT_EQ(result.targetCity, city);
        // The game flow replaces the map by the city screen of the picked city.
        EXPECT_TRUE(CreateMainScreenWindow(&m_holder, 1, result.targetCity, 1));
        auto* screen = static_cast<CTacDomainCity*>(GetMainScreenWindow(&m_holder));
        if (screen != nullptr) {
            screen->AttachSprites();
            screen->ShowControls(1, 1, 1, 1, 1);
            SetMainScreenInputActive(&m_holder, 1);
        }
        return screen;
    }

    // The screen of the test city with its first slot a finished market and a window open on it.
    CTacDomainCity* OpenWindowOnFinishedMarket(bool construction)
    {
        CHouse* market = GetHouse(kCity * kHouseSlotsPerCity + 0);
        market->SetDesign(0);
        market->SetState(1);
        CTacDomainCity* screen = OpenCityFromMap(kCity);
        if (screen != nullptr && construction) {
            screen->OpenConstructionWindow(market);
        } else if (screen != nullptr) {
            screen->OpenOfficerWindow(market);
        }
        return screen;
    }

    static void Send(CView* view, int32_t code, int dialog, int index)
    {
        ViewEvent event;
        event.code = code;
        event.id = int32_t(MakeControlId(dialog, index));
        view->OnEvent(event);
    }

    // The design list's events: an enter names the card, a click the button that shows it.
    static void SendToCard(CTacKensetsuWin& win, int32_t code, int card)
    {
        CHouseDesignImageListCtrl* list = win.GetDesignList();
        ASSERT_NE(list, nullptr);
        ViewEvent event;
        event.code = code;
        event.id = kImageListButtonId + card;
        if (code == kEventClick) {
            int button = -1;
            for (int i = 0; i < list->m_buttonCount && button < 0; ++i) {
                if (list->GetButton(i) != nullptr && list->GetButton(i)->IsVisible() && list->ItemOfButton(i) == card) {
                    button = i;
                }
            }
            ASSERT_GE(button, 0) << "no button shows card " << card;
            event.id = kImageListButtonId + button;
        }
        win.OnEvent(event);
    }

    // A click on the officer list's card of item: the card's button toggles it, and the window
    // hears the click through the list.
    static void ClickOfficerCard(CTacHaizokuWin& win, int item)
    {
        CPersonImageListCtrl* list = win.GetCandidateList();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->m_buttonCount; ++i) {
            CImageListBtn* button = list->GetButton(i);
            if (button != nullptr && button->IsVisible() && list->ItemOfButton(i) == item) {
                ViewEvent event;
                event.code = kEventClick;
                event.id = kImageListButtonId + i;
                DispatchViewEvent(button, event);
                return;
            }
        }
        FAIL() << "no button shows card " << item;
    }

    // Every facility slot and every corps' gold, as bytes, to see that nothing else changed.
    static std::vector<uint32_t> Snapshot()
    {
        std::vector<uint32_t> words;
        for (int i = 0; i < kHouseCount; ++i) {
            const CHouse* h = GetHouse(i);
            words.push_back(HouseStateValue(h));
            words.push_back(uint32_t(h->GetPostedPersonId()));
        }
        for (int d = 0; d < 4; ++d) {
            words.push_back(uint32_t(GetDistrict(d)->GetGold()));
        }
        return words;
    }

    static std::vector<int> Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        std::vector<int> out;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                out.push_back(int(i));
            }
        }
        return out;
    }

    ScopedMapLooks m_looks; // the city picture's and lots' sprites, as the engine installs them
    MainScreenHolder m_holder;
    BuiltOutcomeMessages m_messages;
    std::optional<CHeardSounds> m_heard;
};

TEST_F(CityScreenTest, OpensFromTheMapWithAButtonPerSlot)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsCityScreen());
    EXPECT_EQ(screen->IsCreated(), 1);
    EXPECT_EQ(screen->GetSlotCount(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(screen->GetFacilityButton(i), nullptr) << i;
        EXPECT_TRUE(screen->GetFacilityButton(i)->IsVisible()) << i;
        EXPECT_EQ(screen->GetLabels().GetPanelType(i), kPanelEmptyOrSite) << i;
        EXPECT_TRUE(screen->GetLabels().GetLabelSprite(i).IsVisible()) << i;
    }
    EXPECT_EQ(screen->GetFacilityButton(4), nullptr);
    // A second creation on a created screen changes nothing.
    EXPECT_EQ(screen->Create(kCity, 1, GetStrategyScreenArena()), 1);
    EXPECT_EQ(screen->GetSlotCount(), 4);
    // The main-map command asks to be left for the map.
    Send(screen, kEventClick, kMainCommandDialogId, 5);
    EXPECT_EQ(screen->m_leaveRequested, 1);
}

TEST_F(CityScreenTest, TheTalkButtonStandsOnTheScreen)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_buttons[32], nullptr);
    screen->Tick();
    const Rect r = screen->m_buttons[32]->GetAbsoluteRect();
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.w, GetDisplayManager()->GetScreenWidth());
    EXPECT_LE(r.y + r.h, GetDisplayManager()->GetScreenHeight());
}

TEST_F(CityScreenTest, TheTalkGivesWayToTheAdvisorsCounselWhenPetitionsWait)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    ResetCityTalkCounters();
    Send(screen, kEventClick, kMainCommandDialogId, 32);
    EXPECT_EQ(GetCityTalkCounter(kCity), 1) << "a plain talk";
    SetParam(442, 2);
    ClearOfferedPetitions();
    AddOfferedPetition(20);
    ASSERT_EQ(CanSubmitPetition(GetForce(fixture::kPlayerForce), GetCity(kCity)), 1);
    Send(screen, kEventClick, kMainCommandDialogId, 32);
    EXPECT_EQ(GetCityTalkCounter(kCity), 1) << "the counsel ran in the talk's place";
}

TEST_F(CityScreenTest, TheEndOfTurnQuestionNamesTheCitiesWithIdleFacilities)
{
    CCity* named = nullptr;
    int counted = -1;
    EXPECT_EQ(PickEndTurnQuestion(&named, &counted), 10224);
    EXPECT_EQ(named, GetCity(0)) << "none counts: the ruler's city";
    EXPECT_EQ(counted, 0);
    GetHouse(kCity * kHouseSlotsPerCity)->SetDesign(15); // a workshop is commanded elsewhere
    GetHouse(kCity * kHouseSlotsPerCity)->SetState(1);
    EXPECT_EQ(PickEndTurnQuestion(&named, &counted), 10224);
    GetHouse(kCity * kHouseSlotsPerCity + 1)->SetDesign(0);
    GetHouse(kCity * kHouseSlotsPerCity + 1)->SetState(1);
    EXPECT_EQ(PickEndTurnQuestion(&named, &counted), 10223);
    EXPECT_EQ(named, GetCity(kCity));
    GetCity(0)->SetHouseSlotCount(2);
    GetHouse(0)->SetDesign(0);
    GetHouse(0)->SetState(0); // still being built
    EXPECT_EQ(PickEndTurnQuestion(&named, &counted), 10223);
    GetHouse(0)->SetState(1);
    EXPECT_EQ(PickEndTurnQuestion(&named, &counted), 10222);
    EXPECT_EQ(named, GetCity(0)) << "the ruler's city is named first";
    EXPECT_EQ(counted, 2);
    GetForce(fixture::kPlayerForce)->SetRuler(-1);
    EXPECT_EQ(PickEndTurnQuestion(&named, &counted), 0) << "no ruler: no question";
}

TEST_F(CityScreenTest, APointerClickOnAFacilityOpensItsSubMenu)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    const Rect r = screen->GetFacilityButton(1)->GetAbsoluteRect();
    const FieldPoint centre{r.x + r.w / 2, r.y + r.h / 2};
    auto clickCentre = [&] { ClickAndStep(centre); };
    // This world has no pictures: the face is clear, and a button takes the pointer only where its
    // face is drawn.
    clickCentre();
    EXPECT_EQ(screen->m_openSubMenu, -1);
    CQorvuSurface* sheet = screen->GetLabels().GetPanelSheet(1);
    ASSERT_NE(sheet, nullptr);
    sheet->FillRect(Rect{0, 0, sheet->Width(), sheet->Height()}, 0, 0xFF806040u);
    clickCentre();
    EXPECT_EQ(screen->m_openSubMenu, 4);
    EXPECT_EQ(screen->GetSubMenuFacility(), screen->GetFacility(1));
}

TEST_F(CityScreenTest, TheHoveredFacilityButtonIsLitUntilThePointerLeaves)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    auto tints = [&] {
        std::vector<uint32_t> out;
        for (int i = 0; i < screen->GetSlotCount(); ++i) {
            out.push_back(screen->GetFacilityButton(i)->m_sprite->m_desc.tint);
        }
        return out;
    };
    Send(screen, kEventMouseEnter, kMainCommandDialogId, kFacilityButtonFirstIndex + 2);
    EXPECT_EQ(screen->GetLabels().m_hovered, 2);
    EXPECT_EQ(screen->GetFacilityUnderPoint(FieldPoint{-100, -100}), 2) << "the button wins over the picture";
    screen->Tick();
    EXPECT_EQ(tints(), (std::vector<uint32_t>{0x40404040, 0x40404040, 0x40808040, 0x40404040}));
    Send(screen, kEventMouseLeave, kMainCommandDialogId, kFacilityButtonFirstIndex + 2);
    EXPECT_EQ(screen->GetLabels().m_hovered, -1);
    EXPECT_EQ(screen->GetFacilityUnderPoint(FieldPoint{-100, -100}), -1);
    screen->Tick();
    EXPECT_EQ(tints(), std::vector<uint32_t>(4, 0x40404040));
    // A release where no building stands does nothing to the facilities.
    const int before = screen->m_openSubMenu;
    InputMessage release;
    release.x = -100;
    release.y = -100;
    screen->OnLButtonUp(release);
    EXPECT_EQ(screen->m_openSubMenu, before);
}

TEST_F(CityScreenTest, BuildsAFacilitySeesTheForecastAndCancelsTheSite)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    CHouse* slot = screen->GetFacility(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->GetIndex(), kCity * kHouseSlotsPerCity);

    // A click on the facility opens sub-menu 4 with its three commands.
    Send(screen, kEventClick, kMainCommandDialogId, kFacilityButtonFirstIndex + 0);
    EXPECT_EQ(screen->m_openSubMenu, 4);
    EXPECT_EQ(screen->GetSubMenuFacility(), slot);
    EXPECT_TRUE(screen->GetButton(30)->IsVisible());
    EXPECT_FALSE(screen->GetButton(29)->HasFlags(ViewFlags::kEnabled)); // an empty slot has nobody to post
    const std::vector<uint32_t> before = Snapshot();

    Send(screen, kEventClick, kMainCommandDialogId, 30);
    ASSERT_EQ(screen->m_windowMode, 2);
    CTacKensetsuWin& win = screen->m_constructionWindow;
    EXPECT_EQ(win.IsRunning(), 1);
    EXPECT_EQ(win.GetCardDesign(0), 0); // kinds in card order 0, 1, 2, 7, 4, 3, 6, 5
    EXPECT_EQ(win.GetCardDesign(3), 35);
    EXPECT_EQ(win.GetCardDesign(7), 25);
    EXPECT_TRUE(win.IsCardEnabled(0));

    // Hovering the gold card forecasts it; the slot's record stays as it was.
    SendToCard(win, kEventMouseEnter, 0);
    EXPECT_EQ(win.GetPanelDesign(), 0);
    const FacilityForecast gold = CalcFacilityForecast(slot, GetCity(kCity), 0);
    const FacilityForecast empty = CalcFacilityForecast(slot, GetCity(kCity), -1);
    EXPECT_EQ(gold.output[0], empty.output[0] + CalcDesignYield(GetCity(kCity), GetHouseDesign(0), 0));
    EXPECT_EQ(gold.output[1], empty.output[1]);
    EXPECT_TRUE(slot->IsEmpty());
    EXPECT_TRUE(Changed(before, Snapshot()).empty()) << "the forecast wrote into the world";

    // Choosing it builds it: the slot becomes a building site and the corps pays.
    const int cost = CHouseDesign::GetBuildCost(GetForce(0), GetHouseDesign(0));
    SendToCard(win, kEventClick, 0);
    EXPECT_EQ(win.IsRunning(), 0);
    screen->Tick();
    EXPECT_EQ(screen->m_windowMode, 2); // an apply keeps the window open
    EXPECT_EQ(win.IsRunning(), 1);
    EXPECT_EQ(slot->GetDesignIndex(), 0);
    EXPECT_EQ(slot->GetState(), 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 10'000 - cost);
    // Exactly the slot's word and the corps' gold changed.
    const std::vector<int> built = Changed(before, Snapshot());
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0], 2 * slot->GetIndex());
    EXPECT_EQ(built[1], 2 * kHouseCount + 0);
    // The building site's face.
    EXPECT_EQ(screen->GetLabels().GetPanelType(0), kPanelEmptyOrSite);
    EXPECT_FALSE(win.IsCardEnabled(0)); // its own kind while under construction
    ASSERT_NE(win.GetControl(CTacKensetsuWin::kCancelConstruction), nullptr);
    EXPECT_TRUE(win.GetControl(CTacKensetsuWin::kCancelConstruction)->IsVisible());
    EXPECT_FALSE(win.GetControl(CTacKensetsuWin::kUpgrade)->IsVisible());

    // Declining the cancel question leaves the site; accepting refunds and empties it.
    ClickingPlayer& player = GetClickingPlayer();
    player.answers = {false, true};
    Send(&win, kEventClick, kCityWindowDialogId, CTacKensetsuWin::kCancelConstruction);
    screen->Tick();
    EXPECT_EQ(slot->GetDesignIndex(), 0);
    Send(&win, kEventClick, kCityWindowDialogId, CTacKensetsuWin::kCancelConstruction);
    screen->Tick();
    const std::string refund = CCommandMessage(10215).Number(0, cost).GetText();
    EXPECT_EQ(player.questions, (std::vector<std::string>{refund, refund})) << "the cost is named";
    EXPECT_TRUE(slot->IsEmpty());
    EXPECT_EQ(GetDistrict(0)->GetGold(), 10'000);
    EXPECT_TRUE(Changed(before, Snapshot()).empty()) << "the cancel left something behind";

    // Closing the window gives the screen its controls back.
    Send(&win, kEventClick, kCityWindowDialogId, CTacKensetsuWin::kClose);
    screen->Tick();
    EXPECT_EQ(screen->m_windowMode, 0);
    EXPECT_EQ(screen->GetWindowFacility(), nullptr);
}

TEST_F(CityScreenTest, ReplacingAFinishedFacilityAsksAndASiteOfAnotherKindGoesWithoutAQuestion)
{
    CHouse* finished = GetHouse(kCity * kHouseSlotsPerCity + 1);
    finished->SetDesign(5); // a food facility, finished
    finished->SetState(1);
    CHouse* site = GetHouse(kCity * kHouseSlotsPerCity + 2);
    site->SetDesign(10); // a recruit facility under construction
    site->SetState(0);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);

    screen->RequestConstruction(finished);
    CTacKensetsuWin& win = screen->m_constructionWindow;
    ClickingPlayer& player = GetClickingPlayer();
    player.answers = {false};
    SendToCard(win, kEventClick, 0); // gold over the food facility: asks 10384
    screen->Tick();
    const std::string replace =
        CCommandMessage(10384).Text(0, finished->GetName()).Text(1, GetHouseDesign(0)->GetName()).GetText();
    EXPECT_EQ(player.questions, std::vector<std::string>{replace}) << "the old and the new facility named";
    EXPECT_EQ(finished->GetDesignIndex(), 5);
    // The finished facility's own kind does nothing.
    EXPECT_FALSE(win.IsCardEnabled(1));
    // Yes pulls it down for a gold site.
    player.answers = {true};
    SendToCard(win, kEventClick, 0);
    screen->Tick();
    EXPECT_EQ(player.questions, (std::vector<std::string>{replace, replace}));
    EXPECT_EQ(finished->GetDesignIndex(), 0);
    EXPECT_EQ(finished->GetState(), 0) << "a building site";

    // The window moves to the site; building gold there cancels the site without a question.
    player.questions.clear();
    screen->RequestConstruction(site);
    EXPECT_EQ(win.GetFacility(), site);
    const int gold = GetDistrict(0)->GetGold();
    SendToCard(win, kEventClick, 0);
    screen->Tick();
    EXPECT_TRUE(player.questions.empty());
    EXPECT_EQ(site->GetDesignIndex(), 0);
    EXPECT_EQ(site->GetState(), 0);
    const int refund = CHouseDesign::GetBuildCost(GetForce(0), GetHouseDesign(10));
    const int cost = CHouseDesign::GetBuildCost(GetForce(0), GetHouseDesign(0));
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold + refund - cost);
}

// Calling off an upgrade names what comes back: no keeps it running, yes stops it and refunds.
TEST_F(CityScreenTest, CallingOffAnUpgradeAsksWithItsRefund)
{
    CHouse* market = GetHouse(kCity * kHouseSlotsPerCity);
    market->SetDesign(0);
    market->SetState(1);
    market->SetMonthsRemaining(3);
    const int refund = market->GetUpgradeCost();
    ASSERT_GT(refund, 0);
    const std::string question = CCommandMessage(10387).Number(0, refund).GetText();
    ClickingPlayer& player = GetClickingPlayer();
    player.answers = {false, true};
    EXPECT_EQ(CancelHouseUpgrade(market), 0);
    EXPECT_EQ(market->GetMonthsRemaining(), 3);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 10'000);
    EXPECT_EQ(CancelHouseUpgrade(market), 1);
    EXPECT_EQ(market->GetMonthsRemaining(), 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 10'000 + refund);
    EXPECT_EQ(player.questions, (std::vector<std::string>{question, question}));
    EXPECT_EQ(CancelHouseUpgrade(market), 0) << "nothing left to call off, nothing asked";
    EXPECT_EQ(player.questions.size(), 2u);
}

TEST_F(CityScreenTest, WorkshopAndTalentOfficeOpenTheirOwnCommandsAndStayOpenWhilePostingWhenTheyCanStart)
{
    // Slot 0 a market to post officers at, 1 a workshop (kind 3), 2 a talent office (kind 6).
    const int designs[3] = {0, 15, 30};
    for (int i = 0; i < 3; ++i) {
        CHouse* h = GetHouse(kCity * kHouseSlotsPerCity + i);
        h->SetDesign(designs[i]);
        h->SetState(1);
    }
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    const int workshopSlot = kCity * kHouseSlotsPerCity + 1;
    const bool talent = CheckZinzaiAvailable(kCity) != 0;
    EXPECT_TRUE(screen->GetFacilityButton(1)->HasFlags(ViewFlags::kEnabled)) << "outside posting: always";
    EXPECT_EQ(screen->GetFacilityButton(2)->HasFlags(ViewFlags::kEnabled), talent) << "only while a search can start";
    Send(screen, kEventClick, kMainCommandDialogId, kFacilityButtonFirstIndex + 0);
    Send(screen, kEventClick, kMainCommandDialogId, 29);
    ASSERT_EQ(screen->m_windowMode, 1);
    EXPECT_EQ(screen->GetFacilityButton(1)->HasFlags(ViewFlags::kEnabled), CheckSeizouAvailable(workshopSlot) != 0)
        << "while posting: only when a manufacture could start";
    EXPECT_EQ(screen->GetFacilityButton(2)->HasFlags(ViewFlags::kEnabled), talent);
}

// Using a research facility while the officer window is open on another: the window is finished
// before the research dialog comes up, with the commands away.
TEST_F(CityScreenTest, TheResearchDialogOpensOnlyAfterTheOfficerWindowIsFinished)
{
    // Two research facilities (kind 5), nobody posted at them.
    CHouse* school = GetHouse(kCity * kHouseSlotsPerCity + 1);
    for (int slot : {1, 2}) {
        GetHouse(kCity * kHouseSlotsPerCity + slot)->SetDesign(25);
        GetHouse(kCity * kHouseSlotsPerCity + slot)->SetState(1);
    }
    GetCity(kCity)->SetHouseSlotCount(4);
    GetForce(fixture::kPlayerForce)->SetTechnologyLevel(2, 0);
    GetForce(fixture::kPlayerForce)->SetTechnologyCap(2, 3);
    GetDistrict(0)->SetGold(100'000);
    // A technology anyone can study.
    CRecordView(GetTechnologyTable()->RecordBytes(2)).SetWord(1, 1);
    GetTechnologyTable()->GetTechnology(2)->SetRequiredHeika(-1);
    GetTechnologyTable()->GetTechnology(2)->SetRequirementAbility(0, 2);
    CTacDomainCity* screen = OpenWindowOnFinishedMarket(false);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->m_windowMode, 1);
    if (CheckKenkyuuAvailable(kCity, 0) == 0) {
        GTEST_SKIP() << "the fixture's city has nothing to research";
    }
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    static CTacDomainCity* s_screen = nullptr;
    static std::vector<int> s_seen;
    s_screen = screen;
    s_seen.clear();
    ScriptedUi().onPushDialog = [](int) {
        if (!s_seen.empty()) {
            return;
        }
        s_seen.push_back(s_screen->m_windowMode);
        s_seen.push_back(s_screen->m_buttons[17] != nullptr && s_screen->m_buttons[17]->IsVisible() ? 1 : 0);
        // Backs out of the dialog.
        const uint32_t t = host::TimeGetTime();
        host::headless::PushMouse(WM_RBUTTONDOWN, 20, 20, 0, t + 50);
        host::headless::PushMouse(WM_RBUTTONUP, 20, 20, 0, t + 52);
    };
    screen->UseFacility(school);
    ScriptedUi().onPushDialog = nullptr;
    // The window mode and the commands shown while the dialog is up.
    EXPECT_EQ(s_seen, (std::vector<int>{0, 0}));
    EXPECT_EQ(screen->m_windowMode, 0);
    s_screen = nullptr;
}

TEST_F(CityScreenTest, AssignsAnOfficerAndTakesHimOffAgain)
{
    CHouse* market = GetHouse(kCity * kHouseSlotsPerCity + 0);
    market->SetDesign(0);
    market->SetState(1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);

    Send(screen, kEventClick, kMainCommandDialogId, kFacilityButtonFirstIndex + 0);
    ASSERT_TRUE(screen->GetButton(29)->HasFlags(ViewFlags::kEnabled));
    Send(screen, kEventClick, kMainCommandDialogId, 29);
    ASSERT_EQ(screen->m_windowMode, 1);
    CTacHaizokuWin& win = screen->m_officerWindow;
    ASSERT_EQ(win.GetCandidateCount(), 2);
    EXPECT_EQ(win.m_postedOfficer, -1);

    const int first = win.GetCandidateId(0);
    ClickOfficerCard(win, 0);
    EXPECT_EQ(win.IsRunning(), 0);
    EXPECT_EQ(win.m_chosenOfficer, first);
    screen->Tick();
    EXPECT_EQ(market->GetPostedPersonId(), first);
    ASSERT_NE(market->GetPostedActionUnit(), nullptr);
    EXPECT_EQ(win.IsRunning(), 1); // reloaded, still open
    EXPECT_EQ(win.m_postedOfficer, first);
    EXPECT_TRUE(win.IsItemSelected(0));
    // The posted officer turns the facility's face busy.
    EXPECT_EQ(screen->GetLabels().GetPanelType(0), kPanelBusy);

    // The posted officer's selected card again: the post is vacated.
    ClickOfficerCard(win, 0);
    EXPECT_EQ(win.m_chosenOfficer, first);
    screen->Tick();
    EXPECT_EQ(market->GetPostedPersonId(), -1);
    EXPECT_EQ(GetPerson(first)->GetActionUnit(), nullptr);
    EXPECT_EQ(screen->GetLabels().GetPanelType(0), kPanelIdleOther);

    // Right click ends the wait without applying; the screen closes the window.
    win.OnRButtonUp(InputMessage{});
    screen->Tick();
    EXPECT_EQ(screen->m_windowMode, 0);
}

// Both windows dim what lies behind them through the top layer's screen effect, one begin and one
// end each, whichever window asks.
TEST_F(CityScreenTest, TheCityWindowsDimTheScreenBehindThemAndGiveItBack)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    screen->OpenConstructionWindow(screen->GetFacility(0));
    ASSERT_EQ(screen->m_windowMode, 2);
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0);
    ASSERT_EQ(dim.m_nesting, 0);
    CTacFacilityWin& win = screen->m_constructionWindow;
    win.DimBackground();
    EXPECT_EQ(dim.m_nesting, 1);
    EXPECT_EQ(dim.m_targetLevel, 178);
    EXPECT_EQ(dim.m_duration, 1000u);
    EXPECT_EQ(dim.m_kind, 0);
    EXPECT_EQ(dim.m_priority, kCityWindowPriority - 1) << "under the window, over the city";
    screen->m_officerWindow.DimBackground(); // nested: only counts
    EXPECT_EQ(dim.m_nesting, 2);
    screen->m_officerWindow.UndimBackground();
    win.UndimBackground();
    EXPECT_EQ(dim.m_nesting, 0);
    EXPECT_EQ(dim.m_targetLevel, 0) << "the return has begun";
    EXPECT_EQ(dim.m_duration, 1000u);
}

// Moving over the upgrade button shows the next level's card above it, moved right of the panel
// at the left edge where it would lie over it; leaving the button takes the card away.
TEST_F(CityScreenTest, TheUpgradeButtonShowsTheNextLevelsCardClearOfThePanel)
{
    CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
    struct BalloonGone {
        ~BalloonGone() { FreeBalloonTooltip(GetBalloonHolder()); }
    } gone;
    CBalloonInfo* balloon = GetBalloonTooltip();
    ASSERT_NE(balloon, nullptr);
    CTacDomainCity* screen = OpenWindowOnFinishedMarket(true);
    ASSERT_NE(screen, nullptr);
    CTacKensetsuWin& win = screen->m_constructionWindow;
    CQorvuButton* upgrade = win.GetControl(CTacKensetsuWin::kUpgrade);
    ASSERT_NE(upgrade, nullptr);
    ASSERT_TRUE(upgrade->IsVisible());
    Send(&win, kEventMouseMove, kCityWindowDialogId, CTacKensetsuWin::kUpgrade);
    EXPECT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->m_kind, 18);
    EXPECT_EQ(balloon->m_data[0], GetHouseDesign(1)) << "the market's second level";
    EXPECT_EQ(balloon->m_data[1], GetCity(kCity));
    const Rect button = upgrade->GetAbsoluteRect();
    const Rect& panel = win.GetPanelRect();
    const Size size = balloon->GetSize();
    const bool overPanel =
        button.y - size.h < panel.y + panel.h && button.x + (button.w - size.w) / 2 < panel.x + panel.w;
    EXPECT_EQ(balloon->m_anchor.x, overPanel ? panel.x + panel.w - (button.w - size.w) / 2 : button.x);
    EXPECT_EQ(balloon->m_anchor.y, button.y);
    Send(&win, kEventMouseLeave, kCityWindowDialogId, CTacKensetsuWin::kUpgrade);
    EXPECT_FALSE(balloon->IsVisible());
}

TEST_F(CityScreenTest, RetargetingTheOfficerWindowDropsTheLastFacilitysCandidates)
{
    CHouse* a = GetHouse(kCity * kHouseSlotsPerCity + 0);
    a->SetDesign(0);
    a->SetState(1);
    CHouse* b = GetHouse(kCity * kHouseSlotsPerCity + 1);
    b->SetDesign(5);
    b->SetState(1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    screen->OpenOfficerWindow(a);
    CTacHaizokuWin& win = screen->m_officerWindow;
    ASSERT_EQ(win.GetCandidateCount(), 2);
    // Person 3 leaves the city's hand (an army): the next facility's list no longer has him.
    GetPerson(3)->SetLocationArmy(0);
    screen->OpenOfficerWindow(b);
    EXPECT_EQ(win.GetFacility(), b);
    EXPECT_EQ(win.GetCandidateCount(), 1);
    EXPECT_EQ(win.GetCandidateId(0), 2);
    EXPECT_EQ(win.GetCandidateId(1), -1);
    ASSERT_NE(win.GetCandidateList(), nullptr);
    EXPECT_EQ(win.GetCandidateList()->m_itemCount, 1) << "the list shows no card of the last facility";
    ASSERT_NE(win.GetSortPullDown(), nullptr);
    EXPECT_STREQ(win.GetSortPullDown()->m_caption, "関連") << "the order is the facility's own again";
}

TEST_F(CityScreenTest, ForecastOfAFameFacilityReadsTheDesignWithoutWritingIt)
{
    SetParam(387, 15);
    CHouse* hall = GetHouse(kCity * kHouseSlotsPerCity + 0);
    hall->SetDesign(35); // kind 7, level 1, staffed
    hall->SetState(1);
    hall->SetPostedPersonId(2);
    const int fame = GetForce(0)->GetFame();
    const auto before = HouseFields(hall);
    // Level 3 of the same kind: two more levels of fame; an empty slot: the level-1 fame goes.
    EXPECT_EQ(CalcFacilityForecast(hall, GetCity(kCity), 37).fame, fame + 2 * 15);
    EXPECT_EQ(CalcFacilityForecast(hall, GetCity(kCity), -1).fame, fame - 15);
    EXPECT_EQ(HouseFields(hall), before);
    // The officer panel: staffed, the fame the facility holds is its level times the parameter.
    const OfficerYield staffed = CalcOfficerYield(hall, GetPerson(2));
    EXPECT_EQ(staffed.heldFame, 15);
    EXPECT_EQ(CalcOfficerYield(hall, nullptr).heldFame, -1);
}

// Where a label's ink lies across its row on the construction panel: the first and last columns
// (relative to the panel) where some pixel differs from the panel drawn without any text.
struct InkSpan {
    int left = -1, right = -1;
};

InkSpan InkAcross(const CQorvuSurface& drawn, const std::vector<uint32_t>& bare, const Rect& panel, int y, int h,
                  int x0, int x1)
{
    InkSpan span;
    for (int x = x0; x < x1; ++x) {
        for (int row = y; row < y + h; ++row) {
            const size_t at = size_t(panel.y + row) * drawn.Pitch() + size_t(panel.x + x);
            if (drawn.Pixels()[at] != bare[at]) {
                span.left = span.left < 0 ? x : span.left;
                span.right = x;
                break;
            }
        }
    }
    return span;
}

TEST_F(CityScreenTest, TheConstructionPanelsLabelsStartAtTheirLeftEdgeOrAreCentredAsEachRowSays)
{
    MakeDisplay(1280, 720); // the panel at (24, 30): all of it on the screen
    InstallClickingPlayer();
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    Send(screen, kEventClick, kMainCommandDialogId, kFacilityButtonFirstIndex + 0);
    Send(screen, kEventClick, kMainCommandDialogId, 30);
    ASSERT_EQ(screen->m_windowMode, 2);
    CTacKensetsuWin& win = screen->m_constructionWindow;
    const CQorvuSurface* surface = win.GetPanelSurface();
    ASSERT_NE(surface, nullptr);
    const Rect& p = win.GetPanelRect();
    ASSERT_EQ(p.x, 24);
    ASSERT_EQ(p.y, 30);
    // Without a font the texts leave no pixels: the bare panel.
    SendToCard(win, kEventMouseEnter, 1);
    SendToCard(win, kEventMouseEnter, 0);
    const std::vector<uint32_t> bare(surface->Pixels(),
                                     surface->Pixels() + size_t(surface->Pitch()) * surface->Height());
    const DefaultFont font;
    ASSERT_TRUE(font.Loaded()) << "build the data set first";
    SendToCard(win, kEventMouseEnter, 1);
    SendToCard(win, kEventMouseEnter, 0);

    struct LabelRow {
        int y, x, w;
        bool centred;
        const char* label;
    };
    constexpr LabelRow kRows[] = {
        {139, 11, 40, true, "名声"},     {164, 11, 40, false, "金"},    {189, 11, 40, false, "兵糧"},
        {214, 11, 40, false, "兵力"},    {284, 11, 80, true, "名声"},   {309, 11, 80, true, "金収入"},
        {334, 11, 80, true, "兵糧収入"}, {359, 11, 80, true, "募兵量"},
    };
    for (const LabelRow& row : kRows) {
        // The label's own rectangle and the gap before the value's (which starts at 92).
        const InkSpan ink = InkAcross(*surface, bare, p, row.y, 20, 0, 92);
        ASSERT_GE(ink.left, 0) << row.label << " at " << row.y << " left no ink";
        if (row.centred) {
            const int middle = (ink.left + ink.right + 1) / 2;
            EXPECT_NEAR(middle, row.x + row.w / 2, 3) << row.label << " at " << row.y << " is not centred";
        } else {
            EXPECT_NEAR(ink.left, row.x, 3) << row.label << " at " << row.y << " does not start at the left edge";
        }
    }
}

TEST_F(CityScreenTest, AFinishedConstructionGivesOneEffectAndOneSound)
{
    CHouse* site = GetHouse(kCity * kHouseSlotsPerCity + 0);
    site->SetDesign(0);
    site->SetState(0);
    RecordFacilityWorkFlags();
    EXPECT_EQ(GetFacilityWorkFlag(site->GetIndex()), 1);
    site->MarkBuilt();
    GetGameData()->SetElapsedMonths(3); // above the city's month stamp (0)
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    m_heard->Clear();
    screen->OnTick();
    screen->OnTick();
    EXPECT_EQ(screen->GetCompletionCount(), 1);
    const std::vector<int> sounds = m_heard->Cues();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 27), 1);
    EXPECT_EQ(GetFacilityWorkFlag(site->GetIndex()), 0);
}

TEST_F(CityScreenTest, NoCompletionBeforeTheMonthStampOrOutsideThePlayersCorps)
{
    CHouse* site = GetHouse(kCity * kHouseSlotsPerCity + 0);
    site->SetDesign(0);
    site->SetState(0);
    RecordFacilityWorkFlags();
    site->MarkBuilt();
    GetGameData()->SetElapsedMonths(0); // not above the stamp
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    screen->OnTick();
    EXPECT_EQ(screen->GetCompletionCount(), 0);
    EXPECT_EQ(GetFacilityWorkFlag(site->GetIndex()), 0); // written afresh all the same
}

// ---- The screen over the default data's city picture, its lots and its edge strips.

constexpr int kPictureArenas[] = {0, 1, 2, 3, 8, 10};
constexpr size_t kPictureArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20, 16u << 20, 16u << 20};

class CityPictureTest : public CityScreenTest {
protected:
    void SetUp() override
    {
        CityScreenTest::SetUp();
        for (size_t i = 0; i < std::size(kPictureArenas); ++i) {
            m_blocks[i].assign(kPictureArenaSizes[i], 0);
            ovgl::GetMemoryArena(kPictureArenas[i])->Initialize(m_blocks[i].data(), kPictureArenaSizes[i], 4, 4, 16);
        }
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1920, 1440}, Size{64, 64}), 1);
        m_objects = std::make_unique<CBtlObjManager>();
        InstallBtlObjManager(m_objects.get());
    }
    void TearDown() override
    {
        DestroyMainScreenWindow(&m_holder);
        InstallBtlObjManager(nullptr);
        m_objects.reset();
        ResetFaceCache();
        ResetImageSetCache();
        DestroySharedDecodeSurfaces();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        CityScreenTest::TearDown();
        for (size_t i = 0; i < std::size(kPictureArenas); ++i) {
            ovgl::GetMemoryArena(kPictureArenas[i])->DetachBlock();
        }
    }

    // A screen point where the lot's building is drawn (not clear), or {-1, -1}.
    static FieldPoint DrawnPointOf(int object)
    {
        const BattlePoint at = GetMapObjectPos(object);
        const CQorvuSprite* sprite = GetBtlObjManager()->m_recordSprites[object];
        const CQorvuSurface* picture = sprite != nullptr ? sprite->m_desc.source : nullptr;
        for (int y = 0; picture != nullptr && y < picture->Height(); ++y) {
            for (int x = picture->Width() / 2; x < picture->Width(); ++x) {
                if ((picture->Pixels()[y * picture->Pitch() + x] >> 24) != 0 &&
                    HitTestMapObjects(at.y + y, at.x + x) == object) {
                    return FieldPoint{at.x + x, at.y + y};
                }
            }
        }
        return FieldPoint{-1, -1};
    }

    static void Elapse(CTacDomainCity* screen, uint32_t ms)
    {
        host::headless::AdvanceClock(ms);
        screen->Tick();
    }

    // An image set cache for the test's pictures; the screen goes before the cache.
    struct CacheInUse {
        MainScreenHolder* holder;
        ImageSetCache cache;
        explicit CacheInUse(MainScreenHolder* h) : holder(h)
        {
            UseImageSetCache(&cache, ovgl::GetMemoryArena(kImageSetArena));
        }
        ~CacheInUse()
        {
            DestroyMainScreenWindow(holder);
            ResetImageSetCache();
        }
    };

    std::unique_ptr<CBtlObjManager> m_objects;
    std::vector<uint8_t> m_blocks[6];
    std::string m_folder = std::string(QV_DATA_DIR) + "/";
};

TEST_F(CityPictureTest, EachSlotShowsItsLotsBuildingWhereThePictureIsCentred)
{
    CHouse* finished = GetHouse(kCity * kHouseSlotsPerCity + 1);
    finished->SetDesign(5); // kind 1 at level 1: variant 3
    finished->SetState(1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    const BattleMapView& view = GetBattleMapView();
    const int32_t w = GetDisplayManager()->GetScreenWidth();
    const int32_t h = GetDisplayManager()->GetScreenHeight();
    // The view starts on the picture's centre, drawn at the display's centre.
    EXPECT_EQ(view.centre, (PicturePoint{view.pictureWidth / 2, view.pictureHeight / 2}));
    ASSERT_NE(view.sprites[0], nullptr);
    EXPECT_EQ(view.sprites[0]->m_x, w / 2 - view.pictureWidth / 2);
    EXPECT_EQ(view.sprites[0]->m_y, h / 2 - view.pictureHeight / 2);
    EXPECT_EQ(screen->GetHomeCentre(), view.centre);
    ASSERT_EQ(GetMapObjectCount(), 480);
    int shown = 0;
    for (int k = 0; k < 480; ++k) {
        shown += IsMapObjectShown(k);
    }
    EXPECT_EQ(shown, 4) << "one lot object per slot";
    EXPECT_EQ(screen->GetFacilityObject(0), 0);
    EXPECT_EQ(screen->GetFacilityObject(1), 40 + 3);
    EXPECT_TRUE(IsMapObjectShown(43));
    EXPECT_EQ(m_objects->m_recordSprites[43]->m_desc.source, m_objects->m_buildingSurfaces[3]);
    // Drawn, not only marked shown: each lot's sprite is made when its picture is chosen.
    for (int g : {0, 43}) {
        ASSERT_NE(m_objects->m_recordSprites[g], nullptr) << g;
        EXPECT_TRUE(m_objects->m_recordSprites[g]->IsVisible()) << g;
        EXPECT_NE(m_objects->m_recordSprites[g]->GetManager(), nullptr) << g;
    }
    // The button stands under its building's square.
    FieldPoint a{}, b{};
    ASSERT_EQ(screen->GetFacilityLabelArea(1, &a, &b), 1);
    EXPECT_LE(a.y, b.y);
    // Both edge strips are painted and tinted.
    EXPECT_TRUE(screen->GetEdgeStrip(0).IsVisible());
    EXPECT_EQ(screen->GetEdgeStrip(0).m_desc.tint, 0x403c3a37u);
    EXPECT_EQ(screen->GetEdgeStrip(1).m_desc.tint, 0x4003080cu);
    EXPECT_EQ(screen->GetEdgeStrip(1).m_y, h - 256);
    EXPECT_EQ(screen->GetEdgeStrip(1).m_desc.srcY, 256);
    // The bands fade towards the middle of the screen: no hard edge where they end.
    const CQorvuSurface* bands = screen->GetEdgeStrip(0).m_desc.source;
    ASSERT_NE(bands, nullptr);
    const auto alphaAt = [&](int32_t y) { return bands->Pixels()[y * bands->Pitch() + 2] >> 24; };
    EXPECT_GT(alphaAt(0), 0xE0u) << "the top band is solid at the top";
    EXPECT_LT(alphaAt(253), 0x10u) << "and gone where it ends";
    EXPECT_LT(alphaAt(258), 0x10u) << "the bottom band begins clear";
    EXPECT_GT(alphaAt(511), 0xE0u) << "and is solid at the bottom";
    // Released with the screen: nothing of the lots or the strips is left behind.
    DestroyMainScreenWindow(&m_holder);
    EXPECT_EQ(GetMapObjectCount(), 0);
    EXPECT_EQ(m_objects->m_buildingSurfaces[3], nullptr);
    EXPECT_EQ(GetSharedSurfacePool().backdropFlag, 0u);
}

TEST_F(CityPictureTest, PointingAtABuildingLightsItAndItsButtonAndAPressedReleaseOpensItsSubMenu)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    const int g = screen->GetFacilityObject(2);
    ASSERT_GE(g, 0);
    const FieldPoint p = DrawnPointOf(g);
    ASSERT_GE(p.x, 0) << "the lot's building is drawn somewhere on the screen";
    EXPECT_EQ(screen->GetFacilityUnderPoint(p), 2);

    InputMessage move;
    move.x = p.x;
    move.y = p.y;
    screen->OnMouseMove(move);
    screen->Tick();
    EXPECT_EQ(GetHoveredMapObject(), g);
    EXPECT_EQ(GetHighlightedMapObject(), g);
    EXPECT_EQ(m_objects->m_recordSprites[g]->m_desc.tint, 0x40808040u);
    EXPECT_EQ(screen->GetFacilityButton(2)->m_sprite->m_desc.tint, 0x40808040u);
    EXPECT_EQ(screen->GetFacilityButton(1)->m_sprite->m_desc.tint, 0x40404040u);
    screen->CloseSubMenu();

    // A release without a press on the screen does nothing; a press captures the pointer and its
    // release opens the facility's sub-menu.
    screen->OnLButtonUp(move);
    EXPECT_EQ(screen->m_openSubMenu, -1);
    screen->OnLButtonDown(move);
    EXPECT_EQ(GetDisplayManager()->GetPressedView(), screen);
    EXPECT_EQ(screen->IsPressCaptured(), 1);
    screen->OnLButtonUp(move);
    EXPECT_EQ(GetDisplayManager()->GetPressedView(), nullptr) << "the chain's head is given back";
    EXPECT_EQ(screen->m_openSubMenu, 4);
    EXPECT_EQ(screen->GetSubMenuFacility(), screen->GetFacility(2));

    // Away from every building nothing is lit.
    move.x = move.y = 0;
    screen->OnMouseMove(move);
    screen->Tick();
    EXPECT_EQ(GetHighlightedMapObject(), -1);
    EXPECT_EQ(m_objects->m_recordSprites[g]->m_desc.tint, m_objects->m_normalTint);
}

TEST_F(CityPictureTest, APointerClickOnAnotherCityOfTheSelectionMapLeavesForIt)
{
    // The selection map's pictures come from an image set; the screen goes before the cache.
    CacheInUse cacheInUse(&m_holder);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    CCitySelectMap& map = screen->GetCitySelectMap();
    ASSERT_NE(map.m_created, 0) << "the right-hand panel holds the selection map";
    // The point of a city's button where its site's dot is drawn.
    const auto dotOf = [&](int city) {
        const Rect button = map.m_cityButtons[city].GetAbsoluteRect();
        const Rect area = GetCityAreaRect(city);
        const FieldPoint site = GetCitySite(city);
        return FieldPoint{button.x + site.x - area.x + 6, button.y + site.y - area.y + 6};
    };
    const auto clickAt = [](FieldPoint p) { ClickAndStep(p); };
    MainScreenResult result;
    clickAt(dotOf(kCity));
    EXPECT_FALSE(PollMainScreenResult(&m_holder, &result)) << "the screen's own city is not a jump";
    // The test display is small: a city whose button lies on it.
    int other = -1;
    for (int c = 0; c < kCityCount && other < 0; ++c) {
        if (c != kCity && screen->ContainsPoint(dotOf(c)) != 0 && map.m_cityButtons[c].HitTest(dotOf(c)) != 0) {
            other = c;
        }
    }
    ASSERT_GE(other, 0);
    clickAt(dotOf(other));
    EXPECT_EQ(map.m_chosenCity, other);
    EXPECT_TRUE(PollMainScreenResult(&m_holder, &result));
    EXPECT_EQ(result.targetCity, other);
}

// The officer window's cards over the default data: each shows its officer's face, added onto the
// card's dark ground, above the name plate.
TEST_F(CityPictureTest, TheOfficerWindowsCardsShowTheirOfficersFaces)
{
    ASSERT_EQ(CreateImageSetCache(), 1); // the cards' frames and plates
    ASSERT_NE(CreateFaceCache(), nullptr);
    GetPerson(2)->SetFaceId(0);
    GetPerson(3)->SetFaceId(1);
    CHouse* market = GetHouse(kCity * kHouseSlotsPerCity + 0);
    market->SetDesign(0);
    market->SetState(1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    screen->OpenOfficerWindow(market);
    CPersonImageListCtrl* list = screen->m_officerWindow.GetCandidateList();
    ASSERT_NE(list, nullptr);
    int cards = 0;
    for (int i = 0; i < list->m_buttonCount; ++i) {
        CImageListBtn* button = list->GetButton(i);
        if (button == nullptr || !button->IsVisible() || button->GetItem() == nullptr) {
            continue;
        }
        const auto* person = static_cast<const CPerson*>(button->GetItem()->object);
        CQorvuSurface* face = nullptr;
        int32_t sheet = 0;
        FaceRect bounds;
        ASSERT_EQ(GetFaceImage(person->GetFaceId(), 1, GetFaceCache(), &face, &sheet, &bounds), kImageOk);
        const CQorvuSurface* card = button->GetStateSurface(0);
        ASSERT_NE(card, nullptr);
        // The picture sits 3 pixels in, pixel for pixel; the name plate starts at row 69.
        int faceShown = 0, wrong = 0;
        for (int y = 10; y < 66; ++y) {
            for (int x = 10; x < 86; ++x) {
                const uint32_t f = face->Pixels()[(bounds.top + y - 3) * face->Pitch() + bounds.left + x - 3];
                const uint32_t c = card->Pixels()[y * card->Pitch() + x];
                for (int shift = 0; shift < 24; shift += 8) {
                    const int expected = std::min(255, int((f >> shift) & 0xFF) + int((0x00080604u >> shift) & 0xFF));
                    wrong += std::abs(int((c >> shift) & 0xFF) - expected) > 2 ? 1 : 0;
                }
                faceShown += (f & 0x00F0F0F0u) != 0 ? 1 : 0;
            }
        }
        EXPECT_GT(faceShown, 76 * 56 / 2) << "face " << person->GetFaceId();
        EXPECT_EQ(wrong, 0) << "face " << person->GetFaceId();
        ++cards;
    }
    EXPECT_EQ(cards, 2);
}

// The windows' close, list and help buttons are pictures over the frame's socket; window and
// buttons are hit only where they are drawn, the sort pull-down over its whole box.
TEST_F(CityPictureTest, TheCityWindowsButtonsArePicturesOverTheSocketAndHitWhereDrawn)
{
    ASSERT_EQ(CreateImageSetCache(), 1);
    CTacDomainCity* screen = OpenWindowOnFinishedMarket(false);
    ASSERT_NE(screen, nullptr);
    CHouse* market = screen->GetFacility(0);
    CTacHaizokuWin& win = screen->m_officerWindow;
    EXPECT_TRUE(win.HasFlags(ViewFlags::kAlphaHitTest));
    struct Picture {
        int control;
        int w, h;
    };
    for (const Picture& p : {Picture{CTacHaizokuWin::kClose, 76, 56}, Picture{CTacHaizokuWin::kOfficerList, 64, 36},
                             Picture{CTacHaizokuWin::kHelp, 48, 48}}) {
        CQorvuButton* button = win.GetControl(p.control);
        ASSERT_NE(button, nullptr) << p.control;
        EXPECT_EQ(dynamic_cast<CQorvuStrButton*>(button), nullptr) << "a picture, not a caption: " << p.control;
        ASSERT_NE(button->m_stateSurfaces[0], nullptr) << p.control;
        EXPECT_EQ(button->m_stateRects[0].w, p.w) << p.control;
        EXPECT_EQ(button->m_stateRects[0].h, p.h) << p.control;
        EXPECT_TRUE(button->HasFlags(ViewFlags::kAlphaHitTest)) << p.control;
    }
    EXPECT_TRUE(win.GetControl(CTacHaizokuWin::kAutoAssign)->HasFlags(ViewFlags::kAlphaHitTest));
    EXPECT_FALSE(win.GetSortPullDown()->HasFlags(ViewFlags::kAlphaHitTest));
    // The help picture is smaller than its box: shown unstretched at the box's corner, the rest of
    // the box is the socket's.
    CQorvuButton* helpButton = win.GetControl(CTacHaizokuWin::kHelp);
    const Rect help = helpButton->GetAbsoluteRect();
    EXPECT_EQ(help.w, 48);
    EXPECT_EQ(help.x - win.GetAbsoluteRect().x, 990);
    EXPECT_EQ(helpButton->HitTest(FieldPoint{help.x + 24, help.y + 24}), 1);
    EXPECT_EQ(helpButton->HitTest(FieldPoint{help.x + 60, help.y + 24}), 0);
    // The socket's dark rim is blended into the frame at its place.
    const CQorvuSurface* ground = win.m_sprite->m_desc.source;
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->Pixels()[(91 + 30) * ground->Pitch() + 979], 0xFF1A120Cu);
    EXPECT_NE(ground->Pixels()[(91 + 30) * ground->Pitch() + 975], 0xFF1A120Cu);
    // The frame's plate takes the pointer: only what lies beyond the drawn strip passes through.
    const Rect at = win.GetAbsoluteRect();
    EXPECT_EQ(win.HitTest(FieldPoint{at.x + 500, at.y + 60}), 1);
    EXPECT_EQ(win.HitTest(FieldPoint{at.x + 5, at.y + 5}), 1);
    Send(&win, kEventClick, kCityWindowDialogId, CTacHaizokuWin::kClose);
    screen->Tick();
    ASSERT_EQ(screen->m_windowMode, 0);

    // The construction window: the same buttons, and the action button's socket beside the cards.
    screen->OpenConstructionWindow(market);
    CTacKensetsuWin& build = screen->m_constructionWindow;
    EXPECT_TRUE(build.HasFlags(ViewFlags::kAlphaHitTest));
    EXPECT_TRUE(build.GetControl(CTacKensetsuWin::kClose)->HasFlags(ViewFlags::kAlphaHitTest));
    EXPECT_EQ(build.GetControl(CTacKensetsuWin::kHelp)->m_stateRects[0].w, 48);
    EXPECT_FALSE(build.GetControl(CTacKensetsuWin::kUpgrade)->HasFlags(ViewFlags::kAlphaHitTest));
    const CQorvuSurface* strip = build.m_sprite->m_desc.source;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Pixels()[(8 + 50) * strip->Pitch() + 85], 0xFFB08A50u) << "the socket's rim";
    EXPECT_EQ(strip->Pixels()[(69 + 30) * strip->Pitch() + 996], 0xFF1A120Cu) << "the help socket";
}

// A pointer click through the display reaches the open window's design card under the screen that
// holds it (the screen's priority is the higher) and builds there.
TEST_F(CityPictureTest, APointerClickOnADesignCardBuildsOnTheEmptyLot)
{
    ASSERT_EQ(CreateImageSetCache(), 1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    CHouse* lot = screen->GetFacility(0);
    ASSERT_TRUE(lot->IsEmpty());
    screen->OpenConstructionWindow(lot);
    CTacKensetsuWin& win = screen->m_constructionWindow;
    CHouseDesignImageListCtrl* list = win.GetDesignList();
    ASSERT_NE(list, nullptr);
    CImageListBtn* card = nullptr;
    for (int i = 0; i < list->m_buttonCount && card == nullptr; ++i) {
        CImageListBtn* b = list->GetButton(i);
        if (b != nullptr && b->IsVisible() && b->TakesInput() && list->ItemOfButton(i) == 1) {
            card = b;
        }
    }
    ASSERT_NE(card, nullptr) << "the food card is shown";
    const Rect r = card->GetAbsoluteRect();
    ClickAndStep(FieldPoint{r.x + r.w / 2, r.y + r.h / 2}, 4);
    EXPECT_EQ(GetDisplayManager()->GetHoverView(), card) << "the card, not the screen that holds the window";
    EXPECT_EQ(win.IsRunning(), 0);
    EXPECT_EQ(list->IsItemSelected(1), 0) << "the card is a choice, not a mark";
    screen->Tick();
    EXPECT_EQ(lot->GetDesignIndex(), 5) << "the food facility's first level";
    EXPECT_EQ(lot->GetState(), 0);
    // The lot now shows its building site.
    const int site = screen->GetFacilityObject(0);
    EXPECT_EQ(site, 1);
    EXPECT_TRUE(IsMapObjectShown(site));
    // Its sprite is new (no site stood there before) and must be drawn at once, the window open.
    ASSERT_NE(m_objects->m_recordSprites[site], nullptr);
    EXPECT_TRUE(m_objects->m_recordSprites[site]->IsVisible());
    EXPECT_NE(m_objects->m_recordSprites[site]->GetManager(), nullptr);
    EXPECT_FALSE(m_objects->m_recordSprites[0]->IsVisible()) << "the empty lot's look is gone";
}

// The action button's four faces: the kind's picture on the card ground, brighter when hovered
// and pressed, darker when disabled, each with the state's border.
TEST_F(CityPictureTest, TheConstructionWindowsActionButtonShowsTheKindsPictureInFourFaces)
{
    ASSERT_EQ(CreateImageSetCache(), 1);
    ASSERT_EQ(LoadImageSet(0), 1); // the city screen's set, held in the game by the screen
    CTacDomainCity* screen = OpenWindowOnFinishedMarket(true);
    ASSERT_NE(screen, nullptr);
    CTacKensetsuWin& win = screen->m_constructionWindow;
    CQorvuButton* upgrade = win.GetControl(CTacKensetsuWin::kUpgrade);
    ASSERT_NE(upgrade, nullptr);
    EXPECT_TRUE(upgrade->IsVisible());
    EXPECT_FALSE(win.GetControl(CTacKensetsuWin::kCancelConstruction)->IsVisible());
    EXPECT_EQ(upgrade->GetAbsoluteRect().w, 88);
    CQorvuSurface* strip = win.GetActionStrip(0);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->Width(), 352);
    ASSERT_EQ(strip->Height(), 88);
    constexpr int kFrameOfState[6] = {0, 1, 2, 2, 3, 3};
    for (int state = 0; state < 6; ++state) {
        EXPECT_EQ(upgrade->m_stateSurfaces[state], strip) << state;
        EXPECT_EQ(upgrade->m_stateRects[state].x, 88 * kFrameOfState[state]) << state;
    }
    // The wall of the house, away from the texts, in each face.
    const auto brightness = [&](int frame, const CQorvuSurface* faces = nullptr) {
        const CQorvuSurface* strip = faces != nullptr ? faces : win.GetActionStrip(0);
        int sum = 0;
        for (int y = 40; y < 60; ++y) {
            for (int x = 18; x < 28; ++x) {
                const uint32_t c = strip->Pixels()[y * strip->Pitch() + 88 * frame + x];
                sum += int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
            }
        }
        return sum;
    };
    EXPECT_GT(brightness(0), 200 * 20 * 10) << "the market's picture is drawn";
    EXPECT_GT(brightness(1), brightness(0));
    EXPECT_EQ(brightness(2), brightness(1));
    EXPECT_LT(brightness(3), brightness(0));
    // Each face has its border: the normal and the disabled rims differ at the edge.
    const uint32_t normalRim = strip->Pixels()[44 * strip->Pitch() + 1];
    const uint32_t disabledRim = strip->Pixels()[44 * strip->Pitch() + 264 + 1];
    EXPECT_NE(normalRim, disabledRim);
    EXPECT_NE(normalRim >> 24, 0u);

    // A construction: only the cancel button shows, its own faces drawn.
    Send(&win, kEventClick, kCityWindowDialogId, CTacKensetsuWin::kClose);
    screen->Tick();
    ASSERT_EQ(screen->m_windowMode, 0);
    CHouse* site = GetHouse(kCity * kHouseSlotsPerCity + 1);
    site->SetDesign(10);
    site->SetState(0);
    screen->OpenConstructionWindow(site);
    EXPECT_FALSE(win.GetControl(CTacKensetsuWin::kUpgrade)->IsVisible());
    EXPECT_TRUE(win.GetControl(CTacKensetsuWin::kCancelConstruction)->IsVisible());
    ASSERT_NE(win.GetActionStrip(1), nullptr);
    EXPECT_GT(brightness(0, win.GetActionStrip(1)), 200 * 20 * 10) << "the barracks' picture";
    ReleaseImageSet(0);
}

TEST_F(CityPictureTest, AWindowScrollsTheLabelsAboveTheBottomPanelAndBackWithEasing)
{
    GetCity(kCity)->SetHouseSlotCount(12); // the third row of lots stands low on the picture
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    const int32_t h = GetDisplayManager()->GetScreenHeight();
    ASSERT_GT(screen->GetLowestLabelY(), h - 170) << "the default lots reach below the bottom panel";
    const PicturePoint home = screen->GetHomeCentre();
    const int distance = GetBattleMapView().viewWidth * 100 / 1920;

    screen->OpenConstructionWindow(screen->GetFacility(0));
    ASSERT_EQ(screen->m_windowMode, 2);
    EXPECT_EQ(GetSelectedMapObject(), screen->GetFacilityObject(0));
    EXPECT_EQ(m_objects->m_recordSprites[screen->GetFacilityObject(0)]->m_desc.tint, 0x40808040u);
    ASSERT_EQ(screen->IsScrolling(), 1);
    screen->Tick(); // the first frame moves nothing
    EXPECT_EQ(GetBattleMapView().centre, home);
    Elapse(screen, 50); // f = 50 x 50 x 1024 / 10000 = 256
    EXPECT_EQ(GetBattleMapView().centre.y, (home.y * (1024 - 256) + (home.y + distance) * 256) / 1024);
    const int lotY = GetMapObjectPos(screen->GetFacilityObject(0)).y;
    Elapse(screen, 50); // 100 ms is not past 100
    EXPECT_EQ(screen->IsScrolling(), 1);
    Elapse(screen, 1);
    EXPECT_EQ(screen->IsScrolling(), 0);
    EXPECT_EQ(GetBattleMapView().centre, (PicturePoint{home.x, home.y + distance}));
    EXPECT_LT(GetMapObjectPos(screen->GetFacilityObject(0)).y, lotY) << "the lots go up with the picture";

    // A right click on the picture ends the window; closing it scrolls home and drops the selection.
    m_heard->Clear();
    screen->OnRButtonUp(InputMessage{});
    EXPECT_EQ(m_heard->Cues(), std::vector<int>{3});
    EXPECT_EQ(screen->m_constructionWindow.IsRunning(), 0);
    screen->Tick();
    EXPECT_EQ(screen->m_windowMode, 0);
    EXPECT_EQ(GetSelectedMapObject(), -1);
    ASSERT_EQ(screen->IsScrolling(), 1);
    screen->Tick();
    Elapse(screen, 101);
    EXPECT_EQ(GetBattleMapView().centre, home);
}

} // namespace

TEST_F(CityScreenTest, TheAdvisorPointsAtTheIdleTalentOfficeWhileItsGuidanceIsPending)
{
    CHouse* office = GetHouse(kCity * kHouseSlotsPerCity + 2);
    office->SetDesign(30); // a talent office (kind 6), finished and idle
    office->SetState(1);
    GetGameOptions().SetAdvisorSetting(0);
    ShowGuidanceSequence(3, GetCity(kCity)->GetForce()->GetIndex());
    ASSERT_EQ(IsBuildingGuidancePending(), 1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetGuideArrowPosition(), 2);
    // The arrow itself needs the effect pictures; where they are loaded it stands at the button.
    const CEffectAnime* arrow = screen->GetGuideArrow();
    screen->UpdateCommandButtons();
    EXPECT_EQ(screen->GetGuideArrow(), arrow) << "an arrow already shown stays";
    // With the advisor option off nothing points.
    GetGameOptions().SetAdvisorSetting(1);
    screen->UpdateCommandButtons();
    EXPECT_EQ(screen->GetGuideArrowPosition(), -1);
    EXPECT_EQ(screen->GetGuideArrow(), nullptr);
    GetGameOptions().SetAdvisorSetting(0);
    screen->UpdateCommandButtons();
    EXPECT_EQ(screen->GetGuideArrowPosition(), 2);
    office->SetDesign(0);
    screen->UpdateCommandButtons();
    EXPECT_EQ(screen->GetGuideArrowPosition(), -1) << "no talent office, no pointer";
}

// The talent office opens its command only while a search could start (an officer of the city
// free for it): its recruiter gone to another city and nobody else at hand, it opens nothing.
TEST_F(CityScreenTest, ATalentOfficeWithASearchRunningAndNobodyFreeOpensNoDialog)
{
    CHouse* office = GetHouse(kCity * kHouseSlotsPerCity + 2);
    office->SetDesign(30); // kind 6, finished
    office->SetState(1);
    office->SetPostedPersonId(2);
    CActionUnit* unit = GetActionUnit(7);
    const int members[1] = {2};
    unit->FillWithFacility(kActionRecruit, members, 0, 0, -1, 3, false, 0, 0, 0, false, office->GetIndex(), 0, -1);
    unit->SetIndex(7);
    GetPerson(2)->SetLocationActionUnit(7);
    GetPerson(3)->SetLocation(0); // the city's other officer elsewhere
    RebuildWorldLinks();
    ASSERT_TRUE(office->HasRunningAction());
    ASSERT_EQ(CheckZinzaiAvailable(kCity), 0);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    static int s_dialogs = 0;
    s_dialogs = 0;
    ScriptedUi().onPushDialog = [](int) {
        ++s_dialogs;
        const uint32_t t = host::TimeGetTime();
        host::headless::PushMouse(WM_RBUTTONDOWN, 20, 20, 0, t + 50); // backs out
        host::headless::PushMouse(WM_RBUTTONUP, 20, 20, 0, t + 52);
    };
    screen->UseFacility(office);
    ScriptedUi().onPushDialog = nullptr;
    EXPECT_EQ(s_dialogs, 0);
    EXPECT_EQ(office->GetPostedActionUnit(), unit) << "the search goes on";
}

// The information window (command 1) and the strategy overview (command 3) take the controls
// away as every command dialog does: the facility labels stay over the picture meanwhile.
TEST_F(CityScreenTest, TheInformationAndTheStrategyOverviewLeaveTheFacilityLabelsShown)
{
    CHouse* market = GetHouse(kCity * kHouseSlotsPerCity + 0);
    market->SetDesign(0);
    market->SetState(1);
    GetHisakuTable()->SetCount(20);
    for (int command : {1, 3}) {
        CTacDomainCity* screen = OpenCityFromMap(kCity);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->GetLabels().GetLabelSprite(0).IsVisible());
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        host::headless::SetIdleClockStep(1);
        static CTacDomainCity* s_screen = nullptr;
        static std::vector<int> s_seen;
        s_screen = screen;
        s_seen.clear();
        // At the dialog's first frame: the label and the end-of-turn button; then it is left.
        host::headless::SetPresentObserver([](host::WindowHandle) {
            if (s_seen.empty()) {
                s_seen.push_back(s_screen->GetLabels().GetLabelSprite(0).IsVisible() ? 1 : 0);
                s_seen.push_back(s_screen->m_buttons[17]->IsVisible() ? 1 : 0);
            }
            EndModalLoop();
        });
        Send(screen, kEventClick, kMainCommandDialogId, command);
        InstallClickingPlayer();
        EXPECT_EQ(s_seen, (std::vector<int>{1, 0})) << "command " << command;
        EXPECT_TRUE(screen->GetLabels().GetLabelSprite(0).IsVisible()) << "command " << command;
        EXPECT_TRUE(screen->m_buttons[17]->IsVisible()) << "command " << command;
        DestroyMainScreenWindow(&m_holder);
        s_screen = nullptr;
    }
}

TEST_F(CityScreenTest, ABusyWorkshopOrResearchFacilityCountsItsMonthsOfWork)
{
    CHouse* school = GetHouse(kCity * kHouseSlotsPerCity + 0);
    school->SetDesign(25); // research (kind 5)
    school->SetState(1);
    CHouse* workshop = GetHouse(kCity * kHouseSlotsPerCity + 1);
    workshop->SetDesign(15); // workshop (kind 3)
    workshop->SetState(1);
    CActionUnit* unit = GetActionUnit(7);
    ASSERT_NE(unit, nullptr);
    CPerson* officer = GetPerson(2);
    officer->SetLocationActionUnit(7);
    EXPECT_EQ(GetFacilityWorkCounter(school), -1) << "nobody posted";
    school->SetPostedPersonId(2);
    struct CounterCase {
        CHouse* facility;
        int command;
        int expected;
    };
    // The last case stays in place for the screen below.
    for (const CounterCase& c : {CounterCase{school, 6, 3}, CounterCase{school, 3, -1}, CounterCase{workshop, 6, -1},
                                 CounterCase{workshop, 3, 3}}) {
        school->SetPostedPersonId(c.facility == school ? 2 : -1);
        workshop->SetPostedPersonId(c.facility == workshop ? 2 : -1);
        const int members[1] = {2};
        unit->FillWithFacility(c.command, members, 0, kCity, -1, 3, false, 0, 0, 0, false, c.facility->GetIndex(), 0,
                               -1);
        unit->SetIndex(7);
        EXPECT_EQ(GetFacilityWorkCounter(c.facility), c.expected) << c.facility->GetKind() << " " << c.command;
    }
    // The busy workshop's button takes the busy face, its counter running.
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetLabels().GetPanelType(1), kPanelBusy);
}

// A facility is busy only while its posted officer is on a command: an officer still named at a
// finished slot without one leaves it idle, its face and its button's availability alike.
TEST_F(CityScreenTest, AnOfficerNamedAtAFacilityWithoutACommandLeavesItIdle)
{
    CHouse* market = GetHouse(kCity * kHouseSlotsPerCity + 0);
    market->SetDesign(0);
    market->SetState(1);
    CPerson* officer = GetPerson(2);
    officer->SetLocationActionUnit(-1);
    market->SetPostedPersonId(2);
    ASSERT_FALSE(market->HasRunningAction());
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetLabels().GetPanelType(0), kPanelIdleOther);
}
// The officer window's text buttons and its sort pull-down show their plates from the start, before
// the pointer has been over them.
TEST_F(CityPictureTest, TheOfficerWindowsTextButtonsShowTheirPlatesAtOnce)
{
    ASSERT_EQ(CreateImageSetCache(), 1);
    CHouse* market = GetHouse(kCity * kHouseSlotsPerCity + 0);
    market->SetDesign(0);
    market->SetState(1);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    screen->OpenOfficerWindow(market);
    CTacHaizokuWin& win = screen->m_officerWindow;
    std::vector<CQorvuButton*> buttons = {win.GetSortPullDown()};
    for (int c :
         {CTacHaizokuWin::kClose, CTacHaizokuWin::kAutoAssign, CTacHaizokuWin::kOfficerList, CTacHaizokuWin::kHelp}) {
        buttons.push_back(win.GetControl(c));
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        ASSERT_NE(buttons[i], nullptr) << i;
        ASSERT_NE(buttons[i]->m_sprite, nullptr) << i;
        const CQorvuSurface* shown = buttons[i]->m_sprite->m_desc.source;
        ASSERT_NE(shown, nullptr) << "button " << i << " shows nothing";
        EXPECT_EQ(shown, buttons[i]->m_stateSurfaces[0]) << i;
        int opaque = 0;
        for (int y = 0; y < shown->Height(); ++y) {
            for (int x = 0; x < shown->Width(); ++x) {
                opaque += (shown->Pixels()[y * shown->Pitch() + x] >> 24) != 0 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, shown->Width() * shown->Height() / 2) << i;
    }
}

namespace {

// The selection map fills the right-hand panel, the main commands' strip at its foot included: the
// buttons drawn over it take the pointer there (the map took every click, so 情報 and 機能 did nothing).
TEST_F(CityPictureTest, TheMainCommandsOverTheSelectionMapTakeThePointer)
{
    CacheInUse cacheInUse(&m_holder);
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetCitySelectMap().m_created, 0);
    const auto centreOf = [](const CView* view) {
        const Rect r = view->GetAbsoluteRect();
        return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
    };
    // 武将, 情報 and the main map (on the test's small display 機能 lies under a sub-command).
    for (int index : {0, 1, 5}) {
        CQorvuNarButton* button = screen->m_buttons[index];
        ASSERT_NE(button, nullptr) << index;
        ASSERT_NE(screen->GetCitySelectMap().ContainsPoint(centreOf(button)), 0) << index << ": over the map";
        EXPECT_EQ(FindViewAt(screen, centreOf(button)), button) << index;
    }
    // A pointer click on the main map command asks to leave for the map.
    ClickAndStep(centreOf(screen->m_buttons[5]));
    EXPECT_EQ(screen->m_leaveRequested, 1);
}

class CityScreenPicturesTest : public CityScreenTest {
protected:
    void LoadPictures() override { ASSERT_TRUE(m_pictures.Load()); }
    void UnloadPictures() override { m_pictures.Unload(); }
    DefaultPictures m_pictures;
};

// Each face of the talk button has three pictures (normal, hover, the rest) and the next face's
// follow at once: a fourth picture would be another face's (会話 dark, or 陳情).
TEST_F(CityScreenPicturesTest, TheTalkButtonShowsItsOwnThirdPictureWhenPressedOrDisabled)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    CQorvuNarButton* talk = screen->m_buttons[32];
    ASSERT_NE(talk, nullptr);
    screen->UpdateCommandButtons();
    const auto picture = [talk](int state) {
        const Rect& r = talk->m_stateRects[state];
        return std::make_tuple(talk->m_stateSurfaces[state], r.x, r.y, r.w, r.h);
    };
    ASSERT_NE(talk->m_stateSurfaces[2], nullptr) << "the talk pictures are loaded";
    EXPECT_NE(picture(0), picture(2));
    for (int state = 3; state < CQorvuButton::kStateCount; ++state) {
        EXPECT_EQ(picture(state), picture(2)) << state;
    }
}

// The talk button stands at its layout's anchor cell on the picture as shown: the projection is
// laid out on a 1920-wide picture and scaled like the facility labels' (here 1200 wide).
TEST_F(CityPictureTest, TheTalkButtonStandsAtItsAnchorCellOnTheScaledPicture)
{
    CTacDomainCity* screen = OpenCityFromMap(kCity);
    ASSERT_NE(screen, nullptr);
    screen->Tick();
    const BattleMapView& map = GetBattleMapView();
    ASSERT_NE(map.pictureWidth, 1920) << "a picture scaled to the view";
    const CityCell anchor = GetCityLayoutAnchor(kCity);
    const PicturePoint laid = WorldToPicture(0, 0, anchor.x * 50, anchor.y * 50);
    const int32_t x = int32_t(int64_t(laid.x) * map.pictureWidth / 1920) + map.origin.x;
    const int32_t y = int32_t(int64_t(laid.y) * map.pictureWidth / 1920) + map.origin.y;
    const Rect r = screen->m_buttons[32]->GetAbsoluteRect();
    const int32_t w = GetDisplayManager()->GetScreenWidth();
    const int32_t h = GetDisplayManager()->GetScreenHeight();
    ASSERT_TRUE(x >= 0 && x <= w - r.w && y >= 0 && y <= h - r.h)
        << "the anchor lies on the screen: " << x << ", " << y;
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
}

} // namespace
