// The map war panel of an unattended battle, and a battle switched to automatic.
#include <set>

#include "battle/stage/tests/battle_menus_fixture.h"
#include "platform/display_checks.h"

namespace {

// The panel over an unattended battle: the same display and data set, the battle run unattended
// from its start.
struct MapWarWatch {
    int frames = 0;
    int slideFrames = 0;
    int animateFrames = 0;
    int resultFrames = 0;
    int maxVisiblePieces = 0;
    bool titleHiddenDuringSlide = true;
    // The battle's minimap inside the panel: shown while the blows are exchanged, at its place
    // over the emblem, as a picture only.
    int minimapFrames = 0;
    bool minimapInPlace = true;
    bool minimapOnlyAMap = true;
    bool minimapHiddenForResult = true;
    uint32_t minimapPixels = 0;
};
MapWarWatch s_watch;

void WatchMapWar(host::WindowHandle)
{
    const CMapWarEffects* p = GetMapWarEffects();
    if (p->IsActive() == 0) {
        return;
    }
    ++s_watch.frames;
    int shown = 0;
    for (int k = 0; k < CMapWarEffects::kPieces; ++k) {
        shown += IsPartPresent(p->Piece(k)) && p->Piece(k).IsVisible() ? 1 : 0;
    }
    s_watch.maxVisiblePieces = std::max(s_watch.maxVisiblePieces, shown);
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    if (m->IsBuilt() != 0 && m->IsVisible()) {
        ++s_watch.minimapFrames;
        const FieldPoint at = m->GetAbsolutePosition();
        const FieldPoint panel = p->GetAbsolutePosition();
        s_watch.minimapInPlace = s_watch.minimapInPlace && at.x == panel.x + 575 - 78 && at.y == panel.y + 339 - 237;
        for (int k = 0; k < CBtlMiniMapWindow::kButtons; ++k) {
            const CBtlButton* b = m->GetButton(k);
            s_watch.minimapOnlyAMap = s_watch.minimapOnlyAMap && (b == nullptr || !b->IsVisible());
        }
        s_watch.minimapOnlyAMap = s_watch.minimapOnlyAMap && !m->TakesInput();
        s_watch.minimapHiddenForResult = s_watch.minimapHiddenForResult && p->ResultStart() == 0;
        // What the map shows: the overview picture, else the drawn field.
        const CQorvuSurface* map = m->ShowsOverview() ? m->View().sprite.m_desc.source : m->MapSprite().GetOwnSurface();
        if (map != nullptr && map->Pixels() != nullptr) {
            s_watch.minimapPixels = 0;
            for (int y = 0; y < map->Height(); y += 8) {
                for (int x = 0; x < map->Width(); x += 8) {
                    s_watch.minimapPixels |= map->Pixels()[size_t(y) * size_t(map->Pitch()) + size_t(x)];
                }
            }
        }
    }
    if (p->ResultStart() != 0) {
        ++s_watch.resultFrames;
    } else if (p->Total() < 1000) {
        ++s_watch.slideFrames;
        s_watch.titleHiddenDuringSlide = s_watch.titleHiddenDuringSlide && !p->Piece(2).IsVisible();
    } else {
        ++s_watch.animateFrames;
    }
}

class MapWarTest : public BattleMenusTest {
protected:
    void SetUp() override
    {
        BattleMenusTest::SetUp();
        m_scene->Close();
        ReleaseBattleScene(); // the fixture's attended battle; each test runs its own
        m_setup.SetCommander(0, 0);
        m_setup.SetCommander(1, 10);
        m_setup.SetReserveTroops(0, 500);
        // Only city 4 fights on the battle's map.
        SetCitiesMap(201);
        GetCity(4)->SetBattleMaps(m_setup.GetMapId(), GetCity(4)->GetApproachMap());
        s_watch = MapWarWatch();
    }
    void TearDown() override
    {
        host::headless::SetPresentObserver(nullptr);
        BattleMenusTest::TearDown();
    }
    static void SetCitiesMap(int map)
    {
        for (int c = 0; c < 40; ++c) {
            GetCity(c)->SetBattleMaps(map, map);
        }
    }
    int RunUnattended()
    {
        host::headless::SetPresentObserver(&WatchMapWar);
        const int ok = RunBattle(&m_setup, -1, -1, 1, 0, 0, nullptr, &m_heaps.heaps);
        host::headless::SetPresentObserver(nullptr);
        return ok;
    }
};

TEST_F(MapWarTest, AnUnattendedBattleStepsThePanelToItsResultAndFreesWhatItMade)
{
    const BattleState& s = State();
    ASSERT_EQ(RunUnattended(), 1);
    ASSERT_EQ(s.sideWon[0] + s.sideWon[1], 1) << "the battle came to a result";
    const CMapWarEffects* p = GetMapWarEffects();
    EXPECT_EQ(p->CityIndex(), 4) << "the city whose battle map was fought on";
    // Slide-in with the title and the emblem held back, the exchange of blows, then a second of
    // result frames.
    EXPECT_GT(s_watch.slideFrames, 0);
    EXPECT_TRUE(s_watch.titleHiddenDuringSlide);
    EXPECT_GT(s_watch.animateFrames, 0);
    EXPECT_EQ(s_watch.maxVisiblePieces, CMapWarEffects::kPieces);
    EXPECT_GE(s_watch.resultFrames, 1000 / 17) << "the result lasts its second";
    // The opening sound first, the clash of the result last; clashes and the ambient sounds between.
    ASSERT_GE(p->CountPlayedSounds(), 2);
    EXPECT_EQ(p->PlayedSound(0), 111);
    EXPECT_EQ(p->PlayedSound(p->CountPlayedSounds() - 1), 112);
    bool clash = false, ambient = false;
    for (int k = 1; k < p->CountPlayedSounds() - 1 && k < 64; ++k) {
        clash = clash || p->PlayedSound(k) == 123 || p->PlayedSound(k) == 124;
        ambient = ambient || p->PlayedSound(k) == 133;
    }
    EXPECT_TRUE(ambient) << "the first ambient sound comes with the first blows";
    EXPECT_TRUE(clash || s_watch.animateFrames < 3);
    // Closed by the run: no piece left in a layer, its image sets let go.
    EXPECT_EQ(p->IsActive(), 0);
    for (int k = 0; k < CMapWarEffects::kPieces; ++k) {
        EXPECT_FALSE(IsPartPresent(p->Piece(k))) << k;
        EXPECT_EQ(p->Piece(k).GetOwnSurface(), nullptr) << k;
    }
    EXPECT_FALSE(IsImageSetLoaded(139));
    EXPECT_FALSE(IsImageSetLoaded(81));
    EXPECT_EQ(s.unattendedNow, 1) << "the result gives the flag back after its visible directions";
    // The battle's minimap stood in the panel through the blows, drawn, without its buttons, and
    // went with the battle.
    EXPECT_GT(s_watch.minimapFrames, 0);
    EXPECT_TRUE(s_watch.minimapInPlace);
    EXPECT_TRUE(s_watch.minimapOnlyAMap);
    EXPECT_TRUE(s_watch.minimapHiddenForResult);
    EXPECT_NE(s_watch.minimapPixels & 0x00FFFFFFu, 0u) << "the map is drawn";
    ReleaseBattleScene();
    EXPECT_EQ(GetBattleMiniMapWindow()->IsBuilt(), 0);
}

TEST_F(MapWarTest, ThePanelIsRefusedWithoutItsHeapPersonsOrCityAndTheBattleStillRuns)
{
    CMapWarEffects panel;
    const int map = m_setup.GetMapId();
    EXPECT_EQ(panel.Open(0, 100, 10, 100, map, -1, m_scene), 0) << "no battle heap outside a battle";
    ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
    struct Case {
        int commander0, commander1, map;
        const char* why;
    };
    const Case kCases[] = {
        {-1, 10, map, "side 0 has no person"},
        {0, 5000, map, "side 1 has no person"},
        {0, 10, 200, "no city fights on the map"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(panel.Open(c.commander0, 100, c.commander1, 100, c.map, -1, m_scene), 0) << c.why;
        EXPECT_EQ(panel.IsActive(), 0) << c.why;
        EXPECT_EQ(panel.Update(-1, 1, 0, 1, 0), 0) << c.why;
        EXPECT_FALSE(IsImageSetLoaded(139)) << c.why;
    }
    ReleaseBattleScene();
    // A battle whose map no city names runs without the panel.
    SetCitiesMap(201);
    ASSERT_EQ(RunUnattended(), 1);
    EXPECT_EQ(s_watch.frames, 0);
    EXPECT_EQ(State().sideWon[0] + State().sideWon[1], 1);
}

// A watched battle switched to automatic: what the frames show while it is fought to its end.
struct SwitchWatch {
    bool switched = false;
    int loadingFrames = 0;
    // What the presented loading frames show: black but for the panel at (W - 747, H - 164),
    // whose title is drawn and whose glows move on with the clock.
    bool blackAroundThePanel = true;
    int titledFrames = 0;
    std::set<uint32_t> animationFrames;
    std::set<uint32_t> panelPictures; // a sum of the panel's shown pixels per frame
    int framesAfterSwitch = 0;
    bool windowsDeaf = true;
    bool pointed = false;
    int waited = 0;
    bool hovered = false;
};
SwitchWatch s_switch;

void SwitchOnFirstTick(host::WindowHandle window)
{
    BattleState* s = GetBattleState();
    if (!s_switch.switched) {
        host::TimeSleep(20); // the headless clock moves only when told
        CBtlCommandWindow* player = GetPlayerCommandWindow();
        if (s->tickCount < 1 || player == nullptr || player->Slot(0).faceButton == nullptr) {
            return;
        }
        // The player has the delegation menu open and the cursor on his first unit's face.
        if (!s_switch.pointed) {
            GetBattleMiniMapWindow()->SetVisible(0); // it covers part of the small headless screen
            const Rect r = player->Slot(0).faceButton->GetAbsoluteRect();
            host::headless::PushMouse(WM_MOUSEMOVE, r.x + 10, r.y + 10);
            s_switch.pointed = true;
            return;
        }
        if (GetBattleUnitManager()->focusedUnit == nullptr && ++s_switch.waited < 50) {
            return;
        }
        s_switch.hovered = GetBattleUnitManager()->focusedUnit != nullptr;
        player->GetDelegationButton()->m_flags |= ViewFlags::kLatched;
        SwitchBattleToAutomatic(s);
        s_switch.switched = true;
        return;
    }
    ++s_switch.framesAfterSwitch;
    if (const CViewLoading* l = GetLoadingView(); l != nullptr && l->IsVisible()) {
        ++s_switch.loadingFrames;
        host::headless::AdvanceClock(40); // the real clock runs on while the ticks are fought
        const int w = GetLogicalScreenWidth();
        const int h = GetLogicalScreenHeight();
        const Rect panel{w - 747, h - 164, 747, 164};
        for (int y = 0; y < h; y += 16) {
            for (int x = 0; x < w; x += 16) {
                const bool inPanel = x >= panel.x && y >= panel.y;
                if (!inPanel && host::headless::FramePixel(window, x, y) != 0xFF000000u) {
                    s_switch.blackAroundThePanel = false;
                }
            }
        }
        int bright = 0;
        uint32_t sum = 0;
        for (int y = panel.y; y < h; ++y) {
            for (int x = panel.x; x < w; ++x) {
                const uint32_t p = host::headless::FramePixel(window, x, y);
                sum = sum * 31u + p;
                bright += ((p >> 16) & 0xFFu) > 150 && y >= panel.y + 55 && y < panel.y + 135 && x >= panel.x + 340 &&
                                  x < panel.x + 620
                              ? 1
                              : 0;
            }
        }
        s_switch.titledFrames += bright > 20 ? 1 : 0;
        s_switch.animationFrames.insert(l->m_frame);
        s_switch.panelPictures.insert(sum);
    }
    for (int k = 0; k < kBtlWindowSlots; ++k) {
        if (const CBtlMoveWindow* w = GetBtlWindowInOrder(k); w != nullptr && w->TakesInput()) {
            s_switch.windowsDeaf = false;
        }
    }
}

TEST_F(MapWarTest, ABattleSwitchedToAutomaticIsFoughtOutBehindTheLoadingScreenWithTheWindowsDeaf)
{
    ASSERT_EQ(CreateLoadingView(ovgl::GetMemoryArena(6)), 1);
    LoadLoadingImages();
    ASSERT_TRUE(IsImageSetLoaded(kLoadingImageSet));
    s_switch = SwitchWatch();
    host::headless::SetPresentObserver(&SwitchOnFirstTick);
    const int ok = RunBattle(&m_setup, -1, -1, 0, 0, 0, nullptr, &m_heaps.heaps);
    host::headless::SetPresentObserver(nullptr);
    ASSERT_EQ(ok, 1);
    ASSERT_TRUE(s_switch.switched);
    const BattleState& s = State();
    EXPECT_NE(s.flags & kBattleEnded, 0u) << "fought to its end at once";
    EXPECT_EQ(s.sideWon[0] + s.sideWon[1], 1);
    EXPECT_EQ(GetBattleTallies().switchedToAutomatic, 1);
    // The loading screen is stepped every 100 ticks and the last frames are its own; the map war
    // panel never opens for a switched battle.
    EXPECT_GE(s_switch.loadingFrames, s.tickCount / 100 - 1);
    EXPECT_GT(s_switch.loadingFrames, 0);
    EXPECT_TRUE(s_switch.blackAroundThePanel);
    EXPECT_EQ(s_switch.titledFrames, s_switch.loadingFrames) << "the title is on every frame";
    EXPECT_GE(s_switch.animationFrames.size(), 2u) << "the animation runs on the clock";
    EXPECT_GE(s_switch.panelPictures.size(), 2u) << "and the panel glows with it";
    EXPECT_EQ(GetMapWarEffects()->IsActive(), 0);
    EXPECT_FALSE(GetLoadingView()->IsVisible()) << "hidden after the run";
    EXPECT_TRUE(s_switch.windowsDeaf) << "no battle window takes input while the battle runs by itself";
    EXPECT_TRUE(s_switch.hovered) << "the face under the cursor lit its unit";
    EXPECT_EQ(GetBattleUnitManager()->focusedUnit, nullptr) << "the hover went with the input";
    // The input is back for the windows shown, and the delegation menu the player had open with it.
    EXPECT_TRUE(GetPlayerCommandWindow()->TakesInput());
    EXPECT_TRUE(GetDelegationMenu()->IsVisible());
    EXPECT_TRUE(GetDelegationMenu()->TakesInput());
    EXPECT_EQ(GetTopScreen()->GetScreenEffect(0).m_nesting, 0) << "the black lifted";
    ResetLoadingView();
    ReleaseImageSet(kLoadingImageSet);
}

TEST_F(MapWarTest, ThePlayersSideStandsLeftElseSideZero)
{
    ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
    constexpr int kLeftOf[3][2] = {{1, 0}, {1, 0}, {0, 1}}; // player side -1, 0, 1
    for (int playerSide = -1; playerSide <= 1; ++playerSide) {
        CMapWarEffects panel;
        ASSERT_EQ(panel.Open(0, 100, 10, 100, m_setup.GetMapId(), playerSide, m_scene), 1);
        EXPECT_EQ(panel.IsLeftSide(0), kLeftOf[playerSide + 1][0]) << playerSide;
        EXPECT_EQ(panel.IsLeftSide(1), kLeftOf[playerSide + 1][1]) << playerSide;
        panel.ReleaseSprite();
    }
    EXPECT_FALSE(IsImageSetLoaded(139));
}

} // namespace
