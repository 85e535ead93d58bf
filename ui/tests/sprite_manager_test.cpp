/*
 * Exercises the sprite layer from its circular links up to pixels on the back buffer. A layer
 * keeps the same sprites in a sorted list and in a search tree, so the tests read the order
 * through ListOrder and have CheckTree examine the tree. Most cases insert through the Link
 * helper, which also sets the sprite's manager pointer, because removal and detaching start from
 * that pointer. The drawing cases instead add sprites to the display's top screen and look at the
 * result of one draw.
 */
#include "ui/sprite/sprite_manager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/headless/headless.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"

namespace {

// Listed sprites, lowest priority first.
std::vector<CQorvuSprite*> ListOrder(const CQorvuSpriteManager& manager)
{
    std::vector<CQorvuSprite*> order;
    // The head is a sentinel and not a sprite: the walk starts behind it, ends on coming back to
    // it, and must never cast it. A layer whose head points to itself gives an empty vector.
    const CQorvuBaseLink* sentinel = manager.GetHead();
    for (CQorvuBaseLink* link = sentinel->GetNext(); link != sentinel; link = link->GetNext()) {
        order.push_back(static_cast<CQorvuSprite*>(link));
    }
    return order;
}

// A layer on the heap: its sprite pool is megabytes.
std::unique_ptr<CQorvuSpriteManager> NewManager()
{
    return std::make_unique<CQorvuSpriteManager>();
}

int Link(CQorvuSpriteManager& manager, CQorvuSprite& sprite, uint32_t priority)
{
    // The priority is the sort key, so it has to be in place before the insertion picks a
    // position.
    sprite.m_priority = priority;
    const int inserted = manager.InsertSprite(&sprite);
    // A refused insertion leaves the manager pointer alone, so a sprite is not marked as belonging
    // to a layer that did not take it.
    if (inserted != 0) {
        sprite.SetManager(&manager);
    }
    return inserted;
}

} // namespace

TEST(BaseLinkTest, InsertAndUnlinkKeepTheCircleClosed)
{
    CQorvuBaseList* owner = nullptr;
    CQorvuBaseLink sentinel, a, b;
    EXPECT_EQ(CQorvuBaseLink::InsertBefore(&a, &sentinel, owner), 1);
    EXPECT_EQ(CQorvuBaseLink::InsertAfter(&b, &sentinel, owner), 1); // b a
    EXPECT_EQ(sentinel.GetNext(), &b);
    EXPECT_EQ(b.GetNext(), &a);
    EXPECT_EQ(a.GetNext(), &sentinel);
    EXPECT_EQ(sentinel.GetPrevious(), &a);
    EXPECT_EQ(CQorvuBaseLink::InsertBefore(nullptr, &sentinel, owner), 0);
    EXPECT_EQ(CQorvuBaseLink::InsertBefore(&a, nullptr, owner), 0);
    EXPECT_EQ(b.Unlink(), 1);
    // An unlinked node becomes a circle of one, pointing at itself in both directions, instead of
    // holding null or its old neighbours.
    EXPECT_EQ(b.GetNext(), &b);
    EXPECT_EQ(b.GetPrevious(), &b);
    EXPECT_EQ(sentinel.GetNext(), &a);
    EXPECT_EQ(a.GetPrevious(), &sentinel);
}

TEST(SpriteTreeTest, EqualPrioritiesDrawInInsertionOrderAndKeysAreUnsigned)
{
    auto manager = NewManager();
    CQorvuSprite first, second, low, top, high;
    EXPECT_EQ(Link(*manager, first, 10), 1);
    EXPECT_EQ(Link(*manager, second, 10), 1);
    EXPECT_EQ(Link(*manager, low, 5), 1);
    EXPECT_EQ(Link(*manager, top, 0xFFFFFFFFu), 1);
    EXPECT_EQ(Link(*manager, high, 0x7FFFFFFFu), 1);
    // Read as signed, 0xFFFFFFFF would be -1 and sort ahead of 5; as an unsigned key it comes
    // last, just after 0x7FFFFFFF. The two sprites at 10 stay in the order they were inserted.
    EXPECT_EQ(ListOrder(*manager), (std::vector<CQorvuSprite*>{&low, &first, &second, &high, &top}));
    EXPECT_TRUE(manager->CheckTree());
}

