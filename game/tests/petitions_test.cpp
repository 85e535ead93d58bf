// Officer petitions over the small world of the world fixture: force 0 is the player's.
#include "game/petitions.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_ports.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

// Collects message ids from both the player flow and the rules' notice port in the order they
// arrive. It lives at file scope, so SetUp has to empty it for each test.
std::vector<int> s_notices;
// A position in the list handed over, not a petition id; -1 cancels. The officer answer below
// works the same way.
int s_pick = -1;    // the petition list's answer
int s_officer = -1; // the officer list's answer
int s_yes = 1;      // the confirmation's answer

// The player of the petition command: his yes from s_yes, his picks from the test's choosers.
class CPetitionPlayer final : public CScriptedPlayerFlow {
public:
    // Held as functions so that a test can replace one answer and keep the others. SetUp fills all
    // three, since calling an empty std::function throws.
    std::function<bool(const WorldNotice&)> ask;
    std::function<int(std::span<const int>)> pickPetition;
    std::function<int(std::span<const int>)> pickOfficer;

    bool AskYesNo(const WorldNotice& n) override { return ask(n); }
    void ShowPersonNotice(int, const WorldNotice& n) override { s_notices.push_back(n.messageId); }
    int PickPetition(std::span<const int> petitions, const int*) override { return pickPetition(petitions); }
    int PickPetitionOfficer(std::span<const int> persons) override { return pickOfficer(persons); }
};

// Outlives the single tests, so choosers replaced by one test would stay in force if SetUp did not
// assign them again.
CPetitionPlayer s_player;

// The tests fill this by position, so reordering the fields silently changes them. {5, 0, 0, 100,
// 0, 0, 2, -1, 5} is petition 5 of kind 0, needing no fame, costing 100 gold and no food, at
// difficulty 0, with growth 2, no skill and a fame reward of 5.
struct PetitionSpec {
    int id, ability, fame, gold, food, difficulty, growth, skill, reward;
};

class PetitionTest : public GameTest {
protected:
    // The rules' notices, by message id.
    class CNoticePort : public CScriptedPlayerPort {
    public:
        void ShowNotice(const WorldNotice& n) override { s_notices.push_back(n.messageId); }
    };
    CNoticePort m_player;

    void SetUp() override
    {
        GameTest::SetUp();
        BuildSmallWorld();
        // Neutralises the whole table: kind 15 lies outside the kinds 0 to 3 used below and skill
        // -1 means none. Offers can then come only from petitions a test defines itself.
        for (int i = 0; i < 100; ++i) {
            GetPetitionTable()->GetPetition(i)->SetIndex(i);
            GetPetitionTable()->GetPetition(i)->SetAbility(15);
            GetPetitionTable()->GetPetition(i)->SetSkill(-1);
        }
        ClearOfferedPetitions();
        // Parameter 442 limits how many petitions may be done in a quarter, and 443 caps the
        // growth an officer can collect. Tests below lower them to reach those limits.
        SetParam(442, 2);
        SetParam(443, 20);
        SetParam(444, 150);
        s_notices.clear();
        s_pick = s_officer = -1;
        s_yes = 1;
        // Logs the question before answering, so confirmations appear in s_notices among the plain
        // notices.
        s_player.ask = [](const WorldNotice& n) {
            s_notices.push_back(n.messageId);
            return s_yes != 0;
        };
        s_player.pickPetition = [](std::span<const int>) { return s_pick; };
        s_player.pickOfficer = [](std::span<const int>) { return s_officer; };
        SetPlayerFlow(&s_player);
    }

    void TearDown() override
    {
        // Undoes the set-up in reverse: the ports go first, then the base fixture.
        ResetGamePorts();
        GameTest::TearDown();
    }

    static void Define(const PetitionSpec& s)
    {
        CPetition* p = GetPetitionTable()->GetPetition(s.id);
        p->SetIndex(s.id);
        p->SetTitle("調練");
        p->SetAbility(s.ability);
        p->SetFameNeeded(s.fame);
        p->SetGold(s.gold);
        p->SetFood(s.food);
        p->SetDifficulty(s.difficulty);
        p->SetGrowth(s.growth);
        p->SetSkill(s.skill);
        p->SetFameReward(s.reward);
    }

