// The pointer over the drawn battle: picks, clicks, taps, the cursor's shapes, routes and the camps.
#include "battle/tests/battle_looks_fixture.h"

// A selected unit of the player's shows where its last order sends it and at most ten turns of the
// route the player drew; a second selected unit sent to the same point does not show it again, and
// nothing shows once the unit is no longer selected.
TEST_F(BattleLooksTest, ASelectedUnitShowsItsGoalAndTheTurnsOfItsRoute)
{
    CentreOnUnit(0);
    RunFrames(2);
    ASSERT_NE(GetRouteMarker(0, -1), nullptr);
    ASSERT_NE(GetRouteMarker(1, -1), nullptr);
    EXPECT_EQ(GetRouteMarker(0, 10), nullptr);
    EXPECT_FALSE(GetRouteMarker(0, -1)->IsVisible());
    const BattlePoint at{GetBattleUnitManager()->units[0].position.x + 150 * 1024,
                         GetBattleUnitManager()->units[0].position.y};
    for (int slot : {0, 1}) {
        CUnitFormation& v = GetBattleUnitManager()->units[slot];
        v.orderGoalPoint = at;
        v.flags |= kUnitHasOrderGoal;
        v.interfaceFlags |= kUiSelected;
    }
    RunFrames(1);
    // One of the two keeps the goal; the other's markers stay hidden.
    const bool firstShares = (GetBattleUnitManager()->units[0].flags & kUnitSharedGoal) != 0;
    ASSERT_NE(firstShares, (GetBattleUnitManager()->units[1].flags & kUnitSharedGoal) != 0);
    const int keeper = firstShares ? 1 : 0;
    CUnitFormation& u = GetBattleUnitManager()->units[keeper];
    EXPECT_FALSE(GetRouteMarker(1 - keeper, -1)->IsVisible()) << "the second unit to the same point shows none";
    const CImageSprite& goal = *GetRouteMarker(keeper, -1);
    ASSERT_TRUE(goal.IsVisible());
    const int plainLook = goal.m_desc.srcX;
    ASSERT_NE(u.playerRoute, nullptr);
    for (int i = 0; i < 12; ++i) {
        PushPathPosition(*u.playerRoute, BattlePoint{u.position.x + i * 10 * 1024, u.position.y + 40 * 1024}, at);
    }
    u.flags |= kUnitHasPlayerRoute;
    RunFrames(1);
    const FieldPoint p = BattlePosToScreen(at).point;
    EXPECT_EQ(goal.m_x, p.x - 27);
    EXPECT_EQ(goal.m_y, p.y - 74);
    EXPECT_EQ(goal.m_w, 54);
    EXPECT_EQ(goal.m_desc.srcW, 54);
    const PathNode* node = FirstPathNode(*u.playerRoute);
    for (int i = 0; i < 10; ++i, node = node->next) {
        SCOPED_TRACE(i);
        const CImageSprite& leg = *GetRouteMarker(keeper, i);
        ASSERT_TRUE(leg.IsVisible());
        const FieldPoint q = BattlePosToScreen(node->position).point;
        EXPECT_EQ(leg.m_x, q.x - 27);
        EXPECT_EQ(leg.m_y, q.y - 74);
    }
    // Sent against the enemy camp, the goal takes the other look and stands on the camp.
    u.orderGoalObject = GetBattleField().GetHeadquartersObject(1);
    RunFrames(1);
    BattlePoint camp;
    u.orderGoalObject->GetPosition(&camp);
    EXPECT_EQ(goal.m_desc.srcX, plainLook + 54);
    EXPECT_EQ(goal.m_x, BattlePosToScreen(camp).point.x - 27);
    u.interfaceFlags &= ~uint32_t(kUiSelected);
    RunFrames(1);
    EXPECT_FALSE(goal.IsVisible());
    EXPECT_FALSE(GetRouteMarker(keeper, 0)->IsVisible());
}

