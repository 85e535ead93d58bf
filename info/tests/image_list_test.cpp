/*
 * Checks the scrolling picture lists, from the arithmetic of the ring up to the cards and balloons
 * drawn from game records. A list keeps a current and a target position; the position decides
 * which item each button shows, and a button's place along the ring decides its size, fade and
 * tint. Input moves the target, and timer steps bring the current position after it. Each button
 * keeps a pointer to its list item, redraws when the object behind it changes, and hands that
 * object to the shared balloon when the pointer moves over it. The first tests need no game data,
 * while the later fixtures load it, and the balloon tests also need a display and a balloon before
 * any list is built.
 */
#include "info/image_list.h"

#include <tuple>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "info/image_list_cards.h"
#include "info/image_list_types.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/tests/info_fixture.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/view_event.h"
#include "ui/widget/balloon_info.h"
#include "world/city.h"
#include "world/element.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"

namespace {

// A control without buttons or sprites: the ring, geometry and scrolling alone.
class BareList : public CImageListCtrl {
public:
    // No column specs, handlers or images are given, so what the tests see comes from the item
    // count, the selection mode, the number of visible buttons and the 96 x 96 size.
    BareList(int count, PickItem* items, int mode, int visible)
        : CImageListCtrl(100, FieldPoint{0, 0}, count, count, items, mode, ImageListColumnSpec{}, ImageListColumnSpec{},
                         visible, nullptr, nullptr, 96, 96)
    {
        // Starts at rest in the middle of the first visible slot, where item 0 stands. With 20
        // items and eight shown that is 2 * 97 + 48 = 242. Current and target have to be equal, or
        // the first step would already scroll.
        m_current = m_target = m_firstVisible * m_stride + m_stride / 2;
    }
    // Runs one timer step by hand, so the animation can be followed step by step without a real
    // timer.
    void Step() { TimerStep(); }
};

TEST(ImageListCtrl, GeometryOfAFullAndAnEmptyList)
{
    PickItem items[20];
    BareList full(20, items, 1, 8);
    // Eight visible buttons get two spare ones on each side, hence 12 buttons with 2 to 9 visible.
    // The spares let a card slide in before it is fully shown. The stride is 782 / 8, cut down to
    // 97.
    EXPECT_EQ(full.m_buttonCount, 12);
    EXPECT_EQ(full.m_firstVisible, 2);
    EXPECT_EQ(full.m_lastVisible, 9);
    EXPECT_EQ(full.GetRect().w, 8 * 98 + 94);
    EXPECT_EQ(full.GetRect().h, 126);
    EXPECT_EQ(full.m_stride, (7 * 2 + 8 * 96) / 8);
    EXPECT_EQ(full.RingSpan(), 12);

    BareList empty(0, nullptr, 1, 8);
    // An empty list still has a stride above zero, and looking up an item gives index 0, so
    // neither the layout nor the lookup needs a special case for it.
    EXPECT_EQ(empty.m_stride, 2);
    EXPECT_EQ(empty.m_strip.w, empty.GetRect().w);
    empty.Layout();
    EXPECT_EQ(empty.ItemIndexAt(empty.m_current), 0);
}

TEST(ImageListCtrl, FewItemsShrinkTheRingAndClampKeepsItemZeroFirst)
{
    PickItem items[3];
    BareList list(3, items, 1, 8);
    // Five of the eight visible places stay empty, and the ring shrinks by the same five: 12 - 5 =
    // 7.
    EXPECT_EQ(list.RingSpan(), 3 - 8 + 12);
    list.Layout();
    EXPECT_EQ(list.m_lastVisible, list.m_firstVisible + 2);
    // A larger position lies before item 0, so five strides more is out of range. The clamp
    // reports the change with 1 and writes the resting position back through the pointer.
    int p = list.m_current + 5 * list.m_stride;
    EXPECT_EQ(list.ClampPosition(&p, 0), 1);
    EXPECT_EQ(p, list.m_current);
    EXPECT_EQ(list.ItemIndexAt(p), 0);
}

TEST(ImageListCtrl, ItemIndexFollowsThePosition)
{
    PickItem items[20];
    BareList list(20, items, 1, 8);
    const int start = list.m_current;
    EXPECT_EQ(list.ItemIndexAt(start), 0);
    // Positions fall as item numbers rise: one stride less is the next item. Three strides from
    // 242 gives -49, so a negative position is valid and still has to map to item 3.
    EXPECT_EQ(list.ItemIndexAt(start - list.m_stride), 1);
    EXPECT_EQ(list.ItemIndexAt(start - 3 * list.m_stride), 3);
    list.m_current = start - 3 * list.m_stride;
    // The first visible index is added and taken away again, so this asks for the item of the
    // button in the current slot and expects the same answer as the position gives.
    EXPECT_EQ(list.ItemOfButton(list.m_firstVisible + list.SlotIndexAt(list.m_current) - list.m_firstVisible),
              list.ItemIndexAt(list.m_current));
}

// In mode 1 a new selection replaces the old one, and in mode 2 selections add up. A disabled item
// or an index past the end leaves the selection as it was and reads as not selected.
TEST(ImageListCtrl, SelectionByMode)
{
    PickItem items[4];
    items[3].enabled = 0;
    BareList single(4, items, 1, 8);
    single.SelectItem(0, 1);
    single.SelectItem(1, 1);
    EXPECT_EQ(single.IsItemSelected(0), 0);
    EXPECT_EQ(single.IsItemSelected(1), 1);
    single.SelectItem(3, 1); // disabled: nothing changes
    EXPECT_EQ(single.IsItemSelected(3), 0);
    EXPECT_EQ(single.IsItemSelected(1), 1);
    single.SelectItem(9, 1);
    EXPECT_EQ(single.IsItemSelected(9), 0);

    PickItem many[4];
    BareList multi(4, many, 2, 8);
    multi.SelectItem(0, 1);
    multi.SelectItem(2, 1);
    EXPECT_EQ(multi.IsItemSelected(0) + multi.IsItemSelected(2), 2);
    multi.ClearSelection();
    EXPECT_EQ(multi.IsItemSelected(0) + multi.IsItemSelected(2), 0);
}

TEST(ImageListCtrl, PanIsLimitedAndAMostlyVerticalPanDoesNothing)
{
    PickItem items[20];
    BareList list(20, items, 1, 8);
    const int start = list.m_target;
    ViewEvent pan;
    pan.code = kEventPan;
    // One pan event moves the target by at most 60, so the 80 asked for here is cut to 60.
    pan.x = -80;
    pan.y = 0;
    list.OnEvent(pan);
    EXPECT_EQ(list.m_target, start - 60);
    EXPECT_EQ(list.m_dragging, 1);
    ViewEvent up;
    up.code = kEventPan;
    // With 30 down against 1 across, the movement counts as vertical and the target stays put,
    // although the drag is still under way.
    up.x = 1;
    up.y = 30;
    const int before = list.m_target;
    list.OnEvent(up);
    EXPECT_EQ(list.m_target, before);
}

TEST(ImageListCtrl, WheelAnimatesHalvingAndTicksOnce)
{
    // One tick sound for the boundary left (each tick first silences the channels, so ticks never
    // pile up).
    InstallScriptedUiPort();
    // Records the sound cues played from here on, so the tick can be checked as a cue and not only
    // through the list's own counter.
    CHeardSounds heard(QV_DATA_DIR);
    PickItem items[20];
    BareList list(20, items, 1, 8);
    const int start = list.m_current;
    ViewEvent wheel;
    wheel.code = kEventWheel;
    // A wheel value of -1 moves on to the next item. Only the target jumps by a stride; the
    // current position follows in the timer steps.
    wheel.value = -1;
    list.OnEvent(wheel);
    EXPECT_EQ(list.m_target, start - list.m_stride);
    list.Step();
    // The first step covers half of the 97, cut down to 48, which takes the position from 242 to
    // 194.
    EXPECT_EQ(list.m_current, start - list.m_stride / 2);
    EXPECT_EQ(list.m_ticks, 1); // left a boundary
    // The limit of 20 steps makes an animation that never settles fail the check below instead of
    // hanging the test.
    for (int i = 0; i < 20 && list.m_current != list.m_target; ++i) {
        list.Step();
    }
    EXPECT_EQ(list.m_current, start - list.m_stride);
    EXPECT_EQ(list.m_ticks, 1); // landing on the next boundary plays nothing
    EXPECT_EQ(list.ItemIndexAt(list.m_current), 1);
    EXPECT_EQ(heard.Cues(), std::vector<int>{8});
    // The port is shared by the whole program, so it is taken out again before the next test.
    SetUiPort(nullptr);
}

TEST(ImageListCtrl, DragEndSnapsInTheDirectionOfTheLastStep)
{
    PickItem items[20];
    BareList list(20, items, 1, 8);
    const int start = list.m_target;
    ViewEvent pan;
    pan.code = kEventPan;
    // 30 is less than half of the 97 stride, so snapping to the nearest slot would go back to item
    // 0. Ending one stride further on shows that the direction of the drag decides.
    pan.x = -30;
    list.OnEvent(pan);
    pan.x = 0;
    pan.id = kGestureEnd;
    list.OnEvent(pan);
    EXPECT_EQ(list.m_dragging, 0);
    // The end of the gesture only stops the dragging; the target is checked after one more timer
    // step.
    list.Step();
    EXPECT_EQ(list.m_target, start - list.m_stride); // the last step went on towards the next item
}

TEST(ImageListCtrl, EdgeButtonsShrinkAndFade)
{
    PickItem items[20];
    BareList list(20, items, 1, 8);
    // The ring is 12 * 97 = 1164 long. Its middle shows the full size and full alpha, while half a
    // stride in from the end the button is already smaller.
    const int span = list.RingSpan() * list.m_stride;
    Rect centre;
    list.GetButtonRect(span / 2, &centre);
    EXPECT_EQ(centre.w, 96);
    uint8_t alpha = 0;
    list.GetButtonAlpha(span / 2, &alpha);
    EXPECT_EQ(alpha, 255);
    Rect edge;
    list.GetButtonRect(list.m_stride / 2, &edge);
    EXPECT_LT(edge.w, 96);
    list.GetButtonAlpha(0, &alpha);
    EXPECT_EQ(alpha, 0);
    Rect untouched{1, 2, 3, 4};
    // A position equal to the ring's length is outside it, and the rectangle is left as it was.
    // The odd starting values make any write visible.
    list.GetButtonRect(span, &untouched);
    EXPECT_EQ(untouched.x, 1);
}

// Worked values of the placement and fade along a ring of 12 buttons of 96 x 96 over 20 items,
// eight shown: stride 97, ring 1164 long, edges E = 242 wide (R = 922), travel T = 680, margin 48.
// Left of E a button shrinks towards half size and moves at 35 % speed, right of R likewise; inside
// it moves linearly, and from R - 2 it stands at the travel's end.
TEST(ImageListCtrl, ButtonPlacesAndFadesAlongTheRingByWorkedValues)
{
    PickItem items[20];
    BareList list(20, items, 1, 8);
    ASSERT_EQ(list.m_stride, 97);
    ASSERT_EQ(list.RingSpan() * list.m_stride, 1164);
    const struct {
        int x;
        Rect rect;
        int alpha;
    } cases[] = {
        {100, {27, 20, 68, 68}, 105},   // L = -142, f = 0.7066: 28 - trunc(-142 x -0.35) = -21, + 48
        {500, {306, 6, 96, 96}, 255},   // L = 258
        {921, {728, 6, 96, 96}, 255},   // at R - 1: T = 680, even
        {1000, {755, 13, 81, 81}, 172}, // L = 759, f = 0.8388: trunc(79 x 0.35 + 680) = 707, + 48
    };
    for (const auto& c : cases) {
        Rect r;
        list.GetButtonRect(c.x, &r);
        EXPECT_EQ(r.x, c.rect.x) << c.x;
        EXPECT_EQ(r.y, c.rect.y) << c.x;
        EXPECT_EQ(r.w, c.rect.w) << c.x;
        EXPECT_EQ(r.h, c.rect.h) << c.x;
        uint8_t alpha = 0;
        list.GetButtonAlpha(c.x, &alpha);
        EXPECT_EQ(int(alpha), c.alpha) << c.x;
    }
}

TEST(ImageListCtrl, ScrollToItemMovesTheTargetOnce)
{
    PickItem items[20];
    BareList list(20, items, 1, 8);
    // No timer step runs in this test, so every expected target is counted from the same start of
    // 242: item 4 gives -146, asking for it again changes nothing, and item 2 gives 48.
    list.Layout();
    const int start = list.m_target;
    list.ScrollToItem(4);
    EXPECT_EQ(list.m_target, start - 4 * list.m_stride);
    list.ScrollToItem(4);
    EXPECT_EQ(list.m_target, start - 4 * list.m_stride);
    list.ScrollToItem(2); // while the jump runs, relative to the jump item
    EXPECT_EQ(list.m_target, start - 2 * list.m_stride);
}

} // namespace

