/*
 * Drives the balloon tooltip and the city selection map on a headless display with a small world.
 * A test picks the content with SetKind, SetData and Refresh, or with one of the Show calls, and
 * then reads the size, the place and the draw count, which tells a redraw from a mere placing. The
 * balloon is one shared object and keeps plain pointers to world objects, so the fixture builds
 * the world before it and frees it first. Some tests replace hooks of the scripted port and
 * install the standard ones again at their end. The map tests add an image cache filled by hand.
 */
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/city_select_map.h"
#include "ui/widget/image_button.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/list_column_def.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

// The display is 640 x 480; the balloon is the program's one, made for each test.
class BalloonTest : public DisplayTest {
protected:
    // The base class comes first because it supplies the window used below. A failed ASSERT here
    // makes gtest skip the test body, so the tests use the display and the balloon without null
    // checks; TearDown still runs.
    void SetUp() override
    {
        DisplayTest::SetUp();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        BuildSmallWorld();
        CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
        m_balloon = GetBalloonTooltip();
        ASSERT_NE(m_balloon, nullptr);
    }
    void TearDown() override
    {
        // The balloon may still point to cities or forces in its data slots, so it goes before the
        // world is cleared, and the display goes last.
        FreeBalloonTooltip(GetBalloonHolder());
        ClearWorld();
        DisplayTest::TearDown();
    }
    FieldPoint Where() const { return FieldPoint{m_balloon->m_x, m_balloon->m_y}; }

    CQorvuDisplayManager* m_display = nullptr;
    CBalloonInfo* m_balloon = nullptr;
};

TEST_F(BalloonTest, TextBalloonsAreSizedByTheirCharactersAndCutWhole)
{
    struct Case {
        std::string text;
        std::string kept;
        int w;
    };
    const std::string thirty(30, 'a');
    // 19 letters and a two-byte character would end in half of it at byte 20: it is left out.
    const std::string split = std::string(19, 'b') + "国";
    // The width is 24 plus 10 for each byte kept: 3 bytes give 54, none gives 24, and the limit of
    // 20 bytes gives 224. The split text keeps 19 bytes, hence 214.
    const Case cases[] = {
        {"ABC", "ABC", 54},
        {"", "", 24},
        {thirty, std::string(20, 'a'), 224},
        {split, std::string(19, 'b'), 214},
    };
    for (const Case& c : cases) {
        m_balloon->ShowText(c.text.c_str());
        EXPECT_EQ(m_balloon->m_kind, kBalloonText);
        EXPECT_EQ(std::string(m_balloon->m_text), c.kept) << c.text;
        EXPECT_EQ(m_balloon->GetSize().w, c.w) << c.text;
        EXPECT_EQ(m_balloon->GetSize().h, 44);
    }
}

TEST_F(BalloonTest, SameContentOnlyPlacesAgainAndTheEmptyKindClears)
{
    const CCity* a = GetCity(0);
    const CCity* b = GetCity(1);
    m_balloon->SetKind(kBalloonCityPeriodA);
    m_balloon->SetData(0, a);
    m_balloon->SetData(1, b);
    m_balloon->Refresh();
    const int drawn = m_balloon->GetDrawCount();
    m_balloon->Refresh();
    EXPECT_EQ(m_balloon->GetDrawCount(), drawn) << "the same content is not drawn again";
    // Now both slots hold the same city. The comparison must look at each slot, as the kind and
    // slot 0 have not changed.
    m_balloon->SetData(1, a);
    m_balloon->Refresh();
    EXPECT_EQ(m_balloon->GetDrawCount(), drawn + 1) << "slot 1 alone changed";
    // The empty kind does not add to the draw count and does not forget the content drawn last.
    // Coming back to the same kind and data therefore finds nothing changed.
    m_balloon->SetKind(kBalloonEmpty);
    m_balloon->Refresh();
    m_balloon->SetKind(kBalloonCityPeriodA);
    m_balloon->Refresh();
    EXPECT_EQ(m_balloon->GetDrawCount(), drawn + 1) << "after the empty kind the same content stays clear";
}

