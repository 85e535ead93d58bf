/*
 * Follows a negotiation between two forces from opening it, through the chance and the number of
 * rounds, to the treaty it ends in, and prices what is asked and offered. The proposing force
 * comes first in the calls, and refusals come back as a reason number through a pointer. Prices
 * depend on balance parameters and on the other side's district, so the pricing tests set these
 * before they evaluate anything. Reasons and results start at values the rule must overwrite,
 * which shows that it really wrote them.
 */
#include "world/rules/negotiation.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, FameRatings)
{
    for (int f : {0, 1, 2}) {
        GetForce(f)->SetFameBase(500);
    }
    EXPECT_EQ(RateForceFame(0), 50);
    EXPECT_EQ(RateForceFame(7), 25);
    // With the rulers of the other two forces gone force 0 has nobody left to be compared with,
    // and the rating must still be the middle value of 50.
    GetForce(1)->SetRuler(-1);
    GetForce(2)->SetRuler(-1);
    EXPECT_EQ(RateForceFame(0), 50);
}

TEST_F(WorldRulesTest, NegotiationChanceEdgesAndSeededRolls)
{
    // Gold for nothing in return is certain to be accepted, while nothing offered for nothing has
    // no chance at all.
    EXPECT_EQ(CalcNegotiationChance(0, 2, 1, kNegoNone, 0, kNegoGold, 500, nullptr, nullptr), 100);
    EXPECT_EQ(CalcNegotiationChance(0, 2, 1, kNegoNone, 0, kNegoNone, 0, nullptr, nullptr), 0);
    // The last argument goes into the seed. With the same terms and the same 9 the roll must
    // repeat, so asking again cannot change the outcome.
    const int first = RollNegotiationSuccess(0, 2, 1, kNegoCeaseFire, 0, kNegoGold, 1000, nullptr, nullptr, 9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RollNegotiationSuccess(0, 2, 1, kNegoCeaseFire, 0, kNegoGold, 1000, nullptr, nullptr, 9), first);
    }
}

TEST_F(WorldRulesTest, EnvoyAttempts)
{
    CPerson* envoy = GetPerson(2);
    envoy->SetBasePolitics(35);
    SetParam(373, 0);
    EXPECT_EQ(CalcNegotiationRounds(2), 4);
    // Skill 9 is worth one more round, 4 becoming 5. It is switched off again below, so that the
    // last result comes from low politics and parameter 373 alone.
    envoy->SetSkill(1, 9);
    EXPECT_EQ(CalcNegotiationRounds(2), 5);
    envoy->SetBasePolitics(5);
    envoy->SetSkill(0, 9);
    SetParam(373, 3);
    EXPECT_EQ(CalcNegotiationRounds(2), 1);
}

TEST_F(WorldRulesTest, SurrenderAdviceToAnEqualFailsOnFameFirst)
{
    GetForce(0)->SetFameBase(800);
    GetForce(1)->SetFameBase(800);
    int reason = 0;
    EXPECT_EQ(CanAdviseSurrender(0, 1, &reason), 0);
    EXPECT_EQ(reason, 12);
}

TEST_F(WorldRulesTest, CeaseFireClosesARequestOnOurCityAndCostsTheAskedForceFame)
{
    // The parameter is a signed change that is added to the fame: -50 takes fifty away.
    SetParam(303, -50);
    // Force 2 has asked force 1 to act against city 0, which belongs to force 0. A cease-fire
    // between 0 and 1 makes that impossible, so the request must be closed and force 1 pays for it
    // in fame.
    GetForce(2)->SetRequestAddressee(1);
    GetForce(2)->SetRequestTarget(0);
    const int before = GetForce(1)->GetFame();
    ConcludeCeaseFire(6, 0, 1, 1);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 6);
    EXPECT_EQ(GetForce(1)->GetCeasefireMonths(0), 6);
    EXPECT_EQ(GetForce(2)->GetRequestAddressee(), -1);
    EXPECT_EQ(GetForce(1)->GetFame(), before - 50);
    EXPECT_TRUE(Has(m_port.notices, 10788));
    CancelCeaseFire(0, 1, 1);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 0);
}

TEST_F(WorldRulesTest, AnAllianceSendsTheCaptivesOfBothSidesHome)
{
    ChangePersonStatus(20, kStatusCaptive, 0, 1);
    ASSERT_TRUE(InList(0, kCityListCaptive, 20));
    // A running cease-fire is replaced by the alliance, not kept beside it: its 5 months must drop
    // to 0.
    GetForce(0)->SetCeasefireMonths(2, 5);
    ConcludeAlliance(12, 0, 2, 1);
    EXPECT_EQ(GetForce(2)->GetAllianceMonths(0), 12);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(2), 0);
    // Person 20 goes back to serving in his own city 4, and the captive list of city 0 must let go
    // of him in the same step.
    EXPECT_EQ(GetPerson(20)->GetStatus(), kStatusServing);
    EXPECT_EQ(GetLivingPersonCityIndex(20), 4);
    EXPECT_FALSE(InList(0, kCityListCaptive, 20));
}