namespace {

// The smallest object a list item can point to, which lets the button tests run without game
// records.
class Thing : public CObject {
public:
    int GetTypeId() const override { return 99; }
};

// A button that counts the pictures it is asked for.
class CountingBtn : public CImageListBtn {
public:
    CountingBtn() : CImageListBtn(nullptr, nullptr, nullptr, 40, 40, 40, 40) {}
    // Returning no picture is allowed: the button still counts a redraw, so the tests can watch
    // when it redraws without creating any surface.
    CQorvuSurface* GetPicture() override
    {
        ++pictures;
        return nullptr;
    }
    int InsetsPicture() const override { return 0; }
    int pictures = 0;
};

TEST(ImageListBtn, TheSameObjectIsNotRedrawnUntilTheButtonForgetsIt)
{
    Thing a;
    Thing b;
    PickItem first{&a, 1, 0};
    PickItem again{&a, 1, 0};
    PickItem other{&b, 1, 0};
    CountingBtn button;
    button.SetItem(nullptr);
    EXPECT_EQ(button.RedrawCount(), 0);
    button.SetItem(&first);
    EXPECT_EQ(button.RedrawCount(), 1);
    // This is a different list item with the same object, so the button has to compare objects and
    // not item addresses. Setting no item at all does not count as a redraw either.
    button.SetItem(&again);
    EXPECT_EQ(button.RedrawCount(), 1);
    button.ForgetItem();
    button.SetItem(&again);
    EXPECT_EQ(button.RedrawCount(), 2);
    button.SetItem(&other);
    EXPECT_EQ(button.RedrawCount(), 3);
}

TEST(ImageListBtn, StateFromTheItemsFlags)
{
    Thing a;
    PickItem item{&a, 1, 0};
    CountingBtn button;
    button.SetItem(&item);
    button.m_flags &= ~ViewFlags::kHovered;
    struct Case {
        int enabled, selected, down, hovered, state;
    };
    // The rows give enabled, selected, down and hovered, then the state. Enabled cards use 0 to 3
    // for normal, hovered, selected and pressed. Disabled ones use 4 or 5, and hovering has no
    // part in the 5 of an unselected one being a disabled look.
    const Case cases[] = {
        {1, 0, 0, 0, 0}, {1, 0, 0, 1, 1}, {1, 1, 0, 0, 2}, {1, 0, 1, 1, 3}, {0, 1, 1, 0, 4}, {0, 0, 0, 1, 5},
    };
    for (const Case& c : cases) {
        // The item is changed after SetItem. The button follows because it points to the item and
        // works out the state on each call.
        item.enabled = c.enabled;
        item.selected = c.selected;
        // The hover flag stays set from one case to the next, so each case has to set or clear it
        // itself.
        button.m_flags = c.hovered ? (button.m_flags | ViewFlags::kHovered) : (button.m_flags & ~ViewFlags::kHovered);
        EXPECT_EQ(button.ItemState(c.down), c.state) << c.enabled << c.selected << c.down << c.hovered;
    }
}

TEST(ImageListBtn, ColumnSpecsAreCopiedOnlyInPairsAndRedrawWhenChanged)
{
    const ImageListColumnSpec first{0, 2};
    const ImageListColumnSpec second{116, 117};
    CountingBtn alone;
    EXPECT_EQ(alone.m_first.column, -1);
    Thing a;
    PickItem item{&a, 1, 0};
    alone.SetItem(&item);
    const int before = alone.RedrawCount();
    // A null spec means "leave this one alone": the first pair is stored and the second stays at
    // -1. Passing the same values again does not redraw.
    alone.SetColumnSpecs(&first, nullptr);
    EXPECT_EQ(alone.m_first.second, 2);
    EXPECT_EQ(alone.m_secondSpec.column, -1);
    EXPECT_EQ(alone.RedrawCount(), before + 1);
    alone.SetColumnSpecs(&first, nullptr);
    EXPECT_EQ(alone.RedrawCount(), before + 1);
    alone.SetColumnSpecs(nullptr, &second);
    EXPECT_EQ(alone.m_secondSpec.second, 117);
}

// A card of the stack's size whose picture is a whole face: the top half red, the bottom half blue.
class FaceCard : public CImageListBtn {
public:
    // The card is 144 x 200 and its picture 360 x 512, so a picture that is cut rather than scaled
    // shows up as the wrong colour.
    FaceCard() : CImageListBtn(nullptr, nullptr, nullptr, 144, 200, 360, 512) {}
    CQorvuSurface* GetPicture() override
    {
        CQorvuSurface* face = NewSurface(ovgl::GetRootAllocator());
        if (face == nullptr || !face->Create(360, 512, ovgl::GetRootAllocator())) {
            // A surface that could not be created is released here, and the button gets null, as
            // it does for an item without a picture.
            DeleteSurface(face);
            return nullptr;
        }
        face->FillRect(Rect{0, 0, 360, 256}, 0, 0xFFFF0000u);
        face->FillRect(Rect{0, 256, 360, 256}, 0, 0xFF0000FFu);
        return face;
    }
    int InsetsPicture() const override { return 1; }
    // Without a frame, the pixels read back near the card's edge belong to the picture.
    int HasFrame() const override { return 0; }
};

// The stack's cards show the whole face made smaller, not its top left corner cut out at full size.
class ImageListCardTest : public InfoDataTest {};

TEST_F(ImageListCardTest, TheWholePictureIsScaledIntoTheCard)
{
    Thing a;
    PickItem item{&a, 1, 0};
    FaceCard card;
    card.SetItem(&item);
    const CQorvuSurface* shown = card.GetStateSurface(0);
    ASSERT_NE(shown, nullptr);
    // Reads the surface as rows of exactly Width() pixels and drops the alpha byte, so only the
    // colour is compared.
    const auto at = [&](int x, int y) { return shown->Pixels()[y * shown->Width() + x] & 0x00FFFFFFu; };
    EXPECT_EQ(at(70, 20), 0xFF0000u);
    // At full size the card's lower part would still be the face's top (red) half.
    EXPECT_EQ(at(70, 180), 0x0000FFu);
    // A point near the bottom right corner shows that the scaled picture reaches both far edges.
    EXPECT_EQ(at(138, 190), 0x0000FFu);
}

} // namespace

