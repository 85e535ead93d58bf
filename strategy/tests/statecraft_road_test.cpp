// The statecraft commands by mouse on the headless host: from the main screen the player punishes
// a captive, uses a secret strategy and sends an envoy, and the envoy proposes an alliance.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "info/image_list.h"
#include "info/image_list_types.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/shobatsu_dialog.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/group_button.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/negotiation.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Set to 0 in SetUp, so a test reads only the movies of its own run.
int s_movies = 0;

// Installed as the movie player in SetUp, so a strategy that would show a movie leaves only a
// count.
bool CountMovie(const HisakuGateParams&)
{
    ++s_movies;
    return true;
}

// The events are only queued here, stamped with the host clock time at which they are due; a
// dialog's message loop reads them later. The move comes first so that the pointer is already in
// place when the button goes down.
void ClickAt(int x, int y, uint32_t at)
{
    host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
    host::headless::PushMouse(WM_LBUTTONDOWN, x, y, 0, at + 2);
    host::headless::PushMouse(WM_LBUTTONUP, x, y, 0, at + 4);
}

void PressKey(int vk, uint32_t at)
{
    // Press and release are 4 apart, as the ends of a click are, and both are queued rather than
    // handled at once.
    host::headless::PushKey(vk, true, at);
    host::headless::PushKey(vk, false, at + 4);
}

// Clicks on an empty corner page on through the messages that follow a command.
void PageOn(uint32_t from, int count)
{
    for (int i = 0; i < count; ++i) {
        // The clicks are spaced 400 apart: from 1400 with a count of 6 they fall at 1400, 1800 and
        // so on up to 3400. The caller's cancelling right click has to be stamped later than the
        // last of them.
        ClickAt(4, 4, from + 400 * uint32_t(i));
    }
}

// The clicks meant for messages that did not come are dropped, so they reach no later dialog.
void DropLeftOverInput()
{
    // The clock moves on first, so that events stamped for the future are due before the queue is
    // read. The latest one these tests queue lies about 6000 after its starting time, well within
    // 20'000.
    host::headless::AdvanceClock(20'000);
    host::Msg message;
    // The true removes each message, so the loop ends once nothing is left; the messages are
    // thrown away without being dispatched.
    while (host::PeekMessage(&message, true)) {
    }
}

// Where a dialog of the given size puts a point of its content view, and its lower buttons.
struct DialogPlace {
    // Both points are in the coordinates that ClickAt takes, so a test adds only the offset inside
    // the dialog or its button strip.
    FieldPoint origin;
    FieldPoint lower;
};
// A dialog of the same size is set up but never opened, and its rectangles are read. The positions
// therefore come from the layout code of the real dialogs and follow it if it changes. The size
// passed must match that of the dialog to be clicked, or the clicks miss.
DialogPlace PlaceOf(int width, int height)
{
    CQorvuDialog probe;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = width;
    setup.height = height;
    probe.Setup(setup);
    const Rect area = probe.m_areaRect;
    const Rect dialog = probe.m_dialogRect;
    // The strip below the dialog is measured from the dialog's rectangle, which is relative to the
    // area, so the area's origin is added to both points.
    const Rect lower = GetBannerRectBelow(dialog, 0);
    return DialogPlace{FieldPoint{area.x + dialog.x, area.y + dialog.y},
                       FieldPoint{area.x + lower.x, area.y + lower.y}};
}

// Runs the command dialogs on a headless display over the small world. Three tests build a dialog
// directly and send it view events; the last one goes through the main screen. There, opening a
// command blocks in modal loops, so all mouse and key input is queued before the button is
// clicked.
class StatecraftRoadTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(OpenHeadlessDisplay(HeadlessScreen{}), nullptr);
        m_window = GetMainWindow();
        InstallScriptedUiPort();
        ResetSharedSurfacePool();
        // The surfaces are made after the display is open and are released in TearDown before the
        // display goes.
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 800}, Size{1280, 800}), 1);

        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        ResetDiplomacyExec();
        ResetHisakuUse();
        SetHisakuMoviePlayer(&CountMovie);
        s_movies = 0;
        GetHisakuTable()->SetCount(20);
        // The world gets twenty plain strategies, so that the ids 3 and 5 used by the tests point
        // at filled records. Word 0 holds the record's own index, so record 3 holds 3.
        for (int h = 0; h < 20; ++h) {
            CRecordView record(GetHisakuTable()->RecordBytes(h));
            record.SetWord(0, uint32_t(h));
            record.SetWord(1, 1);
            GetHisakuTable()->GetHisaku(h)->SetName("風林");
            GetHisakuTable()->GetHisaku(h)->SetEffectMonths(6);
            GetHisakuTable()->GetHisaku(h)->SetFlagged(true);
        }
    }
    void TearDown() override
    {
        // The screen goes before the surfaces and the display it was built on. This also runs
        // after tests that never called MakeScreen, so it has to accept an unused holder.
        DestroyMainScreenWindow(&m_holder);
        ResetHisakuUse();
        ResetDiplomacyExec();
        ResetGamePorts();
        DestroySharedDecodeSurfaces();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }

    CTacMainBase* MakeScreen(int city)
    {
        // An EXPECT is used because ASSERT cannot return from a function with a result. A failure
        // therefore comes back as a null screen, which the caller has to check.
        EXPECT_TRUE(CreateMainScreenWindow(&m_holder, 0, city, 1));
        CTacMainBase* screen = GetMainScreenWindow(&m_holder);
        if (screen != nullptr) {
            screen->ShowControls(1, 1, 1, 1, 1);
            SetMainScreenInputActive(&m_holder, 1);
        }
        return screen;
    }

    // A click of a main-screen button as its view hands it on.
    static void ClickButton(CTacMainBase* screen, int button)
    {
        // The event goes straight to the screen without the message queue, so the call returns
        // only when the command and its dialogs are finished. Input for those dialogs must be
        // queued beforehand.
        ViewEvent event;
        event.code = kEventClick;
        event.id = int32_t(MakeControlId(kMainCommandDialogId, button));
        screen->OnEvent(event);
    }

    // Filled by MakeScreen and emptied in TearDown, so a test does not destroy its screen itself.
    MainScreenHolder m_holder;
};

