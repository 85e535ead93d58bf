// The region map over the small world and the default data's image set 85: picks by force, city
// and page, the pick count, relations, timers and the animations.
#include "strategy/commands/middle_map.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/screen/main_panels.h"
#include "strategy/tests/default_pictures.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/widget/balloon_info.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"

namespace {

class MiddleMapTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_TRUE(m_pictures.Load());
        ClearWorld();
        BuildSmallWorld();
        GetForce(fixture::kPlayerForce)->SetColorIndex(1);
        GetForce(fixture::kForceB)->SetColorIndex(2);
        GetForce(fixture::kForceC)->SetColorIndex(3);
        m_display = MakeDisplay();
        m_parent.Place(Rect{0, 0, 800, 600});
    }
    void TearDown() override
    {
        m_map.ReleaseSprite();
        m_pictures.Unload();
        ClearWorld();
        DisplayTest::TearDown();
    }

    // Records by force id: forces 0-2 offered.
    void OfferForces()
    {
        for (int f = 0; f < 3; ++f) {
            m_records[f].enabled = 1;
        }
    }
    void Make(int mode, int count = kCityCount, int single = 0, int completion = 0)
    {
        m_map.Create(ovgl::GetRootAllocator(), 20, 30, kRegionMapPictureWidth, kRegionMapPictureHeight, 100, &m_parent,
                     mode, count > 0 ? m_records : nullptr, count, 0, single, completion, -1);
    }
    // As a toggle button does: the click flips its on bit, then the event reaches the map.
    void Click(int city)
    {
        CQorvuNarButton* button = m_map.GetCityButton(city);
        ASSERT_NE(button, nullptr);
        button->m_flags ^= ViewFlags::kLatched;
        ViewEvent event;
        event.code = kEventClick;
        event.id = kRegionMapFirstCityId + city;
        m_map.OnEvent(event);
    }
    std::vector<int> OnCities()
    {
        std::vector<int> on;
        for (int c = 0; c < kCityCount; ++c) {
            if (m_map.IsCityOn(c)) {
                on.push_back(c);
                EXPECT_TRUE(m_map.GetRingSprite(c)->IsVisible()) << c;
            } else {
                EXPECT_FALSE(m_map.GetRingSprite(c)->IsVisible()) << c;
            }
        }
        return on;
    }

    DefaultPictures m_pictures;
    CQorvuDisplayManager* m_display = nullptr;
    CView m_parent;
    RegionPickRecord m_records[kCityCount];
    CMiddleMap m_map;
};