TEST(SpriteTreeTest, WrongStatesAreRefusedAndChangeNothing)
{
    auto manager = NewManager();
    CQorvuSprite a, loose;
    EXPECT_EQ(manager->InsertSprite(nullptr), 0);
    EXPECT_EQ(Link(*manager, a, 1), 1);
    // Calls InsertSprite directly, since Link would first write the priority of a sprite that is
    // already sorted into the tree.
    EXPECT_EQ(manager->InsertSprite(&a), 0) << "already linked";
    EXPECT_EQ(manager->RemoveSprite(&loose), 0);
    EXPECT_EQ(manager->RepositionSprite(&loose), 0);
    EXPECT_EQ(manager->RemoveSprite(nullptr), 0);
    EXPECT_EQ(ListOrder(*manager), (std::vector<CQorvuSprite*>{&a}));
    EXPECT_TRUE(manager->CheckTree());
}

TEST(SpriteTreeTest, RemovingTheMiddleOfEqualPrioritiesKeepsTheOthersInOrder)
{
    auto manager = NewManager();
    CQorvuSprite a, b, c;
    Link(*manager, a, 7);
    Link(*manager, b, 7);
    Link(*manager, c, 7);
    EXPECT_EQ(b.RemoveFromManager(), 1);
    EXPECT_EQ(b.GetManager(), nullptr);
    EXPECT_FALSE(b.IsLinked());
    EXPECT_EQ(ListOrder(*manager), (std::vector<CQorvuSprite*>{&a, &c}));
    EXPECT_TRUE(manager->CheckTree());
    // Detached again: it may go back in, after the equal ones.
    EXPECT_EQ(Link(*manager, b, 7), 1);
    EXPECT_EQ(ListOrder(*manager), (std::vector<CQorvuSprite*>{&a, &c, &b}));
}

TEST(SpriteTreeTest, DetachSpriteAnswersOneForASpriteInNoLayer)
{
    auto manager = NewManager();
    CQorvuSprite a, loose;
    Link(*manager, a, 3);
    EXPECT_EQ(DetachSprite(&a), 1);
    EXPECT_EQ(a.GetManager(), nullptr);
    EXPECT_TRUE(ListOrder(*manager).empty());
    // Detaching is repeatable: the first call cleared the manager pointer, and a sprite without a
    // manager counts as already detached.
    EXPECT_EQ(DetachSprite(&a), 1) << "no longer linked";
    EXPECT_EQ(DetachSprite(&loose), 1);
    // Marked as linked to a layer that does not hold it: the removal's answer.
    loose.SetManager(manager.get());
    EXPECT_EQ(DetachSprite(&loose), 0);
    EXPECT_EQ(loose.GetManager(), nullptr) << "the layer is forgotten all the same";
}

TEST(SpriteTreeTest, ASourceRectangleIsWrittenOnlyWhenItDiffers)
{
    CQorvuSprite a;
    EXPECT_EQ(a.SetSourceRect(Rect{1, 2, 30, 40}), &a);
    EXPECT_EQ(a.m_desc.srcX, 1);
    EXPECT_EQ(a.m_desc.srcH, 40);
    EXPECT_EQ(a.SetSourceRect(Rect{1, 2, 30, 40}), &a);
    // Only the height differs, 41 against 40, and that one field is enough for the rectangle to be
    // written. The return value is the sprite itself in both cases.
    EXPECT_EQ(a.SetSourceRect(Rect{1, 2, 30, 41}), &a);
    EXPECT_EQ(a.m_desc.srcH, 41);
}

