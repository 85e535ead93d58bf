// The online war council, and a watched battle run from the council through a duel to the report.
#include "battle/stage/tests/battle_menus_fixture.h"
#include "info/tests/clicking_lists.h"

namespace {

// The service side of an online council: what was sent, polled and reported.
class CouncilService : public IBattleOnline {
public:
    // The council reads this for the other side's user id. Any nonzero value counts as someone
    // being there; 0 makes the council treat the send as failed, even with sendOk at 1.
    uint32_t opponent = 77;
    // Each flag is the bare answer of one call below. Clearing one changes nothing else: a failing
    // send is still recorded and a failing poll still counts.
    int sendOk = 1, pollOk = 1, stands = 1;
    // The notice the send's answer leaves, and the one a poll finds from poll number arrivalPoll on.
    uint8_t onSend[kCouncilNoticeBytes] = {};
    // Left all zero, a notice has its arrived byte clear, so the council goes on waiting even
    // though the call itself answered 1.
    uint8_t onPoll[kCouncilNoticeBytes] = {};
    // Counted from 1, because the poll counter goes up before the comparison. With 2, the first
    // poll leaves the council's notice untouched and the second fills it in. A number far above
    // the polls a test makes means no confirmation comes.
    int arrivalPoll = 1;
    // Kept in call order, with failed sends included, so comparing with a one-element vector
    // proves both the value and that the call came exactly once.
    std::vector<int> sent, reports;
    int polls = 0;

    // Fills in a notice as the opponent's side would leave it. The preset is cut to one byte and
    // the plan is stored in four, lowest byte first: plan 12 becomes 0C 00 00 00, and -1, an
    // opponent without a plan, becomes FF FF FF FF.
    static void Arrived(uint8_t* notice, int plan, int preset)
    {
        notice[kNoticeArrivedAt] = 1;
        notice[kNoticePresetAt] = uint8_t(preset);
        host::WriteLE32(notice + kNoticePlanAt, uint32_t(plan));
    }
    uint32_t GetOpponentUserId() override { return opponent; }
    int SendCouncilChoice(int plan, uint8_t* notice) override
    {
        sent.push_back(plan);
        // The whole notice is overwritten, whatever sendOk says, so the caller must hand in at
        // least kCouncilNoticeBytes. An arrived notice set in onSend lets the council finish on
        // the send, with no poll at all.
        std::memcpy(notice, onSend, kCouncilNoticeBytes);
        return sendOk;
    }
    int PollCouncilConfirm(uint8_t* notice) override
    {
        ++polls;
        if (polls >= arrivalPoll) {
            std::memcpy(notice, onPoll, kCouncilNoticeBytes);
        }
        return pollOk;
    }
    int IsMatchStanding() override { return stands; }
    int ReportDisconnect(int reason) override
    {
        reports.push_back(reason);
        return 1;
    }
};

// The steps are lambdas passed as plain function pointers, so they can't capture the fixture. They
// reach its service through this pointer, which is valid only between SetUp and TearDown.
CouncilService* s_service = nullptr;
// The steps of the council now running. Run sets this just before it opens the council, and the
// script installed in SetUp reads it at the moment of the call, so one installation serves several
// runs in a test.
void (*s_onlineSteps)(CCouncilSceneManager&) = nullptr;
uint8_t s_matchRecord[288] = {};

class OnlineCouncilTest : public BattleMenusTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function. Without the check
        // below, this one would carry on and write to tables that may not be there.
        BattleMenusTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Plans 0-19 exist; 3 is held back from battles.
        ASSERT_TRUE(GetHisakuTable()->SetCount(20));
        for (int p = 0; p < 20; ++p) {
            const CRecordView r(GetHisakuTable()->RecordBytes(p));
            r.SetWord(1, 1);
            // Only plan 3 gets the bit set. It also stands first in the user's list, so the tests
            // can tell "the first plan held" from "the first plan offered".
            r.SetBits(22, 8, 1, p == 3 ? 1 : 0);
        }
        LoadUserPlans({3, 11, 13, 15}, 15);
        for (int param : {404, 405}) {
            // The order matters: TearDown restores 404 from index 0 and 405 from index 1.
            m_saved.push_back(GetAdjustParamTable()->GetAdjustParam(param)->GetValue());
        }
        // Parameter 404 is the time to choose, in seconds. With 30 the countdown reads 29 or 30
        // when the council opens; the test of the unattended council lowers it to 2.
        GetAdjustParamTable()->GetAdjustParam(404)->SetValue(30);
        GetAdjustParamTable()->GetAdjustParam(405)->SetValue(10);
        State().mode = kBattleModeOnline1;
        // The council's waits count on the virtual clock: let it run.
        host::headless::SetIdleClockStep(100);
        s_service = &m_service;
        // The installed pointer refers to a member of the fixture, so TearDown must take it out
        // before the fixture is destroyed. Each test gets a new fixture object, and with it a
        // service with default answers and empty records.
        InstallBattleOnline(&m_service);
        SetWarCouncilScript([](CCouncilSceneManager& c) { s_onlineSteps(c); });
    }
    void TearDown() override
    {
        SetWarCouncilScript(nullptr);
        InstallBattleOnline(nullptr);
        host::headless::SetIdleClockStep(1);
        s_service = nullptr;
        GetAdjustParamTable()->GetAdjustParam(404)->SetValue(m_saved[0]);
        GetAdjustParamTable()->GetAdjustParam(405)->SetValue(m_saved[1]);
        // An empty list with preset 0, so the plans of one test don't show up in the next.
        LoadUserPlans({}, 0);
        BattleMenusTest::TearDown();
    }
    static void LoadUserPlans(const std::vector<int>& plans, uint32_t preset)
    {
        // Each plan takes eight bytes, with its number in the first two, low byte first, and the
        // rest zero. {3, 11, 13, 15} puts 15 at offset 24. The spare eight bytes at the end are
        // not counted in the size passed to Load; they keep the buffer non-empty when there are no
        // plans.
        std::vector<uint8_t> list(8 * plans.size() + 8, 0);
        for (size_t i = 0; i < plans.size(); ++i) {
            host::WriteLE16(list.data() + 8 * i, uint16_t(plans[i]));
        }
        GetNetUserHisakuTable()->Load(list.data(), int(plans.size()), preset);
    }
    // Opens the council with these steps and hands back its result: 1 when the battle goes ahead,
    // 0 when it is called off. plans[0] takes the player's plan and plans[1] the opponent's; what
    // the caller puts in them beforehand shows whether the council wrote to them.
    int Run(void (*steps)(CCouncilSceneManager&), int32_t plans[2], int32_t* preset)
    {
        s_onlineSteps = steps;
        return RunWarCouncil(m_scene, plans, s_matchRecord, preset);
    }

    CouncilService m_service;
    std::vector<int> m_saved;
};

} // namespace