TEST_F(BalloonTest, PlacedBesideItsAnchorAndKeptOnTheScreen)
{
    struct Case {
        int kind;
        int side;
        Rect anchor;
        FieldPoint offset;
        FieldPoint at;
    };
    // The balloon is centred on its anchor along one axis and stands 2 pixels off along the other.
    // The person card is 376 x 128: above the anchor, x is 100 + 20 - 188 = -68 and y is 300 - 128
    // - 2 = 170. The city period card is 172 x 44: to the right of 600 it would start at 642 and
    // is pulled back to 640 - 172 = 468. In the last row the offset is added to x, 234 + 5 = 239,
    // but lifts y, 54 - 10 = 44.
    const Case cases[] = {
        {kBalloonPerson, kBalloonAbove, {100, 300, 40, 20}, {0, 0}, {0, 170}}, // -68 clamped to 0
        {kBalloonPerson, kBalloonBelow, {100, 300, 40, 20}, {0, 0}, {0, 322}},
        {kBalloonCityPeriodA, kBalloonLeft, {400, 300, 40, 40}, {0, 0}, {226, 298}},
        {kBalloonCityPeriodA, kBalloonRight, {200, 300, 40, 40}, {0, 0}, {242, 298}},
        {kBalloonCityPeriodA, kBalloonRight, {600, 300, 40, 40}, {0, 0}, {468, 298}}, // right edge
        {kBalloonCityPeriodA, kBalloonBelow, {300, 460, 40, 20}, {0, 0}, {234, 436}}, // bottom edge
        {kBalloonCityPeriodA, kBalloonAbove, {300, 100, 40, 20}, {5, 10}, {239, 44}},
    };
    for (const Case& c : cases) {
        m_balloon->SetKind(c.kind);
        m_balloon->m_anchor = c.anchor;
        m_balloon->m_offsetX = c.offset.x;
        m_balloon->m_offsetY = c.offset.y;
        m_balloon->m_side = c.side;
        // Place is called directly, without Refresh, so only the position is worked out here.
        m_balloon->Place();
        EXPECT_EQ(Where().x, c.at.x) << "side " << c.side << " at " << c.anchor.x;
        EXPECT_EQ(Where().y, c.at.y) << "side " << c.side << " at " << c.anchor.x;
    }
}

TEST_F(BalloonTest, ABalloonButtonShowsItsTextWhenTheCursorMovesOverIt)
{
    CView screen(Rect{0, 0, 640, 480}, 10, nullptr, ovgl::GetRootAllocator());
    CQorvuBalloonButton button;
    PlaceView(&button, nullptr, 77, 20, &screen, Rect{600, 10, 30, 30});
    screen.AddChild(&button);
    button.SetBalloonText("出陣");
    button.m_balloonSide = kBalloonAbove;
    m_display->SetInputRoot(&screen);
    EXPECT_FALSE(m_balloon->IsVisible());
    host::headless::PushMouseMove(610, 20);
    FrameStep();
    FrameStep();
    EXPECT_TRUE(m_balloon->IsVisible());
    EXPECT_STREQ(m_balloon->m_text, "出陣");
    // 44 wide, above a button at the top right corner: kept inside both edges.
    EXPECT_EQ(Where().x, 640 - 64);
    EXPECT_EQ(Where().y, 0);
    host::headless::PushMouseMove(300, 300);
    FrameStep();
    FrameStep();
    EXPECT_FALSE(m_balloon->IsVisible()) << "leaving the button hides it";
    // The display outlives this test's views, so it must let go of the screen before the screen is
    // destroyed.
    m_display->SetInputRoot(nullptr);
    screen.RemoveChild(&button);
}

TEST_F(BalloonTest, KindNineteenShowsThePlanCardOnlyWithAnActivePlan)
{
    m_balloon->SetKind(kBalloonCityHisaku);
    m_balloon->SetData(0, GetCity(0));
    EXPECT_EQ(m_balloon->GetSize().w, 249) << "no plan: the city name card";
    // The plan belongs to the force, and the card for city 0 changes size with no new SetData or
    // Refresh: GetSize looks at the plan when it is asked.
    GetForce(0)->SetActiveHisaku(3, 4, false);
    EXPECT_EQ(m_balloon->GetSize().w, 266);
    EXPECT_EQ(m_balloon->GetSize().h, 65);
    m_balloon->SetData(0, nullptr);
    EXPECT_EQ(m_balloon->GetSize().w, 249) << "a null city counts as no plan";
}