namespace {

CLappedImageList MakeStack(int count, PickItem* items, Size small)
{
    // The stack area is 200 x 600 with five cards showing and the middle one 144 x 200. The small
    // size is left open so that a test can also pass a width of zero.
    return CLappedImageList(100, Rect{0, 0, 200, 600}, count, count, items, 1, 5, nullptr, nullptr, 360, 512, small,
                            Size{144, 200});
}

TEST(LappedImageList, MiddleCardIsLargeOpaqueAndNeutralTheEndsSmallFadedAndDark)
{
    PickItem items[10];
    CLappedImageList stack = MakeStack(10, items, Size{72, 100});
    EXPECT_EQ(stack.m_buttonCount, 7);
    EXPECT_EQ(stack.m_firstVisible, 3);
    // This gives 200, so the seven buttons make a ring 1400 long whose middle, 700, is where the
    // large card stands.
    EXPECT_EQ(stack.m_stride, 2 * (600 - 100) / 5);
    const int w = stack.m_buttonCount * stack.m_stride;
    Rect middle;
    stack.GetButtonRect(w / 2, &middle);
    EXPECT_EQ(middle.w, 144);
    EXPECT_EQ(middle.x, 200 - 144);
    uint8_t alpha = 0;
    stack.GetButtonAlpha(w / 2, &alpha);
    EXPECT_EQ(alpha, 255);
    uint32_t tint = 0;
    stack.GetButtonTint(w / 2, &tint);
    // The top byte is the tint's strength and stays 0x40 along the stack. The colour below it goes
    // from near-black 0x08 at the end to about 0x3F in the middle, equal in the channels compared.
    EXPECT_EQ(tint >> 24, 0x40u);
    EXPECT_GE(tint & 0xFF, 0x3Fu); // the parabola's peak, truncated
    EXPECT_EQ((tint >> 8) & 0xFF, tint & 0xFF);
    stack.GetButtonAlpha(0, &alpha);
    EXPECT_LE(alpha, 127);
    stack.GetButtonTint(0, &tint);
    EXPECT_EQ(tint, 0x40080808u);
    Rect entering;
    stack.GetButtonRect(0, &entering);
    EXPECT_EQ(entering.x, 200); // beyond the right edge
    EXPECT_EQ(entering.w, 72);
}

TEST(LappedImageList, NoCardIsPlacedWithoutASmallWidthAndOnlyTheMiddleCardPicks)
{
    PickItem items[10];
    CLappedImageList none = MakeStack(10, items, Size{0, 100});
    Rect untouched{1, 2, 3, 4};
    // With a small width of 0 the function returns without writing, which the unchanged x shows.
    none.GetButtonRect(none.m_stride, &untouched);
    EXPECT_EQ(untouched.x, 1);

    CLappedImageList stack = MakeStack(10, items, Size{72, 100});
    // 3 * 200 + 100 = 700 is the ring's middle, so item 0 is the large card there.
    stack.m_current = stack.m_target = stack.m_firstVisible * stack.m_stride + stack.m_stride / 2;
    int picks = 0;
    for (int i = 0; i < stack.m_buttonCount; ++i) {
        // Cleared before each click, so a leftover from the middle card cannot count as a pick by
        // the next button.
        stack.m_clickedItem = -1;
        stack.OnItemClicked(i);
        if (stack.SlotOfButton(i) == stack.m_buttonCount / 2) {
            EXPECT_EQ(stack.m_clickedItem, 0);
            ++picks;
        } else {
            EXPECT_EQ(stack.m_clickedItem, -1) << "button " << i;
        }
    }
    EXPECT_EQ(picks, 1);
}

} // namespace