TEST_F(MiddleMapTest, ForcePickFollowsTheWholeForceAndItsRecord)
{
    OfferForces();
    Make(kRegionMapForces);
    ASSERT_NE(m_map.GetCityButton(39), nullptr) << "image set 85 of the default data";
    EXPECT_EQ(m_map.m_pickPending, 1);
    EXPECT_TRUE(OnCities().empty());
    // City 5 and the unused forces' cities have no offered record: disabled.
    EXPECT_EQ(m_map.GetCityButton(5)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(m_map.GetCityButton(3)->m_flags & ViewFlags::kEnabled, 0u);

    Click(1);
    EXPECT_EQ(OnCities(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_map.m_records[0].selected, 1);
    EXPECT_EQ(m_map.CountSelected(), 1);
    EXPECT_EQ(m_map.m_focusCity, 1);
    EXPECT_EQ(m_map.m_pickPending, 0); // completion kind 0 ends the pick on the first click

    Click(3); // another force: only its city
    EXPECT_EQ(OnCities(), (std::vector<int>{3}));
    EXPECT_EQ(m_map.m_records[0].selected, 0);
    EXPECT_EQ(m_map.m_records[1].selected, 1);

    Click(3); // off again: nothing selected, no focus
    EXPECT_TRUE(OnCities().empty());
    EXPECT_EQ(m_map.CountSelected(), 0);
    EXPECT_EQ(m_map.m_focusCity, -1);
}

TEST_F(MiddleMapTest, TheCityBalloonShowsWhatTheRunningPickIsAbout)
{
    CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
    CBalloonInfo* balloon = GetBalloonTooltip();
    ASSERT_NE(balloon, nullptr);
    OfferForces();
    m_map.Create(ovgl::GetRootAllocator(), 20, 30, kRegionMapPictureWidth, kRegionMapPictureHeight, 100, &m_parent,
                 kRegionMapCities, m_records, kCityCount, 0, 0, 4, 3);
    const auto hover = [&](int city) {
        balloon->SetVisible(0);
        balloon->m_kind = kBalloonEmpty;
        ViewEvent move;
        move.code = kEventMouseMove;
        move.id = kRegionMapFirstCityId + city;
        m_map.OnEvent(move);
    };
    PickState* previous = GetSelectionContext().active;
    GetSelectionContext().active = nullptr;
    hover(1);
    EXPECT_FALSE(balloon->IsVisible()) << "a picking mode outside a pick shows nothing";
    PickState state;
    ResetPickState(state);
    GetSelectionContext().active = &state;
    struct Case {
        int relation, kind;
        bool shown;
    };
    for (const Case& c :
         {Case{0, kBalloonCityName, true}, Case{-1, kBalloonCityName, true}, Case{1, kBalloonCityPeriodB, true},
          Case{2, kBalloonCityPeriodA, true}, Case{3, kBalloonEmpty, false}}) {
        state.balloonRelation = c.relation;
        hover(1);
        EXPECT_EQ(balloon->IsVisible() != 0, c.shown) << c.relation;
        EXPECT_EQ(balloon->m_kind, c.kind) << c.relation;
    }
    GetSelectionContext().active = previous;
    m_map.ReleaseSprite();
    FreeBalloonTooltip(GetBalloonHolder());
}

// Each city button the map makes is offered to the running pick's button hook with its city, once
// it is hit only on its land and before it joins the toggle group; without a hook nothing is called.
TEST_F(MiddleMapTest, EachCityButtonIsOfferedToThePicksButtonHook)
{
    struct Offer {
        const void* button;
        int city;
        bool alphaHit, toggle;
    };
    static std::vector<Offer> s_offers;
    static int s_argument = 0;
    s_offers.clear();
    PickState* previous = GetSelectionContext().active;
    PickState state;
    ResetPickState(state);
    state.buttonHook = [](void* argument, void* button, int city) {
        EXPECT_EQ(argument, &s_argument);
        const auto* b = static_cast<const CQorvuNarButton*>(button);
        s_offers.push_back({button, city, b->HasFlags(ViewFlags::kAlphaHitTest), b->HasFlags(ViewFlags::kToggle)});
    };
    state.buttonHookArg = &s_argument;
    GetSelectionContext().active = &state;
    OfferForces();
    Make(kRegionMapForces);
    GetSelectionContext().active = previous;
    ASSERT_EQ(s_offers.size(), size_t(kCityCount));
    for (int c = 0; c < kCityCount; ++c) {
        EXPECT_EQ(s_offers[size_t(c)].city, c);
        EXPECT_EQ(s_offers[size_t(c)].button, m_map.GetCityButton(c)) << c;
        EXPECT_TRUE(s_offers[size_t(c)].alphaHit) << c;
        EXPECT_FALSE(s_offers[size_t(c)].toggle) << c;
    }
    m_map.ReleaseSprite();
    s_offers.clear();
    Make(kRegionMapForces); // no pick running
    EXPECT_TRUE(s_offers.empty());
    m_map.ReleaseSprite();
}

TEST_F(MiddleMapTest, CityPickSingleOrSeveralAndTheFocus)
{
    struct Case {
        int single;
        std::vector<int> afterTwo;
        int pendingAfter; // completion kind 4 never ends the pick
    };
    const Case cases[] = {{0, {0, 3}, 1}, {1, {3}, 1}};
    for (const Case& c : cases) {
        for (int i = 0; i < kCityCount; ++i) {
            m_records[i] = RegionPickRecord{0, 1, 0};
        }
        Make(kRegionMapCities, kCityCount, c.single, 4);
        Click(0);
        Click(3);
        EXPECT_EQ(OnCities(), c.afterTwo) << "single " << c.single;
        for (int i = 0; i < kCityCount; ++i) {
            EXPECT_EQ(m_records[i].selected, m_map.IsCityOn(i) ? 1 : 0) << i;
        }
        EXPECT_EQ(m_map.m_focusCity, 3);
        Click(3); // the clicked city off: the focus goes to the highest city still on
        EXPECT_EQ(m_map.m_focusCity, c.single == 0 ? 0 : -1) << "single " << c.single;
        EXPECT_EQ(m_map.m_pickPending, c.pendingAfter);
        m_map.ReleaseSprite();
    }
}

TEST_F(MiddleMapTest, OnlyTheGivenRecordsAreReadAndCounted)
{
    // Six records for a city pick: cities 6-39 have none, start disabled, and a click on one
    // writes nothing past the sixth record.
    for (int i = 0; i < 6; ++i) {
        m_records[i] = RegionPickRecord{0, 1, i == 2 ? 1 : 0};
    }
    for (int i = 6; i < kCityCount; ++i) {
        m_records[i] = RegionPickRecord{0, 1, 1};
    }
    Make(kRegionMapCities, 6);
    EXPECT_EQ(m_map.CountSelected(), 1);
    EXPECT_EQ(OnCities(), (std::vector<int>{2}));
    EXPECT_EQ(m_map.GetCityButton(7)->m_flags & ViewFlags::kEnabled, 0u);
    Click(7);
    EXPECT_EQ(m_records[7].selected, 1); // untouched by the map
    EXPECT_EQ(m_map.CountSelected(), 1);
    m_map.ReleaseSprite();

    Make(kRegionMapOverview, 0);
    EXPECT_EQ(m_map.CountSelected(), -1); // no records
    m_map.ReleaseSprite();
    Make(9);
    EXPECT_EQ(m_map.GetCityButton(0), nullptr); // not a mode: nothing made
}

TEST_F(MiddleMapTest, TimerIdByModeAndRemovedOnRelease)
{
    struct Case {
        int mode;
        int32_t timer;
    };
    const Case cases[] = {{kRegionMapForces, kRegionMapTimerId},
                          {kRegionMapCities, kRegionMapTimerId},
                          {kRegionMapHisakuArea, -1},
                          {kRegionMapOverview, kRegionMapPagedTimerId}};
    for (const Case& c : cases) {
        Make(c.mode);
        for (int32_t id : {kRegionMapTimerId, kRegionMapPagedTimerId}) {
            const ViewTimer* timer = m_display->FindViewTimer(&m_map, id);
            EXPECT_EQ(timer != nullptr, id == c.timer) << "mode " << c.mode << " id " << id;
        }
        m_map.ReleaseSprite();
        EXPECT_EQ(m_display->FindViewTimer(&m_map, c.timer), nullptr) << "mode " << c.mode;
    }
}

TEST_F(MiddleMapTest, RingCyclesSixFramesAndTheHoverPulsesOnPageZero)
{
    Make(kRegionMapOverview, 0);
    CQorvuSurface* ring = m_map.GetRingSprite(0)->m_desc.source;
    ASSERT_NE(ring, nullptr);
    for (int tick = 0; tick < 7; ++tick) {
        m_map.TickAt(0);
        Rect src;
        CQorvuSurface* sheet = FindImageRect(kRegionMapRingFirst + tick % kRegionMapRingFrames, &src);
        ASSERT_NE(sheet, nullptr);
        int same = 0;
        for (int y = 0; y < src.h; ++y) {
            for (int x = 0; x < src.w; ++x) {
                same += ring->Pixels()[size_t(y * ring->Pitch() + x)] ==
                                sheet->Pixels()[size_t((src.y + y) * sheet->Pitch() + src.x + x)]
                            ? 1
                            : 0;
            }
        }
        EXPECT_EQ(same, src.w * src.h) << "tick " << tick;
    }
    // Page 2 (after creation): no pulse.
    CQorvuSprite* sprite = m_map.GetCityButton(0)->m_sprite;
    ASSERT_NE(sprite, nullptr);
    ViewEvent move;
    move.code = kEventMouseMove;
    move.id = kRegionMapFirstCityId + 0;
    m_map.OnEvent(move);
    EXPECT_EQ(m_map.m_hoveredCity, 0);
    const uint32_t before = sprite->m_desc.alpha;
    m_map.TickAt(450);
    EXPECT_EQ(sprite->m_desc.alpha, before);
    m_map.SetPage(0);
    // The triangle wave: 127 at 0 and 900 ms, 255 at 450.
    const std::pair<uint32_t, uint32_t> pulse[] = {{0, 127}, {225, 191}, {450, 255}, {675, 191}, {900, 127}};
    for (const auto& [ms, alpha] : pulse) {
        m_map.TickAt(ms);
        EXPECT_EQ(sprite->m_desc.alpha & 0xFF, alpha) << ms << " ms";
    }
    ViewEvent leave;
    leave.code = kEventMouseLeave;
    leave.id = kRegionMapFirstCityId + 0;
    m_map.OnEvent(leave);
    EXPECT_EQ(m_map.m_hoveredCity, -1);
}

TEST_F(MiddleMapTest, RelationsTintAlliesAndCeasefiresFromTheFocusForce)
{
    OfferForces();
    GetForce(fixture::kPlayerForce)->SetAllianceMonths(fixture::kForceB, 6);
    GetForce(fixture::kPlayerForce)->SetCeasefireMonths(fixture::kForceC, 3);
    Make(kRegionMapDiplomacy);
    // Normal state image of a city: its land pixels carry the fill tint over the white area.
    const auto fillOf = [&](int city) {
        Rect src;
        CQorvuSurface* sheet = FindImageRect(kRegionMapAreaFirst + city, &src);
        CQorvuSurface* state = m_map.GetStateSurface(city, 0);
        EXPECT_NE(sheet, nullptr);
        EXPECT_NE(state, nullptr);
        const RegionMapCityLayout& l = kRegionMapCityLayout[city];
        // The mark's picture covers the mark point; look a little beside it, on the city's land.
        for (int y = 0; y < src.h; ++y) {
            for (int x = 0; x < src.w; ++x) {
                const uint32_t a = sheet->Pixels()[size_t((src.y + y) * sheet->Pitch() + src.x + x)];
                if (a >> 24 == 0xFF && std::abs(l.area.x + x - l.mark.x) > 12 && (a & 0xFF) > 200) {
                    const uint32_t d = state->Pixels()[size_t(y * state->Pitch() + x)];
                    return std::make_pair(a & 0xFF, d & 0xFF);
                }
            }
        }
        return std::make_pair(0u, 0u);
    };
    Click(0);
    const auto [allySrc, allyDst] = fillOf(3);
    EXPECT_NEAR(int(allyDst), int(allySrc * 0x3f / 64), 2); // 0xff1a2f3f: blue 0x3f
    const auto [truceSrc, truceDst] = fillOf(4);
    EXPECT_NEAR(int(truceDst), int(truceSrc * 0x12 / 64), 2); // 0x40313112: blue 0x12
    Click(0); // the focus city off: default tints, the enabled cities all but invisible
    const auto [plainSrc, plainDst] = fillOf(3);
    EXPECT_LE(int(plainDst), 4) << plainSrc;
}

TEST_F(MiddleMapTest, StrategiesPageEnablesTheCitiesSomeStrategyReaches)
{
    // Strategy 0 reaches every city. Force 1's ruler stays in city 3; force 2's ruler is on no
    // city: it is skipped and force 1's source is kept.
    GetForce(fixture::kForceB)->SetActiveHisaku(0, 6, false);
    GetForce(fixture::kForceC)->SetActiveHisaku(0, 6, false);
    GetPerson(GetForce(fixture::kForceC)->GetRulerId())->SetLocation(-1);
    Make(kRegionMapOverview, 0);
    EXPECT_EQ(m_map.MarkHisakuSources(4), 1);
    int32_t flags[kCityCount];
    m_map.GetHisakuSourceFlags(flags);
    for (int c = 0; c < kCityCount; ++c) {
        EXPECT_EQ(flags[c], c == 3 ? 1 : 0) << c;
    }
    EXPECT_EQ(m_map.MarkHisakuSources(-1), 0);
    m_map.GetHisakuSourceFlags(flags);
    EXPECT_EQ(flags[3], 0);

    m_map.SetPage(0);
    EXPECT_NE(m_map.GetCityButton(39)->m_flags & ViewFlags::kEnabled, 0u); // reached, though of no force
    GetForce(fixture::kForceB)->SetActiveHisaku(127, 0, false);
    m_map.SetPage(0);
    EXPECT_EQ(m_map.GetCityButton(0)->m_flags & ViewFlags::kEnabled, 0u); // no strategy left in force
    m_map.SetPage(1);                                                     // forces: exactly the cities of a force
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ((m_map.GetCityButton(c)->m_flags & ViewFlags::kEnabled) != 0, c < 5) << c;
    }
}

// Organisation: slot 0 is corps 0 (cities 0 and 1, head 0) being edited, slot 1 is corps 1 with its
// head city 2. A click on another corps' head city asks whether that whole corps joins.
struct MergeCase {
    int answer;
    int slotOfTwo;  // city 2's slot afterwards
    int corpsOfOne; // slot 1's corps
    int selected;   // city 2's record
    int questions;
};

TEST_F(MiddleMapTest, AHeadCityClickAsksToMergeItsWholeCorps)
{
    BuiltOutcomeMessages messages;
    ASSERT_TRUE(messages.Install());
    // The head city's governor and the edited corps' commander are named.
    const std::string merge = CCommandMessage(10833)
                                  .Person(0, GetPerson(GetCity(2)->GetGovernorId()))
                                  .Person(1, GetPerson(GetDistrict(0)->GetCommanderId()))
                                  .GetText();
    ASSERT_NE(merge, "");
    for (const MergeCase& c : {MergeCase{1, 0, -1, 1, 1}, MergeCase{0, 1, 1, 0, 1}}) {
        OrganisationBlock data;
        data.cities[0] = data.cities[1] = {0, 0};
        data.cities[2] = {1, 1};
        data.corps[0] = 0;
        data.corps[1] = 1;
        data.commanderCity[0] = 0;
        data.commanderCity[1] = 2;
        data.rulerSlot = 0;
        data.selectedSlot = 0;
        ClickingPlayer& player = InstallClickingPlayer();
        player.answers = {c.answer != 0};
        m_map.SetOrganisationData(&data);
        Make(kRegionMapOrganisation);
        Click(2);
        EXPECT_EQ(player.questions, std::vector<std::string>(size_t(c.questions), merge)) << "answer " << c.answer;
        EXPECT_EQ(data.cities[2].newSlot, c.slotOfTwo) << "answer " << c.answer;
        EXPECT_EQ(data.corps[1], c.corpsOfOne) << "answer " << c.answer;
        EXPECT_EQ(m_records[2].selected, c.selected) << "answer " << c.answer;
        EXPECT_EQ(data.cities[0].newSlot, 0) << "the edited corps keeps its cities";
        m_map.ReleaseSprite();
        m_map.SetOrganisationData(nullptr);
        m_records[2] = RegionPickRecord{};
    }
    ResetFacilityCommands();
}

TEST_F(MiddleMapTest, ThePickContextGivesTheSubjectCityOrTheNewForcesColours)
{
    // A command's subject city (kind 28) comes from the context object when none is passed.
    InitSelectionContext();
    GetSelectionContext().contextTypeCode = kPickContextCitySubject;
    GetSelectionContext().contextObject = GetCity(3);
    Make(kRegionMapCities);
    EXPECT_EQ(m_map.m_subjectCity, 3);
    m_map.ReleaseSprite();

    // A new force picking its home city (kind 50): every mark in the force's second tint; without
    // the force nothing is drawn.
    CForce* force = GetForce(fixture::kForceB);
    GetSelectionContext().contextTypeCode = kPickContextNewForceCity;
    GetSelectionContext().contextObject = force;
    Make(kRegionMapCities);
    const uint32_t b = GetForceColorTint(force->GetColorIndex(), 2) | 0x40000000u;
    for (int c : {0, 4, 5}) {
        EXPECT_EQ(m_map.GetMarkerSprite(c)->m_desc.tint, b) << c;
    }
    m_map.ReleaseSprite();
    GetSelectionContext().contextObject = nullptr;
    Make(kRegionMapCities);
    EXPECT_EQ(m_map.GetMarkerSprite(4)->m_desc.tint, m_map.GetCityFrameTint(4) | 0x40000000u);
    InitSelectionContext();
}

} // namespace
