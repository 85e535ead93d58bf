/*
 * Checks how views are linked, hit and notified, mostly on small trees built on the stack.
 * Children sit in a doubly linked list ordered by priority, and the same links serve event
 * climbing, cover tests and the search for the view under a point. Most cases change one flag or
 * link and then look at both sides of it, so that a change in one rule shows up beside the rules
 * it must not disturb. Parents, sprites and pictures are plain pointers here, so the order in
 * which locals are detached matters.
 */
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ui/sprite/sprite.h"
#include "ui/view/display_manager.h"
#include "ui/view/view.h"
#include "ui/view/window_stack.h"

namespace {

// Records the events it sees; keepEvents clears bit 4 so the chain stops here.
class CRecordingView : public CView {
public:
    explicit CRecordingView(int32_t id = 0, uint32_t priority = 0, Rect rect = Rect{0, 0, 0, 0})
    {
        m_id = id;
        m_priority = priority;
        Place(rect);
    }
    // Stores a copy and does not call the base method. Parents still receive the event in the
    // climbing test, so the climb belongs to DispatchViewEvent and not to this method.
    void OnEvent(ViewEvent& event) override { events.push_back(event); }
    std::vector<ViewEvent> events;
};

// Follows the forward links only, so it shows the order of the list but says nothing of the back
// links; LinksAgree checks those.
std::vector<uint32_t> ChildPriorities(const CView& parent)
{
    std::vector<uint32_t> out;
    for (CView* c = parent.m_firstChild; c != nullptr; c = c->m_nextSibling) {
        out.push_back(c->m_priority);
    }
    return out;
}

// Walks forward and demands that each child points back to the one before it and up to this
// parent. For an empty list `previous` stays null, so the last link must be null too.
bool LinksAgree(const CView& parent)
{
    const CView* previous = nullptr;
    for (const CView* c = parent.m_firstChild; c != nullptr; c = c->m_nextSibling) {
        if (c->m_previousSibling != previous || c->m_parent != &parent) {
            return false;
        }
        previous = c;
    }
    return parent.m_lastChild == previous;
}

} // namespace

TEST(ViewTree, NewViewsAreVisibleTakeInputAndPassEventsOn)
{
    CView plain;
    EXPECT_EQ(plain.m_flags, 0x13u);
    // The constructor with arguments must give the same default flags as the plain one.
    CView placed(Rect{1, 2, 3, 4}, 7, nullptr, nullptr);
    EXPECT_EQ(placed.m_flags, 0x13u);
    EXPECT_EQ(placed.GetRect().w, 3);
    EXPECT_EQ(placed.m_priority, 7u);
}

TEST(ViewTree, ChildrenKeepPriorityOrderAndEqualPrioritiesGoLast)
{
    CView parent;
    CRecordingView a(1, 5), b(2, 3), c(3, 5), d(4, 1);
    for (CView* v :
         {static_cast<CView*>(&a), static_cast<CView*>(&b), static_cast<CView*>(&c), static_cast<CView*>(&d)}) {
        // The priorities arrive as 5, 3, 5, 1: b goes before a, c goes behind a because equals go
        // last, and d goes to the front, which leaves d, b, a, c.
        parent.AddChild(v);
    }
    EXPECT_EQ(ChildPriorities(parent), (std::vector<uint32_t>{1, 3, 5, 5}));
    EXPECT_EQ(d.m_nextSibling, &b);
    EXPECT_EQ(b.m_nextSibling, &a) << "the first 5 added stays first";
    EXPECT_TRUE(LinksAgree(parent));

    parent.RemoveChild(&a); // the middle 5
    EXPECT_EQ(b.m_nextSibling, &c);
    EXPECT_EQ(c.m_previousSibling, &b);
    // A removed view must lose its own links as well, or it would still lead into the list it has
    // left.
    EXPECT_EQ(a.m_parent, nullptr);
    EXPECT_EQ(a.m_nextSibling, nullptr);
    EXPECT_TRUE(LinksAgree(parent));

    parent.RemoveChild(&c); // the last: the last link moves back
    EXPECT_EQ(parent.m_lastChild, &b);
    EXPECT_EQ(b.m_nextSibling, nullptr);
    parent.RemoveChild(&d); // the first
    EXPECT_EQ(parent.m_firstChild, &b);
    EXPECT_EQ(b.m_previousSibling, nullptr);
    EXPECT_TRUE(LinksAgree(parent));

    // The only child: both ends become empty without touching a missing neighbour.
    parent.RemoveChild(&b);
    EXPECT_EQ(parent.m_firstChild, nullptr);
    EXPECT_EQ(parent.m_lastChild, nullptr);
    EXPECT_EQ(b.m_parent, nullptr);

    // Nulls and strangers change nothing in the list but still lose their links.
    parent.AddChild(nullptr);
    parent.RemoveChild(nullptr);
    parent.AddChild(&b);
    CRecordingView stranger(9, 2);
    // The parent link of the stranger names b, not the view it is removed from below, and the
    // removal clears it all the same.
    stranger.SetParent(&b);
    parent.RemoveChild(&stranger);
    EXPECT_EQ(stranger.m_parent, nullptr);
    EXPECT_EQ(ChildPriorities(parent), (std::vector<uint32_t>{3}));
}