// The pointer picks a soldier by his first figure's rectangle, edges included, never a dead one or
// one of a unit out of the battle; a unit by its label first, else by the figure nearest the viewer;
// the unit under the pointer becomes the hovered unit. Enemies not in sight are never picked.
TEST_F(BattleLooksTest, ThePointerPicksSoldiersByTheirFiguresAndUnitsByLabelFirst)
{
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CSoldierFigures* look = nullptr;
    int index = -1;
    for (int i = 0; i < GetSoldierFiguresCount(0) && look == nullptr; ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (f->GetSoldier() != u.leaderSoldier && u.activeSoldiers.Find(f->GetSoldier()) != nullptr &&
            f->Figure(0).body.IsVisible()) {
            look = f;
            index = i;
        }
    }
    ASSERT_NE(look, nullptr);
    const Rect r = look->Figure(0).screen;
    ASSERT_GT(r.w, 0);
    struct Case {
        const char* what;
        FieldPoint point;
        int hit;
    };
    const Case kCases[] = {
        {"inside", {r.x + r.w / 2, r.y + r.h / 2}, 1},
        {"top left corner", {r.x, r.y}, 1},
        {"bottom right corner", {r.x + r.w, r.y + r.h}, 1},
        {"one past the right", {r.x + r.w + 1, r.y}, 0},
        {"one above", {r.x, r.y - 1}, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(look->HitTest(c.point), c.hit) << c.what;
    }
    EXPECT_EQ(look->IntersectsRect(Rect{r.x + r.w, r.y + r.h, 10, 10}), 1) << "touching at a corner";
    EXPECT_EQ(look->IntersectsRect(Rect{r.x - 11, r.y, 10, 10}), 0);

    // The unit: the figure under the pointer, keyed by its height on screen.
    const FieldPoint on{r.x + r.w / 2, r.y + r.h / 2};
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    const Rect plate = label->GetPlateRect();
    const bool underLabel =
        on.x >= plate.x && on.x <= plate.x + plate.w && on.y >= plate.y && on.y <= plate.y + plate.h;
    ASSERT_FALSE(underLabel) << "the fixture's figure stands clear of the label";
    const int key = HitTestUnit(on, u, 1);
    EXPECT_GT(key, 0);
    EXPECT_LT(key, 0x10000000);
    EXPECT_NE(u.interfaceFlags & kUiUnderCursor, 0u);
    const FieldPoint onLabel{plate.x + 2, plate.y + 2};
    if (label->IsShown()) {
        EXPECT_EQ(HitTestUnit(onLabel, u, 1), label->GetPosition().y + 0x10000000) << "labels win";
        EXPECT_NE(HitTestUnit(onLabel, u, 0), label->GetPosition().y + 0x10000000) << "unless labels are off";
    }
    UpdateHover(on);
    EXPECT_EQ(GetBattleUnitManager()->hoveredUnit, &u);
    EXPECT_NE(u.interfaceFlags & kUiHovered, 0u);
    UpdateHover(FieldPoint{-5000, -5000});
    EXPECT_EQ(GetBattleUnitManager()->hoveredUnit, nullptr);
    EXPECT_EQ(u.interfaceFlags & kUiHovered, 0u);

    // A dead soldier is never hit; nor is anything of a unit out of the battle.
    CUnitSoldier& s = *look->GetSoldier();
    s.flags |= kSoldierDead;
    EXPECT_EQ(look->HitTest(on), 0);
    s.flags &= ~uint32_t(kSoldierDead);
    u.flags |= kUnitOutOfBattle;
    EXPECT_EQ(look->HitTest(on), 0);
    EXPECT_EQ(look->IntersectsRect(r), 0);
    u.flags &= ~uint32_t(kUnitOutOfBattle);
    EXPECT_EQ(GetSoldierFigures(0, index), look);

    // An enemy out of sight is not picked wherever the pointer is.
    CUnitFormation& enemy = GetBattleUnitManager()->units[16];
    if (!IsUnitShownToPlayer(16)) {
        for (int i = 0; i < GetSoldierFiguresCount(16); ++i) {
            const Rect e = GetSoldierFigures(16, i)->Figure(0).screen;
            EXPECT_EQ(HitTestUnit(FieldPoint{e.x + e.w / 2, e.y + e.h / 2}, enemy, 1), 0);
        }
        EXPECT_EQ(RectTestUnit(enemy, Rect{-100000, -100000, 200000, 200000}), 0);
    }
    EXPECT_EQ(RectTestUnit(u, Rect{r.x, r.y, 1, 1}), 1);
}

// Clicks on the battle itself: before the battle has started a click selects nothing; then a click
// on one of the player's soldiers selects his unit, a right click orders it to the ground under the
// pointer, and a click on open ground drops the selection.
TEST_F(BattleLooksTest, ClicksOnTheBattleSelectTheUnitUnderThePointerAndOrderIt)
{
    CentreOnUnit(0);
    RunFrames(40);
    BattleState& s = m_scene->State();
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_NE(u.interfaceFlags & kUiPlayerControlled, 0u);
    const CSoldierFigures* look = nullptr;
    for (int i = 0; i < GetSoldierFiguresCount(0) && look == nullptr; ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (u.activeSoldiers.Find(f->GetSoldier()) != nullptr && f->Figure(0).body.IsVisible()) {
            look = f;
        }
    }
    ASSERT_NE(look, nullptr);
    const Rect r = look->Figure(0).screen;
    const FieldPoint on{r.x + r.w / 2, r.y + r.h / 2};
    auto click = [this](FieldPoint p) {
        InputMessage m;
        m.x = p.x;
        m.y = p.y;
        m_scene->OnLButtonDown(m);
        m_scene->OnLButtonUp(m);
        host::headless::AdvanceClock(1000); // never a double click
    };
    s.notStarted = 1;
    click(on);
    EXPECT_EQ(u.interfaceFlags & kUiSelected, 0u) << "not before the battle has started";
    s.notStarted = 0;
    click(on);
    EXPECT_NE(u.interfaceFlags & kUiSelected, 0u);

    // The ground a little ahead of the unit, clear of every figure.
    const ScreenPlace ahead = BattlePosToScreen(u.position + BattlePoint{0, 300 * 1024});
    u.flags &= ~uint32_t(kUnitHasOrderGoal);
    InputMessage right;
    right.x = ahead.point.x;
    right.y = ahead.point.y;
    m_scene->OnRButtonUp(right);
    EXPECT_NE(u.flags & kUnitHasOrderGoal, 0u) << "ordered to the ground";
    const BattlePoint goal = ScreenToBattlePos(ahead.point);
    EXPECT_LT(VectorLength(goal - (u.position + BattlePoint{0, 300 * 1024})), 100 * 1024)
        << "the order point lies where the pointer is";
    click(ahead.point);
    EXPECT_EQ(u.interfaceFlags & kUiSelected, 0u) << "a click on open ground drops the selection";
}

namespace {

// A point of the unit's figures that picks that unit and no other.
bool FindPickPoint(int slot, FieldPoint* out)
{
    for (int i = 0; i < GetSoldierFiguresCount(slot); ++i) {
        const CSoldierFigures* f = GetSoldierFigures(slot, i);
        if (f == nullptr || f->GetFigureCount() < 1 || !f->Figure(0).body.IsVisible()) {
            continue;
        }
        const Rect& r = f->Figure(0).screen;
        const FieldPoint p{r.x + r.w / 2, r.y + r.h / 2};
        if (PickAtPoint(p) == &GetBattleUnitManager()->units[slot]) {
            *out = p;
            return true;
        }
    }
    return false;
}

InputMessage At(FieldPoint p)
{
    InputMessage m;
    m.x = p.x;
    m.y = p.y;
    return m;
}

bool Selected(int slot)
{
    return (GetBattleUnitManager()->units[slot].interfaceFlags & kUiSelected) != 0;
}

} // namespace

TEST_F(BattleLooksTest, ThePointerSelectsByClickRectangleAndDoubleClickAndTheRightButtonOrders)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CentreOnUnit(0);
    RunFrames(40); // the figures stand and are shown
    FieldPoint own{}, ally{};
    ASSERT_TRUE(FindPickPoint(0, &own));
    ASSERT_TRUE(FindPickPoint(1, &ally));
    const BattleOrderQueue* delayed = GetBattleUnitManager()->delayedQueue;

    // The card of the unit under the pointer follows the pointer, and goes with the hover.
    host::Point onScreen{own.x, own.y};
    host::ClientToScreen(GetMainWindow(), &onScreen);
    ASSERT_TRUE(host::SetCursorPos(onScreen.x, onScreen.y));
    ASSERT_EQ(GetCursorClientPos().x, own.x);
    m_scene->OnMouseMove(At(own));
    RefreshBattleWindows(16);
    const CBtlUnitFocusWindow* card = GetBattleFocusWindow();
    ASSERT_EQ(card->IsBuilt(), 1);
    EXPECT_TRUE(card->IsVisible());
    const FieldPoint cardAt = card->GetAbsolutePosition();
    EXPECT_EQ(cardAt.x, std::min(own.x + 20, m_display->GetScreenWidth() - CBtlUnitFocusWindow::kWidth));
    EXPECT_GE(cardAt.y, 100);
    m_scene->OnMouseMove(At(FieldPoint{8, 8}));
    RefreshBattleWindows(16);
    EXPECT_FALSE(card->IsVisible());

    // A click on an own unit selects it alone; a click on open ground lets it go.
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    host::headless::AdvanceClock(1000); // no double click
    const FieldPoint ground{8, 8};
    ASSERT_EQ(PickAtPoint(ground), nullptr) << "the corner is open ground";
    m_scene->OnLButtonDown(At(ground));
    m_scene->OnLButtonUp(At(ground));
    EXPECT_FALSE(Selected(0));

    // A rectangle dragged over both units selects both; the enemy's units are never taken.
    const FieldPoint from{std::min(own.x, ally.x) - 40, std::min(own.y, ally.y) - 40};
    const FieldPoint to{std::max(own.x, ally.x) + 40, std::max(own.y, ally.y) + 40};
    host::headless::AdvanceClock(1000);
    m_scene->OnLButtonDown(At(from));
    m_scene->OnMouseMove(At(to));
    ASSERT_GT(s.dragRect[2], 0);
    ASSERT_GT(s.dragRect[3], 0);
    UpdateSelectionRect();
    EXPECT_TRUE(GetSelectionEdge(0).IsVisible());
    EXPECT_EQ(GetSelectionEdge(0).m_x, from.x);
    EXPECT_EQ(GetSelectionEdge(0).m_w, to.x - from.x + 1) << "each edge one pixel longer";
    EXPECT_EQ(GetSelectionEdge(3).m_x, to.x);
    EXPECT_EQ(GetSelectionEdge(3).m_h, to.y - from.y + 1);
    m_scene->OnLButtonUp(At(to));
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(s.dragRect[2], 0) << "the rectangle ends with the release";
    UpdateSelectionRect();
    EXPECT_FALSE(GetSelectionEdge(0).IsVisible());

    // The right button sends the selection to the ground under it.
    const int32_t before = delayed->writeIndex[0];
    const FieldPoint ahead{own.x - 120, own.y};
    ASSERT_EQ(GetBattleMiniMapWindow()->ContainsPoint(ahead), 0);
    m_scene->OnRButtonUp(At(ahead));
    ASSERT_EQ(delayed->writeIndex[0], before + 1);
    const BattleOrder& move = delayed->rings[0][before % kOrderRingSize];
    EXPECT_EQ(move.kind, kOrderPlayerMove);
    EXPECT_EQ(uint32_t(move.arguments[0]), 0x3u);

    // A double click on an own unit selects every own unit on screen.
    host::headless::AdvanceClock(1000);
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_FALSE(Selected(1));
    host::headless::AdvanceClock(100);
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));

    // Before the battle has started the right button only closes the council's map.
    GetBattleMiniMapWindow()->OpenAsCouncilMap();
    s.notStarted = 1;
    const int32_t waiting = delayed->writeIndex[0];
    m_scene->OnRButtonUp(At(ahead));
    EXPECT_EQ(delayed->writeIndex[0], waiting);
    EXPECT_EQ(GetBattleMiniMapWindow()->IsCouncilMap(), 0);
}

