/*
 * Covers what happens around a change of ruler, and the ties between people that such a change or
 * a move to another force touches. Candidates are ranked first; the player may choose from that
 * ranking, while other forces take its best. KillPerson then runs the whole chain: the heir takes
 * over force, district and city, and a notice announces him. Tests that add people or move them by
 * their fields call RebuildWorldLinks before they use a rule, so that the lists know about the
 * change.
 */
#include "world/rules/succession.h"

#include <algorithm>

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, SuccessorChoiceOrder)
{
    // Ruler 10 of force 1 with members 11, 12, 13.
    FixturePerson(12, "白", "拾二", kStatusServing, 2, 3, 60);
    // The highest leadership in the force, yet he loses to a son of the ruler further down.
    FixturePerson(13, "白", "拾三", kStatusServing, 2, 3, 95);
    // The two new officers were only written into their records; this files them in the lists the
    // ranking reads.
    RebuildWorldLinks();
    struct Case {
        const char* name;
        std::vector<int> ids;
        int prefer, want;
    } cases[] = {
        {"empty", {}, 0, -1},
        {"single", {12}, 0, 12},
        {"ruler wins", {11, 10, 12}, 0, 10},
        {"best leader with service", {11, 12, 13}, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseSuccessor(c.ids.data(), int(c.ids.size()), c.prefer), c.want);
    }
    // As the ruler's son person 12 now comes first, although his 60 is well below the 95 of person
    // 13.
    GetPerson(12)->SetFatherId(10);
    std::vector<int> ids = {11, 12, 13};
    EXPECT_EQ(ChooseSuccessor(ids.data(), 3, 0), 12);
    // No length is passed along, so the buffer has room for every person there can be.
    std::vector<int> ranked(kPersonCount);
    ASSERT_EQ(RankRulerSuccessors(1, -1, ranked.data()), 3);
    EXPECT_EQ(ranked[0], 12);
}

// The player's heir: the pick is offered over the ranked candidates until he confirms one; a
// pick naming nobody ranked (no screen to ask on) leaves the first ranked.
TEST_F(WorldRulesTest, ThePlayerPicksHisHeirAndConfirmsIt)
{
    FixturePerson(12, "白", "拾二", kStatusServing, 2, 3, 60);
    FixturePerson(13, "白", "拾三", kStatusServing, 2, 3, 95);
    GetPerson(12)->SetFatherId(10);
    RebuildWorldLinks();
    // Picks and answers are used up in step: 13 is chosen and declined, then 11 is chosen and
    // confirmed.
    m_port.successorPicks = {13, 11};
    m_port.answers = {false, true};
    EXPECT_EQ(AskPlayerForSuccessor(1, 10), 11);
    ASSERT_EQ(m_port.successorOffers.size(), 2u) << "offered again after the no";
    EXPECT_EQ(m_port.successorOffers[0].front(), 12) << "ranked best first";
    EXPECT_EQ(m_port.questions, (std::vector<int>{5064, 5064}));
    ASSERT_EQ(m_port.questionDetails.size(), 2u);
    EXPECT_EQ(m_port.questionDetails[0].objects[0], GetPerson(13));

    m_port.questions.clear();
    // A pick outside the ranking is not put to the player as a question, hence the empty list of
    // questions.
    m_port.successorPicks = {500}; // nobody ranked
    EXPECT_EQ(AskPlayerForSuccessor(1, 10), 12);
    EXPECT_TRUE(m_port.questions.empty());
    EXPECT_EQ(AskPlayerForSuccessor(1, 10), 12) << "declined: the first ranked";
}

TEST_F(WorldRulesTest, ADeadRulerIsSucceededAndLosesHisLinks)
{
    GetPerson(11)->SetFatherId(10);
    GetPerson(11)->SetSpouseId(0, 10);
    // No heir is named here, so the -1 leaves the choice to the ranking. Person 11 must take over
    // all three posts of the dead man, and his marriage to him must be dissolved.
    KillPerson(10, -1, 0, 1);
    EXPECT_EQ(GetPerson(10)->GetStatus(), kStatusDead);
    EXPECT_EQ(GetForce(1)->GetRulerId(), 11);
    EXPECT_EQ(GetDistrict(2)->GetCommanderId(), 11);
    EXPECT_EQ(GetCity(3)->GetGovernorId(), 11);
    EXPECT_EQ(GetPerson(11)->GetSpouseId(0), -1);
    EXPECT_TRUE(Has(m_port.notices, 5065));
}