TEST_F(StatecraftRoadTest, ThePunishmentTabsAreOneChoiceThatFollowsTheCurrentTab)
{
    CShobatsuCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 976, 280, -1);
    dialog.Init(0);
    // Both lists need an entry, so that neither tab is empty when the choice moves between them.
    ASSERT_GT(dialog.m_captiveCount, 0);
    ASSERT_GT(dialog.m_subordinateCount, 0);
    dialog.Open();
    ASSERT_NE(dialog.m_tabGroup, nullptr);
    CQorvuStrNarButton* captives = dialog.m_tabButtons[0];
    CQorvuStrNarButton* subordinates = dialog.m_tabButtons[1];
    ASSERT_NE(captives, nullptr);
    ASSERT_NE(subordinates, nullptr);
    EXPECT_EQ(dialog.m_tabGroup->CountMembers(), 2);
    EXPECT_EQ(dialog.m_tabGroup->GetCurrent(), captives);
    EXPECT_TRUE(captives->HasFlags(ViewFlags::kLatched)) << "the chosen tab shows as chosen";
    EXPECT_FALSE(subordinates->HasFlags(ViewFlags::kLatched));

    // A click goes through the group (which latches it) on to the dialog (which switches the tab).
    ViewEvent click;
    click.code = kEventClick;
    click.id = CShobatsuCmdDialog::kSubordinateTabId;
    DispatchViewEvent(dialog.m_tabGroup, click);
    EXPECT_EQ(dialog.m_tab, CShobatsuCmdDialog::kTabSubordinates);
    EXPECT_EQ(dialog.m_tabGroup->GetCurrent(), subordinates);
    EXPECT_TRUE(subordinates->HasFlags(ViewFlags::kLatched));
    EXPECT_FALSE(captives->HasFlags(ViewFlags::kLatched));

    // A tab set from code moves the latch too.
    dialog.SetTab(CShobatsuCmdDialog::kTabCaptives);
    // The latch is read after the controls are updated, as SetTab is called here without a click
    // passing through the group.
    dialog.UpdateControls();
    EXPECT_EQ(dialog.m_tabGroup->GetCurrent(), captives);
    dialog.Close();
    dialog.DestroyButtons();
}