TEST_F(WorldRulesTest, OpeningRefusals)
{
    int reason = -1;
    EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), 1);
    EXPECT_EQ(reason, 0);
    // Person 10 rules force 1 and person 2 is the envoy: disliking the envoy gives reason 15.
    GetPerson(10)->SetDislikedId(0, 2);
    EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), 0);
    EXPECT_EQ(reason, 15);
    // Now the ruler of force 0 is disliked as well. Both refusals apply, and reason 1 is reported,
    // so the dislike of the ruler is tested before that of the envoy.
    GetPerson(10)->SetDislikedId(1, 0);
    EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), 0);
    EXPECT_EQ(reason, 1);
}

// The refusal months are a countdown: the force turns the player's envoys away while any are
// left, however far into the game, and hears them once the month starts have run it out.
TEST_F(WorldRulesTest, ARefusalHoldsWhileItsMonthsLast)
{
    struct Case {
        int elapsed, refusal, open;
    };
    constexpr Case kCases[] = {
        {0, 3, 0},  {40, 3, 0}, // late in the game as early
        {40, 1, 0}, {40, 0, 1}, {0, 0, 1},
    };
    for (const Case& c : kCases) {
        GetGameData()->SetElapsedMonths(c.elapsed);
        GetForce(1)->SetRefusalMonths(c.refusal);
        int reason = -1;
        EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), c.open) << c.elapsed << " " << c.refusal;
        EXPECT_EQ(reason, c.open != 0 ? 0 : 2);
    }
}

// Nothing asked is always possible (a gift); an unknown kind is refused as not available.
TEST_F(WorldRulesTest, NothingAskedIsPossibleAndAnUnknownKindIsNot)
{
    struct Case {
        int kind, ok, reason;
    };
    constexpr Case kCases[] = {{kNegoNone, 1, 0}, {12, 0, 14}, {-1, 0, 14}};
    for (const Case& c : kCases) {
        int ok = -1;
        int reason = 0;
        // The return value is 0 in all three cases; the verdict is only in ok and reason.
        EXPECT_EQ(CheckNegotiationTerm(1, c.kind, &ok, 0, 0, &reason), 0);
        EXPECT_EQ(ok, c.ok) << c.kind;
        EXPECT_EQ(reason, c.reason) << c.kind;
    }
}

struct GiftCase {
    const char* name;
    int kind, amount;
    int want; // with technique 16 at level 2 and parameter 355 at 100 (no scaling)
};

TEST_F(WorldRulesTest, AGiftIsPricedByWhatTheOtherSideCouldTake)
{
    // Force 1 (ruler 10, district 2) is priced against; force 0 proposes.
    GetDistrict(2)->SetGold(4000);
    GetDistrict(2)->SetFood(10000);
    GetCity(3)->SetTroops(20000);
    // The district's total is read from the rules because it may hold more than the troops of city
    // 3. With exactly 20000 a tenth is 2000, worth 2000 x 5 / 10 = 1000.
    const int troops = GetDistrict(2)->GetTotalTroops(false);
    ASSERT_GE(troops, 20000);
    // Level 2 makes the later factor (2 + 8) / 10 = 1, so the table shows unscaled prices.
    GetForce(0)->SetTechnologyLevel(16, 2);
    GetForce(0)->SetTechnologyLevel(3, 4);
    GetItem(7)->SetValue(50);
    // The cost fills the low 17 bits of this word and the months start right above it, so they
    // stay as MakePlan wrote them.
    CRecordView(MakePlan(4, -1, -1, 3)->GetRecord()).SetBits(17, 0, 17, 1000);
    const struct {
        int index, value;
    } params[] = {{355, 100}, {379, 50}, {380, 10}, {343, 20}, {381, 50}, {344, 2}, {382, 50},  {345, 3},
                  {383, 50},  {346, 10}, {384, 10}, {347, 5},  {385, 50}, {348, 3}, {349, 900}, {353, 700}};
    for (const auto& p : params) {
        SetParam(p.index, p.value);
    }
    // The share is taken before the price. For the treasure, 50 is halved to 25 and then squared,
    // 625 x 2 = 1250; halving after the square would give 2500. Gold and food are first limited by
    // what the district owns: 3000 gold against half of 4000 leaves 2000.
    const GiftCase cases[] = {
        {"gold below the limit", kNegoGold, 1500, 1500},
        {"gold above half the district's gold", kNegoGold, 3000, 2000},
        {"food limited to a tenth, then valued", kNegoFood, 3000, 1000 * 20 / 10},
        {"treasure value halved before squaring", kNegoTreasure, 7, 25 * 25 * 2},
        {"technique at the proposer's level", kNegoTechnique, 3, 50 * 10 * 9 / 100},
        {"troops limited to a tenth of the district's", kNegoTroops, 900'000, troops / 10 * 5 / 10},
        {"secret plan at half its cost", kNegoHisaku, 4, 50 * 3 * 1000 / 100},
        {"an alliance is no good to give", kNegoAlliance, 0, 0},
        {"a cease-fire neither", kNegoCeaseFire, 0, 0},
        {"nothing offered", kNegoNone, 0, 0},
    };
    for (const GiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, c.kind, c.amount), c.want);
    }
    // The proposer's technique 16 and parameter 355 scale the gift: (12 + 8) / 10 and 150 / 100.
    GetForce(0)->SetTechnologyLevel(16, 12);
    SetParam(355, 150);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoGold, 1500), 1500 * 2 * 150 / 100);
    // A subject is valued plainly whatever the term.
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoGold, 700, kNegoFood, 3000), 700);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoAlliance, 0, kNegoGold, 1500),
              EvaluateNegotiationTerm(0, 1, kNegoAlliance, 0));
    // The other side without a ruler district has no means at all.
    GetForce(1)->SetRuler(-1);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoGold, 1500), 0);
}

