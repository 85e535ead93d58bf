// The sortie by mouse on the headless host: on the player's turn the main screen's sortie opens the
// dialog, "自動編制" and OK are clicked, and the army sets out and takes its target when the turn
// ends, through the game flow's arrivals. The picks are clicked in the real lists (the region map's
// answered), the dialogs' steps clicked and typed one at a time.
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "game/forwarding_ports.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/main_screen_control.h"
#include "game/month_turns.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "info/pick_state.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/sortie_responses.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/rules/command_rules.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

struct Seen {
    int turns = 0;
    int army = -1;
    int armyTarget = -1;
    int cityTroopsBefore = 0;
    int cityTroopsAfter = 0;
    int targetOwnerWhileMarching = -2;
};
Seen s_seen;

// The city pick as the player makes it: each call takes the next of choices (an index into the
// offered cities, -1 leaves), and records what was offered and where from.
struct PickScript {
    std::vector<int> choices;
    int calls = 0;
    std::vector<int> offered;
    std::vector<int> enabled;
    std::vector<int> preselected;
    CObject* subject = nullptr;
    int topDialog = -1;
    int maximum = 0;
    // Per city of the map: whether the pick narrates it (its own text), while the pick runs.
    std::vector<bool> narrated;
    bool selectAll = false; // an officer list: every line ticked
};
PickScript s_pick;

PickAnswer ScriptedCityPick(const ShownPick& shown)
{
    const int call = s_pick.calls++;
    s_pick.offered.clear();
    s_pick.enabled.clear();
    s_pick.preselected.clear();
    // In the order the caller handed the candidates, whatever order the list shows them in.
    for (CObject* object : shown.handed) {
        const int row = shown.IndexOf(object);
        s_pick.offered.push_back(shown.typeCode == kCommandPickCities     ? static_cast<CCity*>(object)->GetIndex()
                                 : shown.typeCode == kCommandPickOfficers ? static_cast<CPerson*>(object)->GetId()
                                                                          : -1);
        s_pick.enabled.push_back(row >= 0 ? shown.enabled[size_t(row)] : 0);
        s_pick.preselected.push_back(row >= 0 ? shown.selected[size_t(row)] : 0);
    }
    s_pick.narrated.assign(kCityCount, false);
    for (int c = 0; c < kCityCount; ++c) {
        s_pick.narrated[size_t(c)] = GetCityPickNarration(c) != nullptr;
    }
    s_pick.subject = GetSelectionContext().contextObject;
    s_pick.topDialog = GetTopDialogId();
    s_pick.maximum = shown.maximum;
    if (s_pick.selectAll) {
        std::vector<const CObject*> all;
        for (size_t i = 0; i < shown.handed.size() && int(i) < shown.maximum; ++i) {
            all.push_back(shown.handed[i]);
        }
        return Mark(all);
    }
    const int chosen = call < int(s_pick.choices.size()) ? s_pick.choices[size_t(call)] : -1;
    if (chosen >= 0 && size_t(chosen) < shown.handed.size()) {
        return Mark({shown.handed[size_t(chosen)]});
    }
    return Leave();
}

// The player's hand on the dialogs: one step (a click, or digits typed and Enter) at a time, each
// once the last has arrived and no list or message holds the input (a step that opens a list goes
// on when the list is clicked away). A dialog the steps leave standing fails after 300 frames.
struct DialogInput {
    uint32_t message;
    int x, y;
    uint32_t key; // 0: a mouse message
};
std::deque<std::vector<DialogInput>> s_steps;
void (*s_frameCheck)() = nullptr; // a test's look at every frame

void ClickStep(int x, int y)
{
    s_steps.push_back({{WM_MOUSEMOVE, x, y, 0}, {WM_LBUTTONDOWN, x, y, 0}, {WM_LBUTTONUP, x, y, 0}});
}
void RightClickStep()
{
    s_steps.push_back({{WM_RBUTTONDOWN, 10, 10, 0}, {WM_RBUTTONUP, 10, 10, 0}});
}