TEST_F(BattleLooksTest, InTouchOperationATapSelectsAndOrdersAndTheRightButtonLetsGo)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    s.touchOperation = 1;
    CentreOnUnit(0);
    RunFrames(40);
    FieldPoint own{};
    ASSERT_TRUE(FindPickPoint(0, &own));
    const BattleOrderQueue* delayed = GetBattleUnitManager()->delayedQueue;
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_TRUE(Selected(0));
    host::headless::AdvanceClock(1000);
    const int32_t before = delayed->writeIndex[0];
    const FieldPoint ground{own.x - 120, own.y};
    m_scene->OnLButtonDown(At(ground));
    m_scene->OnLButtonUp(At(ground));
    ASSERT_EQ(delayed->writeIndex[0], before + 1) << "a tap beside the selection orders it there";
    EXPECT_EQ(delayed->rings[0][before % kOrderRingSize].kind, kOrderPlayerMove);
    EXPECT_TRUE(Selected(0));
    // A drag of the finger scrolls and neither selects nor orders; the windows stand aside
    // meanwhile.
    ShowBattleHud(1);
    const CBtlCommandWindow* window = GetPlayerCommandWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsVisible());
    const BattleCamera& c = GetBattleCamera();
    const int32_t x0 = c.x;
    m_scene->OnLButtonDown(At(ground));
    host::headless::SetKeyDown(VK_LBUTTON, true);
    m_scene->OnMouseMove(At(FieldPoint{ground.x - 60, ground.y}));
    RunFrames(1);
    EXPECT_FALSE(window->IsVisible());
    host::headless::SetKeyDown(VK_LBUTTON, false);
    m_scene->OnLButtonUp(At(FieldPoint{ground.x - 60, ground.y}));
    RunFrames(1);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(delayed->writeIndex[0], before + 1);
    EXPECT_GT(c.x, x0) << "the ground followed the finger";
    m_scene->OnRButtonUp(At(own));
    EXPECT_FALSE(Selected(0));

    // Two fingers span a rectangle that selects what lies between them.
    FieldPoint ally{};
    ASSERT_TRUE(FindPickPoint(0, &own)) << "where the scroll left it";
    ASSERT_TRUE(FindPickPoint(1, &ally));
    ViewEvent two;
    two.code = kEventTwoFingerTouch;
    two.x = std::min(own.x, ally.x) - 40;
    two.y = std::min(own.y, ally.y) - 40;
    two.x2 = std::max(own.x, ally.x) + 40;
    two.y2 = std::max(own.y, ally.y) + 40;
    m_scene->OnEvent(two);
    EXPECT_GT(s.dragRect[2], 0) << "the fingers open the rectangle in touch operation";
    two.id = kGestureEnd;
    m_scene->OnEvent(two);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(s.dragRect[2], 0);
    EXPECT_EQ(s.secondSelection, 0);
}