namespace {

// The player at the online plan list: he sees whether the council shows beneath it and picks the
// last row.
const CCouncilSceneManager* s_pickedOver = nullptr;
// Starts out true, the failing value, so the test can't pass if the list never opened.
bool s_councilShownUnderPlanList = true;
// Holds the address of the picked row. It is only compared with the address of the plan's record,
// never read through, and null means no row was picked.
const void* s_pickedPlan = nullptr;
// Answers the list while it is open, the one moment when the council's look beneath it can be
// observed. The findings go into the statics above, for the step to check once the click returns.
// An empty list is left without a pick.
PickAnswer PickTheLastPlan(const ShownPick& shown)
{
    // Any one of the three still showing counts as the council being visible, since the plates and
    // the countdown mark are sprites with a visibility of their own.
    s_councilShownUnderPlanList = s_pickedOver->IsVisible() ||
                                  s_pickedOver->PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible() ||
                                  s_pickedOver->CountdownMark(s_pickedOver->CountdownMarker()).IsVisible();
    s_pickedPlan = shown.objects.empty() ? nullptr : shown.objects.back();
    return shown.objects.empty() ? Leave() : Mark({shown.objects.back()});
}

} // namespace

// The online plan list stands over the council stood aside (its translucent plates would show
// the council's banner through them; the list covers the countdown anyway), and its pick is the plan.
TEST_F(OnlineCouncilTest, ThePlanListStandsOverTheCouncilSteppedAsideAndItsPickIsThePlan)
{
    // Must be taken before the clicking lists replace the presenter, so that it can be put back at
    // the end.
    ISelectionPresenter& kept = GetSelectionPresenter();
    InstallClickingLists().script = &PickTheLastPlan;
    // The opponent's confirmation comes with the answer to the send, so EndOk finishes the council
    // at once and no timer has to be fired.
    CouncilService::Arrived(m_service.onSend, 12, 1);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(Run(
                  [](CCouncilSceneManager& c) {
                      // Has to be set before the click: the list opens, is answered and closes
                      // inside OnEvent, and the picker reads this pointer while that happens.
                      s_pickedOver = &c;
                      s_councilShownUnderPlanList = true;
                      s_pickedPlan = nullptr;
                      ViewEvent e;
                      e.code = kEventClick;
                      e.id = c.Button(CCouncilSceneManager::kPlanButton)->m_id;
                      c.OnEvent(e);
                      EXPECT_FALSE(s_councilShownUnderPlanList);
                      EXPECT_TRUE(c.IsVisible()) << "back when the list closes";
                      EXPECT_TRUE(c.PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible());
                      // A failed ASSERT leaves only this lambda, not the test around it. EndOk is
                      // then never reached, and the checks after Run still execute.
                      ASSERT_NE(s_pickedPlan, nullptr);
                      ASSERT_GE(c.GetPlan(), 0);
                      EXPECT_EQ(s_pickedPlan, GetHisakuTable()->GetHisaku(c.GetPlan())) << "the pick is the plan";
                      c.EndOk();
                  },
                  plans, &preset),
              1);
    EXPECT_EQ(m_service.sent, std::vector<int>{plans[0]}) << "the picked plan was sent";
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
    // Goes back last, so it is the presenter left in place whatever the resets before it did.
    SetSelectionPresenter(&kept);
}