// The gift's worth is the plain worth (abilities and bonuses times p345) times p382 / 100, the
// division last: abilities 90 + 60 + 55 + 50 = 255, + 150 = 405; x 10 x 33 / 100 = 1336 (taking
// the share before p345 gave 405 x 33 / 100 x 10 = 1330).
TEST_F(WorldRulesTest, AGiftedCaptiveOfNinetyCountsAsOutstanding)
{
    SetParam(345, 10);
    SetParam(382, 33);
    SetParam(355, 100);
    GetForce(0)->SetTechnologyLevel(16, 2);
    CPerson* captive = GetPerson(30);
    captive->SetBaseLeadership(90);
    // The worked numbers rest on the captive's other three abilities, 60, 55 and 50, which come
    // from the fixture. A change there fails here first and not in the prices below.
    ASSERT_EQ(captive->GetMaxAbility(), 90);
    ASSERT_EQ(captive->GetAbilityTotal(), 255);
    // The plain value wants an ability above 90; the gift already counts 90.
    EXPECT_EQ(EvaluateNegotiationTerm(0, 1, kNegoCaptive, 30), 255 * 10);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoCaptive, 30), 1336);
    // One point less costs the whole bonus of 150: the sum falls from 405 to 254.
    captive->SetBaseLeadership(89);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoCaptive, 30), 838); // 254 x 10 x 33 / 100
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoCaptive, 1500), 0);
}

TEST_F(WorldRulesTest, DemandablePlansComeHeaviestFirst)
{
    // All twenty plans are made usable and numbered, because equal weights are settled by the
    // index.
    for (int i = 0; i < 20; ++i) {
        MakePlan(i, -1, -1, 3)->SetIndex(i);
    }
    auto weights = [](int plan, int calm, int threatened) {
        CRecordView r(GetGameData()->GetHisaku(plan)->GetRecord());
        // Each plan carries two weights of seven bits side by side, one for a calm asking force
        // and one for a threatened one.
        r.SetBits(23, 14, 7, uint32_t(calm));
        r.SetBits(23, 21, 7, uint32_t(threatened));
    };
    weights(2, 10, 40);
    weights(5, 30, 0);
    weights(9, 30, 20);
    weights(12, 0, 50);
    // Added out of order, so that the sorted result cannot come from the order of adding. Plan 5
    // also goes to force 2 below, yet it must appear only once in the list.
    for (int plan : {9, 2, 5}) {
        GetForce(1)->AddHisaku(plan);
    }
    GetForce(2)->AddHisaku(12);
    GetForce(2)->AddHisaku(5);
    int list[20] = {};
    EXPECT_EQ(CollectDemandableHisaku(list, 0, -1), 0); // needs the active plan 7
    GetForce(0)->SetActiveHisaku(7, 3, false);
    ASSERT_FALSE(GetForce(0)->IsThreatened());
    // Plan 12 has a calm weight of 0 and is left out. The -1 asks all other forces; with force 2
    // named instead, only plan 5 remains.
    ASSERT_EQ(CollectDemandableHisaku(list, 0, -1), 3);
    EXPECT_EQ(std::vector<int>(list, list + 3), (std::vector<int>{5, 9, 2})); // equal weights by index
    ASSERT_EQ(CollectDemandableHisaku(list, 0, 2), 1);
    EXPECT_EQ(list[0], 5);
    GetGameData()->SetCoalitionTarget(0);
    ASSERT_TRUE(GetForce(0)->IsThreatened());
    // The threatened weights now apply: 50, 40 and 20 put 12, 2 and 9 in this order, and plan 5
    // drops out with 0.
    ASSERT_EQ(CollectDemandableHisaku(list, 0, -1), 3);
    EXPECT_EQ(std::vector<int>(list, list + 3), (std::vector<int>{12, 2, 9}));
}

} // namespace