namespace {

// The screen point of a map object's own position.
FieldPoint ObjectOnScreen(const IBtlFocusableObj* o)
{
    BattlePoint at;
    o->GetPosition(&at);
    return BattlePosToScreen(at).point;
}

// Looks at a map object.
void CentreOnObject(const IBtlFocusableObj* o)
{
    BattlePoint at;
    o->GetPosition(&at);
    const PicturePoint p =
        WorldToPicture(GetCellKindAt(PosToWorldCell(at)), GetBattleCamera().zoomLevel, at.x / 1024, at.y / 1024);
    SetCameraPosition(p.x, p.y);
}

// A point near the object's picture that picks it (and no unit), or (-1, -1).
FieldPoint FindObjectPoint(const IBtlFocusableObj* o)
{
    const FieldPoint centre = ObjectOnScreen(o);
    for (int dy = -60; dy <= 60; dy += 4) {
        for (int dx = -60; dx <= 60; dx += 4) {
            const FieldPoint q{centre.x + dx, centre.y + dy};
            if (PickAtPoint(q) == o) {
                return q;
            }
        }
    }
    return FieldPoint{-1, -1};
}

int FirstUnitOfSide(int side)
{
    for (int slot = 0; slot < 32; ++slot) {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        if (u.IsActive() && u.side == side) {
            return slot;
        }
    }
    return -1;
}

} // namespace

// The pointer's shape over the battle, for each thing it may hover with own units selected, and
// the arrow whenever the player cannot command; the host shows the shape's own picture.
TEST_F(BattleLooksTest, TheCursorTakesTheShapeOfWhatThePointerWouldCommand)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    s.viewMask = 3; // the enemy's units are in sight
    ASSERT_EQ(LoadCursorPictures((std::string(QV_DATA_DIR) + "/DATA/CURSOR.QVU").c_str()), 1);
    const int enemy = FirstUnitOfSide(1);
    ASSERT_GE(enemy, 0);
    auto shapeAt = [this, &s](FieldPoint p) {
        m_scene->OnMouseMove(At(p));
        UpdateHoveredRecord(BattlePoint{p.x, p.y});
        return ChooseBattleCursorShape(&s, p.x, p.y);
    };

    // Units: the enemy's only with an own unit selected; an own unit keeps the arrow.
    CentreOnUnit(enemy);
    RunFrames(40);
    FieldPoint onEnemy{};
    ASSERT_TRUE(FindPickPoint(enemy, &onEnemy));
    EXPECT_EQ(shapeAt(onEnemy), kCursorNormal) << "nothing selected";
    SelectUnit(GetBattleUnitManager()->units[0], 0, 0);
    EXPECT_EQ(shapeAt(onEnemy), kCursorEnemyUnit);
    // Through the frame step the host shows the attack picture.
    host::Point onScreen{onEnemy.x, onEnemy.y};
    host::ClientToScreen(GetMainWindow(), &onScreen);
    ASSERT_TRUE(host::SetCursorPos(onScreen.x, onScreen.y));
    RunFrames(1);
    EXPECT_EQ(GetBattleCursorShape(), kCursorEnemyUnit);
    ASSERT_NE(GetPictureCursor(138), nullptr);
    const int attackPicture = host::headless::GetShownCursor().image;
    EXPECT_GE(attackPicture, 0) << "the attack shape's own picture";
    EXPECT_EQ(host::headless::GetShownCursor().hotX, 1);

    // Blocked input, a point at the screen's edge, a player without commands: the arrow.
    s.directionRunning = 1;
    EXPECT_EQ(shapeAt(onEnemy), kCursorNormal) << "a direction holds the battle";
    s.directionRunning = 0;
    s.notStarted = 1;
    EXPECT_EQ(shapeAt(onEnemy), kCursorNormal) << "before the battle has started";
    s.notStarted = 0;
    EXPECT_EQ(shapeAt(FieldPoint{0, onEnemy.y}), kCursorNormal);
    EXPECT_EQ(shapeAt(FieldPoint{m_display->GetScreenWidth() - 1, onEnemy.y}), kCursorNormal);

    // The camps: the enemy's to take, the own to go back into, and the open ground of the own
    // camp's area where no picture stands.
    for (int side = 0; side < 2; ++side) {
        IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(side);
        ASSERT_NE(camp, nullptr);
        CentreOnObject(camp);
        RunFrames(2);
        const FieldPoint onCamp = FindObjectPoint(camp);
        ASSERT_GE(onCamp.x, 0) << side;
        EXPECT_EQ(shapeAt(onCamp), side == 0 ? kCursorOwnCamp : kCursorEnemyCamp) << side;
    }
    CentreOnObject(GetBattleField().GetHeadquartersObject(0));
    RunFrames(2);
    const FieldPoint home = ObjectOnScreen(GetBattleField().GetHeadquartersObject(0));
    int ownGround = 0, plainGround = 0;
    for (int dy = -200; dy <= 200; dy += 10) {
        for (int dx = -200; dx <= 200; dx += 10) {
            const FieldPoint q{home.x + dx, home.y + dy};
            if (PickAtPoint(q) != nullptr) {
                continue;
            }
            const GridCell* cell = GetGridCell(PosToWorldCell(ScreenToBattlePos(q)));
            ASSERT_NE(cell, nullptr);
            const bool free = (cell->flags & (kCellImpassable | kCellClimb)) == 0;
            const int want = free && (cell->flags & kCellHeadquarters0) != 0 ? kCursorOwnGround : kCursorNormal;
            EXPECT_EQ(shapeAt(q), want) << q.x << "," << q.y << " flags " << cell->flags;
            (want == kCursorOwnGround ? ownGround : plainGround) += 1;
        }
    }
    EXPECT_GT(ownGround, 0) << "some of the camp's own ground lies about it";
    EXPECT_GT(plainGround, 0);

    // The duel takes the arrow back, and so does the end of the battle.
    SetBattleCursorShape(kCursorEnemyCamp);
    const int campPicture = host::headless::GetShownCursor().image;
    SetBattleCursorShape(kCursorNormal);
    const int arrowPicture = host::headless::GetShownCursor().image;
    EXPECT_GE(arrowPicture, 0);
    EXPECT_NE(arrowPicture, attackPicture);
    EXPECT_NE(campPicture, attackPicture);
    EXPECT_NE(campPicture, arrowPicture);
}