TEST_F(OnlineCouncilTest, TheChoiceGoesToTheServiceAndTheOpponentsSideTakesThePlanHeSent)
{
    CouncilService::Arrived(m_service.onSend, 12, 1);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(
        Run(
            [](CCouncilSceneManager& c) {
                EXPECT_EQ(c.IsOnline(), 1);
                EXPECT_EQ(c.GetPlan(), 15) << "the user's preset plan";
                EXPECT_EQ(c.UserPlanCount(), 3) << "a plan held back from battles is not offered";
                EXPECT_EQ(c.Button(CCouncilSceneManager::kUnitsMine), nullptr) << "no unit lists online";
                ASSERT_NE(c.Button(CCouncilSceneManager::kPlanButton), nullptr);
                EXPECT_NE(c.Button(CCouncilSceneManager::kPlanButton)->m_flags & ViewFlags::kEnabled, 0u);
                EXPECT_EQ(c.m_buttons[CQorvuDialog::kButtonSecond], nullptr) << "no way out but OK";
                // A range, not one value, because the clock may already have moved on since the
                // council opened.
                EXPECT_GE(c.CountdownSeconds(), 29);
                EXPECT_LE(c.CountdownSeconds(), 30);
                // Of the eleven tenth-second marks, the one of the time left is lit.
                c.Animate(0.0f);
                int lit = 0;
                // The count proves that exactly one mark is lit; which one it is gets checked
                // separately, since the clock can move between the two.
                for (int k = 0; k < 11; ++k) {
                    lit += c.CountdownMark(k).IsVisible() ? 1 : 0;
                }
                EXPECT_EQ(lit, 1);
                // The marks count down: as the clock runs on the one lit may be the next higher
                // (or 0 just before the second turned over to 10).
                const int now = c.CountdownMarker();
                // If the marker says 4, mark 4 or 5 may be lit; if it says 10, mark 10 or 0.
                EXPECT_TRUE(c.CountdownMark(now).IsVisible() || c.CountdownMark(now == 10 ? 0 : now + 1).IsVisible())
                    << "the time left's mark";
                EXPECT_TRUE(c.TerrainText().IsVisible());
                EXPECT_TRUE(c.PlanText().IsVisible());
                // Online: the countdown's plate, no army tabs.
                ExpectCouncilPlates(c, true, false);
                c.EndOk();
            },
            plans, &preset),
        1);
    EXPECT_EQ(m_service.sent, std::vector<int>{15});
    EXPECT_EQ(plans[0], 15);
    EXPECT_EQ(plans[1], 12) << "the opponent's plan, as he sent it";
    EXPECT_EQ(preset, 1);
    EXPECT_TRUE(m_service.reports.empty());

    // No preset plan: the first the user holds that a battle offers; an opponent without a plan
    // leaves his side's plan as it was.
    LoadUserPlans({3, 11, 13}, 0xFFFFFFFFu);
    // The notice still counts as arrived, so the council ends normally; only the plan in it is -1.
    CouncilService::Arrived(m_service.onSend, -1, 0);
    // The service is shared by both runs of this test, so the 15 sent in the first one has to go
    // before the second is checked.
    m_service.sent.clear();
    // The 6 is a marker: were the opponent's -1 copied over, it would be gone.
    int32_t second[2] = {-1, 6};
    ASSERT_EQ(Run([](CCouncilSceneManager& c) { c.EndOk(); }, second, &preset), 1);
    // Plan 3 is first in the list but held back, so 11 is the first one on offer.
    EXPECT_EQ(m_service.sent, std::vector<int>{11});
    EXPECT_EQ(second[0], 11);
    EXPECT_EQ(second[1], 6);
    // The variable still held 1 from the first run, so 0 shows that the preset is taken from the
    // notice even when no plan comes with it.
    EXPECT_EQ(preset, 0);
}