// Many inserts, removals and re-sorts in a seeded order: the tree stays balanced, its in-order
// walk stays equal to the list, and the list stays sorted with ties in insertion order.
TEST(SpriteTreeTest, RandomWorkKeepsTreeBalancedAndListSorted)
{
    auto manager = NewManager();
    constexpr int kCount = 600;
    std::vector<int> stamp(kCount, -1); // insertion time of linked sprites
    uint32_t state = 12345;
    auto next = [&state] {
        // The arithmetic wraps modulo 2^32, and the fixed seed repeats the same sequence on every
        // run. The low bits of such a generator have very short periods (the lowest simply
        // alternates), so the shift drops eight of them before the callers take remainders.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int clock = 0;
    for (int round = 0; round < 6000; ++round) {
        const int i = int(next() % kCount);
        CQorvuSprite* sprite = manager->GetPoolSprite(i);
        const uint32_t action = next() % 3;
        // An unlinked sprite is inserted whatever action was drawn; action 2 on a linked one does
        // nothing. With 40 priorities for up to 600 sprites, ties are frequent, which is what puts
        // the insertion-order rule to the test.
        if (stamp[i] < 0) {
            ASSERT_EQ(Link(*manager, *sprite, next() % 40), 1);
            stamp[i] = clock++;
        } else if (action == 0) {
            ASSERT_EQ(sprite->RemoveFromManager(), 1);
            stamp[i] = -1;
        } else if (action == 1) {
            // Changing the key of a linked sprite leaves it in the wrong place until
            // RepositionSprite runs, so nothing may use the layer between these two steps.
            sprite->m_priority = next() % 40;
            ASSERT_EQ(manager->RepositionSprite(sprite), 1);
            // A repositioned sprite goes behind its equals, even if it drew the priority it
            // already had, so it gets a new stamp just as a fresh insertion does.
            stamp[i] = clock++;
        }
        if (round % 500 == 0) {
            ASSERT_TRUE(manager->CheckTree()) << "round " << round;
        }
    }
    ASSERT_TRUE(manager->CheckTree());
    std::vector<CQorvuSprite*> order = ListOrder(*manager);
    // Comparing the counts catches a sprite that was lost or left behind, which the pairwise order
    // check below would not notice.
    EXPECT_EQ(int(order.size()), int(std::count_if(stamp.begin(), stamp.end(), [](int s) { return s >= 0; })));
    for (size_t k = 1; k < order.size(); ++k) {
        const CQorvuSprite* a = order[k - 1];
        const CQorvuSprite* b = order[k];
        ASSERT_LE(a->m_priority, b->m_priority);
        if (a->m_priority == b->m_priority) {
            // Pool sprites lie in one array, so subtracting the address of sprite 0 gives the
            // index into stamp. Stamps are unique, hence the strict comparison.
            ASSERT_LT(stamp[size_t(a - manager->GetPoolSprite(0))], stamp[size_t(b - manager->GetPoolSprite(0))]);
        }
    }
}

TEST(SpriteTreeTest, ALayerThatGoesAwayDetachesTheSpritesItHeld)
{
    // Declared outside the block so that it outlives the layer; a manager pointer or link left
    // over would then refer to destroyed memory.
    CQorvuSprite outside;
    {
        auto manager = NewManager();
        Link(*manager, outside, 3);
    }
    EXPECT_EQ(outside.GetManager(), nullptr);
    EXPECT_FALSE(outside.IsLinked());
    auto other = NewManager();
    EXPECT_EQ(Link(*other, outside, 3), 1);
}

TEST(SpriteTest, HideTemporarilyOnlyUndoesItsOwnHiding)
{
    CQorvuSprite sprite;
    sprite.SetVisible(0);
    // Argument 0 hides and 1 shows again, but hiding sets its mark only on a sprite that was
    // visible. This one was already hidden, so no mark is set and the following 1 has nothing to
    // undo.
    sprite.HideTemporarily(0);
    EXPECT_FALSE(sprite.IsVisible());
    sprite.HideTemporarily(1);
    EXPECT_FALSE(sprite.IsVisible()) << "was hidden before, not by HideTemporarily";
    sprite.SetVisible(1);
    sprite.HideTemporarily(0);
    EXPECT_FALSE(sprite.IsVisible());
    // A value other than 0 and 1 neither shows the sprite nor drops the mark, since the next call
    // with 1 still brings it back.
    sprite.HideTemporarily(2);
    EXPECT_FALSE(sprite.IsVisible());
    sprite.HideTemporarily(1);
    EXPECT_TRUE(sprite.IsVisible());
    EXPECT_EQ(sprite.m_flags & kSpriteHiddenTemporarily, 0u);
}

TEST(FieldTest, PlacementFormsKeepTheOtherHalf)
{
    CQorvuSprite sprite;
    sprite.PlaceXYWH(10, 20, 30, 40);
    sprite.MoveXY(3, 4);
    EXPECT_EQ(sprite.GetRect().x, 3);
    EXPECT_EQ(sprite.GetRect().w, 30);
    sprite.ResizeWH(5, 6);
    EXPECT_EQ(sprite.GetRect().y, 4);
    EXPECT_EQ(sprite.GetRect().h, 6);
}

class SpriteDrawTest : public DisplayTest {};

TEST_F(SpriteDrawTest, SpritesAreDrawnInPriorityOrderAtTheirParentsPosition)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    CField parent;
    parent.MoveXY(10, 5);
    // All at one place: the one drawn last wins each pixel, and each is narrower than the one before.
    CQorvuSprite first, second, low;
    // The draw order is low (5), then first and second (both 10), although low is added last. From
    // x 10 they cover 4, 3 and 2 pixels, so second shows at 10 and 11, first at 12 and low at 13.
    ASSERT_EQ(first.SetSurface(SolidSurface(3, 2, 0xFFFF0000), 10, &parent), 1);
    ASSERT_EQ(second.SetSurface(SolidSurface(2, 2, 0xFF00FF00), 10, &parent), 1);
    ASSERT_EQ(low.SetSurface(SolidSurface(4, 2, 0xFF0000FF), 5, &parent), 1);
    for (CQorvuSprite* s : {&first, &second, &low}) {
        s->SetVisible(1);
        ASSERT_EQ(AddSpriteToTopScreen(s), 1);
    }
    display->DrawTopScreenSprites();
    const CQorvuSurface* back = display->GetBackBuffer();
    // The pitch is used as a count of pixels, not bytes, when stepping from row to row.
    auto pixel = [back](int x, int y) { return back->Pixels()[size_t(y) * size_t(back->Pitch()) + size_t(x)]; };
    EXPECT_EQ(pixel(10, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(11, 6), 0xFF00FF00u);
    EXPECT_EQ(pixel(12, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(13, 6), 0xFF0000FFu);
    EXPECT_EQ(pixel(14, 5), 0u) << "nothing beyond the widest";
    EXPECT_EQ(pixel(9, 5), 0u) << "offset by the parent";
}

TEST_F(SpriteDrawTest, OnlyLinkedVisibleSpritesWithASourceDraw)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    struct DrawCase {
        bool linked, visible;
        int32_t op;
        uint8_t alpha;
        bool draws; // the source's content mark is cleared by a draw that runs
    };
    const DrawCase cases[] = {
        {true, true, int32_t(BlitOp::Copy), 255, true},
        {false, true, int32_t(BlitOp::Copy), 255, false},
        {true, false, int32_t(BlitOp::Copy), 255, false},
        {true, true, int32_t(BlitOp::BlendMaxAlpha), 0, false}, // odd op at alpha 0: skipped
        {true, true, int32_t(BlitOp::Blend), 0, true},          // even op at alpha 0: still blits
        {true, true, int32_t(BlitOp::Copy), 0, true},
    };
    int index = 0;
    for (const DrawCase& c : cases) {
        CQorvuSurface* source = SolidSurface(2, 2, 0xFF808080);
        // The mark is set before the draw, so finding it cleared afterwards proves that this
        // source was really blitted, without comparing pixels.
        source->SetFlags(1);
        CQorvuSprite sprite;
        ASSERT_EQ(sprite.SetSurface(source, 0, nullptr, c.op), 1);
        sprite.SetVisible(c.visible ? 1 : 0);
        sprite.SetAlpha(c.alpha);
        if (c.linked) {
            ASSERT_EQ(AddSpriteToTopScreen(&sprite), 1);
        }
        display->DrawTopScreenSprites();
        EXPECT_EQ((source->Flags() & 1) == 0, c.draws) << "case " << index;
        ++index;
        // Takes the newest surface off the fixture's array and lowers the count with it, so the
        // surfaces of the cases do not pile up and the entry is not counted any more.
        m_surfaces[--m_surfaceCount].Release();
    }
}

// Pool sprites are made when first asked for: fresh ones are in the reset state, a second request
// gives the same sprite as it was left, and the manager's end still takes its pool sprites out of
// other layers.
TEST(SpriteTreeTest, PoolSpritesAreMadeOnRequestAndEndWithTheirManager)
{
    auto other = NewManager();
    {
        auto manager = NewManager();
        // The highest index is asked for first, so a pool sprite must be usable without the lower
        // ones having been requested.
        CQorvuSprite* last = manager->GetPoolSprite(kSpritePoolSize - 1);
        EXPECT_EQ(last->GetManager(), nullptr);
        EXPECT_EQ(last->m_desc.alpha, 255u);
        CQorvuSprite* seventh = manager->GetPoolSprite(7);
        EXPECT_EQ(seventh, manager->GetPoolSprite(0) + 7);
        // Links a sprite owned by one manager's pool into another manager's layer, so its memory
        // ends before the layer that lists it.
        ASSERT_EQ(Link(*other, *seventh, 5), 1);
        EXPECT_EQ(manager->GetPoolSprite(7), seventh);
        EXPECT_EQ(seventh->m_priority, 5u);
        EXPECT_EQ(other->CountSprites(), 1);
    }
    // The owning manager is gone here. Had its sprite stayed listed, this count and the tree check
    // would walk into freed memory.
    EXPECT_EQ(other->CountSprites(), 0);
    EXPECT_TRUE(other->CheckTree());
}