TEST_F(BalloonTest, ACardSkillLineIsBoundedAndCutBetweenCharacters)
{
    struct Case {
        std::string name, text, line;
    };
    const std::string long253(253, 'n');
    // The line buffer has 256 bytes, one of them for the terminator. In the second row 253 letters
    // and the colon take 254, and the one byte left cannot hold a two-byte character. In the third
    // the name alone fills 255, so not even the colon fits.
    const Case cases[] = {
        {"突撃", "敵に突っ込む", "突撃:敵に突っ込む"},
        {long253, "国国", long253 + ":"}, // one byte left: no half of 国
        {std::string(300, 'n'), "x", std::string(255, 'n')},
    };
    for (const Case& c : cases) {
        char line[256];
        // No zero byte is left beforehand, so the terminator found below must come from the
        // function itself.
        std::memset(line, 0x7F, sizeof(line));
        JoinBalloonSkillLine(line, int(sizeof(line)), c.name.c_str(), c.text.c_str());
        EXPECT_EQ(std::string(line), c.line) << c.name.size();
    }
}

TEST_F(BalloonTest, TheOnlineCardBalloonsShowACardsSkillsAndTacticAboveAndABadIndexShowsAnEmptyCard)
{
    std::vector<uint8_t> master(79, 0);
    // The five skill slots are the bytes from 69 to 73 of the 79-byte record. Slots 0 and 2 are
    // filled below, which leaves an empty slot between two used ones.
    for (int slot = 0; slot < 5; ++slot) {
        master[size_t(69 + slot)] = 0xFF; // no skill
    }
    master[69] = 10;
    master[71] = 17;
    ASSERT_TRUE(GetNetCardTable()->Load(master.data(), 1));
    std::vector<uint8_t> card(24, 0);
    ASSERT_TRUE(GetNetUserCardTable()->Load(card.data(), 1));

    // Set to another side first, so that the check below proves that the call itself chooses the
    // side above.
    m_balloon->m_side = kBalloonRight;
    m_balloon->ShowCardSkills(0);
    EXPECT_EQ(m_balloon->GetShownKind(), kBalloonCardSkills);
    EXPECT_EQ(m_balloon->m_data[0], static_cast<const void*>(GetNetUserCardTable()->GetNetUserCard(0)));
    EXPECT_EQ(m_balloon->m_side, kBalloonAbove);
    EXPECT_EQ(m_balloon->m_w, 508);

    m_balloon->ShowCardTactic(0);
    EXPECT_EQ(m_balloon->GetShownKind(), kBalloonCardTactic);
    EXPECT_EQ(m_balloon->m_w, 360);

    const int before = m_balloon->GetDrawCount();
    // Only one card is loaded, so 5000 is out of range. The data slot becomes null, which differs
    // from the card shown before and so causes one more draw.
    m_balloon->ShowCardSkills(5000);
    EXPECT_EQ(m_balloon->m_data[0], nullptr);
    EXPECT_EQ(m_balloon->GetDrawCount(), before + 1) << "the empty card is drawn, nothing read";
    // The tables are shared beyond this test and are emptied again. By now the balloon's first
    // slot is null, so it does not point into the card table.
    GetNetUserCardTable()->Load(nullptr, 0);
    GetNetCardTable()->Load(nullptr, 0);
}