TEST_F(OnlineCouncilTest, TheCouncilPollsUntilTheOpponentConfirmsAndAnUnansweredChoiceIsSentAtTheTimeOut)
{
    // The player never confirms: the choice time-out sends his plan as it stands, and the waiting
    // time-out is armed; the opponent's confirmation arrives on the second poll.
    CouncilService::Arrived(m_service.onPoll, 13, 0);
    m_service.arrivalPoll = 2;
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(Run(
                  [](CCouncilSceneManager& c) {
                      // The timers are fired by hand in this test, which fixes the order of events
                      // without running any frames.
                      c.OnTimer(CCouncilSceneManager::kChoiceTimer, 1);
                      EXPECT_EQ(s_service->sent, std::vector<int>{15});
                      EXPECT_EQ(c.IsChoiceSent(), 1);
                      CQorvuDisplayManager* d = GetDisplayManager();
                      EXPECT_NE(d->FindViewTimer(&c, CCouncilSceneManager::kWaitTimer), nullptr);
                      EXPECT_NE(d->FindViewTimer(&c, CCouncilSceneManager::kPollTimer), nullptr);
                      // OK is disabled as soon as the choice is out, so the player can't confirm
                      // again while waiting.
                      EXPECT_EQ(c.m_buttons[CQorvuDialog::kButtonFirst]->m_flags & ViewFlags::kEnabled, 0u);
                      EXPECT_TRUE(GetMessageWindow()->IsMessageOpen()) << "the waiting message";
                      // The council darkens beneath the message, not beneath itself.
                      ASSERT_NE(GetTopScreen(), nullptr);
                      // A reference, not a copy: the later checks through it see the effect as it
                      // is at that moment, up to its closing.
                      const CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(1);
                      EXPECT_EQ(c.IsWaitingLookShown(), 1);
                      EXPECT_EQ(dim.m_nesting, 1);
                      EXPECT_EQ(dim.m_kind, 0);
                      EXPECT_GT(dim.m_targetLevel, 0);
                      EXPECT_GT(dim.m_priority, c.m_setup.priority + 4) << "above the council's buttons";
                      EXPECT_LT(dim.m_priority, CMesWin::kPriority) << "below the message";
                      // First poll: the counter reaches 1, below arrivalPoll, so the notice stays
                      // empty. The council must keep its result at 0 and set the timer again, or
                      // it would never ask a second time.
                      c.OnTimer(CCouncilSceneManager::kPollTimer, 1);
                      EXPECT_EQ(c.m_dialogResult, 0) << "nothing arrived yet";
                      EXPECT_NE(d->FindViewTimer(&c, CCouncilSceneManager::kPollTimer), nullptr) << "re-armed";
                      // Confirming during the wait must change nothing: a second send would give
                      // the opponent two choices, and a second opening of the effect would leave
                      // it nested after one close.
                      c.EndOk();
                      EXPECT_EQ(s_service->sent.size(), 1u) << "never sent twice";
                      EXPECT_EQ(dim.m_nesting, 1) << "one wait, one effect";
                      // Second poll: the counter reaches 2 and the notice with plan 13 is copied,
                      // which ends the dialog with 1 and takes down the waiting timer.
                      c.OnTimer(CCouncilSceneManager::kPollTimer, 1);
                      EXPECT_EQ(c.m_dialogResult, 1);
                      EXPECT_EQ(d->FindViewTimer(&c, CCouncilSceneManager::kWaitTimer), nullptr);
                      EXPECT_EQ(c.IsWaitingLookShown(), 0);
                      EXPECT_EQ(dim.m_nesting, 0) << "the effect closes with the wait";
                      EXPECT_EQ(dim.m_targetLevel, 0);
                      EXPECT_EQ(dim.m_duration, 500u);
                  },
                  plans, &preset),
              1);
    EXPECT_EQ(plans[0], 15);
    EXPECT_EQ(plans[1], 13);
    EXPECT_FALSE(GetMessageWindow()->IsMessageOpen());
}