// A view destroyed while in a tree leaves it: its parent no longer lists it, and children it leaves
// behind no longer point at it.
TEST(ViewTree, ADestroyedViewLeavesItsParentAndItsChildren)
{
    CView parent;
    // On the heap, because the test must destroy these two while they are still linked; the middle
    // one has a sibling and a child at that moment.
    auto* middle = new CView();
    auto* last = new CView();
    CView grandchild;
    parent.AddChild(middle);
    parent.AddChild(last);
    middle->AddChild(&grandchild);
    delete middle;
    EXPECT_EQ(parent.m_firstChild, last);
    EXPECT_EQ(parent.m_lastChild, last);
    EXPECT_EQ(last->m_previousSibling, nullptr);
    EXPECT_EQ(grandchild.GetParentView(), nullptr);
    // A link left behind to the deleted view would be followed here.
    parent.Animate(0.1f); // walks only the living
    delete last;
    EXPECT_EQ(parent.m_firstChild, nullptr);
    EXPECT_EQ(parent.m_lastChild, nullptr);
}

TEST(ViewTree, EventsClimbWhileTheSenderPassesThemOn)
{
    CRecordingView root(1), middle(2), leaf(3);
    root.AddChild(&middle);
    middle.AddChild(&leaf);
    ViewEvent event;
    event.code = kEventClick;
    // The leaf is the sender: it gets the event first, then its parent, then the root.
    DispatchViewEvent(&leaf, event);
    EXPECT_EQ(leaf.events.size(), 1u);
    EXPECT_EQ(middle.events.size(), 1u);
    EXPECT_EQ(root.events.size(), 1u);

    // Clearing the flag stops the event after the middle view, not before it: its own count goes
    // to 2 while the root stays at 1.
    middle.m_flags &= ~ViewFlags::kPassEvents; // keeps its events
    DispatchViewEvent(&leaf, event);
    EXPECT_EQ(middle.events.size(), 2u);
    EXPECT_EQ(root.events.size(), 1u);

    // The sender itself still sees the event, so the leaf goes to 2 and the middle view stays at
    // 2.
    leaf.m_flags &= ~ViewFlags::kTakesInput; // calls nobody, not even its parent
    DispatchViewEvent(&leaf, event);
    EXPECT_EQ(leaf.events.size(), 2u);
    EXPECT_EQ(middle.events.size(), 2u);
}