// The reserve gauges stand over the camps at (-60, -146) from them, showing the reserve up to the
// gauge's maximum, and come and go with the HUD.
TEST_F(BattleLooksTest, TheReserveGaugesStandOverTheCampsWithTheHud)
{
    BattleState& s = m_scene->State();
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(0);
    ASSERT_NE(camp, nullptr);
    CentreOnObject(camp);
    RunFrames(2);
    const CBarWithNumber& own = GetReserveGauge(0);
    ASSERT_NE(own.m_allocator, nullptr) << "made with the battle windows";
    EXPECT_TRUE(own.IsVisible());
    const FieldPoint at = ObjectOnScreen(camp);
    EXPECT_EQ(own.m_x, at.x - 60);
    EXPECT_EQ(own.m_y, at.y - 146);
    const int32_t maximum = own.m_setup.maximum;
    EXPECT_EQ(own.m_value, std::min(s.reserveTroops[0], maximum));
    s.reserveTroops[0] = maximum + 5000;
    RunFrames(1);
    EXPECT_EQ(own.m_value, maximum) << "never beyond the gauge";
    s.reserveTroops[0] = 120;
    RunFrames(1);
    EXPECT_EQ(own.m_value, 120);
    ShowBattleHud(0);
    RunFrames(1);
    EXPECT_FALSE(own.IsVisible());
    EXPECT_FALSE(GetReserveGauge(1).IsVisible());
    ShowBattleHud(1);
    RunFrames(1);
    EXPECT_TRUE(own.IsVisible());
    EXPECT_TRUE(GetReserveGauge(1).IsVisible());
    EXPECT_EQ(GetDurabilityGauge(0).m_allocator, nullptr) << "an open field has no gates";
}

// At the battle's start the leaders stand about their camp, some of them 56-118 pixels under the
// camp's reserve gauge, where their labels' plates would lie under it: the labels keep off the
// gauges, so on the drawn frame the gauge covers no pixel of a plate.
TEST_F(BattleLooksTest, NoGaugeCoversALabelAtTheStart)
{
    // The windows would take most of the small headless screen's top: the labels keep off them too.
    for (CView* w : {static_cast<CView*>(GetBattleTotalWindow()), static_cast<CView*>(GetBattleMiniMapWindow())}) {
        w->SetVisible(0);
    }
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(0);
    ASSERT_NE(camp, nullptr);
    CentreOnObject(camp);
    RunFrames(40);
    ASSERT_TRUE(GetReserveGauge(0).IsVisible());
    const FieldPoint home = ObjectOnScreen(camp);
    const Rect gauge{home.x - 60, home.y - 146, 120, 22};
    int underGauge = 0; // leaders whose plates would meet the gauge where they stand
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitLabel* label = GetUnitLabel(slot);
        if (label != nullptr && label->IsShown()) {
            const FieldPoint leader = LeaderOnScreen(slot);
            const int above = home.y - leader.y;
            const bool across = leader.x - 46 < gauge.x + gauge.w && gauge.x < leader.x + 60;
            underGauge += above > 56 && above < 118 && across ? 1 : 0;
        }
    }
    EXPECT_GT(underGauge, 0) << "the start puts some leader under his camp's gauge";
    // The frame as drawn, and again without the gauges: the plates' pixels are the same.
    CQorvuSurface* back = m_display->GetBackBuffer();
    const std::vector<uint32_t> drawn(back->Pixels(), back->Pixels() + size_t(back->Pitch()) * back->Height());
    auto& own = const_cast<CBarWithNumber&>(GetReserveGauge(0));
    auto& other = const_cast<CBarWithNumber&>(GetReserveGauge(1));
    own.SetVisible(0);
    other.SetVisible(0);
    back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, kStale);
    m_display->DrawTopScreenSprites();
    own.SetVisible(1);
    other.SetVisible(1);
    int plates = 0;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitLabel* label = GetUnitLabel(slot);
        if (label == nullptr || !label->IsShown()) {
            continue;
        }
        ++plates;
        const Rect plate = label->GetPlateRect();
        int covered = 0;
        for (int y = std::max(plate.y, 0); y < std::min(plate.y + plate.h, back->Height()); ++y) {
            for (int x = std::max(plate.x, 0); x < std::min(plate.x + plate.w, back->Width()); ++x) {
                covered += drawn[size_t(y) * back->Pitch() + x] != BackPixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(covered, 0) << "label " << slot << " at " << plate.x << "," << plate.y;
    }
    EXPECT_GT(plates, 0);
}