// The rulers' cards carry their forces' standing with the envoy's force as their mark; the envoys'
// cards carry none.
TEST_F(StatecraftRoadTest, TheDiplomacyTargetsForceCardsAreSeenFromTheEnvoysForce)
{
    CGaikouCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 1024, 424, -1);
    dialog.Init(0);
    dialog.Open();
    ASSERT_GT(dialog.m_rulerCount, 0);
    const CPerson* firstRuler = static_cast<const CPerson*>(dialog.m_targetItems[0].object);
    ASSERT_NE(firstRuler, nullptr);
    // The alliance is set after the dialog is open. The mark is asked of the card further down, so
    // it reflects the standing at that moment and not the one at opening.
    GetForce(firstRuler->GetForceIndex())->SetAllianceMonths(0, 6);
    ASSERT_NE(dialog.m_targetList, nullptr);
    int buttons = 0;
    int allied = 0;
    for (int i = 0; i < kImageListMaxButtons; ++i) {
        // Positions without a button give null and are skipped, so the loop can run to the list's
        // maximum whatever number is shown.
        if (const CImageListBtn* button = dialog.m_targetList->GetButton(i)) {
            EXPECT_EQ(button->m_balloonKind, 12) << i;
            EXPECT_EQ(button->m_refObject, GetForce(0)) << i;
            const auto* card = dynamic_cast<const CImageListPersonBtn*>(button);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->m_markMode, CImageListPersonBtn::kMarkDiplomacy) << i;
            // A button may have no item; it is still counted and checked for its mark mode, but
            // matches no ruler.
            const auto* ruler =
                button->GetItem() != nullptr ? static_cast<const CPerson*>(button->GetItem()->object) : nullptr;
            if (ruler == firstRuler) {
                EXPECT_EQ(card->PersonMarkImage(*ruler), 1477) << "the alliance's mark";
                ++allied;
            }
            ++buttons;
        }
    }
    // The checks above sit inside a loop and would pass on an empty list. These two counts prove
    // that cards were seen and that the allied ruler was among them.
    EXPECT_GT(buttons, 0);
    EXPECT_GT(allied, 0);
    ASSERT_NE(dialog.m_envoyList, nullptr);
    for (int i = 0; i < kImageListMaxButtons; ++i) {
        // The cast gives null for an empty position as well as for a button that is not a person
        // card, so both are passed over.
        if (const auto* card = dynamic_cast<const CImageListPersonBtn*>(dialog.m_envoyList->GetButton(i))) {
            EXPECT_EQ(card->m_markMode, CImageListPersonBtn::kMarkNone) << i;
        }
    }
    dialog.Close();
    dialog.DestroyButtons();
}