TEST(ViewTree, InputOperationsSendTheirEventsOnlyWhileTakingInput)
{
    CRecordingView view(42);
    InputMessage message;
    message.x = 5;
    message.y = 6;
    view.OnLButtonUp(message);
    ASSERT_EQ(view.events.size(), 1u);
    EXPECT_EQ(view.events[0].code, kEventClick);
    EXPECT_EQ(view.events[0].id, 42);
    EXPECT_EQ(view.events[0].x, 5);

    struct WheelCase {
        int delta, steps;
    };
    // One step is 120 units and the division drops the fraction: -200 / 120 gives -1 rather than
    // -2, and 60 / 120 gives 0. An event is sent even for 0 steps.
    for (const WheelCase& c : {WheelCase{-120, -1}, WheelCase{60, 0}, WheelCase{360, 3}, WheelCase{-200, -1}}) {
        view.events.clear();
        // The delta travels in the high word as 16 bits, so -120 is stored as 0xFF88 and must be
        // read back as a signed value.
        message.wParam = MAKEWPARAM(0, c.delta);
        view.OnMouseWheel(message);
        ASSERT_EQ(view.events.size(), 1u);
        EXPECT_EQ(view.events[0].value, c.steps) << "delta " << c.delta; // truncated toward zero
        EXPECT_EQ(view.events[0].id, kEventNoSenderId);
    }

    view.events.clear();
    view.m_flags &= ~ViewFlags::kTakesInput;
    view.OnMouseEnter();
    EXPECT_EQ(view.m_flags & ViewFlags::kHovered, 0u) << "enter sets hovered only on a view that takes input";
    // Set by hand, since the enter call above refused to set it; otherwise the leave call would
    // have nothing to clear.
    view.m_flags |= ViewFlags::kHovered;
    view.OnMouseLeave();
    EXPECT_EQ(view.m_flags & ViewFlags::kHovered, 0u) << "leave clears it always";
    view.OnLButtonUp(message);
    view.OnKeyDown(message);
    // The list was emptied before the flag was cleared, so this covers the enter, leave, click and
    // key calls together.
    EXPECT_TRUE(view.events.empty());
}

TEST(ViewTree, AlphaHitTestReadsTheSpritePicture)
{
    CQorvuSurface picture;
    ASSERT_TRUE(picture.AllocDibPlanes(4, 4, false, nullptr));
    picture.FillRect(Rect{0, 0, 4, 4}, 0, 0xFF112233);
    picture.FillRect(Rect{0, 0, 2, 4}, 0, 0x00000000); // left half clear
    // The parent puts the view at 110, 110 on the screen, and HitTest takes screen points: 113 is
    // column 3 of the picture, in the opaque half, and 110 is column 0, in the clear half.
    CView parent(Rect{100, 100, 50, 50}, 0, nullptr, nullptr);
    CView view(Rect{10, 10, 4, 4}, 0, nullptr, nullptr);
    parent.AddChild(&view);
    CQorvuSprite sprite;
    sprite.Init(0, Rect{0, 0, 4, 4}, &view, 2);
    sprite.m_desc.source = &picture;
    sprite.SetSourceRect(Rect{0, 0, 4, 4});
    view.m_sprite = &sprite; // no allocator: the view does not free it
    EXPECT_EQ(view.HitTest({110, 110}), 1) << "no alpha test: the rectangle decides";
    view.m_flags |= ViewFlags::kAlphaHitTest;
    EXPECT_EQ(view.HitTest({110, 110}), 0) << "clear pixel";
    EXPECT_EQ(view.HitTest({113, 110}), 1);
    EXPECT_EQ(view.HitTest({114, 110}), 0) << "outside the rectangle";
    // The same point that missed above now reads column 2, the first opaque one, because the
    // source starts there.
    sprite.SetSourceRect(Rect{2, 0, 2, 4}); // the source origin shifts the lookup
    EXPECT_EQ(view.HitTest({110, 110}), 1);

    EXPECT_EQ(IsTransparentAt(&picture, {-1, 0}), 1);
    EXPECT_EQ(IsTransparentAt(&picture, {0, 4}), 1);
    EXPECT_EQ(IsTransparentAt(nullptr, {0, 0}), 1);
    // A surface with a size but no colour plane counts as clear instead of being read.
    CQorvuSurface planeless;
    ASSERT_TRUE(planeless.AllocDibPlanes(4, 4, false, nullptr));
    planeless.Release(); // keeps its size
    ASSERT_EQ(planeless.Width(), 4);
    ASSERT_EQ(planeless.Pixels(), nullptr);
    EXPECT_EQ(IsTransparentAt(&planeless, {1, 1}), 1);
    // Point 112 hit nothing clear in the full picture's right half, but without a colour plane it
    // counts as clear and the view is missed.
    sprite.m_desc.source = &planeless;
    EXPECT_EQ(view.HitTest({112, 110}), 0);
    // The sprite is declared after the view and so is destroyed before it. Detaching it here keeps
    // the view from holding a pointer to a dead sprite when its own destructor runs.
    view.m_sprite = nullptr;
    picture.Release();
}