    // Reads the offer slots straight from the game record, where -1 marks an empty one. Slot order
    // and repeated ids are kept, which the tests on draws and double offers depend on.
    static std::vector<int> Offered()
    {
        std::vector<int> ids;
        for (int i = 0; i < kOfferedPetitionSlots; ++i) {
            if (GetGameData()->Game().SignedWord(118 + i) != -1) {
                ids.push_back(GetGameData()->Game().SignedWord(118 + i));
            }
        }
        return ids;
    }
};

TEST_F(PetitionTest, OffersComeInTheFirstMonthOfAQuarterFromTheSixthMonth)
{
    // One petition each in kinds 0 and 1, so every draw has a single candidate and the offer is
    // exactly 5 and 6. Petition 7 would make kind 2 appear if the fame condition were ignored.
    Define({5, 0, 0, 100, 0, 0, 2, -1, 5});
    Define({6, 1, 0, 100, 0, 0, 2, -1, 5});
    Define({7, 2, 99'999, 100, 0, 0, 2, -1, 5}); // more fame than the force has
    struct Case {
        int startMonth, month;
        bool offered;
    };
    // The quarter follows the calendar month, not the months played.
    constexpr Case kCases[] = {{0, 3, false}, {0, 6, true}, {0, 7, false}, {0, 9, true},
                               {2, 6, false}, {2, 7, true}, {2, 4, false}};
    // Two conditions have to meet. Start 2 and month 7 give calendar index 9, which opens a
    // quarter, and seven months have been played: an offer. Start 2 and month 4 give index 6, also
    // a quarter's opening, but four months are too few. Start 2 and month 6 give index 8, inside a
    // quarter.
    for (const Case& c : kCases) {
        ClearOfferedPetitions();
        s_notices.clear();
        GetGameData()->SetStartMonthIndex(c.startMonth);
        GetGameData()->SetElapsedMonths(c.month);
        OfferPetitions(fixture::kPlayerForce);
        EXPECT_EQ(Offered(), c.offered ? std::vector<int>({5, 6}) : std::vector<int>())
            << "start " << c.startMonth << " month " << c.month;
        EXPECT_EQ(s_notices == std::vector<int>({10144}), c.offered);
    }
    GetGameData()->SetStartMonthIndex(0);
    ClearOfferedPetitions();
    OfferPetitions(fixture::kForceB); // computer forces have no petitions
    EXPECT_TRUE(Offered().empty());
}

TEST_F(PetitionTest, TheSecondSkillPetitionDiffersInAbilityKind)
{
    // Growth 0 keeps these petitions out of the lists by kind, so they can be offered only for
    // their skill. Both are of kind 0, which rules out the second one.
    Define({10, 0, 0, 0, 0, 0, 0, 3, 1});
    Define({11, 0, 0, 0, 0, 0, 0, 4, 1});
    GetGameData()->SetElapsedMonths(6);
    OfferPetitions(fixture::kPlayerForce);
    EXPECT_EQ(Offered().size(), 1u) << "all skill petitions share one kind";
    Define({12, 2, 0, 0, 0, 0, 0, 5, 1});
    OfferPetitions(fixture::kPlayerForce);
    // Which petitions come out is a matter of the draw, so the test compares their kinds and not
    // their ids.
    const std::vector<int> offered = Offered();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_NE(GetPetitionTable()->GetPetition(offered[0])->GetAbility(),
              GetPetitionTable()->GetPetition(offered[1])->GetAbility());
}

TEST_F(PetitionTest, AnAcceptedPetitionCostsTheDistrictAndIsDone)
{
    Define({20, 0, 0, 300, 200, 0, 3, -1, 7});
    // Puts the petition directly into an offer slot, so neither the month nor the draw matters
    // here.
    AddOfferedPetition(20);
    // The values before the command are read from the world, so the checks below hold whatever
    // amounts the fixture starts with.
    const int gold = GetDistrict(0)->GetGold();
    const int food = GetDistrict(0)->GetFood();
    const int fame = GetForce(0)->GetFame();
    const int growth = GetPerson(2)->GetGrowth(0);
    EXPECT_EQ(CanSubmitPetition(GetForce(0), GetCity(0)), 1);
    s_pick = 0;
    // Position 1 in that list is person 2, whose growth is followed above and below.
    s_officer = 1; // healthy officers in district and city order: 0, 2, 3, then 1
    RunPetitionCommand(fixture::kPlayerForce);
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold - 300);
    EXPECT_EQ(GetDistrict(0)->GetFood(), food - 200);
    EXPECT_EQ(GetForce(0)->GetFame(), fame + 7);
    EXPECT_EQ(GetPerson(2)->GetGrowth(0), growth + 3);
    EXPECT_EQ(GetPerson(2)->GetHealth(), 0); // difficulty 0 always succeeds
    EXPECT_EQ(CountDonePetitions(), 1);
    // The limit of two would still allow another petition; the answer is 0 because the only one
    // offered is done.
    EXPECT_EQ(CanSubmitPetition(GetForce(0), GetCity(0)), 0) << "nothing left undone";
}

TEST_F(PetitionTest, ARefusedConfirmationOrACancelCostsNothing)
{
    Define({20, 0, 0, 300, 0, 0, 3, -1, 7});
    AddOfferedPetition(20);
    const int gold = GetDistrict(0)->GetGold();
    s_pick = 0;
    s_officer = -1; // the officer list is cancelled: the petition list comes back, then cancelled
    int calls = 0;
    static int* s_calls = nullptr;
    // The lambda below captures nothing and reaches the counter through this static pointer. It
    // has to be set again on each run, as calls is then a new local variable; SetUp replaces the
    // lambda before the next test.
    s_calls = &calls;
    // Picks the first petition once, then cancels. Answering 0 every time would lead back to the
    // officer list again and again.
    s_player.pickPetition = [](std::span<const int>) { return (*s_calls)++ == 0 ? 0 : -1; };
    RunPetitionCommand(fixture::kPlayerForce);
    // The second call shows that cancelling the officer list returns to the petition list instead
    // of ending the command.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold);
    EXPECT_EQ(CountDonePetitions(), 0);
}

TEST_F(PetitionTest, APetitionTheDistrictCannotPayIsNotChosen)
{
    Define({20, 0, 0, 60'000, 0, 0, 3, -1, 7});
    AddOfferedPetition(20);
    // Far below the price of 60,000. The list keeps answering 0, so the selection itself has to
    // turn the petition down and end with null.
    GetDistrict(0)->SetGold(100);
    s_pick = 0;
    EXPECT_EQ(SelectPetition(fixture::kPlayerForce), nullptr);
}

TEST_F(PetitionTest, SuccessFollowsTheDifficultyFloorAndTheAbility)
{
    struct Case {
        int difficulty;
        // The lift is added to the ability before squaring; the floor is the least chance in
        // percent. Difficulty 5 expects the same as 2.
        int floor, lift;
    };
    constexpr Case kCases[] = {{0, 100, 20}, {1, 50, 10}, {2, 0, 0}, {5, 0, 0}};
    for (const Case& c : kCases) {
        // Carrying out a petition can change the officer's growth and health, so each case begins
        // with a fresh world.
        BuildSmallWorld();
        Define({30, 1, 0, 0, 0, c.difficulty, 1, -1, 0});
        CPerson* officer = GetPerson(3);
        officer->SetHealth(0);
        // Read before the petition is carried out, because a success can raise this very ability.
        const int a = officer->GetWarPower();
        // A roll from 0 to 99, keyed by officer 3 and petition 30. The rule must draw with the
        // same keys, or the prediction below fails.
        const int r = SeededRandom(99, 3, 30, 0, 0);
        const bool success = r < std::max((a + c.lift) * (a + c.lift) / 100, c.floor);
        ExecutePetition(3, fixture::kPlayerForce, GetPetitionTable()->GetPetition(30));
        // Health tells the outcome: it stays 0 after a success and becomes 1 after a failure.
        EXPECT_EQ(officer->GetHealth(), success ? 0 : 1) << "difficulty " << c.difficulty;
    }
}

// The chance of success worked by hand: the larger of (ability + lift)^2 / 100 and the floor.
TEST_F(PetitionTest, SuccessChancesForSomeAbilities)
{
    struct Case {
        int difficulty, war, chance;
    };
    // In the first case the formula alone gives (1 + 20)^2 / 100 = 4, so the floor decides.
    // Divisions drop the remainder, which is why 9025 / 100 counts as 90.
    constexpr Case kCases[] = {
        {0, 1, 100}, // the floor: always
        {1, 40, 50}, // 2500 / 100 = 25, below the floor of 50
        {1, 80, 81}, // 8100 / 100
        {2, 40, 16}, // 1600 / 100, no floor
        {2, 95, 90}, // 9025 / 100
        {4, 40, 16}, // above 2 counts as 2
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        Define({30, 1, 0, 0, 0, c.difficulty, 1, -1, 0});
        CPerson* officer = GetPerson(3);
        officer->SetHealth(0);
        officer->SetBaseWarPower(c.war);
        // The chances were worked from the bare value; anything that added to the base power would
        // make them wrong.
        ASSERT_EQ(officer->GetWarPower(), c.war);
        const int r = SeededRandom(99, 3, 30, 0, 0);
        ExecutePetition(3, fixture::kPlayerForce, GetPetitionTable()->GetPetition(30));
        // The comparison is strict: with a chance of 81, a roll of 80 succeeds and a roll of 81
        // fails.
        EXPECT_EQ(officer->GetHealth(), r < c.chance ? 0 : 1) << "difficulty " << c.difficulty << ", war " << c.war;
    }
}

TEST_F(PetitionTest, APetitionOfferedTwiceHasADoneFlagPerSlot)
{
    Define({40, 0, 0, 0, 0, 0, 2, 3, 1});
    AddOfferedPetition(40);
    AddOfferedPetition(40);
    // Marks one slot holding this id, not both. The first call takes the open count from 2 to 1
    // and the second finds the remaining slot.
    MarkPetitionDone(40);
    EXPECT_EQ(CountOfferedPetitions(0), 1);
    MarkPetitionDone(40);
    EXPECT_EQ(CountOfferedPetitions(0), 0);
    EXPECT_EQ(CountDonePetitions(), 2);
}

TEST_F(PetitionTest, EachAbilityKindIsDrawnWithItsOwnKey)
{
    // Seven petitions per kind, so that different keys mostly land on different entries.
    for (int k = 0; k < 4; ++k) {
        // Ids are ten times the kind plus the position, so petition 23 is entry 3 of kind 2 and a
        // draw converts directly into the expected id.
        for (int j = 0; j < 7; ++j) {
            Define({10 * k + j, k, 0, 0, 0, 0, 1, -1, 1});
        }
    }
    // Keys chosen so that the four draws differ: a swapped key shows.
    GetDistrict(0)->SetFood(20'000);
    GetDistrict(1)->SetFood(3);
    GetForce(0)->SetFameBase(323);
    GetGameData()->SetElapsedMonths(6); // the draws depend on the month too
    const CForce* force = GetForce(0);
    int districts = 0;
    // Called for the count it writes to its argument; that count is the key for kind 1.
    force->GetDistricts(&districts);
    // Indexed by kind: ruler id for 0, number of districts for 1, food for 2 and fame for 3.
    const int keys[4] = {force->GetRulerId(), districts, force->GetFood(), force->GetFame()};
    std::vector<int> expected;
    for (int k = 0; k < 4; ++k) {
        // The upper bound 6 is included, which covers the seven entries of a kind.
        expected.push_back(10 * k + int(SeededRandom(6, fixture::kPlayerForce, keys[k], 0, 0)));
    }
    OfferPetitions(fixture::kPlayerForce);
    EXPECT_EQ(Offered(), expected);
    EXPECT_EQ(std::set<int>(expected.begin(), expected.end()).size(), 4u) << "the keys do not tell the kinds apart";
}

TEST_F(PetitionTest, APetitionThatGrowsAndTeachesFillsTwoSlots)
{
    Define({50, 1, 0, 0, 0, 0, 2, 3, 1}); // in kind list 1 and in the skill list
    GetGameData()->SetElapsedMonths(6);
    OfferPetitions(fixture::kPlayerForce);
    // The same id is expected twice, so an offer that dropped repeats would fail here.
    EXPECT_EQ(Offered(), std::vector<int>({50, 50}));
    EXPECT_EQ(CountOfferedPetitions(0), 2);
}

std::vector<int> s_officers; // what the officer list was handed

TEST_F(PetitionTest, TheOfficerListHoldsThoseWhoCanGainOrEveryoneAfterANotice)
{
    // Healthy officers of the player's force in district and city order: 0, 2, 3, then 1.
    struct Case {
        int growth, skill;
        int capBonus;            // parameter 443
        int person2Growth;       // person 2's leadership bonus
        bool person3HasSkill;    // person 3 already knows skill 4
        std::vector<int> listed; // the officer list
        bool notice;             // message 10566 first
    };
    const Case kCases[] = {
        {3, -1, 20, 0, false, {0, 2, 3, 1}, false},
        {3, -1, 20, 20, false, {0, 3, 1}, false}, // person 2 is at the cap
        {3, -1, 0, 0, false, {0, 2, 3, 1}, true}, // nobody can gain: everyone after 10566
        {0, 4, 20, 0, true, {0, 2, 1}, false},    // the skill: those who lack it
    };
    // Records the list and cancels, so no petition is carried out and the officers stay as the
    // case set them up.
    s_player.pickOfficer = [](std::span<const int> persons) {
        s_officers.assign(persons.begin(), persons.end());
        return -1;
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        ClearOfferedPetitions();
        Define({20, 0, 0, 0, 0, 0, c.growth, c.skill, 1});
        AddOfferedPetition(20);
        SetParam(442, 2);
        SetParam(443, c.capBonus);
        SetParam(444, 150);
        // The setter adds to the present growth, so the difference is passed to land exactly on
        // the wanted value. With a growth of 0 and a target of 20 it adds 20, which meets the cap
        // of 20 and takes person 2 off the list.
        GetPerson(2)->AddLeadershipGrowth(c.person2Growth - GetPerson(2)->GetGrowth(0));
        GetPerson(3)->SetSkill(c.person3HasSkill ? 1 : 0, 4);
        s_notices.clear();
        s_officers.clear();
        s_pick = 0;
        int calls = 0;
        static int* s_calls = nullptr;
        s_calls = &calls;
        // Cancelling the officer list brings the petition list back, so the second call has to
        // cancel as well for the command to end.
        s_player.pickPetition = [](std::span<const int>) { return (*s_calls)++ == 0 ? 0 : -1; };
        RunPetitionCommand(fixture::kPlayerForce);
        EXPECT_EQ(s_officers, c.listed) << "growth " << c.growth << " cap " << c.capBonus;
        // Looks for this one message anywhere in the log, so other notices do not disturb the
        // check.
        const bool noticed = std::find(s_notices.begin(), s_notices.end(), 10566) != s_notices.end();
        EXPECT_EQ(noticed, c.notice) << "growth " << c.growth << " cap " << c.capBonus;
    }
}

TEST_F(PetitionTest, WithoutAHealthyOfficerOrWithTheQuarterSpentTheCommandStops)
{
    Define({20, 0, 0, 0, 0, 0, 3, -1, 7});
    Define({21, 1, 0, 0, 0, 0, 3, -1, 7});
    AddOfferedPetition(20);
    AddOfferedPetition(21);
    int calls = 0;
    static int* s_calls = nullptr;
    s_calls = &calls;
    // The comma counts the call and then answers -1, a cancel.
    s_player.pickPetition = [](std::span<const int>) { return (*s_calls)++, -1; };
    // These are all the officers the command could offer. With none healthy it reports 10563 and
    // stops before showing the petition list.
    for (int p : {0, 1, 2, 3}) {
        GetPerson(p)->SetHealth(1);
    }
    RunPetitionCommand(fixture::kPlayerForce);
    EXPECT_EQ(s_notices, std::vector<int>({10563}));
    EXPECT_EQ(calls, 0);

    // One healthy officer is enough to pass the first check, so the stop that follows is due to
    // the limit of one petition, already used up by petition 20.
    GetPerson(2)->SetHealth(0);
    SetParam(442, 1);
    MarkPetitionDone(20);
    s_notices.clear();
    RunPetitionCommand(fixture::kPlayerForce);
    EXPECT_TRUE(s_notices.empty()) << "the quarter's limit is reached: no word";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(CanSubmitPetition(GetForce(0), GetCity(0)), 0);

    // One done petition is now below the limit and petition 21 is still open, so the command
    // reaches the list.
    SetParam(442, 2);
    RunPetitionCommand(fixture::kPlayerForce);
    EXPECT_EQ(s_notices, std::vector<int>({10564}));
    // The counter was never reset, so 1 also confirms that the two earlier runs did not open the
    // list.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CanSubmitPetition(GetForce(0), GetCity(0)), 1);
}

} // namespace