TEST_F(StatecraftRoadTest, TheStrategyCardsAreOneChoiceAndTheDiscardOkFollowsIt)
{
    // Two strategies give two cards, numbered by position and not by strategy: strategy 5 is card
    // 1.
    GetForce(0)->AddHisaku(3);
    GetForce(0)->AddHisaku(5);
    CHisakuCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 1024, 390, -1);
    dialog.SetForce(GetForce(0));
    dialog.SetMode(3);
    dialog.SetDiscardPrompt(7, true);
    dialog.Open();
    ASSERT_NE(dialog.m_cardGroup, nullptr);
    EXPECT_EQ(dialog.m_cardGroup->CountMembers(), 2);
    ASSERT_NE(dialog.m_buttons[CQorvuDialog::kButtonFirst], nullptr);
    // OK starts disabled, since without a chosen card there is nothing to confirm.
    EXPECT_FALSE(dialog.m_buttons[CQorvuDialog::kButtonFirst]->HasFlags(ViewFlags::kEnabled)) << "nothing chosen";
    EXPECT_EQ(dialog.m_promptShown, 0) << "suppressed";

    // A click on the second card goes through the group (latched) to the dialog (chosen, OK on).
    CQorvuStrNarButton* second = dialog.m_cards[1];
    ASSERT_NE(second, nullptr);
    ViewEvent click;
    click.code = kEventClick;
    // Card ids run on from the first, so adding 1 names the second card and m_selectedCard becomes
    // 1.
    click.id = CHisakuCmdDialog::kFirstCardId + 1;
    DispatchViewEvent(second, click);
    EXPECT_EQ(dialog.m_selectedCard, 1);
    EXPECT_EQ(dialog.m_cardGroup->GetCurrent(), second);
    EXPECT_TRUE(second->HasFlags(ViewFlags::kLatched));
    EXPECT_FALSE(dialog.m_cards[0]->HasFlags(ViewFlags::kLatched));
    EXPECT_TRUE(dialog.m_buttons[CQorvuDialog::kButtonFirst]->HasFlags(ViewFlags::kEnabled));

    // Chosen from code, and no choice at all, the latch follows.
    dialog.SelectCard(0);
    EXPECT_TRUE(dialog.m_cards[0]->HasFlags(ViewFlags::kLatched));
    EXPECT_FALSE(second->HasFlags(ViewFlags::kLatched));
    // An index of -1 clears the choice, which leaves the group with no current member.
    dialog.SelectCard(-1);
    EXPECT_EQ(dialog.m_cardGroup->GetCurrent(), nullptr);
    EXPECT_FALSE(dialog.m_cards[0]->HasFlags(ViewFlags::kLatched));
    dialog.Close();
    dialog.DestroyButtons();
}