TEST_F(OnlineCouncilTest, ABrokenExchangeCallsTheBattleOffAndReportsTheOpponent)
{
    // One way for the exchange to break: the steps that provoke it, the service's answers, and the
    // state the council must end in. A failure at the send, a missing opponent included, gives
    // kSendFailed; one after the choice went out gives kPeerGone.
    struct Case {
        const char* what;
        void (*steps)(CCouncilSceneManager&);
        int send, poll;
        uint32_t opponent;
        int state;
    };
    const Case cases[] = {
        {"the send fails", [](CCouncilSceneManager& c) { c.EndOk(); }, 0, 1, 77, CCouncilSceneManager::kSendFailed},
        {"no opponent", [](CCouncilSceneManager& c) { c.EndOk(); }, 1, 1, 0, CCouncilSceneManager::kSendFailed},
        {"the poll fails",
         [](CCouncilSceneManager& c) {
             c.EndOk();
             c.OnTimer(CCouncilSceneManager::kPollTimer, 1);
         },
         1, 0, 77, CCouncilSceneManager::kPeerGone},
        {"no answer in time",
         [](CCouncilSceneManager& c) {
             c.EndOk();
             // Fires the waiting time-out directly. It must also stop the polling, or a late poll
             // could reach a council that has already given up.
             c.OnTimer(CCouncilSceneManager::kWaitTimer, 1);
             EXPECT_EQ(GetDisplayManager()->FindViewTimer(&c, CCouncilSceneManager::kPollTimer), nullptr);
         },
         1, 1, 77, CCouncilSceneManager::kPeerGone},
    };
    for (const Case& k : cases) {
        m_service.sendOk = k.send;
        m_service.pollOk = k.poll;
        m_service.opponent = k.opponent;
        m_service.reports.clear();
        // Out of reach for these steps, so no confirmation can arrive and only the failure under
        // test ends the council.
        m_service.arrivalPoll = 1000;
        int32_t plans[2] = {-1, -1};
        int32_t preset = 0;
        // Static, so that the lambda below can use it without a capture. It is set back to -1 on
        // every round, because a static's initial value is applied only once.
        static int s_state;
        s_state = -1;
        static void (*s_steps)(CCouncilSceneManager&);
        s_steps = k.steps;
        EXPECT_EQ(Run(
                      [](CCouncilSceneManager& c) {
                          s_steps(c);
                          s_state = c.GetOnlineState();
                          EXPECT_EQ(c.IsWaitingLookShown(), 0) << "a broken wait closes its screen effect";
                          EXPECT_EQ(GetTopScreen()->GetScreenEffect(1).m_nesting, 0);
                      },
                      plans, &preset),
                  0)
            << k.what;
        EXPECT_EQ(s_state, k.state) << k.what;
        // Every kind of break is reported exactly once and for the same reason; the state alone
        // tells them apart.
        EXPECT_EQ(m_service.reports, std::vector<int>{kDisconnectNoAnswer}) << k.what;
        // A battle called off must not hand out a plan, even when the choice had already been
        // sent.
        EXPECT_EQ(plans[0], -1) << k.what;
        ResetModalLoops();
    }
}