// The route arrows: placed along the one selected unit's route once a second of frame time (at
// once after an order), each step's arrow by its direction; none for two selected units.
TEST_F(BattleLooksTest, RouteArrowsFollowTheOneSelectedUnitsRouteOnceASecond)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CentreOnUnit(0);
    RunFrames(20);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    SelectUnit(u, 0, 0);
    // Far enough ahead that the route runs across the screen.
    const ScreenPlace ahead = BattlePosToScreen(u.position + BattlePoint{-600 * 1024, 250 * 1024});
    m_scene->OnRButtonUp(At(ahead.point));
    for (int i = 0; i < 20 && (u.route == nullptr || u.route->cells.count < 3); ++i) {
        RunFrames(1); // the order is carried out by the tick
    }
    ASSERT_NE(u.route, nullptr);
    ASSERT_GE(u.route->cells.count, 3);
    ResetRouteArrows();
    EXPECT_EQ(GetRouteArrowTimer(), kRouteArrowPeriod) << "the next frame places them";
    EXPECT_EQ(CountRouteArrows(), 0);
    // The arrows now playing read the route's steps from where the unit stands, in order.
    auto expectArrowsAlongRoute = [&u]() {
        int images[kRouteArrowEffects];
        const int placed = CountRouteArrows(images, kRouteArrowEffects);
        EXPECT_GT(placed, 0);
        EXPECT_LE(placed, kRouteArrowSegments);
        const PathNode* n = u.route->current != nullptr ? u.route->current : FirstPathNode(u.route->cells);
        for (int i = 0; i < placed && n != nullptr && n->next != nullptr; n = n->next) {
            const CellPoint a = CellWorldPoint(*n->cell);
            const CellPoint b = CellWorldPoint(*n->next->cell);
            if (a.x != b.x || a.y != b.y) {
                EXPECT_EQ(images[i], GetRouteArrowImage(b.x - a.x, b.y - a.y)) << i;
                ++i;
            }
        }
        return placed;
    };
    RunFrames(1);
    const int placed = expectArrowsAlongRoute();
    EXPECT_EQ(GetRouteArrowTimer(), 0);
    RunFrames(10); // 500 ms: the same arrows, fading
    EXPECT_EQ(GetRouteArrowTimer(), 500);
    EXPECT_EQ(CountRouteArrows(), placed);
    RunFrames(10); // a second: the old ones have played out, new ones stand where the unit is now
    EXPECT_EQ(GetRouteArrowTimer(), 0);
    expectArrowsAlongRoute();

    // Two selected units show no route.
    SelectUnit(GetBattleUnitManager()->units[1], 1, 0);
    ResetRouteArrows();
    RunFrames(1);
    EXPECT_EQ(CountRouteArrows(), 0);
}

// In touch operation a tap both selects and orders; Ctrl held with it adds to the selection (or
// takes away) and makes the order a waypoint, and Shift makes the tap and the drag select only.
TEST_F(BattleLooksTest, ShiftAndCtrlChangeWhatATapDoesInTouchOperation)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    s.touchOperation = 1;
    CentreOnUnit(0);
    RunFrames(40);
    FieldPoint own{}, ally{};
    ASSERT_TRUE(FindPickPoint(0, &own));
    ASSERT_TRUE(FindPickPoint(1, &ally));
    const BattleOrderQueue* delayed = GetBattleUnitManager()->delayedQueue;
    InputMessage fromTouch;
    fromTouch.flags = 1; // made from a finger
    auto tap = [this, &fromTouch](FieldPoint p) {
        fromTouch.x = p.x;
        fromTouch.y = p.y;
        m_scene->OnLButtonDown(fromTouch);
        m_scene->OnLButtonUp(fromTouch);
        host::headless::AdvanceClock(1000); // never a double tap
    };
    auto hold = [](int vk, bool down) { host::headless::SetKeyDown(vk, down); };

    tap(own);
    ASSERT_TRUE(Selected(0));
    hold(VK_CONTROL, true);
    tap(ally);
    EXPECT_TRUE(Selected(0)) << "Ctrl keeps the selection";
    EXPECT_TRUE(Selected(1));
    tap(ally);
    EXPECT_FALSE(Selected(1)) << "and takes a selected unit away";
    // A tap on the ground with Ctrl: a waypoint for the selection.
    const FieldPoint ground{own.x - 120, own.y};
    ASSERT_EQ(PickAtPoint(ground), nullptr);
    int32_t before = delayed->writeIndex[0];
    tap(ground);
    ASSERT_EQ(delayed->writeIndex[0], before + 1);
    EXPECT_EQ(delayed->rings[0][before % kOrderRingSize].kind, kOrderAddWaypoint);
    hold(VK_CONTROL, false);
    before = delayed->writeIndex[0];
    tap(ground);
    ASSERT_GE(delayed->writeIndex[0], before + 1);
    EXPECT_EQ(delayed->rings[0][before % kOrderRingSize].kind, kOrderPlayerMove) << "without Ctrl: a move";

    // Shift: a tap on the ground lets the selection go instead of ordering it.
    hold(VK_SHIFT, true);
    before = delayed->writeIndex[0];
    tap(ground);
    EXPECT_EQ(delayed->writeIndex[0], before) << "no order";
    EXPECT_FALSE(Selected(0));
    // And a finger's drag spans a rectangle instead of scrolling.
    const BattleCamera& c = GetBattleCamera();
    const int32_t x0 = c.x;
    const FieldPoint from{std::min(own.x, ally.x) - 40, std::min(own.y, ally.y) - 40};
    const FieldPoint to{std::max(own.x, ally.x) + 40, std::max(own.y, ally.y) + 40};
    fromTouch.x = from.x;
    fromTouch.y = from.y;
    m_scene->OnLButtonDown(fromTouch);
    hold(VK_LBUTTON, true);
    fromTouch.x = to.x;
    fromTouch.y = to.y;
    m_scene->OnMouseMove(fromTouch);
    EXPECT_GT(s.dragRect[2], 0);
    hold(VK_LBUTTON, false);
    m_scene->OnLButtonUp(fromTouch);
    hold(VK_SHIFT, false);
    RunFrames(1);
    EXPECT_EQ(c.x, x0) << "the ground did not move";
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
}

// Over a castle: a durability gauge stands over each gate while it holds and goes for good when
// it breaks; the pointer over an enemy gate with units selected takes the breaking shape.
class CastleLooksTest : public BattleLooksTest {
protected:
    int MapId() const override { return 15; } // four gates
    void PrepareSetup(BattleSetup& setup) override
    {
        for (int g = 0; g < 3; ++g) {
            setup.SetGateDurability(g, 300);
        }
        setup.SetOtherDurability(300);
    }
};

