// The city screen's facility buttons over the default data's pictures: creation, placing, and the
// faces actually composed into the panel sheets and the labels.
#include "strategy/screen/facility_label_set.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "strategy/screen/facility_panel_faces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/view.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"

namespace {

// Paired by position with kArenaSizes: arena 8, the fifth entry, gets the fifth size, 16 MiB. The
// ids have gaps, so loops index both arrays with i and pass kArenas[i] to the arena lookup.
constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
constexpr size_t kArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20, 16u << 20, 16u << 20};
constexpr int kCity = 0;

// Each test gets its own arenas, resource packs, image cache and small world. The blocks behind
// the arenas are members, so the memory outlives everything that TearDown gives back.
class FacilityLabelSetTest : public DisplayTest {
protected:
    // The order matters: arenas come before the cache that takes one of them, and the pack folder
    // before the pack manager. A failed ASSERT here leaves SetUp early; GoogleTest then skips the
    // test body but still runs TearDown.
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            // The arena is handed the vector's raw memory, so m_blocks[i] must not be resized or
            // cleared until TearDown has detached the block.
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        MakeDisplay();
        ClearWorld();
        BuildSmallWorld();
        // Design d: kind d / 5, level d % 5 + 1, politics, skills 2 and 25 (no such skill).
        for (int d = 0; d < kHouseDesignCount; ++d) {
            CHouseDesign* design = GetHouseDesign(d);
            design->SetIndex(d);
            // Design 12 thus gets kind 2 and level 3, and design 15 kind 3 and level 1. The tests
            // below choose kinds and levels through the design number alone.
            design->SetKind(d / 5);
            design->SetLevel(d % 5 + 1);
            design->SetAbilityKind(3);
            design->SetSkill(0, 2);
            design->SetSkill(1, 25);
        }
    }
    // The set goes first, while the cache, the packs and the arenas it may still refer to exist.
    // The arenas are detached last, before the fixture's vectors free the memory.
    void TearDown() override
    {
        m_set.Release();
        ClearWorld();
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int arena : kArenas) {
            ovgl::GetMemoryArena(arena)->DetachBlock();
        }
        DisplayTest::TearDown();
    }

    // Slot n of the test city with design d (-1 empty) in state s.
    CHouse* Slot(int n, int design, int state, int months = 0)
    {
        CHouse* h = GetHouse(kCity * kHouseSlotsPerCity + n);
        h->SetDesign(design);
        // An empty slot has state -1 whatever the caller passes, so Slot(0, -1, 0) does not pass
        // for a building site, which is a design in state 0.
        h->SetState(design == -1 ? -1 : state);
        h->SetMonthsRemaining(months);
        return h;
    }

    // Pitch is counted in pixels here, as it indexes 32-bit values. There is no bounds check, so x
    // and y must lie on the surface.
    static uint32_t At(const CQorvuSurface* s, int x, int y) { return s->Pixels()[y * s->Pitch() + x]; }
    // Counts pixels whose 32-bit value is not zero, alpha included: opaque black counts as drawn.
    // The right and bottom edges are exclusive, and the rectangle must lie wholly on the surface.
    static int Drawn(const CQorvuSurface* s, const Rect& r)
    {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                n += At(s, x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }
    static Rect Whole(const CQorvuSurface* s) { return Rect{0, 0, s->Width(), s->Height()}; }

    std::string m_folder = std::string(QV_DATA_DIR) + "/";
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    ImageSetCache m_cache;
    FacilityLabelSet m_set;
};