bool PlayFrame()
{
    if (s_frameCheck != nullptr) {
        s_frameCheck();
    }
    if (ClickListForPlayer()) {
        return true;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    const bool message = dynamic_cast<CYNWindow*>(root) != nullptr || dynamic_cast<CNoticeWindow*>(root) != nullptr ||
                         (root != nullptr && root == GetMessageWindow() && GetMessageWindow()->IsMessageOpen());
    if (root == nullptr || message || s_steps.empty()) {
        return false;
    }
    if ((display->InputFlags() & InputFlagBits::kInputHeld) != 0 || host::headless::PendingInputCount() > 0) {
        return true;
    }
    uint32_t at = host::TimeGetTime();
    for (const DialogInput& e : s_steps.front()) {
        if (e.key != 0) {
            host::headless::PushKey(int(e.key), e.message != 0, at += 10);
        } else {
            host::headless::PushMouse(e.message, e.x, e.y, 0, at += 2);
        }
    }
    s_steps.pop_front();
    return true;
}

// A sortie dialog laid out as the command lays it, not opened: where its parts stand.
void LayOutSortieProbe(CShutsujinCmdDialog& probe)
{
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.height = kSortieDialogHeight;
    probe.Setup(setup);
}

// Where the dialog's "自動編制" and OK buttons lie on the screen.
void FindButtons(FieldPoint* organise, FieldPoint* ok)
{
    CShutsujinCmdDialog probe;
    LayOutSortieProbe(probe);
    const Rect area = probe.m_areaRect;
    const Rect dialog = probe.m_dialogRect;
    *organise = FieldPoint{area.x + dialog.x + 64 + 70, area.y + dialog.y + 140 + 18};
    const Rect lower = GetBannerRectBelow(dialog, 0);
    *ok = FieldPoint{area.x + lower.x + 107 + 38, area.y + lower.y + 7 + 28}; // OK beside Cancel
}

// The player's turn in the main screen's place: its sortie command from city 1.
void PlayerTurn(int)
{
    if (s_seen.turns++ != 0) {
        return;
    }
    FieldPoint organise, ok;
    FindButtons(&organise, &ok);
    ClickStep(organise.x, organise.y);
    ClickStep(ok.x, ok.y);
    s_seen.cityTroopsBefore = GetCity(1)->GetTroops();
    RunShutsujin(nullptr, 1, nullptr);
    s_seen.cityTroopsAfter = GetCity(1)->GetTroops();
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        if (army != nullptr && !army->IsFree()) {
            s_seen.army = a;
            s_seen.armyTarget = army->GetTargetCityIndex();
        }
    }
    s_seen.targetOwnerWhileMarching = GetCity(5)->GetForceIndex();
}

// A second target for city 1: force 1's city 3 beside it.
void AddSecondTarget()
{
    GetCity(1)->SetAdjacentId(5, 3);
    GetCity(3)->SetAdjacentId(5, 1);
}

class SortieRoadTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        m_display = OpenHeadlessDisplay(HeadlessScreen{});
        ASSERT_NE(m_display, nullptr);
        m_window = GetMainWindow();
        InstallScriptedUiPort();
        ResetSharedSurfacePool();
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 800}, Size{1280, 800}), 1);

        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        ResetFlowState();
        SetParam(31, 1000);
        SetParam(52, 10);
        SetParam(53, 6);
        SetParam(96, 5000);
        SetParam(99, 1);
        GetCity(1)->SetTroops(50'000);
        GetDistrict(0)->SetFood(1'000'000);
        GetGameData()->ClearTurnOrder();
        GetGameData()->SetTurnOrderEntry(0, fixture::kPlayerForce);
        s_seen = Seen();
        s_pick = PickScript();
        s_pick.choices = {0};
        InitSelectionContext();
        s_steps.clear();
        s_frameCheck = nullptr;
        ClickingLists& lists = InstallClickingLists();
        lists.script = &ScriptedCityPick;
        GetClickingPlayer().clickOther = &PlayFrame;

        HeadlessRunScript script;
        script.onPlayerTurn = &PlayerTurn;
        InstallHeadlessRun(script);
        m_flow.SetInner(GetStrategyFlow());
        SetStrategyFlow(&m_flow);
    }
    // The commands and the sorties as the game carries them out, the headless run's AI kept.
    struct Flow final : CForwardingStrategyFlow {
        Flow() : CForwardingStrategyFlow(GetStrategyFlow()) {}
        void ExecuteForceCommands(int force, MainScreenHolder* holder) override
        {
            ::ExecuteForceCommands(force, holder);
        }
        void ExecuteDistrictCommands(int force, MainScreenHolder* holder) override
        {
            ::ExecuteDistrictCommands(force, holder);
        }
        bool CanSortieFromCity(int force, int city, int* reason, int mode) override
        {
            return ::CanSortieFromCity(force, city, reason, mode) != 0;
        }
        int RunPartnerSortieDialog(int target, int force, int partnerCity, int army) override
        {
            return RunPartnerSortieForFlow(target, force, partnerCity, army);
        }
        int RunDefenderSortieDialog(int army, int target, int reinforcement) override
        {
            return RunDefenderSortieForFlow(army, target, reinforcement);
        }
        int RunDefencePartnerSortieDialog(int partnerCity, int defendingArmy, int target, int attackingArmy,
                                          int reinforcement) override
        {
            return RunDefencePartnerSortieForFlow(partnerCity, defendingArmy, target, attackingArmy, reinforcement);
        }
    } m_flow;
    void TearDown() override
    {
        EXPECT_TRUE(s_steps.empty()) << "steps the dialogs never took";
        s_steps.clear();
        s_frameCheck = nullptr;
        ResetScriptedSelection();
        ResetGamePorts();
        ResetFlowState();
        DestroySharedDecodeSurfaces();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }

    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(SortieRoadTest, AnArmyOrganisedByClicksMarchesAndTakesItsTargetThroughTheArrivals)
{
    ASSERT_EQ(GetCity(5)->GetForceIndex(), -1) << "the ownerless neighbour of city 1";
    ASSERT_EQ(RunMonthTurns(0, 0), 1);
    ASSERT_EQ(s_seen.turns, 1);
    ASSERT_NE(s_seen.army, -1) << "the dialog confirmed an order";
    EXPECT_EQ(s_seen.armyTarget, 5);
    EXPECT_EQ(s_seen.targetOwnerWhileMarching, -1) << "not taken while the turn runs";
    const int sent = s_seen.cityTroopsBefore - s_seen.cityTroopsAfter;
    EXPECT_GT(sent, 0);
    EXPECT_LE(sent, 49'000) << "the least troops stay home";

    EXPECT_EQ(GetCity(5)->GetForceIndex(), fixture::kPlayerForce) << "the army arrived when the turn ended";
    EXPECT_TRUE(GetGunzei(s_seen.army)->IsFree()) << "and went into the city";
    EXPECT_GT(GetCity(5)->GetTroops(), 0);
}

// The main screen's sortie from city 1 with two targets (3, then 5), the pick scripted by
// choices; the dialogs run by the clicks queued before. The target of the army sent, or -1.
int RunPickedSortie(std::vector<int> choices)
{
    AddSecondTarget();
    int targets[kCityCount] = {};
    EXPECT_EQ(CollectSortieTargets(1, targets), 2);
    EXPECT_EQ(targets[0], 3);
    EXPECT_EQ(targets[1], 5);
    s_pick = PickScript();
    s_pick.choices = std::move(choices);
    RunShutsujin(nullptr, 1, nullptr);

    EXPECT_EQ(s_pick.offered, (std::vector<int>{3, 5}));
    EXPECT_EQ(s_pick.subject, GetCity(1)) << "the map marks the source city";
    EXPECT_EQ(s_pick.topDialog, 4);
    EXPECT_NE(GetTopDialogId(), 4) << "the pick's dialog id is withdrawn";
    EXPECT_EQ(GetSelectionContext().contextObject, nullptr);
    int target = -1;
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        if (army != nullptr && !army->IsFree()) {
            EXPECT_EQ(target, -1) << "one army only";
            target = army->GetTargetCityIndex();
        }
    }
    return target;
}

// "自動編制" and OK in the dialog.
void QueueOrganiseAndOk()
{
    FieldPoint organise, ok;
    FindButtons(&organise, &ok);
    ClickStep(organise.x, organise.y);
    ClickStep(ok.x, ok.y);
}

TEST_F(SortieRoadTest, TheArmyMarchesOnTheCityPickedNotOnTheFirstTarget)
{
    QueueOrganiseAndOk();
    const int before = GetCity(1)->GetTroops();
    EXPECT_EQ(RunPickedSortie({1}), 5);
    EXPECT_EQ(s_pick.calls, 1);
    EXPECT_LT(GetCity(1)->GetTroops(), before);
}