TEST_F(OnlineCouncilTest, ACouncilLeftAloneConfirmsByItselfOnceTheChoiceTimeRunsOut)
{
    // The real modal loop: its timers and countdown run with the frames.
    SetWarCouncilScript(nullptr);
    // TearDown puts the original back from m_saved, so nothing needs restoring here.
    GetAdjustParamTable()->GetAdjustParam(404)->SetValue(2);
    CouncilService::Arrived(m_service.onPoll, 16, 0);
    m_service.arrivalPoll = 2;
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    // Read before the council opens. This is the virtual clock, which SetUp lets run by 100 per
    // idle step, so the two seconds needn't pass in real time. The unsigned difference stays right
    // even if the clock wraps.
    const uint32_t start = host::TimeGetTime();
    EXPECT_EQ(RunWarCouncil(m_scene, plans, s_matchRecord, &preset), 1);
    EXPECT_GE(host::TimeGetTime() - start, 2000u) << "not before the choice time ran out";
    EXPECT_EQ(m_service.sent, std::vector<int>{15});
    // Exactly two: the council asks again after the empty first poll and stops once the second
    // brings the confirmation.
    EXPECT_EQ(m_service.polls, 2);
    EXPECT_EQ(plans[0], 15);
    EXPECT_EQ(plans[1], 16);
}

namespace {

// A peer that takes the start token and never answers.
class SilentPeer : public CouncilService {
public:
    // Claims that every byte went out, so the sending side sees no error and the start can fail
    // only by waiting in vain.
    int NetSend(const uint8_t*, int size) override { return size; }
    // Nothing received, however often it is asked.
    int NetReceive(uint8_t*, int) override { return 0; }
};

// The screen as the message of the start that never came stands over it.
struct FadeUnderMessage {
    bool shown = false;
    // -1 marks a level that was never recorded, as distinct from a real level of 0.
    int32_t level = -1, target = -1;
};
FadeUnderMessage s_fadeUnder6124;

// Copies the fade's values at the moment message 6124 goes up. By the time RunBattle returns the
// fade has been lifted again, so they can't be read afterwards. Other messages pass unrecorded.
void NoteTheFadeUnderTheMessage(int messageId)
{
    if (messageId == 6124) {
        const CQorvuScreenEffect& fade = GetTopScreen()->GetScreenEffect(0);
        s_fadeUnder6124 = {true, fade.m_level, fade.m_targetLevel};
    }
}

int EndTheMatch(int)
{
    return 1;
}

} // namespace

// The peer's start token never comes: the screen fades out before the message says so, and the
// battle hands back a lit screen to the online scenes (nothing of theirs lifts this fade).
TEST_F(OnlineCouncilTest, AStartThatTimesOutFadesUnderItsMessageAndHandsBackALitScreen)
{
    SilentPeer peer;
    // Takes the place of the fixture's service for this battle only. The peer lives on this test's
    // stack, so it has to be uninstalled before the test returns.
    InstallBattleOnline(&peer);
    // Parameter 406 is not among those the fixture saves, so this test keeps and restores it
    // itself.
    const int32_t wait = GetAdjustParamTable()->GetAdjustParam(406)->GetValue();
    GetAdjustParamTable()->GetAdjustParam(406)->SetValue(1);
    static constexpr BrokenMatchUi kNoting{&NoteTheFadeUnderTheMessage, &EndTheMatch};
    SetBrokenMatchUi(&kNoting);
    s_fadeUnder6124 = {};
    m_setup.SetMode(kBattleModeOnline1);
    const int ok = RunBattle(&m_setup, 0, -1, 0, 0, 0, s_matchRecord, &m_heaps.heaps);
    // Everything replaced is restored before the first check, because the ASSERT below would
    // return from the test and skip any cleanup after it.
    SetBrokenMatchUi(nullptr);
    InstallBattleOnline(&m_service);
    GetAdjustParamTable()->GetAdjustParam(406)->SetValue(wait);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(peer.reports, std::vector<int>{kDisconnectNoAnswer});
    ASSERT_TRUE(s_fadeUnder6124.shown);
    EXPECT_EQ(s_fadeUnder6124.target, 255);
    // The level may still be on its way to 255 when the message goes up; above 178 means about
    // seventy percent dark or more.
    EXPECT_GT(s_fadeUnder6124.level, 178) << "mostly dark before the message";
    const CQorvuScreenEffect& fade = GetTopScreen()->GetScreenEffect(0);
    EXPECT_EQ(fade.m_nesting, 0);
    EXPECT_EQ(fade.m_targetLevel, 0);
    // Closing the effect only sets its target to 0; the level follows with the frames, so one
    // frame has to run before it is read.
    FrameStep();
    EXPECT_EQ(fade.m_level, 0) << "lit again on the next frame";
}