TEST(ViewTree, AlphaHitTestReadsAScaledPictureAtThePointsPlace)
{
    CQorvuSurface picture;
    ASSERT_TRUE(picture.AllocDibPlanes(4, 4, false, nullptr));
    picture.FillRect(Rect{0, 0, 4, 4}, 0, 0xFF112233);
    picture.FillRect(Rect{0, 0, 2, 4}, 0, 0x00000000); // left half clear
    CView view(Rect{100, 100, 8, 8}, 0, nullptr, nullptr);
    view.m_flags |= ViewFlags::kAlphaHitTest;
    CQorvuSprite sprite;
    sprite.Init(0, Rect{0, 0, 8, 8}, &view, 2); // the 4 x 4 picture drawn twice its size
    sprite.m_desc.source = &picture;
    sprite.SetSourceRect(Rect{0, 0, 4, 4});
    view.m_sprite = &sprite;
    struct Case {
        int x, hit;
    };
    // The offset in the view is scaled to the picture: 104 is offset 4, and 4 * 4 / 8 gives column
    // 2, the first opaque one, while 103 still falls in the clear half.
    for (const Case& c : {Case{100, 0}, Case{103, 0}, Case{104, 1}, Case{107, 1}}) {
        EXPECT_EQ(view.HitTest({c.x, 101}), c.hit) << "x " << c.x; // 103 reads picture column 1, 107 column 3
    }
    view.m_sprite = nullptr;
    picture.Release();
}

TEST(ViewTree, HigherVisibleInputViewsCoverAPoint)
{
    CView root(Rect{0, 0, 200, 200}, 0, nullptr, nullptr);
    // The two are siblings that overlap, with the window above the button by priority 20 against
    // 10. A view is covered by a sibling that is higher, visible, takes input and contains the
    // point; the steps below take these conditions away one at a time.
    CView button(Rect{10, 10, 20, 20}, 10, nullptr, nullptr);
    CView window(Rect{0, 0, 100, 100}, 20, nullptr, nullptr);
    root.AddChild(&button);
    root.AddChild(&window);
    EXPECT_EQ(button.IsCovered({15, 15}), 1);
    EXPECT_EQ(button.IsCovered({150, 150}), 0);
    window.SetVisible(0);
    EXPECT_EQ(button.IsCovered({15, 15}), 0) << "a hidden window does not cover";
    window.SetVisible(1);
    window.m_flags &= ~ViewFlags::kTakesInput;
    EXPECT_EQ(button.IsCovered({15, 15}), 0);
    EXPECT_EQ(root.IsCovered({15, 15}), 0) << "no parent, never covered";
}

TEST(ViewTree, EnablingChangesOnlyOnAChangeAndClearsPlainPressBits)
{
    // Counts the refreshes, to tell a real change of state from a call that changes nothing.
    struct CCountingView : CView {
        void Refresh() override { ++refreshes; }
        int refreshes = 0;
    } view;
    view.SetEnabled(0);
    EXPECT_EQ(view.refreshes, 0) << "already disabled";
    // Set by hand to stand for a press left over from before. Enabling the view must drop both
    // bits, since it is not a toggle yet.
    view.m_flags |= ViewFlags::kPressed | ViewFlags::kLatched;
    view.SetEnabled(1);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(view.m_flags & (ViewFlags::kPressed | ViewFlags::kLatched), 0u);
    view.m_flags |= ViewFlags::kToggle | ViewFlags::kLatched;
    view.SetEnabled(0);
    EXPECT_NE(view.m_flags & ViewFlags::kLatched, 0u) << "a toggle keeps its state";
}

TEST(ViewTree, HideTemporarilyShowsOnlyWhatItHid)
{
    CView view;
    // The argument 1 shows and 0 hides. A visible view without the mark is left as it is.
    view.HideTemporarily(1);
    EXPECT_TRUE(view.IsVisible());
    view.HideTemporarily(0);
    EXPECT_FALSE(view.IsVisible());
    EXPECT_NE(view.m_flags & ViewFlags::kHiddenTemporarily, 0u);
    view.HideTemporarily(1);
    EXPECT_TRUE(view.IsVisible());
    // The show call above took the mark away again. This plain hide does not set it, so the next
    // show call finds nothing to undo.
    view.SetVisible(0);
    view.HideTemporarily(1);
    EXPECT_FALSE(view.IsVisible()) << "hidden without the mark stays hidden";
}