// Every kind draws with its objects and with none (a card tests its object), at its table size.
TEST_F(BalloonTest, EveryKindDrawsWithAndWithoutItsObjects)
{
    // Indexed by kind, as is the object list below; a new kind needs an entry at the same place in
    // both.
    const Size sizes[kBalloonKindCount] = {
        {376, 128}, {376, 152}, {324, 200}, {336, 90}, {336, 94},  {376, 128}, {336, 90},  {306, 96},
        {249, 44},  {172, 44},  {172, 44},  {216, 84}, {438, 144}, {236, 92},  {348, 120}, {344, 64},
        {226, 44},  {324, 200}, {228, 174}, {249, 44}, {508, 132}, {360, 80},  {224, 44},
    };
    uint32_t unit[64] = {};
    unit[18] = 70;
    unit[22 + 12] = 1;
    const void* objects[kBalloonKindCount] = {
        GetPerson(0), GetPerson(0), GetPerson(0), GetPerson(0), GetPerson(0),
        nullptr,      GetPerson(0), GetCity(0),   GetCity(0),   GetCity(0),
        GetCity(1),   GetCity(2),   GetForce(0),  nullptr,      GetTechnologyTable()->GetTechnology(0),
        nullptr,      GetCity(0),   unit,         nullptr,      GetCity(0),
        nullptr,      nullptr,      nullptr};
    for (int pass = 0; pass < 2; ++pass) {
        for (int kind = 0; kind < kBalloonKindCount; ++kind) {
            const int before = m_balloon->GetDrawCount();
            m_balloon->SetKind(kind);
            m_balloon->SetData(0, pass == 0 ? objects[kind] : nullptr);
            // Three kinds also read slot 1: the travel card takes a second city, and the force and
            // technology cards take a second force.
            const void* second = kind == kBalloonPersonTravel ? static_cast<const void*>(GetCity(3))
                                 : kind == kBalloonForce || kind == kBalloonTechnology ? GetForce(1)
                                                                                       : nullptr;
            m_balloon->SetData(1, pass == 0 ? second : nullptr);
            if (kind == kBalloonText) {
                // Twenty letters give 24 + 200 = 224, the width held in the table; a shorter text
                // would make a narrower balloon and fail the size check.
                m_balloon->ShowText(std::string(20, 'x').c_str());
            }
            m_balloon->Refresh();
            // The kind changes on each round, so each round must draw exactly once. For the text
            // kind that is one draw for ShowText and Refresh together.
            EXPECT_EQ(m_balloon->GetDrawCount(), before + 1) << kind;
            EXPECT_EQ(m_balloon->m_w, sizes[kind].w) << kind;
            EXPECT_EQ(m_balloon->m_h, sizes[kind].h) << kind;
        }
    }
}

// At file level, so that the hooks below can reach them without a capture.
std::vector<int> s_viewing;
int s_currentViewing = 7;

TEST_F(BalloonTest, TheForceCardReadsTheRelationsFromTheViewersSideAndGivesTheListItsForceBack)
{
    s_viewing.clear();
    s_currentViewing = 7; // a list behind the card views from force 7
    // Behaves like a setter that returns the old value, which is what lets the card put back the
    // force that was viewing before. The calls are logged in order along with the plan rows.
    ScriptedUi().viewingForce = [](int force) {
        s_viewing.push_back(force);
        const int previous = s_currentViewing;
        s_currentViewing = force;
        return previous;
    };
    ScriptedUi().hisakuText = [](const CForce*, int row) {
        // Rows are logged as 100 and up, to keep them apart from force numbers in the same list.
        s_viewing.push_back(100 + row);
        return "";
    };
    m_balloon->SetKind(kBalloonForce);
    m_balloon->SetData(0, GetForce(1));
    m_balloon->SetData(1, GetForce(0));
    m_balloon->Refresh();
    // The viewer, force 0, is set first, then the three plan rows are read, and last the earlier
    // force 7 comes back. Reading the rows before the switch or after the return would change this
    // order.
    EXPECT_EQ(s_viewing, (std::vector<int>{0, 100, 101, 102, 7}));
    EXPECT_EQ(s_currentViewing, 7);
    s_viewing.clear();
    m_balloon->SetData(1, nullptr); // no viewer: none while drawn
    m_balloon->Refresh();
    EXPECT_EQ(s_viewing.front(), -1);
    EXPECT_EQ(s_currentViewing, 7);
    // The hooks stay in the port until it is installed anew, and they would log the calls of later
    // tests.
    InstallScriptedUiPort();
}

std::vector<std::string> s_columnsAsked;
const uint8_t* s_leaderRecord = nullptr;

