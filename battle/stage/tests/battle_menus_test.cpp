// The command windows, the delegation menu, the plan button and the after-battle report over the default data set.
#include "battle/stage/tests/battle_menus_fixture.h"

TEST_F(BattleMenusTest, CommandWindowsOfTheBattle)
{
    // The viewing side 0 gets the player window at the lower left, side 1 the other at the upper right.
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    ASSERT_EQ(player, GetBattleCommandWindow(0));
    EXPECT_EQ(player->GetAbsolutePosition().y, h - 164);
    EXPECT_EQ(GetBattleCommandWindow(1)->GetAbsolutePosition().x, w - 532);
    EXPECT_EQ(GetBattleCommandWindow(1)->IsPlayerWindow(), 0);
    EXPECT_EQ(GetBattleCommandWindow(1)->GetDelegationButton(), nullptr) << "the other side delegates nothing";
    EXPECT_EQ(player->PageCount(0), 1);
    EXPECT_EQ(player->CurrentPage(), 0);
    // One army: nothing to page to; no plan: the plan button is dead.
    EXPECT_EQ(player->GetNextPageButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(player->GetDelegationButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(GetBtlWindowInOrder(4), GetDelegationMenu()) << "the menu is brought on top";

    struct Layout {
        int w, h;
        FieldPoint player, other;
    };
    const Layout layouts[] = {
        {1280, 720, {32, 720 - 18 - 164}, {1280 - 32 - 532, 18}}, // 2.5 percent margins
        {1279, 720, {0, 720 - 164}, {1279 - 532, 0}},
        {1024, 768, {0, 768 - 164}, {1024 - 532, 0}},
    };
    for (const Layout& l : layouts) {
        const FieldPoint p = GetCommandWindowPosition(1, l.w, l.h);
        const FieldPoint o = GetCommandWindowPosition(0, l.w, l.h);
        EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{l.player.x, l.player.y})) << l.w << "x" << l.h;
        EXPECT_EQ((std::pair{o.x, o.y}), (std::pair{l.other.x, l.other.y})) << l.w << "x" << l.h;
    }
}