TEST_F(OnlineCouncilTest, TheMatchStartIsConfirmedWithTheServiceOrReportedAsBroken)
{
    EXPECT_EQ(ConfirmOnlineMatchStart(), 1);
    EXPECT_TRUE(m_service.reports.empty());
    // The service now says the match no longer stands. The successful call above left no report,
    // so the single one found below comes from this call.
    m_service.stands = 0;
    EXPECT_EQ(ConfirmOnlineMatchStart(), 0);
    EXPECT_EQ(m_service.reports, std::vector<int>{kDisconnectNoAnswer});
}

namespace {

// Index 0 counts officers shown as captured, index 1 those shown as killed.
int s_listsShown[2] = {};

// Stands in for the list window. It adds up the sizes, so a list shown twice would count double
// and be noticed.
void CountList(int killed, const int32_t*, int count)
{
    s_listsShown[killed != 0 ? 1 : 0] += count;
}

int s_reportPasses = 0;

// The captured list first, then OK.
void ReadReport(CAfterBattleDialog& dialog)
{
    ViewEvent e;
    e.code = kEventClick;
    e.id = ++s_reportPasses == 1 ? CAfterBattleDialog::kCapturedId : CAfterBattleDialog::kKilledId;
    dialog.OnEvent(e);
    if (s_reportPasses > 1) {
        EXPECT_EQ(dialog.GetResult(), -1) << "nobody killed: the list stays shut";
        dialog.EndOk();
    }
}

} // namespace

TEST_F(BattleMenusTest, AWatchedBattleRunsFromTheCouncilThroughADuelToTheAfterBattleReport)
{
    // The council: the battle goes ahead.
    s_councilPasses = 0;
    SetWarCouncilScript(&ConfirmCouncil);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    SetWarCouncilScript(nullptr);

    // Two leaders in melee: the challenge order runs the duel and issues its result.
    CUnitFormation* a = FirstUnitOfSide(0);
    CUnitFormation* b = FirstUnitOfSide(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each leader targets the other, which puts the two in the melee that the challenge needs.
    a->target = b;
    b->target = a;
    a->entry.SetBravery(3);
    b->entry.SetBravery(3);
    State().delegation[size_t(a->armyNumber)][3] = 1;
    State().duelGateFlag = 1; // held by the challenge
    // Must be in place before the order is dispatched: the duel is played to its end inside
    // DispatchOrder, and the script makes the player's moves in it.
    SetSingleCombatInputScript(&PlayFirstCard);
    BattleOrder challenge;
    challenge.kind = kOrderDuelChallenge;
    // The order names the units by slot, challenger first.
    challenge.arguments[0] = a->slot;
    challenge.arguments[1] = b->slot;
    DispatchOrder(challenge);
    SetSingleCombatInputScript(nullptr);
    EXPECT_EQ(GetSingleCombatMarker(), 1);
    EXPECT_EQ(State().duelGateFlag, 1);

    // The report after the battle, closed with a right click; the lists it offers hold officers.
    AfterBattleResult r;
    r.armies[0][0] = 0;
    r.armies[1][0] = 1;
    // The result holds only a pointer to this array, so the array must live until the dialog has
    // returned. The count is given separately and must match its length.
    const int32_t captured[] = {10};
    r.captured[2] = captured;
    r.capturedCount[2] = 1;
    // Both counters are static and the report's script depends on its pass number, so they must
    // start from zero here.
    s_listsShown[0] = s_listsShown[1] = 0;
    s_reportPasses = 0;
    SetAfterBattleListShower(&CountList);
    SetAfterBattleDialogScript(&ReadReport);
    ShowAfterBattleDialog(r);
    SetAfterBattleDialogScript(nullptr);
    SetAfterBattleListShower(nullptr);
    EXPECT_EQ(s_reportPasses, 2) << "the report opens again after its list";
    EXPECT_EQ(s_listsShown[0], 1) << "the captured officer";
    EXPECT_EQ(s_listsShown[1], 0);
    ResetModalLoops();
}