// The city card's facility counts come from the city list's columns; the unit card names its leader
// from the unit's set-up entry, whose words it reads at their byte offsets.
TEST_F(BalloonTest, TheCityAndUnitCardsReadTheirListColumnsAndTheUnitsEntry)
{
    s_columnsAsked.clear();
    ScriptedUi().listColumn = [](int table, const char* title) {
        if (table == kListTableCities) {
            s_columnsAsked.push_back(title);
        }
        // No column is ever found, so the card must also draw with a null definition. The cast
        // gives the lambda its pointer return type.
        return static_cast<const ListColumnDef*>(nullptr);
    };
    m_balloon->SetKind(kBalloonCity);
    m_balloon->SetData(0, GetCity(0));
    m_balloon->Refresh();
    EXPECT_EQ(s_columnsAsked, (std::vector<std::string>{"配属済施設", "建設済施設"}));

    s_leaderRecord = nullptr;
    ScriptedUi().leaderName = [](const uint8_t* record) {
        s_leaderRecord = record;
        return "名無";
    };
    uint8_t entry[168] = {};
    // Word 18 of the entry, at byte 72, written as little-endian bytes; the test of all kinds sets
    // the same word through a 32-bit array.
    host::WriteLE32(entry + 4 * 18, 70);
    m_balloon->ShowUnit(entry);
    // Compares addresses: the hook must receive the very entry that was passed to ShowUnit.
    EXPECT_EQ(s_leaderRecord, entry);
    EXPECT_EQ(m_balloon->GetShownKind(), kBalloonUnit);
    EXPECT_EQ(m_balloon->m_w, 324);
    InstallScriptedUiPort();
}

TEST_F(BalloonTest, FreeingAnEmptyHolderDoesNothing)
{
    BalloonHolder empty;
    FreeBalloonTooltip(empty);
    EXPECT_EQ(empty.balloon, nullptr);
    HideBalloonTooltip();
}

// The map's pictures: one solid sheet whose image 118 is the map, 156 the dot, 221-228 the hover
// and marker frames, 229 + i the areas.
class CitySelectMapTest : public BalloonTest {
protected:
    void SetUp() override
    {
        BalloonTest::SetUp();
        ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
        UseImageSetCache(m_cache.get(), allocator);
        ImageSetCache& cache = *m_cache;
        void* block = AllocSurfaceBlock(allocator, sizeof(CQorvuSurface));
        // Built in place in a block from the allocator that the cache was given, and then handed
        // to the cache. The test keeps no pointer to it beyond this method.
        auto* sheet = new (block) CQorvuSurface();
        ASSERT_TRUE(sheet->Create(320, 320, allocator));
        sheet->FillRect(Rect{0, 0, 320, 320}, 0, 0xFF808080u);
        cache.sheetArrays[0] = sheet;
        cache.sheetCounts[0] = 1;
        cache.referenceCounts[0] = 1;
        std::vector<Rect> rects(269);
        rects[118] = Rect{0, 0, 320, 320};
        rects[156] = Rect{0, 0, 8, 8};
        for (int i = 221; i <= 228; ++i) {
            rects[size_t(i)] = Rect{0, 0, 20, 20};
        }
        for (int c = 0; c < kCityCount; ++c) {
            const Rect a = GetCityAreaRect(c);
            // The area table holds sizes less one, so each picture is one larger both ways, like
            // the button made from the same area.
            rects[size_t(229 + c)] = Rect{0, 0, a.w + 1, a.h + 1};
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            uint8_t* entry = cache.imageRects[i];
            // Packs each rectangle as 16-bit halves in little-endian words, x below y and then
            // width below height. The size 320 x 320 becomes 0x01400140.
            host::WriteLE32(entry, uint32_t(rects[i].x) | uint32_t(rects[i].y) << 16);
            host::WriteLE32(entry + 4, uint32_t(rects[i].w) | uint32_t(rects[i].h) << 16);
            host::WriteLE32(entry + 8, 0);
        }
    }
    void TearDown() override
    {
        // The program was given a raw pointer to m_cache, so it must be reset before the fixture's
        // member is destroyed, and while the display still exists.
        ResetImageSetCache();
        BalloonTest::TearDown();
    }