// Three commands run one after another on the same screen, so each has to leave it usable for the
// next. For each one the pattern is the same: place the dialog, read the clock, queue the input,
// click the screen's button, check the world, then drop what was not used.
TEST_F(StatecraftRoadTest, ThePlayerPunishesACaptiveUsesAStrategyAndProposesAnAllianceByClicks)
{
    CTacMainBase* screen = MakeScreen(0);
    ASSERT_NE(screen, nullptr);

    // Captive punishment: the captive's name, then OK (release) and yes.
    ASSERT_EQ(GetPerson(31)->GetStatus(), kStatusCaptive);
    // The size is the one the punishment dialog is set up with in the tab test above.
    DialogPlace place = PlaceOf(976, 280);
    uint32_t now = host::TimeGetTime();
    ClickAt(place.origin.x + 64 + 72, place.origin.y + 150 + 20, now + 200);
    ClickAt(place.lower.x + 142 + 38, place.lower.y + 7 + 28, now + 600);
    PressKey('Y', now + 1000);
    // Six clicks from 1400 to 3400 page through the messages, all before the right click at 6000.
    PageOn(now + 1400, 6);
    host::headless::PushMouse(WM_RBUTTONDOWN, 4, 4, 0, now + 6000); // a missed click cancels
    host::headless::PushMouse(WM_RBUTTONUP, 4, 4, 0, now + 6002);
    ClickButton(screen, 28);
    EXPECT_EQ(GetPerson(31)->GetStatus(), kStatusServing) << "released to his force, not executed";
    DropLeftOverInput();

    // Secret strategy: the one card; a strategy on the own cities asks nothing.
    GetForce(0)->AddHisaku(3);
    // The strategy was given to the force behind the screen's back, so the buttons are brought up
    // to date before one is clicked.
    screen->UpdateCommandButtons();
    place = PlaceOf(1024, 390);
    // The clock is read again because dropping the input moved it on by 20'000; times counted from
    // the old value would already be past.
    now = host::TimeGetTime();
    ClickAt(place.origin.x + 512, place.origin.y + 55 + 120, now + 200);
    // The strategy's reach on the region map, confirmed.
    const DialogPlace area = PlaceOf(1024, 422);
    ClickAt(area.lower.x + 107 + 38, area.lower.y + 7 + 28, now + 400);
    PageOn(now + 600, 4);
    host::headless::PushMouse(WM_RBUTTONDOWN, 4, 4, 0, now + 5000);
    host::headless::PushMouse(WM_RBUTTONUP, 4, 4, 0, now + 5002);
    ClickButton(screen, 9);
    EXPECT_EQ(GetForce(0)->GetActiveHisaku(), 3);
    EXPECT_EQ(s_movies, 1);
    EXPECT_EQ(GetForce(0)->GetHisakuSlot(0), -1) << "used up";
    // The screen hands the started strategy to the game flow, which shows it on the map.
    EXPECT_EQ(screen->m_resultValue, 3);
    EXPECT_EQ(screen->m_resultCity, screen->m_cityIndex);
    EXPECT_EQ(screen->m_leaveRequested, 1);
    screen->m_resultValue = screen->m_resultCity = -1; // the flow would make the screen anew
    screen->m_leaveRequested = 0;
    // Starting a strategy leaves the screen on its way out. With the results cleared and the leave
    // request dropped, the controls and the map input are switched on again so that the diplomacy
    // button can be used.
    screen->ShowControls(1, 1, 1, 1, 1);
    screen->EnableMapInput(1);
    DropLeftOverInput();

    // Diplomacy: the first target ruler, the first envoy, OK; then the envoy's proposal.
    place = PlaceOf(1024, 424);
    now = host::TimeGetTime();
    // Rulers and envoys are in two rows of one dialog: the same 83 across, at 100 and at 310 down
    // from its origin.
    ClickAt(place.origin.x + 24 + 59, place.origin.y + 80 + 20, now + 200);
    ClickAt(place.origin.x + 24 + 59, place.origin.y + 290 + 20, now + 500);
    ClickAt(place.lower.x + 107 + 38, place.lower.y + 7 + 28, now + 800);
    PressKey('Y', now + 1200);
    PageOn(now + 1600, 4);
    host::headless::PushMouse(WM_RBUTTONDOWN, 4, 4, 0, now + 5000);
    host::headless::PushMouse(WM_RBUTTONUP, 4, 4, 0, now + 5002);
    ClickButton(screen, 14);
    CActionUnit* envoy = nullptr;
    // The test does not know which record the envoy was given, so all are searched by type.
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        if (unit != nullptr && unit->GetType() == kActionGaikou) {
            envoy = unit;
        }
    }
    ASSERT_NE(envoy, nullptr) << "the envoy set out";
    EXPECT_EQ(envoy->GetMemberId(0), 0) << "the ruler, the only officer at hand";
    // The target is a force index; it is passed on below, so the proposal goes to whichever ruler
    // the click picked.
    const int target = envoy->GetTarget();
    ASSERT_NE(GetForce(target), nullptr);
    DropLeftOverInput();

    // The player's side must have its proposal hook in place. The dialog behind it is then run
    // directly, without waiting for the envoy to arrive.
    ASSERT_EQ(GetDiplomacyPlayerSide().propose != nullptr, true);
    now = host::TimeGetTime();
    // The place worked out for the diplomacy dialog is used again here, so the proposal dialog has
    // to keep the same size of 1024 by 424.
    ClickAt(place.origin.x + 302 + 35, place.origin.y + 73 + 18, now + 200); // 同盟
    ClickAt(place.lower.x + 107 + 38, place.lower.y + 7 + 28, now + 600);
    host::headless::PushMouse(WM_RBUTTONDOWN, 4, 4, 0, now + 4000);
    host::headless::PushMouse(WM_RBUTTONUP, 4, 4, 0, now + 4002);
    PressKey('Y', now + 4200);
    const NegotiationProposal proposal = RunProposalDialog(target, GetPerson(0), 3);
    EXPECT_EQ(proposal.requestKind, kNegoAlliance);
    // Only the request was clicked, so nothing is offered in return.
    EXPECT_EQ(proposal.offerKind, kNegoNone);
}

} // namespace