TEST_F(SortieRoadTest, LeavingTheTargetPickOrdersNothing)
{
    const int before = GetCity(1)->GetTroops();
    EXPECT_EQ(RunPickedSortie({-1}), -1);
    EXPECT_EQ(s_pick.calls, 1);
    EXPECT_EQ(GetCity(1)->GetTroops(), before);
}

TEST_F(SortieRoadTest, CancellingTheDialogGoesBackToTheTargetPick)
{
    RightClickStep();
    QueueOrganiseAndOk();
    // City 5 again: city 3 has a force, and the question of a reinforcement would wait for an answer.
    EXPECT_EQ(RunPickedSortie({1, 1}), 5);
    EXPECT_EQ(s_pick.calls, 2);
}

// The dialog's content origin on the screen.
FieldPoint DialogOrigin()
{
    CShutsujinCmdDialog probe;
    LayOutSortieProbe(probe);
    return FieldPoint{probe.m_areaRect.x + probe.m_dialogRect.x, probe.m_areaRect.y + probe.m_dialogRect.y};
}

// Clicks on the dialog's controls at content positions, then typed numbers, one step at a time.
class DialogScript {
public:
    DialogScript& Click(int x, int y)
    {
        const FieldPoint o = DialogOrigin();
        ClickStep(o.x + x, o.y + y);
        return *this;
    }
    // The text button n (0 "自動編制" .. 5) and the narrow button of a kind's panel row.
    DialogScript& TextButton(int n) { return Click(64 + 150 * n + 70, 140 + 18); }
    DialogScript& NarrowButton(int row) { return Click(64 + (row % 4) * 240 + 236 - 32, 64 + (row / 4) * 36 + 18); }
    DialogScript& Reserve() { return Click(64 + 96, 450 + 18); }
    DialogScript& Type(const char* digits)
    {
        std::vector<DialogInput> keys;
        for (const char* p = digits; *p != 0; ++p) {
            keys.push_back({1, 0, 0, uint32_t(*p)});
            keys.push_back({0, 0, 0, uint32_t(*p)});
        }
        keys.push_back({1, 0, 0, VK_RETURN});
        keys.push_back({0, 0, 0, VK_RETURN});
        s_steps.push_back(keys);
        return *this;
    }
    void Ok()
    {
        FieldPoint organise, ok;
        FindButtons(&organise, &ok);
        ClickStep(ok.x, ok.y);
    }
};

// An attack order from city 1 on target, run through the dialog; the army issued, or none.
CGunzei* RunAttackDialog(int target)
{
    SortieOrder order;
    InitSortieOrder(&order);
    order.sourceCity = 1;
    order.targetCity = target;
    order.kind = kSortieAttack;
    if (RunShutsujinDialog(&order, nullptr, nullptr, 0, 4) != 1) {
        return nullptr;
    }
    return IssueShutsujin(&order, nullptr);
}

TEST_F(SortieRoadTest, TheTargetPickNarratesTheCitiesAnArmyAlreadyMarchesOn)
{
    AddSecondTarget();
    CGunzei* marching = GetGunzei(0);
    marching->SetCommander(0);
    marching->SetDistrict(0);
    marching->SetTargetCity(3);
    int targeted[kCityCount] = {};
    ASSERT_EQ(CollectTargetedCities(1, targeted), 1);
    EXPECT_EQ(targeted[0], 3);

    s_pick.choices = {-1};
    RunShutsujin(nullptr, 1, nullptr);
    ASSERT_EQ(s_pick.calls, 1);
    EXPECT_EQ(s_pick.offered, (std::vector<int>{5})) << "a city already marched on is no target";
    EXPECT_TRUE(s_pick.narrated[3]) << "but the map says why";
    EXPECT_FALSE(s_pick.narrated[5]);
    EXPECT_FALSE(s_pick.narrated[0]);
    EXPECT_EQ(GetCityPickNarration(3), nullptr) << "the narration lasts the pick only";
}