namespace {

// The default scenario's officers on a display, with the program's balloon.
// The ranking plate's medal and place text by rank: the first three show a medal alone, the next
// ones a place in the large font, a hundredth and beyond (or a negative rank) the last medal and
// the small font.
TEST(RecordCardBtn, MedalAndPlaceTextByRank)
{
    struct Case {
        int32_t rank;
        int medal;
        const char* text;
        int font;
    };
    // The limits matter most here: 3 is the last rank without text, 99 the last in the large font.
    // Rank 0 shares the first medal, and a negative rank shows as 9999999.
    const Case cases[] = {{1, 1722, "", 1},      {0, 1722, "", 1},        {2, 1723, "", 1},
                          {3, 1724, "", 1},      {4, 1725, "4位", 1},     {57, 1725, "57位", 1},
                          {99, 1725, "99位", 1}, {150, 1726, "150位", 0}, {-3, 1726, "9999999位", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CImageListRecordCardBtn::MedalOf(c.rank), c.medal) << c.rank;
        char text[16];
        // Starts at a value that is no font, so a call that leaves the font unset fails the
        // comparison.
        int font = -1;
        CImageListRecordCardBtn::PlaceText(c.rank, text, sizeof text, &font);
        EXPECT_STREQ(text, c.text) << c.rank;
        EXPECT_EQ(font, c.font) << c.rank;
    }
}

// Only the part below the plate's head takes the pointer: 74 pixels on a record card, 38 on a part.
TEST(RecordCardBtn, TheHeadOfAPlateTakesNoPointer)
{
    CImageListRecordCardBtn plate(nullptr, nullptr, nullptr, 248, 390, 248, 390);
    // Names the base class to call its own Place, whatever a derived class does with that
    // function.
    plate.CField::Place(Rect{100, 50, 248, 390});
    EXPECT_FALSE(plate.InHitArea(150, 50 + 73));
    EXPECT_TRUE(plate.InHitArea(150, 50 + 74));
    // 347 and 439 are the last column and row inside, 100 + 248 - 1 and 50 + 390 - 1. The next
    // column is already outside.
    EXPECT_TRUE(plate.InHitArea(347, 439));
    EXPECT_FALSE(plate.InHitArea(348, 200)) << "right of it";
    CImageListRecordCardPartsBtn part(nullptr, nullptr, nullptr, 1, 2, 156, 260);
    part.CField::Place(Rect{0, 0, 156, 260});
    EXPECT_FALSE(part.InHitArea(10, 37));
    EXPECT_TRUE(part.InHitArea(10, 38));
    CImageListRecordCardBtn flat(nullptr, nullptr, nullptr, 248, 74, 248, 74);
    flat.CField::Place(Rect{0, 0, 248, 74});
    EXPECT_FALSE(flat.InHitArea(10, 73)) << "a button no taller than its head never reacts";
}

// The card button's content by layout (a layout without a size has none), and what it draws: a
// user card's master with its experience, a master card without.
TEST(NetUserCardBtn, ContentSizeByLayoutAndTheCardDrawn)
{
    const ImageListColumnSpec none{};
    for (const auto& [layout, w, h] : {std::tuple{1, 164, 220}, std::tuple{3, 276, 380}, std::tuple{2, 0, 0}}) {
        CImageListNetUserCardBtn button(nullptr, &none, &none, 164, 220, layout);
        EXPECT_EQ(button.GetContentSize().w, w) << layout;
        EXPECT_EQ(button.GetContentSize().h, h) << layout;
    }
    // Starts above zero to show that CardOf writes the experience even without an object, instead
    // of leaving the old value.
    uint32_t experience = 7;
    EXPECT_EQ(CImageListNetUserCardBtn::CardOf(nullptr, &experience), -1);
    EXPECT_EQ(experience, 0u);
}

// The card stacks shift bigger cards right and down; the strips are four cards wide with their
// margins and gaps.
class NetCardLists : public InfoDataTest {};

TEST_F(NetCardLists, StackOffsetsAndStripGeometry)
{
    PickItem items[6];
    CLappedImageNetCardList cards(100, Rect{0, 0, 150, 600}, 6, 1500, items, 1, nullptr, nullptr);
    CLappedImageNetUserCardList users(100, Rect{0, 0, 150, 600}, 6, items, 1, nullptr, nullptr);
    EXPECT_EQ(cards.m_capacity, 1500);
    EXPECT_EQ(users.m_capacity, 1000);
    EXPECT_EQ(cards.m_buttonCount, 7) << "five visible and one above and below";
    EXPECT_EQ(cards.GetStackOffset(164), 8);
    EXPECT_EQ(users.GetStackOffset(164), 6);
    EXPECT_EQ(cards.GetStackOffset(72), 2);
    // Half the ring is the place of the large middle card, where the two kinds of stack can be
    // compared directly. The difference of 2 matches their offsets at width 164, 8 - 6.
    const int w = cards.m_buttonCount * cards.m_stride;
    Rect a, b;
    cards.GetButtonRect(w / 2, &a);
    users.GetButtonRect(w / 2, &b);
    EXPECT_EQ(a.x - b.x, 2) << "the user cards' stack sits two pixels further left and up";
    EXPECT_EQ(a.y - b.y, 2);
    ASSERT_NE(cards.GetButton(0), nullptr);
    EXPECT_NE(dynamic_cast<CImageListNetUserCardBtn*>(cards.GetButton(0)), nullptr);

    CRecordCardImageListCtrl plates(100, FieldPoint{10, 20}, 6, items, ImageListColumnSpec{}, ImageListColumnSpec{},
                                    nullptr, nullptr, 30, 12);
    // 992 for four plates, 12 for the gaps and 60 for the margins give 1064.
    EXPECT_EQ(plates.GetRect().w, 4 * 248 + 3 * 4 + 2 * 30);
    EXPECT_EQ(plates.GetRect().h, 390 + 12 + 24);
    EXPECT_EQ(plates.m_buttonCount, 8);
    EXPECT_EQ(plates.m_selectionMode, 1);
    EXPECT_EQ(plates.m_capacity, 100);
    CNetUserCardImageListCtrl strip(100, FieldPoint{0, 0}, items, ImageListColumnSpec{}, ImageListColumnSpec{}, nullptr,
                                    nullptr, 20, 6);
    EXPECT_EQ(strip.m_itemCount, 0) << "no cards until they are set";
    EXPECT_EQ(strip.GetRect().w, 4 * 250 + 2 * 20);
    CRecordCardPartsImageListCtrl parts(1, 2, 0, 100, FieldPoint{0, 0}, 6, items, ImageListColumnSpec{},
                                        ImageListColumnSpec{}, nullptr, nullptr, 20, 6);
    // The list has to pass both values on to the buttons it already has; the loop below reads them
    // back from each one.
    parts.SetVariant(1);
    parts.SetPartsBackground(5);
    EXPECT_EQ(parts.GetPartsBackground(), 5);
    for (int i = 0; i < parts.m_buttonCount; ++i) {
        if (auto* button = dynamic_cast<CImageListRecordCardPartsBtn*>(parts.GetButton(i))) {
            EXPECT_EQ(button->m_variant, 1);
            EXPECT_EQ(button->m_ownerA, 1);
            EXPECT_EQ(button->m_background, 5) << "the avatars and plates are drawn over the new background";
        }
    }
}

// A new variant or background redraws each part in its own state: the parts not picked keep their
// normal look rather than showing the pressed one.
TEST_F(NetCardLists, ANewVariantKeepsEachPartsOwnState)
{
    PickItem items[6];
    for (int i = 0; i < 6; ++i) {
        // Only the first part is selected, so the check meets both states and would notice if one
        // state were used for all.
        items[i] = PickItem{GetPerson(i), 1, i == 0 ? 1 : 0}; // any record draws some part
    }
    CRecordCardPartsImageListCtrl parts(1, 2, 0, 100, FieldPoint{0, 0}, 6, items, ImageListColumnSpec{},
                                        ImageListColumnSpec{}, nullptr, nullptr, 20, 6);
    // The buttons need their items before the check, which skips every button without an object.
    parts.Layout();
    const auto check = [&](const char* step) {
        int checked = 0;
        for (int i = 0; i < parts.m_buttonCount; ++i) {
            CImageListBtn* button = parts.GetButton(i);
            if (button == nullptr || button->m_item == nullptr || button->m_item->object == nullptr) {
                continue;
            }
            const int state = button->m_item->selected != 0 ? 2 : 0;
            // Compares the surfaces themselves, not their pixels: a redraw that made new surfaces
            // but left the old or the wrong one showing fails here.
            EXPECT_EQ(button->m_shownSurface, button->GetStateSurface(state)) << step << " " << i;
            ++checked;
        }
        // Guards against a pass in which nearly every button was skipped.
        EXPECT_GT(checked, 1) << step;
    };
    check("built");
    parts.SetVariant(1);
    check("variant");
    parts.SetPartsBackground(5);
    check("background");
}

class ImageListBalloonTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        // The display comes first, then the balloon. The tests reach it through the global holder,
        // and TearDown frees it there before the game data goes.
        MakeDisplay();
        CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
        m_balloon = GetBalloonTooltip();
        ASSERT_NE(m_balloon, nullptr);
    }
    void TearDown() override
    {
        FreeBalloonTooltip(GetBalloonHolder());
        InfoDataTest::TearDown();
    }
    // The first button that shows an item.
    static CImageListBtn* Shown(const CImageListBase& list)
    {
        // Spare buttons outside the strip and buttons without an item are passed over. The result
        // is null if none is left, so each test checks it first.
        for (int i = 0; i < list.m_buttonCount; ++i) {
            CImageListBtn* b = list.GetButton(i);
            if (b != nullptr && b->GetItem() != nullptr && b->IsVisible()) {
                return b;
            }
        }
        return nullptr;
    }

    CBalloonInfo* m_balloon = nullptr;
};