TEST_F(CastleLooksTest, GateGaugesGoForGoodWhenTheGateBreaksAndTheCursorBreaksGates)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CBtlObjDoor* gate = GetGateByIndex(0);
    ASSERT_NE(gate, nullptr);
    ASSERT_GT(gate->m_durability, 0);
    CentreOnObject(gate);
    RunFrames(2);
    int gauges = 0;
    for (int n = 0; n < kDurabilityGauges; ++n) {
        if (GetGateByIndex(n) != nullptr) {
            ++gauges;
            EXPECT_TRUE(GetDurabilityGauge(n).IsVisible()) << n;
            EXPECT_EQ(GetDurabilityGauge(n).m_value, GetGateByIndex(n)->m_durability) << n;
        }
    }
    EXPECT_GE(gauges, 2);
    const CBarWithNumber& g = GetDurabilityGauge(0);
    const FieldPoint at = ObjectOnScreen(gate);
    EXPECT_EQ(g.m_x + g.m_w / 2, at.x) << "centred over the gate";
    EXPECT_EQ(g.m_y, at.y);
    gate->m_durability = 37;
    RunFrames(1);
    EXPECT_EQ(g.m_value, 37);

    // The pointer over the defenders' gate with an attacker selected.
    SelectUnit(GetBattleUnitManager()->units[0], 0, 0);
    ASSERT_NE(gate->GetSide(), GetViewingSide(&s));
    const FieldPoint onGate = FindObjectPoint(gate);
    ASSERT_GE(onGate.x, 0);
    m_scene->OnMouseMove(At(onGate));
    UpdateHoveredRecord(BattlePoint{onGate.x, onGate.y});
    EXPECT_EQ(ChooseBattleCursorShape(&s, onGate.x, onGate.y), kCursorEnemyGate);

    gate->m_durability = 0;
    RunFrames(1);
    EXPECT_FALSE(g.IsVisible());
    gate->m_durability = 60; // mended or not, a broken gate's gauge stays gone
    ShowBattleHud(0);
    ShowBattleHud(1);
    RunFrames(1);
    EXPECT_FALSE(g.IsVisible());
    if (GetGateByIndex(1) != nullptr) {
        EXPECT_TRUE(GetDurabilityGauge(1).IsVisible()) << "the other gates' gauges stay";
    }
}

// The own camp under the pointer stands for the units waiting in it (they have no figures on the
// field): a press and release on it, or a rectangle over it, selects them; a unit the press or the
// rectangle newly takes restarts its label's pulse.
TEST_F(BattleLooksTest, ThePlayersCampUnderThePointerTakesTheUnitsWaitingInIt)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CUnitFormation& waiting = GetBattleUnitManager()->units[1];
    waiting.actionStates.Push(kActionWithdrawn);
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(0);
    ASSERT_NE(camp, nullptr);
    BattlePoint home;
    camp->GetPosition(&home);
    const PicturePoint p =
        WorldToPicture(GetCellKindAt(PosToWorldCell(home)), GetBattleCamera().zoomLevel, home.x / 1024, home.y / 1024);
    SetCameraPosition(p.x, p.y);
    RunFrames(10);
    // A point of the camp's picture where no unit stands.
    const FieldPoint centre = BattlePosToScreen(home).point;
    FieldPoint onCamp{-1, -1};
    for (int dy = -60; dy <= 60 && onCamp.x < 0; dy += 4) {
        for (int dx = -60; dx <= 60 && onCamp.x < 0; dx += 4) {
            const FieldPoint q{centre.x + dx, centre.y + dy};
            if (PickAtPoint(q) == camp) {
                onCamp = q;
            }
        }
    }
    ASSERT_GE(onCamp.x, 0) << "the camp's picture is under the pointer somewhere";
    InputMessage at;
    at.x = onCamp.x;
    at.y = onCamp.y;
    waiting.pulseValue = 77;
    m_scene->OnLButtonDown(at);
    EXPECT_NE(waiting.interfaceFlags & kUiPendingSelection, 0u) << "pressed on the camp";
    EXPECT_EQ(waiting.pulseValue, 0);
    m_scene->OnLButtonUp(at);
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(0)) << "nothing but the waiting units";
    host::headless::AdvanceClock(1000);

    // A rectangle over the camp, from open ground beside it.
    DeselectAllUnits();
    const FieldPoint from{onCamp.x - 30, onCamp.y - 30};
    s.dragStart[0] = from.x - GetAbsolutePosition(GetBattleMapView().owner).x;
    s.dragStart[1] = from.y - GetAbsolutePosition(GetBattleMapView().owner).y;
    DragSelect(FieldPoint{onCamp.x + 30, onCamp.y + 30}, 1);
    EXPECT_GT(s.dragRect[2], 0);
    EXPECT_NE(waiting.interfaceFlags & kUiPendingSelection, 0u) << "the camp lies in the rectangle";
    DragSelect(FieldPoint{from.x + 1, from.y + 1}, 1);
    EXPECT_EQ(waiting.interfaceFlags & kUiPendingSelection, 0u) << "and no longer";
    DragSelect(FieldPoint{onCamp.x + 30, onCamp.y + 30}, 0);
    EXPECT_EQ(s.dragRect[2], 0) << "a drag that is not active closes the rectangle";
}

// The delegation menu stands beside the player's command window, and inside the screen where that
// place would run past its foot (at 1280 x 720 its close button was cut).
TEST_F(BattleLooksTest, TheDelegationMenuStaysOnTheScreenBesideThePlayersWindow)
{
    const int w0 = m_display->GetScreenWidth(), h0 = m_display->GetScreenHeight();
    const CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(menu->m_built, 1);
    struct Case {
        int w, h;
        bool besideTheWindow;
    };
    for (const Case& c : {Case{1920, 1200, true}, Case{1280, 720, false}, Case{1024, 576, false}}) {
        m_display->SetScreenSize(c.w, c.h);
        RelayoutBattleWindows();
        const FieldPoint at = menu->GetAbsolutePosition();
        const FieldPoint window = GetPlayerCommandWindow()->GetAbsolutePosition();
        EXPECT_GE(at.x, 0) << c.w;
        EXPECT_GE(at.y, 0) << c.w;
        EXPECT_LE(at.x + menu->m_w, c.w) << c.w;
        EXPECT_LE(at.y + menu->m_h, c.h) << c.w << ": the close button is on the screen";
        if (c.besideTheWindow) {
            EXPECT_EQ(at.x, window.x + kDelegationMenuOffset.x);
            EXPECT_EQ(at.y, window.y + kDelegationMenuOffset.y);
        }
    }
    m_display->SetScreenSize(w0, h0);
    RelayoutBattleWindows();
}

// A third unit of the player's army and reserve troops for the sorties out of the camp.
class OrdersLooksTest : public BattleLooksTest {
protected:
    void PrepareSetup(BattleSetup& setup) override
    {
        ASSERT_EQ(FillBattleUnitEntryFromPerson(2, setup.Entry(2), 2, 4000), 1);
        setup.SetReserveTroops(0, 3000);
        setup.SetReserveTroops(1, 2000);
    }

