#include "world/rules/recruitment.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, RecruitScoresNeverAlwaysAndTheRulersFloor)
{
    int score = 0;
    // A ruler counts at least 70: (3 x 70 - 99) / 2 + fame bonus + level 1.
    GetPerson(0)->SetBaseLeadership(10);
    const int expected = 55 + std::min(GetForce(0)->GetFame() / 50, 20) + 1;
    CheckRecruitSuccess(30, 0, &score, -1, 0);
    EXPECT_EQ(score, expected);
    const int first = CheckRecruitSuccess(30, 0, &score, -1, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CheckRecruitSuccess(30, 0, &score, -1, 0), first);
    }
    EXPECT_EQ(first, SeededRandom(99, 30, 0, 0, 0) < expected ? 1 : 0);
    // Far in compatibility, approached by a force of too little fame: never.
    SetParam(294, 0);
    SetParam(295, 100'000);
    EXPECT_EQ(CheckRecruitSuccess(30, 0, &score, -1, 0), 0);
    EXPECT_EQ(score, -255);
    // A loyal officer: never. One who likes the recruiting ruler: always.
    GetPerson(11)->SetLoyalty(96);
    GetPerson(11)->SetSenseOfDuty(4);
    EXPECT_EQ(CheckRecruitSuccess(11, 0, &score, -1, 0), 0);
    EXPECT_EQ(score, -255);
    GetPerson(11)->SetLoyalty(50);
    GetPerson(11)->SetLikedId(0, 0);
    EXPECT_EQ(CheckRecruitSuccess(11, 0, &score, -1, 0), 1);
    EXPECT_EQ(score, 255);
}

TEST_F(WorldRulesTest, RecruitCandidatesOfACity)
{
    int out[kPersonCount];
    // City 2 (force 0): no free person near; hostile neighbour city 3 offers officer 11, not ruler 10.
    int n = CollectRecruitCandidates(2, out, 0, 1, 0);
    std::vector<int> ids(out, out + n);
    EXPECT_EQ(ids, (std::vector<int>{11}));
    // With the active secret plan 0 every free person of the map is a candidate.
    GetForce(0)->SetActiveHisaku(0, 3, false);
    n = CollectRecruitCandidates(2, out, 0, 0, 0);
    ids.assign(out, out + n);
    EXPECT_EQ(ids, (std::vector<int>{30, 11}));
    EXPECT_EQ(IsPersonAtHand(11, 0, 0), 1);
}

TEST_F(WorldRulesTest, CaptivesOfATakenCityJoinTheComputerRuler)
{
    ChangePersonStatus(31, kStatusCaptive, 3, 1);
    GetPerson(31)->SetLikedId(0, 10);
    OfferCaptivesToJoin(3);
    EXPECT_EQ(GetPerson(31)->GetStatus(), kStatusServing);
    EXPECT_EQ(GetPerson(31)->GetForceIndex(), 1);
    EXPECT_TRUE(InList(3, kCityListServing, 31));
    EXPECT_TRUE(Has(m_port.notices, 5139));
}

// The player's captives: the pick is offered until he confirms what he chose, nobody included.
TEST_F(WorldRulesTest, ThePlayerTakesOnTheCaptivesHeConfirms)
{
    // Captives of force 1 (district 2) held in the player's city 1, both liking his ruler.
    FixturePerson(31, "囚", "丗", kStatusCaptive, 2, 1, 55);
    RebuildWorldLinks();
    GetPerson(31)->SetLikedId(0, GetForce(0)->GetRulerId());
    m_port.captivePicks = {{}, {31}};
    m_port.answers = {false, true};
    OfferCaptivesToJoin(1);
    ASSERT_EQ(m_port.captiveOffers.size(), 2u);
    EXPECT_EQ(m_port.captiveOffers[0], std::vector<int>{31});
    EXPECT_EQ(m_port.questions, (std::vector<int>{5138, 5137}));
    EXPECT_TRUE(Has(m_port.notices, 5136));
    for (const WorldNotice& n : m_port.noticeDetails) {
        if (n.messageId == 5136) {
            EXPECT_EQ(n.speaker, GetForceAdvisorId(0)) << "the advisor speaks the offer";
            EXPECT_EQ(n.objects[1], GetPerson(GetForce(0)->GetRulerId()));
        }
    }
    EXPECT_TRUE(Has(m_port.notices, 5139));
    EXPECT_EQ(GetPerson(31)->GetStatus(), kStatusServing);
    EXPECT_EQ(GetPerson(31)->GetForceIndex(), 0);

    // Nobody chosen and confirmed: the captive stays one.
    FixturePerson(32, "囚", "丗二", kStatusCaptive, 2, 1, 55);
    RebuildWorldLinks();
    GetPerson(32)->SetLikedId(0, GetForce(0)->GetRulerId());
    m_port.questions.clear();
    OfferCaptivesToJoin(1);
    EXPECT_EQ(m_port.questions, std::vector<int>{5138});
    EXPECT_EQ(GetPerson(32)->GetStatus(), kStatusCaptive);
}

} // namespace