TEST_F(ImageListBalloonTest, AnOfficerCardShowsTheBalloonOfItsKindUntilTheCursorLeaves)
{
    ASSERT_GE(m_items.size(), 8u);
    CPersonImageListCtrl list(100, FieldPoint{40, 300}, 8, 8, m_items.data(), 1, ImageListColumnSpec{0, 0}, 6, 0,
                              nullptr, nullptr, nullptr);
    CImageListBtn* button = Shown(list);
    ASSERT_NE(button, nullptr);
    const CPerson* person = static_cast<const CPerson*>(button->GetItem()->object);
    CForce* viewer = GetForce(0);
    CCity* destination = GetCity(3);
    // Both objects are set once for all kinds; the balloon kind alone decides which of them is
    // handed over.
    list.SetButtonsRefObject(viewer);
    list.SetButtonsBalloonData(destination);
    struct KindCase {
        int kind;
        const void* first;
        const void* second;
    };
    // A rank balloon gets just the officer, a travel balloon also the destination, and a force
    // balloon his force together with the viewer instead of the officer.
    const KindCase kCases[] = {
        {kBalloonPersonRank, person, nullptr},
        {kBalloonPersonTravel, person, destination},
        {kBalloonForce, GetForce(person->GetForceIndex()), viewer},
    };
    for (const KindCase& c : kCases) {
        // Empties the balloon's second slot, so what is found there afterwards comes from this
        // case and not from the one before.
        m_balloon->SetData(1, nullptr);
        list.SetButtonsBalloonKind(c.kind);
        button->OnMouseMove(InputMessage{});
        EXPECT_TRUE(m_balloon->IsVisible()) << c.kind;
        EXPECT_EQ(m_balloon->GetShownKind(), c.kind);
        EXPECT_EQ(m_balloon->m_data[0], c.first) << c.kind;
        EXPECT_EQ(m_balloon->m_data[1], c.second) << c.kind;
        const Rect at = button->GetAbsoluteRect();
        EXPECT_EQ(m_balloon->m_anchor.x, at.x);
        EXPECT_EQ(m_balloon->m_anchor.y, at.y);
        button->OnMouseLeave();
        EXPECT_FALSE(m_balloon->IsVisible()) << c.kind;
    }
    // No kind: no balloon.
    list.SetButtonsBalloonKind(-1);
    button->OnMouseMove(InputMessage{});
    EXPECT_FALSE(m_balloon->IsVisible());
}