    // The orders the side's queue took since the index.
    static std::vector<BattleOrder> SentSince(int32_t from)
    {
        const BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
        std::vector<BattleOrder> out;
        for (int32_t i = from; i < q->writeIndex[0]; ++i) {
            out.push_back(q->rings[0][i % kOrderRingSize]);
        }
        return out;
    }

    // The playing effects of a kind at a screen point.
    static int EffectsAt(int kind, FieldPoint at)
    {
        int n = 0;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                const CEffectAnime& e = r.pools[pool][i];
                n += e.m_active != 0 && e.m_kind == kind && e.m_x == at.x && e.m_y == at.y ? 1 : 0;
            }
        }
        return n;
    }
    static FieldPoint MarkOnField(BattlePoint p) { return BattlePosToScreen(p).point; }
    static FieldPoint PingOnMinimap(BattlePoint p)
    {
        const CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
        const FieldPoint at = minimap->GetAbsolutePosition();
        const FieldPoint onMap = CBtlMiniMapWindow::PositionToMap(p);
        return FieldPoint{at.x + CBtlMiniMapWindow::kMapPlace.x + onMap.x,
                          at.y + CBtlMiniMapWindow::kMapPlace.y + onMap.y};
    }
};

// The orders the player's selection sends: against the enemy's camp an attack naming the camp;
// the own camp is a point, and a move into it keeps the units waiting there at home; elsewhere the
// waiting units sortie; fewer reserve troops than waiting units leave the surplus at home. Each
// order marks its place on the field (effect 40) and pings it on the minimap.
TEST_F(OrdersLooksTest, TheSelectionIsSentAgainstCampsAndOutOfItsOwnCamp)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CentreOnUnit(0);
    RunFrames(2);
    ASSERT_EQ(GetBattleMiniMapWindow()->IsBuilt(), 1);
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation* units = m->units;
    IBtlFocusableObj* enemyCamp = GetBattleField().GetHeadquartersObject(1);
    IBtlFocusableObj* ownCamp = GetBattleField().GetHeadquartersObject(0);
    ASSERT_NE(enemyCamp, nullptr);
    ASSERT_NE(ownCamp, nullptr);
    BattlePoint enemyAt, homeAt;
    enemyCamp->GetPosition(&enemyAt);
    ownCamp->GetPosition(&homeAt);

    // Against the enemy's camp.
    SelectUnit(units[0], 0, 0);
    SelectUnit(units[1], 1, 0);
    int32_t from = m->delayedQueue->writeIndex[0];
    IssueOrderToSelected(m, enemyAt, enemyCamp, 0, 0);
    std::vector<BattleOrder> orders = SentSince(from);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, kOrderPlayerAttack);
    EXPECT_EQ(uint32_t(orders[0].arguments[0]), 0x3u);
    EXPECT_EQ(orders[0].arguments[1], kTargetFirstHeadquarters + 1);
    EXPECT_EQ(units[1].orderGoalObject, enemyCamp);
    EXPECT_EQ(EffectsAt(40, MarkOnField(enemyAt)), 1) << "the mark stands on the camp";
    EXPECT_EQ(EffectsAt(CBtlMiniMapWindow::kPointEffect, PingOnMinimap(enemyAt)), 1);

    // Unit 2 waits in the own camp. A move into the camp leaves it there; the camp under the
    // pointer stands for its point.
    units[2].actionStates.Push(kActionWithdrawn);
    SelectUnit(units[2], 1, 0);
    const BattlePoint besideHome = homeAt + BattlePoint{5 * 1024, 0};
    ASSERT_NE(MarkOnField(besideHome).x, MarkOnField(homeAt).x) << "the two points are told apart on screen";
    from = m->delayedQueue->writeIndex[0];
    IssueOrderToSelected(m, besideHome, ownCamp, 0, 0);
    orders = SentSince(from);
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders[0].kind, kOrderPlayerMove);
    EXPECT_EQ(uint32_t(orders[0].arguments[0]), 0x3u) << "the waiting unit stays at home";
    for (const BattleOrder& o : orders) {
        EXPECT_NE(o.kind, kOrderSortie);
    }
    EXPECT_EQ(EffectsAt(40, MarkOnField(homeAt)), 1);
    EXPECT_EQ(EffectsAt(40, MarkOnField(besideHome)), 0);
    EXPECT_EQ(EffectsAt(CBtlMiniMapWindow::kPointEffect, PingOnMinimap(homeAt)), 1);

    // A move out of the camp: the waiting unit sorties with the others.
    const BattlePoint field = units[0].Position() + BattlePoint{0, 300 * 1024};
    from = m->delayedQueue->writeIndex[0];
    IssueOrderToSelected(m, field, nullptr, 0, 0);
    orders = SentSince(from);
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders[0].kind, kOrderPlayerMove);
    EXPECT_EQ(uint32_t(orders[0].arguments[0]), 0x7u);
    EXPECT_EQ(orders.back().kind, kOrderSortie);
    EXPECT_EQ(orders.back().arguments[0], 0);
    EXPECT_EQ(uint32_t(orders.back().arguments[1]), 0x4u);
    EXPECT_EQ(EffectsAt(40, MarkOnField(field)), 1);

    // Two waiting units and reserve troops for one: the list is built from the front, so the one
    // of the higher slot comes first and stays.
    units[1].actionStates.Push(kActionWithdrawn);
    s.reserveTroops[0] = 1;
    from = m->delayedQueue->writeIndex[0];
    IssueOrderToSelected(m, field, nullptr, 0, 0);
    orders = SentSince(from);
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(uint32_t(orders[0].arguments[0]), 0x3u);
    EXPECT_EQ(orders.back().kind, kOrderSortie);
    EXPECT_EQ(uint32_t(orders.back().arguments[1]), 0x2u);

    // A battle run unattended marks nothing.
    const int marks = EffectsAt(40, MarkOnField(field));
    s.unattendedNow = 1;
    IssueOrderToSelected(m, field, nullptr, 0, 0);
    s.unattendedNow = 0;
    EXPECT_EQ(EffectsAt(40, MarkOnField(field)), marks);
}