TEST_F(SortieRoadTest, TheReinforcementPickOffersTheCitiesThatCanSendAndTheArmyTakesTheChoice)
{
    AddSecondTarget(); // force 1's city 3, next to the player's city 2
    s_pick.choices = {2};
    DialogScript().NarrowButton(2).TextButton(0).Reserve().Type("1000").Ok();
    CGunzei* army = RunAttackDialog(3);
    ASSERT_EQ(s_pick.calls, 1) << "the reinforcement pick ran once";
    ASSERT_EQ(s_pick.offered.size(), size_t(kCityCount)) << "every city is an item";
    EXPECT_EQ(s_pick.enabled[2], 1) << "the player's city beside the target";
    EXPECT_EQ(s_pick.enabled[4], 0) << "a hostile neighbour of the target";
    EXPECT_EQ(s_pick.enabled[0], 0) << "not beside the target";
    EXPECT_EQ(s_pick.subject, GetCity(3));
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->GetCityField(), 2) << "the reinforcement city goes with the army";
    EXPECT_EQ(army->GetReserveSoldiers(), 1000);
}

TEST_F(SortieRoadTest, ACityThatCannotSendIsRefusedWithItsReason)
{
    AddSecondTarget();
    GetCity(2)->SetTroops(0); // too few troops to send
    CShutsujinCmdDialog dialog;
    SortieOrder order;
    InitSortieOrder(&order);
    order.sourceCity = 1;
    order.targetCity = 3;
    order.kind = kSortieAttack;
    dialog.SetOrder(order);
    dialog.LookUpOrder();
    int32_t enabled[kCityCount];
    int32_t reasons[kCityCount];
    EXPECT_EQ(dialog.CollectReinforcementChoices(enabled, reasons), 0);
    EXPECT_EQ(enabled[2], 0);
    EXPECT_EQ(reasons[2], 4) << "troops short";
    EXPECT_EQ(reasons[4], -1) << "not listed: no reason shown";

    // Through the pick: the refused city narrates, a confirmed refused city is not taken.
    s_pick.choices = {2};
    dialog.PickReinforcementCity();
    ASSERT_EQ(s_pick.calls, 1);
    EXPECT_TRUE(s_pick.narrated[2]);
    EXPECT_FALSE(s_pick.narrated[4]);
    EXPECT_EQ(dialog.m_order.reinforcementCity, -1);
}

// A click on the dialog where no control stands (its frame beside the plates, the panel between
// the rows) picks nothing: the dialog's own view id is the reinforcement pick's button id, and such
// a click opened that pick even while its button stood disabled (no reinforcement city: target 5),
// or beside an enabled one (target 3).
TEST_F(SortieRoadTest, AClickBesideTheControlsOpensNoReinforcementPick)
{
    CShutsujinCmdDialog probe;
    LayOutSortieProbe(probe);
    const Rect area = probe.m_areaRect;
    const Rect lower = GetBannerRectBelow(probe.m_dialogRect, 0);
    const FieldPoint o = DialogOrigin();
    AddSecondTarget();
    for (const int target : {5, 3}) {
        s_pick = PickScript();
        ClickStep(area.x + lower.x + lower.w + 80, area.y + lower.y + lower.h / 2); // beside the OK plate
        ClickStep(area.x + lower.x - 80, area.y + lower.y + lower.h / 2);
        ClickStep(o.x + 480, o.y + 120); // the panel between the rows
        DialogScript().TextButton(0).Reserve().Type("1000").Ok();
        if (target == 3) {
            GetClickingPlayer().answers = {true}; // go without the help a city could send
        }
        CGunzei* army = RunAttackDialog(target);
        EXPECT_EQ(s_pick.calls, 0) << "target " << target;
        ASSERT_NE(army, nullptr) << "target " << target;
        EXPECT_EQ(army->GetCityField(), -1) << "no reinforcement city";
        army->Disband();
    }
}

// City 1's officers 2 and 3 and what each can command.
int Command(int person)
{
    return GetPerson(person)->GetMaxCommandTroops();
}

TEST_F(SortieRoadTest, OfficersAtOnceSeatsTheChosenAndDealsThemTheirCommand)
{
    s_pick.selectAll = true;
    DialogScript().TextButton(1).Reserve().Type("2000").Ok();
    CGunzei* army = RunAttackDialog(5);
    ASSERT_EQ(s_pick.calls, 1);
    ASSERT_EQ(s_pick.offered.size(), 2u);
    EXPECT_GE(Command(s_pick.offered[0]), Command(s_pick.offered[1])) << "the larger command first";
    EXPECT_EQ(s_pick.maximum, 6) << "min(slots, troops / 1000)";
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->CountButai(), 2);
    const int total = army->GetTotalTroops();
    EXPECT_EQ(total, Command(2) + Command(3) + 2000) << "each his whole command, and the reserve";
}