TEST_F(FacilityLabelSetTest, CreateMakesAtMostTwelvePictureButtonsOverFourColumns)
{
    // Fifteen are asked for and twelve are made, yet Create still reports success; the surplus is
    // dropped, not treated as an error.
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 15), 1);
    ASSERT_EQ(m_set.GetCount(), 12);
    for (int i = 0; i < 12; ++i) {
        const CQorvuButton* b = m_set.GetButton(i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(uint32_t(b->m_id), MakeControlId(10060, 33 + i));
        EXPECT_EQ(b->GetRect().w, 110);
        EXPECT_EQ(b->GetRect().h, 72);
        EXPECT_EQ(b->GetPriority(), 2148u);
        EXPECT_EQ(m_set.GetPanelType(i), kPanelNone);
        // Four columns of 110 pixels. One sheet serves all six button states, which differ only in
        // the x of their source rectangle.
        EXPECT_EQ(m_set.GetPanelSheet(i)->Width(), 440);
        EXPECT_EQ(m_set.GetLabelSurface(i)->Height(), 122);
        EXPECT_FALSE(m_set.GetLabelSprite(i).IsVisible());
        EXPECT_NE(m_set.GetLabelSprite(i).GetManager(), nullptr); // in the top screen, hidden
        // States 2 and 3 share column 2, states 4 and 5 the dimmed column 3.
        const int columns[6] = {0, 1, 2, 2, 3, 3};
        for (int s = 0; s < 6; ++s) {
            EXPECT_EQ(b->m_stateSurfaces[s], m_set.GetPanelSheet(i));
            EXPECT_EQ(b->m_stateRects[s].x, 110 * columns[s]) << "state " << s;
        }
    }
    EXPECT_EQ(m_set.GetButton(12), nullptr);
    // The set keeps image set 0 loaded for as long as it lives, and Release lets it go again.
    EXPECT_TRUE(IsImageSetLoaded(0));
    m_set.Release();
    EXPECT_EQ(m_set.GetCount(), 0);
    EXPECT_EQ(m_set.GetAllocator(), nullptr);
    EXPECT_FALSE(IsImageSetLoaded(0));
    EXPECT_EQ(m_set.GetLabelSprite(0).GetManager(), nullptr);
}

TEST_F(FacilityLabelSetTest, PlaceLiftsTheButtonAndPutsTheLabelAboveIt)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 3), 1);
    const int32_t w = ScreenWidth();
    // At a screen width of 1920 the button lands at (300, 388), lifted by 12, and its label at
    // (322, 338). At 1280 the label offsets shrink to 14 and 33, because the division truncates.
    m_set.Place(1, 300, 400);
    EXPECT_EQ(m_set.GetButtonPos(1).x, 300);
    EXPECT_EQ(m_set.GetButtonPos(1).y, 388);
    EXPECT_EQ(m_set.GetLabelSprite(1).m_x, 300 + 22 * w / 1920);
    EXPECT_EQ(m_set.GetLabelSprite(1).m_y, 400 - 50 * w / 1920 - 12);
    EXPECT_EQ(m_set.GetLabelOffset().y, -50 * w / 1920);
    // Out of range: nothing moves, the rectangle asked for is button 0's.
    m_set.Place(3, 10, 10);
    // With three buttons, 3 is the first index past the end and -1 lies before the start; both
    // calls have to be ignored.
    m_set.Place(-1, 10, 10);
    EXPECT_EQ(m_set.GetButtonPos(3).x, 0);
    EXPECT_EQ(m_set.GetButtonRect(7).x, m_set.GetButtonRect(0).x);
    m_set.SetPriority(1, 2500);
    EXPECT_EQ(m_set.GetButton(1)->GetPriority(), 2500u);
    // The label is kept 10 above its button's priority, so one SetPriority call has to move both.
    EXPECT_EQ(m_set.GetLabelSprite(1).GetPriority(), 2510u);
    m_set.Show(1, 1);
    EXPECT_TRUE(m_set.GetLabelSprite(1).IsVisible());
    EXPECT_TRUE(m_set.GetButton(1)->IsVisible());
    m_set.Show(1, 0);
    EXPECT_FALSE(m_set.GetButton(1)->TakesInput());
}

TEST_F(FacilityLabelSetTest, AttachAndDetachMoveTheButtonsInAndOutOfTheScreen)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 2), 1);
    CView screen;
    m_set.AttachButtons(&screen);
    EXPECT_EQ(m_set.GetButton(0)->GetParent(), &screen);
    // Detaching also takes the labels out of their sprite manager, although they are not children
    // of the view. Attaching again has to undo both halves.
    m_set.DetachButtons(&screen);
    EXPECT_EQ(m_set.GetButton(0)->GetParent(), nullptr);
    EXPECT_EQ(m_set.GetLabelSprite(0).GetManager(), nullptr);
    m_set.AttachButtons(&screen); // a screen put back takes its labels back
    EXPECT_NE(m_set.GetLabelSprite(0).GetManager(), nullptr);
    // The view is local and dies at the end of this test, while the set lives until TearDown.
    // Detaching here keeps the buttons from being left with a destroyed parent.
    m_set.DetachButtons(&screen);
}

