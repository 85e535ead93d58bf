// The start-up map over a sheet of its own: the present holders' colours from the start, a city
// without a force, a force's cities lit by a click and released by the next.
#include "frontend/startup/startup_map.h"

#include <vector>

#include <gtest/gtest.h>

#include "ovgl/system.h"
#include "platform/shell_display.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/image_set_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/widget/city_select_map.h"
#include "world/city.h"
#include "world/force.h"
#include "world/tests/world_fixture.h"

namespace {

// Runs the start-up map over a small world and a generated picture set, then reads back button
// flags and surface pixels. The display fixture is held as a member rather than inherited, since
// the test class already derives from the image set fixture; the empty TestBody only makes it
// possible to create one. Each test calls Create first, then either recolours the buttons or sends
// click events straight to the map's handler.
struct MapDisplay : DisplayTest {
    void TestBody() override {}
    void Start()
    {
        SetUp();
        ResetDisplayManager();
        SetShellDisplay(CreateDisplayManager(nullptr, 1280, 800));
    }
    void Stop() { TearDown(); }
};

class StartupMapViewTest : public ImageSetTest {
protected:
    void SetUp() override
    {
        ImageSetTest::SetUp();
        m_display.Start();
        BuildSmallWorld();
        // Three different colour indices tell the forces apart: the first test expects 5 at city
        // 0, 9 at city 3 and 47 at city 4.
        GetForce(0)->SetColorIndex(5);
        GetForce(1)->SetColorIndex(9);
        GetForce(2)->SetColorIndex(47);
        // Set 0: the map picture 118, the marker 156 and the forty city shapes 229 on.
        std::vector<Rect> pieces(269);
        pieces[118] = Rect{0, 0, 64, 48};
        pieces[156] = Rect{70, 0, 8, 8};
        int x = 0;
        for (int c = 0; c < kCityCount; ++c) {
            const Rect area = GetCityAreaRect(c);
            // Each shape has the size of its city's area, and x moves on by that width plus one,
            // so shapes in the row never overlap. With forty cities the last index is 229 + 39 =
            // 268, the end of the vector.
            pieces[size_t(229 + c)] = Rect{x, 90, area.w, area.h};
            x += area.w + 1;
        }
        InstallSet(0, pieces);
        m_owner.m_flags = ViewFlags::kNewView;
    }
    void TearDown() override
    {
        // The sprite is released while the display is still up; m_map itself is destroyed only
        // after TearDown, when the display has stopped.
        m_map.ReleaseSprite();
        m_display.Stop();
        ImageSetTest::TearDown();
    }
    int Create()
    {
        StartupMapPlacement placement;
        placement.owner = &m_owner;
        placement.ownerPriority = 100;
        placement.x = 40;
        placement.y = 30;
        return m_map.Create(placement, ovgl::GetRootAllocator(), 0); // picture 118 of the set installed
    }
    static std::vector<uint32_t> Pixels(const CQorvuSurface* s)
    {
        // Copies whole rows including any padding up to the pitch. A null surface gives an empty
        // vector.
        return s == nullptr ? std::vector<uint32_t>{}
                            : std::vector<uint32_t>(s->Pixels(), s->Pixels() + s->Pitch() * s->Height());
    }
    // The event goes to the map directly, not through a button, so a test has to set or clear the
    // clicked button's latch itself.
    void Click(int city)
    {
        ViewEvent event;
        event.code = kEventClick;
        event.id = CStartupMap::kFirstCityId + city;
        m_map.OnEvent(event);
    }

    MapDisplay m_display;
    CView m_owner;
    CStartupMap m_map;
};

TEST_F(StartupMapViewTest, CreatingShowsThePresentHoldersColours)
{
    ASSERT_EQ(Create(), 1);
    EXPECT_EQ(Create(), 0) << "a second creation is refused";
    // What the map shows from the start is what its owner would colour with the holders' colours.
    std::vector<std::vector<uint32_t>> created;
    for (int c = 0; c < kCityCount; ++c) {
        for (const CQorvuSurface* s : m_map.m_cityButtons[c].m_stateSurfaces) {
            created.push_back(Pixels(s));
        }
    }
    // A missing surface fails here too, because two empty vectors compare equal.
    EXPECT_NE(created[0], std::vector<uint32_t>(created[0].size(), 0u)) << "city 0 is drawn, not blank";
    int32_t colours[kCityCount];
    CollectCityForceColours(colours);
    EXPECT_EQ(colours[0], 5);
    EXPECT_EQ(colours[3], 9);
    EXPECT_EQ(colours[4], 47);
    EXPECT_EQ(colours[5], -1) << "city 5 has no corps";
    // Clearing first makes the comparison depend on the recolouring, not on pixels left over from
    // Create. The loop below must visit cities and states in the order they were saved, as k only
    // counts up.
    m_map.ClearCityButtonImages();
    m_map.ColourCityButtons(colours);
    size_t k = 0;
    for (int c = 0; c < kCityCount; ++c) {
        for (const CQorvuSurface* s : m_map.m_cityButtons[c].m_stateSurfaces) {
            EXPECT_EQ(Pixels(s), created[k++]) << "city " << c;
        }
    }
    EXPECT_EQ(m_map.m_cityButtons[5].m_flags & ViewFlags::kEnabled, 0u) << "a city without a force cannot be chosen";
    EXPECT_EQ(m_map.m_cityButtons[0].m_flags & ViewFlags::kEnabled, ViewFlags::kEnabled);
}

TEST_F(StartupMapViewTest, AClickLightsTheForcesCitiesAndTheNextReleasesThem)
{
    ASSERT_EQ(Create(), 1);
    CQorvuButton& clicked = m_map.m_cityButtons[1];
    clicked.m_flags |= ViewFlags::kLatched | ViewFlags::kPressed; // the toggle latched, the pointer on it
    Click(1);
    EXPECT_EQ(m_map.m_selectedForce, 0);
    for (int c = 0; c < kCityCount; ++c) {
        const bool lit = (m_map.m_cityButtons[c].m_flags & ViewFlags::kLatched) != 0;
        EXPECT_EQ(lit, c <= 2) << "force 0 holds cities 0 to 2; city " << c;
    }
    EXPECT_NE(clicked.m_flags & ViewFlags::kPressed, 0u) << "the lit cities keep their other bits";
    clicked.m_flags &= ~ViewFlags::kLatched; // the toggle released
    Click(1);
    EXPECT_EQ(m_map.m_selectedForce, -1);
    for (int c = 0; c < kCityCount; ++c) {
        // The pressed bit set before the first click must be gone too, not just the latches.
        EXPECT_EQ(m_map.m_cityButtons[c].m_flags & (ViewFlags::kLatched | ViewFlags::kPressed), 0u) << c;
    }
}

} // namespace