    std::unique_ptr<ImageSetCache> m_cache = std::make_unique<ImageSetCache>();
};

// The screen that owns the map hands the city buttons' events to it.
class MapScreen : public CView {
public:
    using CView::CView;
    void OnEvent(ViewEvent& event) override
    {
        // The map is set after the screen is made, so events that come before that are dropped.
        if (map != nullptr) {
            map->OnEvent(event);
        }
    }
    CCitySelectMap* map = nullptr;
};

TEST_F(CitySelectMapTest, ACityIsPickedAndTheMarkedCityIsNot)
{
    MapScreen screen(Rect{0, 0, 640, 480}, 10, nullptr, ovgl::GetRootAllocator());
    CCitySelectMap map;
    screen.map = &map;
    CitySelectMapSetup setup;
    setup.rect = Rect{100, 50, 320, 320};
    setup.priority = 100;
    setup.markedCity = 2;
    setup.parent = &screen;
    // The rectangle is in screen coordinates here, as the screen view starts at 0, 0. A second
    // Create on a live map returns 0 and must leave the first one usable for the checks below.
    ASSERT_EQ(map.Create(setup, &screen, nullptr), 1);
    EXPECT_EQ(map.Create(setup, &screen, nullptr), 0) << "made already";
    const Rect b5 = map.m_cityButtons[5].GetRect();
    EXPECT_EQ(b5.x, 100 + 137);
    EXPECT_EQ(b5.w, 41) << "the table holds the size less one";
    EXPECT_EQ(map.m_cityButtons[5].m_id, 0x8040042 + 5);

    ViewEvent marked{kEventClick, CCitySelectMap::kFirstCityButtonId + 2};
    // The event goes to the button, climbs to the screen and is handed from there to the map,
    // which finds the city from the id: the first button's id plus the city number.
    DispatchViewEvent(&map.m_cityButtons[2], marked);
    EXPECT_EQ(map.m_chosenCity, -1) << "the marked city cannot be chosen";
    ViewEvent move{kEventMouseMove, CCitySelectMap::kFirstCityButtonId + 4};
    DispatchViewEvent(&map.m_cityButtons[4], move);
    // The move alone shows the balloon and chooses nothing; the click that follows both chooses
    // the city and hides the balloon.
    EXPECT_TRUE(m_balloon->IsVisible());
    EXPECT_EQ(m_balloon->m_kind, kBalloonCityGarrison);
    ViewEvent pick{kEventClick, CCitySelectMap::kFirstCityButtonId + 4};
    DispatchViewEvent(&map.m_cityButtons[4], pick);
    EXPECT_EQ(map.m_chosenCity, 4);
    EXPECT_FALSE(m_balloon->IsVisible());

    // Seven frames of 228 ms: frame 3 from 684 ms; the cycle starts over after 1596 ms.
    map.StepMarker(700);
    EXPECT_EQ(map.m_markerTime / CCitySelectMap::kMarkerFrameMs, 3u);
    // 700 + 900 is 1600, and less the full cycle of 7 * 228 = 1596 that leaves 4. The rest is
    // carried over rather than set to zero, so the marker keeps its pace.
    map.StepMarker(900);
    EXPECT_EQ(map.m_markerTime, 4u);
    map.ReleaseSprite();
    EXPECT_EQ(map.m_created, 0);
}

TEST_F(CitySelectMapTest, AreasAreTintedByTheHoldersColour)
{
    // City 5 has no district; city 3 belongs to force 1.
    EXPECT_EQ(GetCitySelectTint(5), 0x20404040u);
    GetForce(1)->SetColorIndex(0);
    const uint32_t c = GetForceColor(0, 0);
    // Each channel is divided by 4 on its own, so no bits run over into the next one: 0x80 becomes
    // 0x20. The force's own alpha is dropped for the fixed 0x20.
    EXPECT_EQ(GetCitySelectTint(3),
              0x20000000u | ((c >> 16 & 0xFF) / 4) << 16 | ((c >> 8 & 0xFF) / 4) << 8 | (c & 0xFF) / 4);
}

} // namespace