TEST_F(BattleMenusTest, DelegationButtonOpensTheMenuOfTheShownPage)
{
    CBtlCommandWindow* window = GetPlayerCommandWindow();
    ASSERT_NE(window, nullptr);
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(menu->m_built, 1);
    EXPECT_FALSE(menu->IsVisible()) << "built hidden";
    const FieldPoint at = window->GetAbsolutePosition();
    // (520, -20) from the window, kept on the screen.
    const int w = GetDisplayManager()->GetScreenWidth();
    const int h = GetDisplayManager()->GetScreenHeight();
    EXPECT_EQ(menu->GetAbsolutePosition().x, std::max(0, std::min(at.x + 520, w - menu->m_w)));
    EXPECT_EQ(menu->GetAbsolutePosition().y, std::max(0, std::min(at.y - 20, h - menu->m_h)));

    // The headless screen is 640 x 480: both slide up and left so that the menu lies on it.
    window->MoveXY(window->m_x - 400, window->m_y - 100);
    menu->MoveXY(menu->m_x - 400, menu->m_y - 100);
    State().delegation[0][1] = 0; // shown as "自動" once the menu opens on army 0
    Click(window->GetDelegationButton());
    ASSERT_TRUE(menu->IsVisible()) << "the delegation button opens the menu";
    EXPECT_EQ(menu->m_page, 0);
    EXPECT_EQ(window->IsDelegationButtonOn(), 1) << "latched while the menu is open";
    EXPECT_FALSE(window->GetDelegationButton()->TakesInput());
    EXPECT_EQ(menu->GetGroup(1)->GetCurrent(), menu->GetButton(1, 0));
    EXPECT_EQ(menu->GetGroup(0)->GetCurrent(), menu->GetButton(0, 1));
    // Each button stands on its plate (the text-button pictures of image sets 6 to 9): its rim
    // beside the word is drawn, not left open on the dark frame.
    for (int g = 0; g < CBtlIninMenu::kGroups; ++g) {
        for (int b = 0; b < 2; ++b) {
            const CQorvuSprite* sprite = menu->GetButton(g, b)->m_sprite;
            ASSERT_NE(sprite, nullptr);
            const CQorvuSurface* plate = sprite->m_desc.source;
            ASSERT_NE(plate, nullptr) << g << "/" << b;
            const BlitDesc& d = sprite->m_desc;
            EXPECT_NE(plate->Pixels()[(d.srcY + d.srcH / 2) * plate->Pitch() + d.srcX + 2] >> 24, 0u) << g << "/" << b;
        }
    }

    struct Case {
        int group, button;
        int32_t flag;
    };
    const Case cases[] = {
        {2, 0, 0}, // "自動" of group 2: the army's flag automatic
        {0, 0, 0},
        {2, 1, 1}, // and back to "手動"
        {3, 0, 0},
    };
    for (const Case& c : cases) {
        Click(menu->GetButton(c.group, c.button));
        EXPECT_EQ(State().delegation[0][size_t(c.group)], c.flag) << c.group << "/" << c.button;
        EXPECT_EQ(menu->GetGroup(c.group)->GetCurrent(), menu->GetButton(c.group, c.button));
    }
    EXPECT_EQ(State().delegation[0][1], 0) << "an untouched group keeps its flag";
    EXPECT_EQ(State().delegation[10][2], 1) << "another army keeps its flags";

    Click(menu->GetCloseButton());
    EXPECT_FALSE(menu->IsVisible()) << "閉 closes the menu";
    EXPECT_NE(m_display->GetHoverView(), menu->GetCloseButton()) << "a hidden menu keeps no hovered button";
    EXPECT_EQ(window->IsDelegationButtonOn(), 0);
    EXPECT_TRUE(window->GetDelegationButton()->TakesInput()) << "and the button can open it again";
    Click(window->GetDelegationButton());
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(BattleMenusTest, DelegationMenuIgnoresOtherIds)
{
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(BuildDelegationMenu(menu, nullptr, 0x500), 1);
    menu->SetVisible(1);
    SetDelegationPage(menu, 0);
    const auto before = State().delegation;
    for (int32_t id : {0x4FFF, 0x5008, 0x50FF, 0x5101}) {
        ViewEvent e;
        e.code = kEventClick;
        e.id = id;
        menu->OnEvent(e);
    }
    EXPECT_EQ(State().delegation, before);
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(BattleMenusTest, TheAfterBattleReportShowsEachArmyAndEnablesTheListsThatHoldOfficers)
{
    AfterBattleResult r;
    r.armies[0][0] = 0;
    r.armies[1][0] = 1;
    r.figures[0][AfterBattleResult::kStartTroops] = 5000;
    r.figures[0][AfterBattleResult::kRemaining] = 4100;
    const int32_t killed[] = {10};
    r.killed[2] = killed;
    r.killedCount[2] = 1;
    // The attacker won and keeps troops in the field; the defender lost with none left.
    ASSERT_NE(GetGunzei(0), nullptr);
    ASSERT_NE(GetGunzei(1), nullptr);
    GetGunzei(0)->SetSpareValue(1, 0);
    GetGunzei(1)->SetSpareValue(1, 1);
    EXPECT_EQ(GetAfterBattleArmyMark(0), kArmyWonMark);
    EXPECT_EQ(GetAfterBattleArmyMark(1), kArmyLostMark);
    EXPECT_EQ(GetAfterBattleResultMark(r, 0), kArmyStandsMark);
    EXPECT_EQ(GetAfterBattleResultMark(r, 1), kArmyBrokenMark);
    CAfterBattleDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = CAfterBattleDialog::kWidth;
    setup.height = CAfterBattleDialog::kHeight;
    setup.dialogId = CAfterBattleDialog::kDialogId;
    dialog.Setup(setup);
    dialog.Init(r);
    dialog.Open();
    EXPECT_EQ(dialog.RowCount(), 2) << "one row a side without reinforcements";
    ASSERT_NE(dialog.ListButton(0), nullptr);
    ASSERT_NE(dialog.ListButton(1), nullptr);
    EXPECT_EQ(dialog.ListButton(0)->m_flags & ViewFlags::kEnabled, 0u) << "nobody captured";
    EXPECT_NE(dialog.ListButton(1)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_TRUE(AnyPixel(dialog.Surface()));
    // Each side's header opens with its won or lost mark, not the plain plate under it.
    const CQorvuSurface* report = dialog.Surface();
    ASSERT_NE(report, nullptr);
    const uint32_t plate = report->Pixels()[300 * report->Pitch() + 8];
    EXPECT_NE(report->Pixels()[28 * report->Pitch() + 20], plate) << "the left side's mark";
    EXPECT_NE(report->Pixels()[28 * report->Pitch() + 532], plate) << "the right side's mark";
    EXPECT_NE(report->Pixels()[46 * report->Pitch() + 16 + 264 + 48], plate) << "the left side's army mark";
    EXPECT_NE(report->Pixels()[46 * report->Pitch() + 528 + 264 + 48], plate) << "the right side's army mark";
    // The four result plates are two-sided bars: the player's half and the other's in their own
    // colours, both unlike the ground.
    for (int k = 0; k < 4; ++k) {
        const Rect bar = dialog.ResultPlateRect(k);
        const int y = bar.y + bar.h / 2;
        const uint32_t left = report->Pixels()[y * report->Pitch() + bar.x + 12];
        const uint32_t right = report->Pixels()[y * report->Pitch() + bar.x + bar.w - 13];
        EXPECT_NE(left, plate) << k;
        EXPECT_NE(right, plate) << k;
        EXPECT_NE(left, right) << "plate " << k << " shows both sides' bars";
        EXPECT_LT(bar.y + bar.h, report->Height()) << k;
        // A side without reinforcements has one cell on each half of the plate.
        const Rect mine = dialog.ResultCellRect(k, 0, 0, 1);
        const Rect theirs = dialog.ResultCellRect(k, 1, 0, 1);
        EXPECT_LT(mine.x + mine.w, theirs.x) << "the caption between the halves";
    }
    ExpectCanvasShownOver(dialog, dialog.Canvas());
    ViewEvent e;
    e.code = kEventClick;
    e.id = CAfterBattleDialog::kCapturedId;
    dialog.OnEvent(e);
    EXPECT_EQ(dialog.GetResult(), -1) << "a disabled list is not shown";
    e.id = CAfterBattleDialog::kKilledId;
    dialog.OnEvent(e);
    EXPECT_EQ(dialog.GetResult(), CAfterBattleDialog::kShowKilled);
    dialog.EndOk();
    EXPECT_EQ(dialog.GetResult(), CAfterBattleDialog::kClose);
    dialog.Close();
    ResetModalLoops();
}

TEST_F(BattleMenusTest, ADialogCanvasBorrowsASharedSurfaceAndGivesItBack)
{
    // A window-sized surface of its own does not fit the root allocator in a battle: the canvas
    // takes a shared one while one is free, and makes its own only when all are lent.
    ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{640, 480}, Size{640, 480}), 1);
    CView parent;
    parent.SetVisible(1);
    CStageCanvas canvas;
    ASSERT_EQ(canvas.Create(5, ovgl::GetRootAllocator(), &parent, Rect{0, 0, 400, 300}), 1);
    const CQorvuSurface* s = canvas.Surface();
    EXPECT_TRUE(s == GetSharedDecodeSurface(0) || s == GetSharedDecodeSurface(1) || s == GetSharedDecodeSurface(2));
    EXPECT_EQ(canvas.Sprite().m_w, 400);
    EXPECT_EQ(canvas.Sprite().m_desc.srcH, 300) << "only the canvas's part of the shared surface shows";
    EXPECT_TRUE(canvas.Sprite().IsVisible());
    canvas.ReleaseSprite();
    EXPECT_EQ(canvas.Surface(), nullptr);
    int slots[3] = {-1, -1, -1};
    for (int& slot : slots) {
        EXPECT_NE(AcquireSharedSurface(&slot, GetSharedSurfacePool(), 1), nullptr) << "every surface is free again";
    }
    for (int& slot : slots) {
        ReleaseSharedSurface(GetSharedSurfacePool(), &slot);
    }
    parent.RemoveChild(&canvas);
    DestroySharedDecodeSurfaces();
}

TEST_F(BattleMenusTest, ThePlanButtonTakesTheCouncilsPlanShowsItsBalloonAndChargesWhileItRuns)
{
    // The windows are made before the council: its plan reaches the button afterwards.
    State().secretPlan[0] = -1;
    State().secretPlan[1] = 12;
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    CBtlCommandWindow* other = GetBattleCommandWindow(1);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    State().secretPlan[0] = 11;
    GiveCommandWindowsPlans();
    EXPECT_NE(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "the council's plan can be used";
    ASSERT_TRUE(IsPartPresent(player->PlanBalloon()));
    EXPECT_FALSE(IsPartPresent(other->PlanBalloon())) << "the other side's plan is not shown before it is used";
    EXPECT_EQ(player->IsPlanBalloonShown(), 0);

    // Over the button the balloon shows above it; away from it, it goes.
    GetBattleMiniMapWindow()->SetVisible(0);
    const Rect b = player->GetPlanButton()->GetAbsoluteRect();
    host::headless::PushMouse(WM_MOUSEMOVE, b.x + 20, b.y + 20);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(player->IsPlanBalloonShown(), 1);
    EXPECT_EQ(player->PlanBalloon().m_y, b.y - 80);
    EXPECT_TRUE(AnyPixel(player->PlanBalloon().GetOwnSurface()));
    host::headless::PushMouse(WM_MOUSEMOVE, b.x + b.w + 300, b.y - 200);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(player->IsPlanBalloonShown(), 0);

    // The other side uses its plan: its window shows it, and the charge fills its disabled looks.
    StartSecretPlan(1, 1000);
    EXPECT_TRUE(IsPartPresent(other->PlanBalloon()));
    EXPECT_NE(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "plan 12 bars nothing";
    const auto chargeAt = [&](int y) {
        const CQorvuSurface* c = other->PlanChargeSurface();
        return c != nullptr ? c->Pixels()[y * c->Pitch() + c->Width() / 2] : 0u;
    };
    TickSecretPlans(&State()); // 10 percent
    ASSERT_NE(other->PlanChargeSurface(), nullptr);
    EXPECT_EQ(GetButtonStateSurface(other->GetPlanButton(), 4), other->PlanChargeSurface());
    EXPECT_EQ(GetButtonStateSurface(other->GetPlanButton(), 5), other->PlanChargeSurface());
    // The bar grows from row 7 by the percent of the 70 rows inside its rim.
    const uint32_t row40 = chargeAt(40), row60 = chargeAt(60);
    for (int i = 0; i < 5; ++i) {
        TickSecretPlans(&State());
    }
    EXPECT_NE(chargeAt(40), row40) << "at 60 percent the bar reaches row 49";
    EXPECT_EQ(chargeAt(60), row60);
    for (int i = 0; i < 4; ++i) {
        TickSecretPlans(&State());
    }
    EXPECT_EQ(State().activePlan[1], -1);

    // Plan 10 of the other side bars the viewer's plan while it runs and frees it at its end.
    State().planUsed[1] = 0;
    State().secretPlan[1] = 10;
    StartSecretPlan(1, 300);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    for (int i = 0; i < 3; ++i) {
        TickSecretPlans(&State());
    }
    EXPECT_NE(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
}

TEST_F(BattleMenusTest, TheCommandWindowsStandStillWhileTheBattleIsPaused)
{
    // The windows step with the time that reaches the battle: a paused frame brings them none,
    // while the frame's own time still passes.
    BattleState& s = State();
    s.notStarted = 0;
    const BtlSideGauge& gauge = GetPlayerCommandWindow()->Gauge();
    ResetBattleClocks(&s);
    host::headless::AdvanceClock(40);
    BattleFrameStep(0);
    const int32_t running = gauge.glowClock;
    host::headless::AdvanceClock(40);
    BattleFrameStep(0);
    EXPECT_NE(gauge.glowClock, running) << "a running battle's windows move on";
    s.paused = 1;
    const int32_t paused = gauge.glowClock;
    for (int frame = 0; frame < 3; ++frame) {
        host::headless::AdvanceClock(40);
        BattleFrameStep(0);
    }
    EXPECT_EQ(s.frameTime, 40);
    EXPECT_EQ(s.worldFrameTime, 0);
    EXPECT_EQ(gauge.glowClock, paused);
}

TEST_F(BattleMenusTest, EnterUsesThePlanAndGreysItsButtonLikeTheButtonItself)
{
    BattleState& s = State();
    s.notStarted = 0;
    s.secretPlan[0] = 12;
    CBtlCommandWindow* w = GetBattleCommandWindow(GetViewingSide(&s) & 1);
    ASSERT_NE(w->GetPlanButton(), nullptr);
    w->SetPlanButtonEnabled(1);
    const int32_t before = GetBattleUnitManager()->delayedQueue->writeIndex[0];
    ViewEvent e;
    e.code = kEventKeyDown;
    e.id = VK_RETURN;
    m_scene->OnEvent(e);
    EXPECT_EQ(GetBattleUnitManager()->delayedQueue->writeIndex[0], before + 1);
    EXPECT_EQ(w->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
}