TEST(ViewTree, FindViewAtPrefersTheHighestHitChild)
{
    CView root(Rect{0, 0, 100, 100}, 0, nullptr, nullptr);
    CView low(Rect{0, 0, 50, 50}, 1, nullptr, nullptr);
    CView high(Rect{0, 0, 30, 30}, 2, nullptr, nullptr);
    CView group(Rect{60, 60, 40, 40}, 3, nullptr, nullptr);
    CView inGroup(Rect{0, 0, 10, 10}, 4, nullptr, nullptr);
    root.AddChild(&low);
    root.AddChild(&high);
    root.AddChild(&group);
    group.AddChild(&inGroup);
    EXPECT_EQ(FindViewAt(&root, {10, 10}), &high);
    // The group has the highest priority but does not contain 40, 40, and neither does `high`, so
    // the search goes on down to `low`.
    EXPECT_EQ(FindViewAt(&root, {40, 40}), &low) << "a container that misses does not end the search";
    // The group starts at 60, 60, so this point is 5, 5 inside it and falls on its 10 x 10 child.
    EXPECT_EQ(FindViewAt(&root, {65, 65}), &inGroup);
    EXPECT_EQ(FindViewAt(&root, {90, 90}), &group);
    EXPECT_EQ(FindViewAt(&root, {55, 55}), &root);
    high.SetVisible(0);
    EXPECT_EQ(FindViewAt(&root, {10, 10}), &high) << "visibility is not tested";
    // Only the input flag takes a view out of the search; hiding it above did not.
    high.m_flags &= ~ViewFlags::kTakesInput;
    EXPECT_EQ(FindViewAt(&root, {10, 10}), &low);
    EXPECT_EQ(FindViewAt(&root, {200, 10}), nullptr);
}

// A screen of a high priority holding a window of a lower one: the window's controls take the
// pointer where they lie, the screen only where none of them does.
TEST(ViewTree, AWindowsControlsAreFoundOverTheScreenThatHoldsIt)
{
    CView screen(Rect{0, 0, 200, 200}, 20000, nullptr, nullptr);
    CView window(Rect{0, 100, 200, 100}, 2158, nullptr, nullptr);
    // Rectangles are relative to the parent: the window starts at y 100, so the list covers x 10
    // to 110 and y 110 to 190 on the screen, and its card the left 40 columns of that. The point
    // 20, 150 therefore lies on the card, and 80, 150 on the list beside it.
    CView list(Rect{10, 10, 100, 80}, 2158, nullptr, nullptr);
    CView card(Rect{0, 0, 40, 80}, 2166, nullptr, nullptr);
    CView close(Rect{150, 10, 40, 40}, 2159, nullptr, nullptr);
    screen.AddChild(&window);
    window.AddChild(&list);
    window.AddChild(&close);
    list.AddChild(&card);
    // The screen's priority 20000 is far above the card's 2166. Comparing priorities across levels
    // would give the screen here, so a child that is hit must win over its parent whatever the
    // numbers are.
    EXPECT_EQ(FindViewAt(&screen, {20, 150}), &card);
    EXPECT_EQ(FindViewAt(&screen, {160, 120}), &close);
    EXPECT_EQ(FindViewAt(&screen, {80, 150}), &list) << "the list's own ground beside its card";
    EXPECT_EQ(FindViewAt(&screen, {5, 195}), &window);
    EXPECT_EQ(FindViewAt(&screen, {50, 50}), &screen);
}

TEST(ViewTree, SnapPanDeltaStraightensNearlyStraightPans)
{
    struct SnapCase {
        FieldPoint in, out;
    };
    // The smaller part is dropped when it is less than a tenth of the larger: 9 against 100 goes,
    // 10 against 100 stays. Sign does not count, so -3 against 40 goes too, and a zero pan stays
    // zero.
    for (const SnapCase& c : {SnapCase{{100, 9}, {100, 0}}, SnapCase{{100, 10}, {100, 10}}, SnapCase{{-3, 40}, {0, 40}},
                              SnapCase{{5, -2}, {5, -2}}, SnapCase{{0, 0}, {0, 0}}}) {
        const FieldPoint r = SnapPanDelta(c.in);
        EXPECT_EQ(r.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_EQ(r.y, c.out.y) << c.in.x << "," << c.in.y;
    }
}
