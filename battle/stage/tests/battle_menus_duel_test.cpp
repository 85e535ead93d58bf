// The duel window: the player's play, its controls, the online countdown and a broken online duel.
#include "battle/stage/tests/battle_menus_fixture.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"

namespace {

void ClickControl(CBtlSingleCombatUI& duel, int32_t id)
{
    ViewEvent e;
    e.code = kEventClick;
    e.id = id;
    duel.OnEvent(e);
}

// Me's hand: two cards of type 0 (5 and 3) and one of type 1 (7), the strike alone; the other's:
// a 4 of type 1 and a 6 of type 2.
void DealTestHands(DuelState& d)
{
    d.count[0] = 3;
    d.hand[0][0] = {0, 5};
    d.hand[0][1] = {0, 3};
    d.hand[0][2] = {1, 7};
    d.hand[0][3] = d.hand[0][4] = DuelCard();
    d.special[0][kDuelStrike] = 1;
    d.special[0][kDuelCounter] = 0;
    d.count[1] = 2;
    d.hand[1][0] = {1, 4};
    d.hand[1][1] = {2, 6};
    d.hand[1][2] = d.hand[1][3] = d.hand[1][4] = DuelCard();
}

// The duel of both sides' first units, built in the window as the player meets it (online, the
// computer choosing for him, the stage behind).
[[nodiscard]] ::testing::AssertionResult OpenDuel(CBtlSingleCombatUI& duel, ovgl::IMemoryAllocator* heap,
                                                  int online = 0, int autoMe = 0, int background = 0)
{
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    if (mine == nullptr || theirs == nullptr) {
        return ::testing::AssertionFailure() << "a side without a unit";
    }
    duel.ResetDuel();
    duel.SetupDuel(0, heap, online, autoMe, background, mine, theirs, mine->entry, theirs->entry);
    if (background == 0 && duel.IsBuilt() != 1) { // one fought in the background shows no window
        return ::testing::AssertionFailure() << "the duel window was not built";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(BattleMenusTest, TheDuelWindowBuildsThePlayersPlay)
{
    CBtlSingleCombatUI duel;
    ASSERT_TRUE(OpenDuel(duel, &m_heaps.heaps.third));
    EXPECT_TRUE(AnyPixel(duel.PanelPart(0).GetOwnSurface())) << "me's officer panel is drawn";
    DuelState& d = duel.Duel();
    DealTestHands(d);
    duel.ShowDuelHands();
    EXPECT_EQ(duel.MatchupIcon(0), 0) << "nothing chosen, nothing pointed at: no marks";
    // Me's strike shows while he chooses, not while the computer chooses for him; the other's
    // specials show whenever held.
    d.special[1][kDuelCounter] = 1;
    EXPECT_EQ(duel.SpecialShown(0, kDuelStrike), 1);
    EXPECT_EQ(duel.SpecialShown(0, kDuelCounter), 0);
    d.autoMe = 1;
    EXPECT_EQ(duel.SpecialShown(0, kDuelStrike), 0);
    EXPECT_EQ(duel.SpecialShown(1, kDuelCounter), 1);
    d.autoMe = 0;

    EXPECT_EQ(duel.ControlAt(113 + 60 + 5, 490), CBtlSingleCombatUI::kMyCardId + 1);
    EXPECT_EQ(duel.ControlAt(430, 510), CBtlSingleCombatUI::kConfirmId);
    EXPECT_EQ(duel.ControlAt(113 + 4 * 60 + 5, 490), 0) << "no fifth card in a hand of three";

    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 0);
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 1);
    EXPECT_EQ(duel.BuiltPlay().type, 0);
    EXPECT_EQ(duel.BuiltPlay().ValueSum(), 8);
    EXPECT_EQ(duel.IsConfirmEnabled(), 1);
    // The marks over the opponent's two cards: the play as built (two cards weigh), the card or
    // special under the pointer, the play again once it leaves.
    const auto marks = [&duel] {
        return std::vector<int>{duel.MatchupIcon(0), duel.MatchupIcon(1), duel.MatchupIcon(2)};
    };
    EXPECT_EQ(marks(),
              (std::vector<int>{GetDuelMatchupIcon(0, 1, kDuelEmpty, 1), GetDuelMatchupIcon(0, 2, kDuelEmpty, 1), 0}));
    ViewEvent over;
    over.code = kEventMouseEnter;
    over.id = CBtlSingleCombatUI::kMyCardId + 2;
    duel.OnEvent(over);
    EXPECT_EQ(marks(),
              (std::vector<int>{GetDuelMatchupIcon(1, 1, kDuelEmpty, 1), GetDuelMatchupIcon(1, 2, kDuelEmpty, 1), 0}));
    over.id = CBtlSingleCombatUI::kStrikeId;
    duel.OnEvent(over);
    EXPECT_EQ(duel.MatchupIcon(1), GetDuelMatchupIcon(0, 2, kDuelStrike, 1));
    over.code = kEventMouseLeave;
    duel.OnEvent(over);
    EXPECT_EQ(duel.MatchupIcon(0), GetDuelMatchupIcon(0, 1, kDuelEmpty, 1));
    ClickControl(duel, CBtlSingleCombatUI::kStrikeId);
    EXPECT_EQ(duel.CaptionFactor(), 2);
    // A card of the other type starts a new play; the strike stays chosen.
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 2);
    EXPECT_EQ(duel.BuiltPlay().type, 1);
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 1);
    EXPECT_EQ(duel.BuiltPlay().special, kDuelStrike);
    EXPECT_EQ(duel.IsCardDown(0), 0);
    EXPECT_EQ(duel.IsCardDown(1), 0);
    ClickControl(duel, CBtlSingleCombatUI::kCounterId); // not held: nothing
    EXPECT_EQ(duel.BuiltPlay().special, kDuelStrike);
    ClickControl(duel, CBtlSingleCombatUI::kStrikeId);
    EXPECT_EQ(duel.CaptionFactor(), 1);
    // Taking back the only card leaves nothing to confirm.
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 2);
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 0);
    EXPECT_EQ(duel.BuiltPlay().type, kDuelEmpty);
    EXPECT_EQ(duel.IsConfirmEnabled(), 0);
    ClickControl(duel, CBtlSingleCombatUI::kConfirmId);
    EXPECT_EQ(duel.PollDuelInput(), 0);

    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 0);
    ClickControl(duel, CBtlSingleCombatUI::kConfirmId);
    EXPECT_EQ(duel.PollDuelInput(), 1);
    EXPECT_EQ(d.plays[0][0].ValueSum(), 5);
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 1); // confirmed: no more input
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 1);
    duel.HideDuelInput();
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 0);
    EXPECT_EQ(duel.IsConfirmed(), 0);
    EXPECT_EQ(duel.MatchupIcon(0), 0) << "the marks go with the input";
    // The exchange turns me's hand face down and takes the play cards away at its end; the
    // next bout shows the hand again.
    DuelPlay myPlay;
    myPlay.type = 0;
    myPlay.AddValue(5);
    DuelPlay theirPlay;
    theirPlay.type = 1;
    theirPlay.AddValue(4);
    const int changes[2] = {9, -9};
    // The rules have replaced the cards played by now; the exchange still shows the bout's hands.
    d.hand[1][0] = {2, 9};
    duel.ShowDuelExchange(myPlay, theirPlay, 109, changes);
    EXPECT_EQ(duel.AreMyCardsFaceDown(), 1);
    EXPECT_EQ(duel.ArePlayCardsShown(), 0);
    EXPECT_FALSE(duel.PlayPart(0).IsVisible());
    EXPECT_FALSE(duel.PlayPart(1).IsVisible());
    EXPECT_EQ(duel.ShownCard(1, 0).value, 4);
    duel.ShowDuelHands();
    EXPECT_EQ(duel.AreMyCardsFaceDown(), 0);
    EXPECT_EQ(duel.ShownCard(1, 0).value, 9) << "the next bout shows the new card";
    duel.ReleaseSprite();
    EXPECT_EQ(duel.IsBuilt(), 0);
}