// The player's new ruler speaks his succession himself (the dead ruler named in both of its
// slots); another force's succession is a plain notice.
TEST_F(WorldRulesTest, ThePlayersHeirSpeaksHisSuccessionAndAComputerForcesIsPlain)
{
    struct Case {
        bool player;
        int message, speaker;
    } cases[] = {{true, 5041, 11}, {false, 5065, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The first case kills person 10, so the second needs a new world. The player flag has to
        // be set after that, on the new force.
        BuildSmallWorld();
        GetForce(1)->SetPlayer(c.player);
        m_port.noticeDetails.clear();
        KillPerson(10, 11, 0, 1);
        ASSERT_EQ(GetForce(1)->GetRulerId(), 11);
        const auto it = std::find_if(m_port.noticeDetails.begin(), m_port.noticeDetails.end(),
                                     [&](const WorldNotice& n) { return n.messageId == c.message; });
        // Stops the test before the iterator is used in case the notice was not raised.
        ASSERT_NE(it, m_port.noticeDetails.end());
        EXPECT_EQ(it->speaker, c.speaker);
        EXPECT_EQ(it->objects[0], GetPerson(11));
        EXPECT_EQ(it->objects[1], GetPerson(10));
        // The third object is the dead ruler's second slot, which only the spoken message has.
        EXPECT_EQ(it->objectCount, c.player ? 3 : 2);
    }
}

TEST_F(WorldRulesTest, ARulerWithoutMembersLeavesNoHeirAndNoSuccessionNotice)
{
    // Person 20 is the only one in force 2. Both succession notices are ruled out, the plain one
    // and the spoken one.
    KillPerson(20, -1, 0, 1);
    EXPECT_EQ(GetPerson(20)->GetStatus(), kStatusDead);
    EXPECT_FALSE(Has(m_port.notices, 5065));
    EXPECT_FALSE(Has(m_port.notices, 5041));
}

TEST_F(WorldRulesTest, SwornBrotherhoodPassesToTheOldest)
{
    FixturePerson(4, "朱", "五", kStatusServing, 0, 1, 40);
    // A brotherhood is known by the number of one of its members, here 2. When he goes, the others
    // need a new number.
    GetPerson(4)->SetSwornBrotherId(2);
    // The early birth year makes person 4 the oldest. He gives the brotherhood its new number, so
    // he points to himself and person 3 points to him.
    GetPerson(4)->SetBirthYear(150);
    PassOnSwornBrotherhood(2);
    EXPECT_EQ(GetPerson(3)->GetSwornBrotherId(), 4);
    EXPECT_EQ(GetPerson(4)->GetSwornBrotherId(), 4);
    // Two brothers: the survivor's brotherhood dissolves.
    BuildSmallWorld();
    PassOnSwornBrotherhood(2);
    EXPECT_EQ(GetPerson(3)->GetSwornBrotherId(), -1);
}

TEST_F(WorldRulesTest, KinshipDegrees)
{
    // Written on person 11 and asked for from the side of person 10, so the marriage has to be
    // found in either direction.
    GetPerson(11)->SetSpouseId(1, 10);
    GetPerson(20)->SetBloodKinId(5);
    GetPerson(11)->SetBloodKinId(5);
    EXPECT_EQ(GetKinshipDegree(1, 0, 0), 4);
    EXPECT_EQ(GetKinshipDegree(10, 11, 0), 3);
    EXPECT_EQ(GetKinshipDegree(2, 3, 0), 2);
    EXPECT_EQ(GetKinshipDegree(20, 11, 0), 0); // other force
    // Both share the blood kin number 5 but serve different forces. Only with a last argument of 1
    // does such a tie count, and then with the lowest degree.
    EXPECT_EQ(GetKinshipDegree(20, 11, 1), 1);
}

TEST_F(WorldRulesTest, AJoiningOfficerGetsLoyaltyAndLosesHisRank)
{
    GetPerson(11)->SetRankField(5);
    GetPerson(11)->SetLoyalty(10);
    // He leaves force 1, which is remembered as the force he refused. His loyalty of 10 belonged
    // to the old lord and is lifted to at least 75, and his old city must drop him from its list.
    TransferPersonToDistrict(kStatusServing, 11, 0, 0, 1, 1, 1);
    EXPECT_EQ(GetPerson(11)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetPerson(11)->GetRankIndex(), -1);
    EXPECT_GE(GetPerson(11)->GetLoyalty(), 75);
    EXPECT_EQ(GetPerson(11)->GetRefusedForce(), 1);
    EXPECT_TRUE(InList(0, kCityListServing, 11));
    EXPECT_FALSE(InList(3, kCityListServing, 11));
}

// A commander whose district stays the same still has it choose its commander anew: one who
// governs no city of it any more hands it to a governor; one who still does keeps it.
TEST_F(WorldRulesTest, ACommanderKeepingHisDistrictHasItChooseItsCommanderAnew)
{
    struct Case {
        bool stillGoverns;
        int skipCommanders;
        int commander;
    };
    constexpr Case kCases[] = {
        {false, 0, 3}, // city 2's governor takes the command
        {false, 1, 1}, // the caller chooses later
        {true, 0, 1},
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        CPerson* other = GetPerson(3);
        // Person 3 is moved by his fields alone, so district 1 has a second officer in city 2 once
        // the links are rebuilt.
        other->SetDistrictIndex(1);
        other->SetLocation(2);
        RebuildWorldLinks();
        ASSERT_EQ(GetDistrict(1)->GetCommanderId(), 1);
        // Set after the rebuild, directly before the call, so that the rule sees exactly the
        // governor the case asks for.
        GetCity(2)->SetGovernor(c.stillGoverns ? 1 : 3);
        // He is sent to the district he is already in. That must not count as nothing to do:
        // unless the caller skips it, the command is decided again, and he stays in district 1
        // either way.
        UpdatePersonDistrict(1, 1, c.skipCommanders, 1);
        EXPECT_EQ(GetDistrict(1)->GetCommanderId(), c.commander) << c.stillGoverns << " " << c.skipCommanders;
        EXPECT_EQ(GetPerson(1)->GetDistrictIndex(), 1);
    }
}

} // namespace