// Shown again after the officers' pick, the attack's dialog keeps the defence's "取消" hidden.
TEST_F(SortieRoadTest, AfterThePickOnlyTheKindsOwnCancelStands)
{
    static int s_framesAfterPick = 0, s_shownTwice = 0;
    s_framesAfterPick = s_shownTwice = 0;
    // Every frame presented while the dialog stands again after the pick.
    s_frameCheck = [] {
        CQorvuDisplayManager* display = GetDisplayManager();
        CView* front = display->GetInputRoot() != nullptr ? display->GetInputRoot() : display->GetActiveWindow();
        auto* d = dynamic_cast<CShutsujinCmdDialog*>(front);
        if (d == nullptr || s_pick.calls == 0 || d->m_textButtons[4] == nullptr || d->m_textButtons[5] == nullptr) {
            return;
        }
        ++s_framesAfterPick;
        s_shownTwice += d->m_textButtons[5]->IsVisible() ? 1 : 0;
    };
    s_pick.selectAll = true;
    DialogScript().TextButton(1).Reserve().Type("2000").Ok();
    RunAttackDialog(5);
    s_frameCheck = nullptr;
    ASSERT_EQ(s_pick.calls, 1);
    EXPECT_GT(s_framesAfterPick, 0);
    EXPECT_EQ(s_shownTwice, 0) << "the defence's cancel stood beside the attack's";
}

TEST_F(SortieRoadTest, TroopsAtOnceGivesEveryOfficerTheNumberEntered)
{
    s_pick.selectAll = true;
    DialogScript().TextButton(1).TextButton(3).Type("1500").Reserve().Type("1000").Ok();
    CGunzei* army = RunAttackDialog(5);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->CountButai(), 2);
    EXPECT_EQ(army->GetTotalTroops(), 2 * 1500 + 1000);
}

// An ally marches on a city beside the player's: the player is told how many officers may go,
// picks his sending city on the map among those that can send, and organises the help.
TEST_F(SortieRoadTest, ThePlayerPicksTheCityThatHelpsAnAlly)
{
    // Force 1 from city 3 on force 2's city 4, which now borders the player's city 1.
    GetCity(1)->SetAdjacentId(5, 4);
    GetCity(4)->SetAdjacentId(5, 1);
    GetForce(fixture::kForceB)->SetAllianceMonths(fixture::kPlayerForce, 12);
    GetForce(fixture::kPlayerForce)->SetAllianceMonths(fixture::kForceB, 12);
    GetCity(3)->SetTroops(30'000);
    GetDistrict(2)->SetFood(1'000'000);
    SortieOrder attack;
    InitSortieOrder(&attack);
    attack.sourceCity = 3;
    attack.targetCity = 4;
    attack.announce = 0;
    attack.slots[0] = {10, 0, 5000, 0};
    int attacker = -1;
    ASSERT_NE(IssueShutsujin(&attack, &attacker), nullptr);

    DialogScript().TextButton(0).Ok();
    s_pick.choices = {0};
    int help = -1;
    RunAttackReinforcement(4, nullptr, &help, fixture::kForceB, 1, attacker);

    ASSERT_EQ(s_pick.calls, 1);
    EXPECT_EQ(s_pick.offered, (std::vector<int>{1})) << "the player's city beside the target";
    EXPECT_EQ(s_pick.topDialog, 6);
    EXPECT_NE(GetTopDialogId(), 6) << "withdrawn after the pick";
    const CGunzei* army = GetGunzei(help);
    ASSERT_NE(army, nullptr) << "the help was organised in the dialog";
    EXPECT_EQ(army->GetHomeCityIndex(), 1);
    EXPECT_EQ(army->GetTargetCityIndex(), 4);
    EXPECT_EQ(army->GetForceIndex(), fixture::kPlayerForce);
}

TEST_F(SortieRoadTest, ADefenceThatCannotBeOrderedCanStillBeLeft)
{
    // City 5 holds no officer: without a way out the defence dialog would never end.
    SortieOrder order;
    InitSortieOrder(&order);
    order.kind = kSortieDefence;
    order.sourceCity = 5;
    RightClickStep();
    EXPECT_EQ(RunShutsujinDialog(&order, nullptr, nullptr, 0, 5), 0);
}

} // namespace