namespace {

// A press and release of the left button at a screen point, with the move before it.
void PressAt(const FieldPoint& p)
{
    CQorvuDisplayManager* d = GetDisplayManager();
    d->HandleInputMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    d->HandleInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    d->HandleInputMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

FieldPoint CentreOf(const CView& v)
{
    const Rect r = v.GetAbsoluteRect();
    return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
}

std::vector<int> PlaceOf(const CField& v)
{
    return {v.m_x, v.m_y, v.m_w, v.m_h};
}

bool IsChildOf(const CView& parent, const CView& child)
{
    for (const CView* c = parent.m_firstChild; c != nullptr; c = c->m_nextSibling) {
        if (c == &child) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(BattleMenusTest, TheDuelsControlsAreButtonsAndBarsThePlayerWorksWithTheMouse)
{
    // The whole window on the screen, where the pointer can reach its foot.
    const int screen[2] = {m_display->GetScreenWidth(), m_display->GetScreenHeight()};
    m_display->SetScreenSize(1280, 720);
    struct ScreenBack {
        CQorvuDisplayManager* display;
        int w, h;
        ~ScreenBack() { display->SetScreenSize(w, h); }
    } const back{m_display, screen[0], screen[1]};
    CBtlSingleCombatUI duel;
    ASSERT_TRUE(OpenDuel(duel, &m_heaps.heaps.third));
    DuelState& d = duel.Duel();
    DealTestHands(d);
    d.special[1][kDuelStrike] = 0;
    d.special[1][kDuelCounter] = 1;
    duel.ShowDuelHands();

    // Each card of both hands is a button of the window at its place, its value as its caption;
    // only me's take the pointer, and empty slots stand hidden.
    const auto caption = [&duel](int panel, int k) { return std::string(duel.CardButton(panel, k).m_caption); };
    for (int k = 0; k < kDuelHandSlots; ++k) {
        const CQorvuStrButton& b = duel.CardButton(0, k);
        EXPECT_TRUE(IsChildOf(duel, b)) << k;
        EXPECT_EQ(b.IsVisible(), k < 3) << k;
        EXPECT_EQ(b.TakesInput(), k < 3) << k;
        EXPECT_EQ(PlaceOf(b), (std::vector<int>{113 + 60 * k, 484, 60, 76})) << k;
        const CQorvuStrButton& o = duel.CardButton(1, k);
        EXPECT_EQ(o.IsVisible(), k < 2) << k;
        EXPECT_FALSE(o.TakesInput()) << "the opponent's cards are never clicked";
        EXPECT_EQ(PlaceOf(o), (std::vector<int>{611 + 60 * k, 484, 60, 76})) << k;
    }
    EXPECT_EQ((std::vector<std::string>{caption(0, 0), caption(0, 1), caption(0, 2), caption(1, 0), caption(1, 1)}),
              (std::vector<std::string>{"5", "3", "7", "4", "6"}));
    EXPECT_TRUE(duel.SpecialButton(0, kDuelStrike).IsVisible());
    EXPECT_TRUE(duel.SpecialButton(0, kDuelStrike).TakesInput());
    EXPECT_FALSE(duel.SpecialButton(0, kDuelCounter).IsVisible()) << "not held";
    EXPECT_TRUE(duel.SpecialButton(1, kDuelCounter).IsVisible());
    EXPECT_FALSE(duel.SpecialButton(1, kDuelCounter).TakesInput());
    EXPECT_FALSE(duel.ConfirmButton().IsVisible()) << "nothing to confirm yet";
    // The balance of the shares over its full backing; offline no countdown.
    using UI = CBtlSingleCombatUI;
    EXPECT_TRUE(duel.Bar(UI::kBalanceBarIndex).IsVisible());
    EXPECT_EQ(duel.Bar(UI::kBalanceBarIndex).m_value, d.share[d.me]);
    EXPECT_EQ(duel.Bar(UI::kBalanceBackIndex).m_value, kDuelShareTotal);
    EXPECT_FALSE(duel.Bar(UI::kCountdownBarIndex).IsVisible());
    for (int k = 0; k < UI::kDuelBars; ++k) {
        EXPECT_EQ(duel.Bar(k).m_bar.m_built, 1) << k;
    }
    // Me's share of 200 fills as much of the 600-pixel bar.
    const GaugeBar& balance = duel.Bar(UI::kBalanceBarIndex).m_bar;
    ASSERT_NE(balance.m_segmentSprites, nullptr);
    EXPECT_EQ(balance.m_segmentSprites[0].m_w, 600 * d.share[d.me] / kDuelShareTotal);
    for (int k = 0; k < kDuelHandSlots; ++k) {
        EXPECT_FALSE(duel.MatchupSprite(k).IsVisible()) << k;
    }
    // The fixed layout's nineteen sprites are parts of their own at their places: the image set's
    // pictures and the plates read from theirs, the panels and play cards drawn by the window. The
    // opening puts the banner up, an exchange the play cards, an online choice the countdown.
    struct Fixed {
        int x, y, w, h;
        bool shown, pictured;
    };
    const Fixed fixed[UI::kFixedSprites] = {
        {0, 0, 1024, 576, true, true},     {272, 92, 480, 72, false, false},  {196, 50, 632, 42, true, true},
        {412, 20, 200, 30, true, true},    {8, 112, 180, 28, true, true},     {476, 272, 72, 72, true, true},
        {0, 452, 1024, 120, true, true},   {836, 112, 180, 28, true, true},   {8, 144, 180, 256, true, false},
        {836, 144, 180, 256, true, false}, {8, 144, 180, 256, true, true},    {836, 144, 180, 256, true, true},
        {380, 250, 90, 116, false, false}, {554, 250, 90, 116, false, false}, {113, 456, 300, 24, true, true},
        {611, 456, 300, 24, true, true},   {5, 440, 108, 24, true, true},     {911, 440, 108, 24, true, true},
        {272, 406, 480, 26, false, true}};
    for (int k = 0; k < UI::kFixedSprites; ++k) {
        const CImageSprite& part = duel.FixedPart(k);
        const Fixed& f = fixed[k];
        if (k == UI::kFixedBanner) {
            continue; // made once the pair's picture is read
        }
        EXPECT_TRUE(IsPartPresent(part)) << k;
        EXPECT_EQ(part.IsVisible(), f.shown) << k;
        EXPECT_EQ(duel.IsFixedPictureRead(k), f.pictured ? 1 : 0) << k;
        EXPECT_EQ(PlaceOf(part), (std::vector<int>{f.x, f.y, f.w, f.h})) << k;
    }
    EXPECT_EQ(&duel.PanelPart(1), &duel.FixedPart(UI::kFixedPanelOther));
    EXPECT_EQ(&duel.CaptionPart(2), &duel.FixedPart(UI::kFixedSpecialCaptionMe));
    EXPECT_EQ(&duel.PlayPart(0), &duel.FixedPart(UI::kFixedPlayMe));
    // A plate's picture is its own: the frame's rim is drawn, its middle open onto the portrait.
    const CQorvuSurface* frame = duel.FixedPart(UI::kFixedPortraitFrameMe).GetOwnSurface();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->Pixels()[2 * frame->Pitch() + 90] >> 24, 0u) << "the rim";
    EXPECT_EQ(frame->Pixels()[128 * frame->Pitch() + 90] >> 24, 0u) << "the open middle";

    // The mouse: the pointer over a card shows its marks over the opponent's cards.
    const FieldPoint third = CentreOf(duel.CardButton(0, 2));
    GetDisplayManager()->HandleInputMessage(WM_MOUSEMOVE, 0, MAKELPARAM(third.x, third.y));
    EXPECT_EQ(duel.MatchupIcon(0), GetDuelMatchupIcon(1, 1, kDuelEmpty, 0));
    EXPECT_TRUE(duel.MatchupSprite(0).IsVisible());
    EXPECT_TRUE(duel.MatchupSprite(1).IsVisible());
    EXPECT_FALSE(duel.MatchupSprite(2).IsVisible()) << "no third card";
    // A click chooses the card: it stands raised and down, and the confirm button comes.
    PressAt(CentreOf(duel.CardButton(0, 0)));
    EXPECT_EQ(duel.IsCardDown(0), 1);
    EXPECT_EQ(duel.CardButton(0, 0).IsDown(), 1);
    EXPECT_EQ(duel.CardButton(0, 0).m_y, 484 - 12);
    EXPECT_EQ(duel.BuiltPlay().ValueSum(), 5);
    EXPECT_TRUE(duel.ConfirmButton().IsVisible());
    EXPECT_TRUE(duel.ConfirmButton().TakesInput());
    // The strike doubles the captions; a card of the other type starts a new play.
    PressAt(CentreOf(duel.SpecialButton(0, kDuelStrike)));
    EXPECT_EQ(duel.BuiltPlay().special, kDuelStrike);
    EXPECT_EQ(duel.SpecialButton(0, kDuelStrike).IsDown(), 1);
    EXPECT_EQ((std::vector<std::string>{caption(0, 0), caption(0, 1), caption(0, 2), caption(1, 0)}),
              (std::vector<std::string>{"10", "6", "14", "4"}));
    PressAt(CentreOf(duel.CardButton(0, 2)));
    EXPECT_EQ(duel.BuiltPlay().type, 1);
    EXPECT_EQ(duel.CardButton(0, 0).IsDown(), 0) << "released with the first type";
    EXPECT_EQ(duel.CardButton(0, 0).m_y, 484);
    EXPECT_EQ(duel.CardButton(0, 2).IsDown(), 1);
    // Confirmed, me's hand and specials take no more input.
    PressAt(CentreOf(duel.ConfirmButton()));
    EXPECT_EQ(duel.IsConfirmed(), 1);
    EXPECT_EQ(duel.PollDuelInput(), 1);
    EXPECT_EQ(d.plays[0][0].ValueSum(), 7);
    EXPECT_EQ(d.plays[0][0].special, kDuelStrike);
    EXPECT_FALSE(duel.CardButton(0, 1).TakesInput());
    EXPECT_FALSE(duel.SpecialButton(0, kDuelStrike).TakesInput());
    PressAt(CentreOf(duel.CardButton(0, 1)));
    EXPECT_EQ(duel.IsCardDown(1), 0);
    duel.HideDuelInput();
    EXPECT_FALSE(duel.ConfirmButton().IsVisible());
    EXPECT_EQ(duel.CardButton(0, 2).IsDown(), 0);
    EXPECT_FALSE(duel.MatchupSprite(0).IsVisible()) << "the marks go with the input";

    // Released, the window leaves no control behind, and none is the pressed one.
    duel.ReleaseSprite();
    EXPECT_FALSE(IsChildOf(duel, duel.CardButton(0, 0)));
    EXPECT_EQ(duel.CardButton(0, 0).m_sprite, nullptr);
    EXPECT_EQ(IsPressedButton(&duel.ConfirmButton()), 0);
    EXPECT_NE(GetDisplayManager()->GetHoverView(), &duel.CardButton(0, 2));
}

// Online the player chooses against time: the countdown runs in its frame while he chooses, and
// when it runs out with nothing chosen the first card of his hand is played.
TEST_F(BattleMenusTest, TheOnlineCountdownRunsInItsFrameAndPlaysTheFirstCardWhenItRunsOut)
{
    CAdjustParam* limit = GetAdjustParamTable()->GetAdjustParam(kParamDuelChoiceMs);
    ASSERT_NE(limit, nullptr);
    const int kept = limit->GetValue();
    limit->SetValue(10000);
    {
        using UI = CBtlSingleCombatUI;
        CBtlSingleCombatUI duel;
        ASSERT_TRUE(OpenDuel(duel, &m_heaps.heaps.third, 1, 0, 0));
        DealTestHands(duel.Duel());
        duel.ShowDuelHands();
        const CImageSprite& frame = duel.FixedPart(UI::kFixedCountdownFrame);
        const CBarWithNumber& bar = duel.Bar(UI::kCountdownBarIndex);
        EXPECT_TRUE(frame.IsVisible());
        EXPECT_TRUE(bar.IsVisible());
        EXPECT_GE(bar.m_x, frame.m_x);
        EXPECT_LE(bar.m_x + bar.m_w, frame.m_x + frame.m_w) << "the bar runs inside its frame";
        EXPECT_GE(bar.m_y, frame.m_y);
        EXPECT_LE(bar.m_y + bar.m_h, frame.m_y + frame.m_h);
        duel.UpdateDuelCountdown(4000);
        EXPECT_EQ(bar.m_value, 6000);
        EXPECT_EQ(duel.PollDuelInput(), 0);
        duel.UpdateDuelCountdown(10000);
        EXPECT_EQ(bar.m_value, 0);
        EXPECT_EQ(duel.PollDuelInput(), 1) << "time is up";
        EXPECT_EQ(duel.BuiltPlay().type, 0);
        EXPECT_EQ(duel.BuiltPlay().ValueSum(), 5) << "the first card of the hand";
        duel.HideDuelInput();
        EXPECT_FALSE(frame.IsVisible()) << "gone with the choice";
        duel.ReleaseSprite();
    }
    limit->SetValue(kept);
}

TEST_F(BattleMenusTest, AWatchedDuelIsFoughtThroughItsWindowAndReportedToTheBattle)
{
    CUnitFormation* pair[2] = {FirstUnitOfSide(0), FirstUnitOfSide(1)};
    ASSERT_NE(pair[0], nullptr);
    ASSERT_NE(pair[1], nullptr);
    State().delegation[size_t(pair[0]->armyNumber)][3] = 1; // the player leads his duels
    s_scriptPasses = 0;
    SetSingleCombatInputScript(&PlayFirstCard);
    State().musicBranchKey = 3; // the field's music before the duel
    int32_t result[4] = {-1, -1, INT32_MAX, 0};
    const int code = LaunchSingleCombat(pair, result);
    SetSingleCombatInputScript(nullptr);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(State().musicBranchKey, 3) << "the duel's music gives way to the field's again";
    EXPECT_GE(s_scriptPasses, 1);
    EXPECT_LE(s_scriptPasses, kDuelBouts);
    EXPECT_EQ(GetSingleCombatMarker(), 1);
    EXPECT_EQ(State().duelGateFlag, 1) << "one duel a battle";
    EXPECT_EQ(State().singleCombatRunning, 0);
    EXPECT_EQ(GetRunningSingleCombat(), nullptr);
    if (result[2] != 0) {
        EXPECT_TRUE((result[0] == pair[0]->slot && result[1] == pair[1]->slot) ||
                    (result[0] == pair[1]->slot && result[1] == pair[0]->slot));
    } else {
        EXPECT_EQ(result[0], -1);
    }
    EXPECT_EQ(CheckDuelChallenge(pair, 0), 0) << "the gate stays shut";
}

namespace {

// The opponent's machine in an online duel: what it is sent, its play (if any), its answers to
// the probes and the breaks reported.
class DuelPeer : public IBattleOnline {
public:
    std::vector<std::vector<uint8_t>> sent;
    uint8_t play[kDuelPlayBytes] = {};
    bool plays = false, answersProbes = false;
    int probes = 0;
    uint32_t stamp = 0;
    std::vector<int> reports;

    int NetSend(const uint8_t* data, int size) override
    {
        sent.emplace_back(data, data + size);
        return size;
    }
    int NetReceive(uint8_t* buffer, int size) override
    {
        if (!plays || size < kDuelPlayBytes) {
            return 0;
        }
        plays = false;
        std::memcpy(buffer, play, kDuelPlayBytes);
        return kDuelPlayBytes;
    }
    int SendProbe(const uint8_t* data, int size) override
    {
        ++probes;
        ReadPeerProbeStamp(data, size, &stamp);
        return size;
    }
    int ReceiveProbe(uint8_t* buffer, int size) override
    {
        if (!answersProbes || probes == 0 || size < kPeerProbeBytes) {
            return 0;
        }
        WritePeerProbe(buffer, stamp);
        return kPeerProbeBytes;
    }
    int ReportDisconnect(int reason) override
    {
        reports.push_back(reason);
        return 1;
    }
};

} // namespace

TEST_F(BattleMenusTest, AnOnlineDuelBreaksOffOnABadPlayOrASilentPeerAndReportsIt)
{
    CAdjustParam* wait = GetAdjustParamTable()->GetAdjustParam(kParamDuelPeerWait);
    CAdjustParam* probeAfter = GetAdjustParamTable()->GetAdjustParam(kParamDuelProbeAfter);
    const int saved[2] = {wait->GetValue(), probeAfter->GetValue()};
    wait->SetValue(2);
    probeAfter->SetValue(0);
    struct Case {
        const char* what;
        bool plays, answersProbes;
        int code;
        std::vector<int> reports;
    } const cases[] = {
        {"a play of a card it never held", true, false, 1, {kDisconnectInvalidData}},
        {"no play, the machine answering", false, true, 0, {kDisconnectNoAnswer}},
        {"no play, no answer at all", false, false, 0, {}},
    };
    for (const Case& c : cases) {
        DuelPeer peer;
        DuelPlay bad;
        bad.type = 0;
        bad.AddValue(200);
        WriteDuelPlay(bad, peer.play);
        peer.plays = c.plays;
        peer.answersProbes = c.answersProbes;
        InstallBattleOnline(&peer);
        {
            CBtlSingleCombatUI duel;
            ASSERT_TRUE(OpenDuel(duel, &m_heaps.heaps.third, 1, 1, 1));
            EXPECT_EQ(duel.RunDuel(), c.code) << c.what;
            EXPECT_EQ(duel.Duel().peerAlive, c.answersProbes ? 1 : 0) << c.what;
        }
        InstallBattleOnline(nullptr);
        EXPECT_EQ(peer.reports, c.reports) << c.what;
        ASSERT_EQ(peer.sent.size(), 1u) << c.what << ": the first bout's play went out";
        EXPECT_EQ(peer.sent[0].size(), size_t(kDuelPlayBytes));
        if (!c.plays) {
            // A probe a second while nobody answers; none once the machine has answered.
            EXPECT_GE(peer.probes, 1) << c.what;
            EXPECT_LE(peer.probes, c.answersProbes ? 1 : 3) << c.what;
        }
    }
    wait->SetValue(saved[0]);
    probeAfter->SetValue(saved[1]);
}

// The officer panels print the name and the war value under the face, not over it: the panel's
// upper part is the portrait as drawn alone.
TEST_F(BattleMenusTest, WithoutAMovieTheExchangeTakesOnlyItsOwnStagingTimes)
{
    CBtlSingleCombatUI duel;
    ASSERT_TRUE(OpenDuel(duel, &m_heaps.heaps.third));
    ASSERT_EQ(duel.HasDuelMovie(), 0);
    DealTestHands(duel.Duel());
    duel.ShowDuelHands();
    duel.HideDuelInput();
    DuelPlay myPlay;
    myPlay.type = 0;
    myPlay.AddValue(5);
    DuelPlay theirPlay;
    theirPlay.type = 1;
    theirPlay.AddValue(4);
    const int changes[2] = {9, -9};
    duel.Duel().share[0] += 9;
    // The hand turns (150 + 150), a pause (500), the plays slide in (300) and turn (150 + 150), the
    // winner swells (500), the balance moves 9 points (500 + 5 x 9): no wait of a movie's chapters.
    constexpr uint32_t kStaged = 150 + 150 + 500 + 300 + 150 + 150 + 500 + 545;
    const uint32_t start = host::TimeGetTime();
    duel.ShowDuelExchange(myPlay, theirPlay, 109, changes);
    const uint32_t took = host::TimeGetTime() - start;
    EXPECT_GE(took, kStaged);
    EXPECT_LT(took, kStaged + 8 * 50) << "each of the eight steps ends within a few frames of its time";
    duel.ReleaseSprite();
}

TEST_F(BattleMenusTest, TheDuelPanelsLeaveTheFaceUncovered)
{
    CBtlSingleCombatUI duel;
    ASSERT_TRUE(OpenDuel(duel, &m_heaps.heaps.third));
    for (int panel = 0; panel < 2; ++panel) {
        const CQorvuSurface* s = duel.PanelPart(panel).GetOwnSurface();
        ASSERT_NE(s, nullptr);
        // The portrait alone; without a face in the cache the panel's plain ground.
        CQorvuSurface alone;
        ASSERT_TRUE(alone.Create(s->Width(), s->Height(), &m_heaps.heaps.third));
        const BattleUnitEntry entry(FirstUnitOfSide(panel)->entry);
        const bool face = PutCanvasFace(&alone, Rect{2, 2, s->Width() - 4, s->Height() - 4}, entry.GetFaceId()) == 1;
        const auto expected = [&](int x, int y) {
            return face ? alone.Pixels()[y * alone.Pitch() + x] : s->Pixels()[4 * s->Pitch() + s->Width() / 2];
        };
        int differing = 0;
        // Hair, eyes and chin: the upper three fifths of the portrait.
        for (int y = 8; y < s->Height() * 3 / 5; y += 6) {
            for (int x = 8; x < s->Width() - 8; x += 6) {
                differing += s->Pixels()[y * s->Pitch() + x] != expected(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "panel " << panel;
    }
}

TEST_F(BattleMenusTest, AWatchedDuelEndsWithItsSoundAndTheFieldsMusicWhetherFoughtOutOrBroken)
{
    SetSoundDataFolder(QV_DATA_DIR);
    constexpr int kDuelEndSound = 126;
    auto endSoundPlays = [] {
        for (int channel = 0; channel < 66; ++channel) {
            if (GetSoundManager()->GetChannelSoundId(channel) == kDuelEndSound) {
                return true;
            }
        }
        return false;
    };
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    for (const int fought : {1, 0}) {
        SCOPED_TRACE(fought);
        ShutdownSoundManager(); // every channel silent
        ASSERT_NE(InitSoundManager(), nullptr);
        State().musicBranchKey = 3;
        DuelState duel;
        ResetDuel(&duel);
        SetUpDuel(&duel, 0, 0, 1, 0, mine, theirs);
        ASSERT_EQ(duel.background, 0);
        ASSERT_NE(OpenStageDuel(&duel, &m_heaps.heaps.third, mine, theirs), nullptr);
        EXPECT_EQ(State().musicBranchKey, 8) << "the duel's own music";
        EXPECT_FALSE(endSoundPlays());
        CloseStageDuel(fought, 0, 0);
        EXPECT_TRUE(endSoundPlays());
        EXPECT_EQ(State().musicBranchKey, 3);
    }
    ShutdownSoundManager();
    SetSoundDataFolder(nullptr);
}