TEST_F(ImageListBalloonTest, AnOfficerBalloonThatWouldReachIntoTheClearAreaMovesRightOfIt)
{
    CPersonImageListCtrl list(100, FieldPoint{40, 300}, 8, 8, m_items.data(), 1, ImageListColumnSpec{0, 0}, 6, 0,
                              nullptr, nullptr, nullptr);
    CImageListBtn* button = Shown(list);
    ASSERT_NE(button, nullptr);
    list.SetButtonsBalloonKind(kBalloonPersonRank); // 336 x 90
    const Rect at = button->GetAbsoluteRect();
    // This is how far the balloon's left edge lies from the button's when centred. For a 96 wide
    // button it would be -120, so the balloon would start 120 pixels to the left.
    const int centred = (at.w - 336) / 2;
    // An area above the button and reaching past the balloon's left edge: the anchor moves right of it.
    list.SetButtonsBalloonClearArea(Rect{0, at.y - 100, at.x + 50, 60});
    button->OnMouseMove(InputMessage{});
    // The balloon is drawn at the anchor plus the centring offset. Taking that offset away puts
    // its left edge exactly on the area's right edge, at.x + 50.
    EXPECT_EQ(m_balloon->m_anchor.x, at.x + 50 - centred);
    // An area the balloon stays clear of leaves it where it was.
    list.SetButtonsBalloonClearArea(Rect{0, at.y - 300, 10, 10});
    button->OnMouseMove(InputMessage{});
    EXPECT_EQ(m_balloon->m_anchor.x, at.x);
}