TEST_F(FacilityLabelSetTest, FacesRecordTheirTypeOnlyForASlotThatNamesAFacility)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 4), 1);
    struct TypeCase {
        int design, state, type;
        bool busy;
    };
    // Kinds follow from design / 5: 15 is kind 3, 25 is kind 5, 30 is kind 6 and 10 is kind 2.
    // Design 10 appears twice, so only the busy flag separates its idle face from its busy one.
    const TypeCase kCases[] = {
        {-1, 0, kPanelEmptyOrSite, false},
        {0, 0, kPanelEmptyOrSite, false},
        {15, 1, kPanelIdleWorkshop, false},
        {25, 1, kPanelIdleOwnCommand, false},
        {30, 1, kPanelIdleOwnCommand, false},
        {10, 1, kPanelIdleOther, false},
        {10, 1, kPanelBusy, true},
    };
    for (const TypeCase& c : kCases) {
        CHouse* h = Slot(0, c.design, c.state);
        m_set.SetSlot(0, h->GetIndex());
        // The design is tested before the state, because the empty row and the building site row
        // both carry state 0.
        if (c.design == -1) {
            m_set.DrawEmptyPanel(0);
        } else if (c.state == 0) {
            m_set.DrawConstructionPanel(0);
        } else if (c.busy) {
            m_set.DrawBusyPanel(0, 1, 1, 1, 2, 3);
        } else {
            m_set.DrawIdlePanel(0, 0, 0, 1);
        }
        EXPECT_EQ(m_set.GetPanelType(0), c.type) << "design " << c.design;
        EXPECT_GT(Drawn(m_set.GetPanelSheet(0), Whole(m_set.GetPanelSheet(0))), 0) << "design " << c.design;
    }
    // A slot naming no facility draws nothing.
    m_set.SetSlot(1, -1);
    // Slot -1 names no house, so the call must leave both the recorded type and the sheet as
    // Create made them.
    m_set.DrawIdlePanel(1, 0, 0, 1);
    EXPECT_EQ(m_set.GetPanelType(1), kPanelNone);
    EXPECT_EQ(Drawn(m_set.GetPanelSheet(1), Whole(m_set.GetPanelSheet(1))), 0);
    // Only four buttons exist. There is nothing to compare afterwards; the check is that the call
    // returns.
    m_set.DrawIdlePanel(9, 0, 0, 1); // out of range
}

TEST_F(FacilityLabelSetTest, ColumnsDifferByTintAndTheLevelDigitGoesToTheLabel)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 1), 1);
    CHouse* h = Slot(0, 12, 1); // kind 2, level 3
    m_set.SetSlot(0, h->GetIndex());
    m_set.DrawIdlePanel(0, 0, 0, 1);
    const CQorvuSurface* sheet = m_set.GetPanelSheet(0);
    // Column 0 and 1 are alike; column 3 is dimmed.
    int same = 0, dimmer = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 110; ++x) {
            same += At(sheet, x, y) == At(sheet, 110 + x, y) ? 1 : 0;
            // Compares the low byte of each pixel, one colour channel, with the same spot 330
            // pixels on, which is three columns of 110.
            dimmer += (At(sheet, x, y) & 0xFF) > (At(sheet, 330 + x, y) & 0xFF) ? 1 : 0;
        }
    }
    // Every one of the 7920 pixels must match, so a tint that touched column 1 at all would fail
    // here.
    EXPECT_EQ(same, 110 * 72);
    EXPECT_GT(dimmer, 100);
    // The level digit lies on the label over the button's layer-3 spot, not on the sheet.
    const int32_t w = ScreenWidth();
    const CQorvuSurface* label = m_set.GetLabelSurface(0);
    // The digit's place on the button, (54, 35), is turned into label coordinates by taking off
    // the label's offset. At width 1920 that is (32, 85), well inside the label's 122 rows.
    EXPECT_GT(Drawn(label, Rect{54 - 22 * w / 1920, 35 + 50 * w / 1920, 44, 8}), 0);
    EXPECT_EQ(Drawn(label, Rect{0, 0, 110, 20}), 0) << "no upgrade: no progress";
}

TEST_F(FacilityLabelSetTest, UpgradeProgressBarAndDigitOnTheLabel)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 1), 1);
    Rect bar{};
    const CQorvuSurface* barSheet = FindImageRect(164, &bar);
    ASSERT_NE(barSheet, nullptr);
    CHouse* h = Slot(0, 11, 1, 3); // level 2, three months left
    m_set.SetSlot(0, h->GetIndex());
    // The same floor as in PlanUpgradeProgress: an upgrade time of 0 or less counts as one month,
    // which also avoids a division by zero below.
    const int total = std::max(1, h->GetUpgradeTime());
    m_set.DrawIdlePanel(0, 0, 0, 1);
    const CQorvuSurface* label = m_set.GetLabelSurface(0);
    const int shown = 3 * bar.w / total;
    // Without this the loop below could run zero times and pass without comparing a pixel.
    ASSERT_GT(shown, 0);
    // Copied: the bar's own pixels up to its share, the frame's beyond.
    for (int x = 0; x < shown; ++x) {
        // The bar starts at (20, 8) on the label, so label row 9 is the bar's second row. Equal
        // values show that the pixels were copied, not blended with what lay beneath.
        EXPECT_EQ(At(label, 20 + x, 9), At(barSheet, bar.x + x, bar.y + 1)) << x;
    }
    EXPECT_GT(Drawn(label, Rect{70, 0, 12, 20}), 0) << "the months digit";
    EXPECT_GT(Drawn(label, Rect{0, 0, 20, 20}), 0) << "the icon";

    // The empty face leaves the label alone; the building site clears it.
    CQorvuSurface* labelSurface = m_set.GetLabelSurface(0);
    const int before = Drawn(labelSurface, Whole(labelSurface));
    // The set still holds the same house index; only the house behind it changes, so SetSlot need
    // not be called again.
    Slot(0, -1, 0);
    m_set.DrawEmptyPanel(0);
    EXPECT_EQ(Drawn(labelSurface, Whole(labelSurface)), before);
    Slot(0, 11, 0);
    m_set.DrawConstructionPanel(0);
    EXPECT_EQ(Drawn(labelSurface, Whole(labelSurface)), 0);
}

TEST_F(FacilityLabelSetTest, BusyFaceShowsTheWorkCounterOnlyWhenGiven)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 1), 1);
    CHouse* h = Slot(0, 15, 1); // a workshop
    m_set.SetSlot(0, h->GetIndex());
    const Rect counter{0, 32, 20, 20};
    // The last argument is the work counter, and -1 means none. This first drawing gives the
    // baseline: the second call differs in that argument alone, so additional pixels in the corner
    // come from the counter.
    m_set.DrawBusyPanel(0, 0, 0, 1, -1, -1);
    const CQorvuSurface* sheet = m_set.GetPanelSheet(0);
    const int without = Drawn(sheet, counter);
    m_set.DrawBusyPanel(0, 0, 0, 1, -1, 3);
    EXPECT_GT(Drawn(sheet, counter), without);
    EXPECT_GT(Drawn(sheet, Rect{15, 43, 12, 16}), 0) << "the digit";
}

} // namespace

// The ability's digits stand 8 pixels apart in 12-wide cells: each digit of the data's picture
// must leave the last four columns of its cell clear, or "98" runs together.
TEST_F(FacilityLabelSetTest, TheAbilityDigitsFitTheirStepsSoNeighboursNeverTouch)
{
    ASSERT_EQ(m_set.Create(ovgl::GetRootAllocator(), 1), 1);
    Rect strip{};
    const CQorvuSurface* sheet = FindImageRect(199, &strip);
    ASSERT_NE(sheet, nullptr);
    // Ten digits in cells 12 wide; digit 9 begins 108 pixels into the strip. The source offsets of
    // 12 x digit rest on this width.
    ASSERT_EQ(strip.w, 120);
    for (int digit = 0; digit < 10; ++digit) {
        const Rect cell{strip.x + 12 * digit, strip.y, 12, strip.h};
        // The first eight columns must hold some ink; otherwise a blank strip would pass the check
        // for clear columns below.
        EXPECT_GT(Drawn(sheet, Rect{cell.x, cell.y, 8, cell.h}), 0) << digit;
        EXPECT_EQ(Drawn(sheet, Rect{cell.x + 8, cell.y, 4, cell.h}), 0) << digit;
    }
}