// The diplomacy mark of an officer's card: the first relation that holds between his force and the
// force the card is shown to gives the mark.
TEST_F(ImageListBalloonTest, TheDiplomacyMarkIsTheFirstRelationThatHolds)
{
    CForce* own = GetForce(0);
    CForce* other = GetForce(1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    int ownCity = -1;
    for (int c = 0; c < kCityCount && ownCity < 0; ++c) {
        ownCity = GetCity(c) != nullptr && GetCity(c)->GetForceIndex() == own->GetIndex() ? c : -1;
    }
    ASSERT_GE(ownCity, 0);
    struct Case {
        const char* what;
        int alliance, ceasefire, request; // request: 1 a city of his force, 0 none
        bool ownMember, otherMember;
        int target; // the coalition's target: 0 his force, 1 the other, 2 a third
        int mark;
    };
    // Together the rows fix the order: a coalition aimed at one of the two forces comes first,
    // then the request for a city, the alliance, the shared coalition and last the ceasefire. A
    // coalition against a third force gives no mark by itself.
    const Case kCases[] = {
        {"no relation", 0, 0, 0, false, false, 2, -1},
        {"alliance", 6, 0, 0, false, false, 2, 1477},
        {"ceasefire", 0, 6, 0, false, false, 2, 1479},
        {"alliance before ceasefire", 6, 6, 0, false, false, 2, 1477},
        {"both in the coalition", 0, 6, 0, true, true, 2, 1480},
        {"both in the coalition, allied", 6, 0, 0, true, true, 2, 1477},
        {"the other asks for his city", 6, 0, 1, false, false, 2, 1478},
        {"the other's coalition against his force", 6, 0, 1, false, true, 0, 1481},
        {"his coalition against the other", 6, 0, 1, true, false, 1, 1482},
        {"a member whose coalition is against a third", 0, 0, 0, true, false, 2, -1},
    };
    // Every case sets all the relations again, so nothing is left over from the row before.
    for (const Case& c : kCases) {
        own->SetAllianceMonths(other->GetIndex(), c.alliance);
        own->SetCeasefireMonths(other->GetIndex(), c.ceasefire);
        other->SetRequestTarget(c.request != 0 ? ownCity : -1);
        own->SetCoalitionMember(c.ownMember);
        other->SetCoalitionMember(c.otherMember);
        GetGameData()->SetCoalitionTarget(c.target == 0 ? own->GetIndex() : c.target == 1 ? other->GetIndex() : 5);
        EXPECT_EQ(DiplomacyMarkImage(own, other), c.mark) << c.what;
    }
    EXPECT_EQ(DiplomacyMarkImage(own, nullptr), -1);
    EXPECT_EQ(DiplomacyMarkImage(nullptr, other), -1);

    // A card in diplomacy mode asks his force against the force the owner names.
    CPerson* person = nullptr;
    for (const PickItem& item : m_items) {
        CPerson* p = static_cast<CPerson*>(item.object);
        // Keeps the first officer found whose force is his own side in the cases above; later
        // matches do not replace him.
        person = person == nullptr && p->GetForceIndex() == own->GetIndex() ? p : person;
    }
    ASSERT_NE(person, nullptr);
    CImageListPersonBtn card(nullptr, nullptr, nullptr, 96, 96, 90, 128, 1, CImageListPersonBtn::kMarkDiplomacy,
                             Size{90, 128});
    EXPECT_EQ(card.PersonMarkImage(*person), -1) << "no force named";
    // The last row left his force in the coalition and the other outside it, so aiming the
    // coalition at the other is enough for 1482. Changing the order of the rows would change this
    // result.
    GetGameData()->SetCoalitionTarget(other->GetIndex());
    card.SetRefObject(other);
    EXPECT_EQ(card.PersonMarkImage(*person), 1482);
    // The relation still holds, so the missing mark comes from the card's mode alone.
    card.m_markMode = CImageListPersonBtn::kMarkNone;
    EXPECT_EQ(card.PersonMarkImage(*person), -1);
}

// The value plate of an officer card by its column: the name alone, or a label and a value; a
// disabled card in style 4, an unwell officer's name and abilities in style 3.
TEST_F(ImageListBalloonTest, AnOfficerCardsValuePlateFollowsItsColumn)
{
    CPerson* person = static_cast<CPerson*>(m_items[0].object);
    struct Case {
        int column;
        bool enabled;
        int health;
        bool labelled;
        int labelStyle, textStyle;
    };
    // Any health above zero counts as unwell. It changes the style of the name and of columns such
    // as 16, but not of 151, 85 or 56. A disabled card gets style 4 even when the officer is
    // unwell, and its label gets the same.
    const Case kCases[] = {
        {0, true, 0, false, 0, 0},   {0, true, 1, false, 0, 3},    {0, false, 1, false, 0, 4},
        {151, true, 1, false, 0, 0}, {151, false, 0, false, 0, 4}, {85, true, 1, false, 0, 0},
        {15, true, 0, true, 6, 0},   {16, true, 2, true, 6, 3},    {18, false, 2, true, 4, 4},
        {56, true, 2, true, 6, 0},   {56, false, 0, true, 4, 4},
    };
    for (const Case& c : kCases) {
        person->SetHealth(c.health);
        const PersonCardValue value = GetPersonCardValue(*person, c.column, c.enabled);
        const ListColumnDef* def = GetPersonColumn(c.column);
        SCOPED_TRACE(testing::Message() << c.column << " " << c.enabled << " " << c.health);
        ASSERT_NE(value.text, nullptr);
        EXPECT_STREQ(value.text, def->getText(person));
        EXPECT_EQ(value.label != nullptr, c.labelled);
        if (c.labelled) {
            EXPECT_STREQ(value.label, def->title);
            EXPECT_EQ(value.labelStyle, c.labelStyle);
        }
        EXPECT_EQ(value.textStyle, c.textStyle);
    }
    // A column that does not exist, or none at all, gives no text, so callers have to check for
    // null before drawing the plate.
    EXPECT_EQ(GetPersonCardValue(*person, 153, true).text, nullptr);
    EXPECT_EQ(GetPersonCardValue(*person, -1, true).text, nullptr);
}

// The skill plates: the skill columns of the card's second column set, at most two, lit where the officer has the
// skill on an enabled card; a column that names no skill ends them.
TEST_F(ImageListBalloonTest, AnOfficerCardsSkillPlatesAreLitByHisSkills)
{
    CPerson* person = static_cast<CPerson*>(m_items[0].object);
    // Leaves the officer with skill 3 alone, so each expected lit plate can be traced to that one
    // skill.
    for (int k = 0; k < 20; ++k) {
        person->SetSkill(k == 3 ? 1 : 0, k);
    }
    struct Case {
        ImageListColumnSpec spec;
        bool enabled;
        int count;
        int skills[2];
        bool lit[2];
    };
    // Skill columns start at 116, so 116 + 3 is skill 3. An empty column (-1) is skipped and the
    // next still counts, but column 15 ends the plates before the second is read, and 116 + 30
    // lies beyond the twenty skills.
    const Case kCases[] = {
        {{116 + 3, 116 + 5}, true, 2, {3, 5}, {true, false}}, {{116 + 3, 116 + 5}, false, 2, {3, 5}, {false, false}},
        {{116 + 5, -1}, true, 1, {5, 0}, {false, false}},     {{-1, 116 + 3}, true, 1, {3, 0}, {true, false}},
        {{15, 116 + 3}, true, 0, {0, 0}, {false, false}},     {{116 + 3, 116 + 30}, true, 1, {3, 0}, {true, false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.spec.column << " " << c.spec.second << " " << c.enabled);
        int skills[2] = {};
        bool lit[2] = {};
        // A wrong count has to stop the test, because it is also the limit of the loop below over
        // arrays of two.
        ASSERT_EQ(GetPersonCardSkills(*person, c.spec, c.enabled, skills, lit), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(skills[i], c.skills[i]) << i;
            EXPECT_EQ(lit[i], c.lit[i]) << i;
        }
    }
}

TEST_F(ImageListBalloonTest, TheCityAndDesignCardsShowTheirObjects)
{
    PickItem cities[3] = {{GetCity(0), 1, 0}, {GetCity(1), 1, 0}, {GetCity(2), 1, 0}};
    CCityImageListCtrl cityList(100, FieldPoint{0, 300}, 3, cities, ImageListColumnSpec{0, -1}, ImageListColumnSpec{},
                                nullptr, nullptr);
    cityList.SetButtonsBalloonKind(kBalloonCity);
    CImageListBtn* cityButton = Shown(cityList);
    ASSERT_NE(cityButton, nullptr);
    cityButton->OnMouseMove(InputMessage{});
    EXPECT_EQ(m_balloon->GetShownKind(), kBalloonCity);
    // The item holds a base class pointer. It is cast to CCity before the addresses are compared
    // as plain pointers, since a base part may lie at another address than the whole object.
    EXPECT_EQ(m_balloon->m_data[0], static_cast<const void*>(dynamic_cast<CCity*>(cityButton->GetItem()->object)));

    CHouseDesign* design = GetHouseDesignTable()->GetHouseDesign(0);
    ASSERT_NE(design, nullptr);
    PickItem designs[1] = {{design, 1, 0}};
    CHouseDesignImageListCtrl designList(100, FieldPoint{0, 300}, 1, designs, ImageListColumnSpec{0, -1},
                                         ImageListColumnSpec{}, nullptr, nullptr);
    designList.SetButtonsBalloonKind(kBalloonDesign);
    // The design alone does not say which city it is for, so the list passes the city along as the
    // balloon's second object.
    designList.SetButtonsBalloonData(GetCity(4));
    CImageListBtn* designButton = Shown(designList);
    ASSERT_NE(designButton, nullptr);
    designButton->OnMouseMove(InputMessage{});
    EXPECT_EQ(m_balloon->GetShownKind(), kBalloonDesign);
    EXPECT_EQ(m_balloon->m_data[0], static_cast<const void*>(design));
    EXPECT_EQ(m_balloon->m_data[1], static_cast<const void*>(GetCity(4))) << "the design's output is the city's";
}

} // namespace
