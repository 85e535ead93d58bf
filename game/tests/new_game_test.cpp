/*
 * Runs StartNewGame against a small world and checks what it leaves in the global game data. The
 * fixture builds the world in memory, writes it to a scenario file, wipes the records and loads
 * the file back, so a test begins with records that came through the loader. A test then edits
 * records or options, starts the game with a scenario number and a force id, and reads the
 * results. The clock has to be set before the start, because the game seed comes from it. A start
 * changes the world, so tests that start more than once reload the scenario in between.
 */
#include "game/new_game.h"

#include <algorithm>
#include <set>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/lnk_file.h"
#include "game/tests/game_fixture.h"
#include "tools/lnk/lnk_writer.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

// Ascending on purpose: the swap test takes this sequence as the turn order before shuffling.
// Adding 5 here would break the test that uses it as a force that does not exist.
constexpr int kForces[] = {0, 4, 9, 22, 31};

class NewGameTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        WriteFixtureScenario();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a world
        // that was not loaded.
        ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    }

    // Scenario 0 with five forces, their rulers, and the female officers 800-802, written with
    // our own container writer from a world built here.
    void WriteFixtureScenario()
    {
        for (int f : kForces) {
            MakeForce(f, 100 + f);
        }
        MakePerson(800, "F", kStatusServing);
        // Gives officer 800 a district link to lose; the test of female officers expects it to be
        // -1 afterwards.
        GetPerson(800)->SetDistrictIndex(3);
        MakePerson(801, "G", kStatusFree);
        MakePerson(802, "H", kStatusDead);
        CGameData* world = GetGameData();
        // Has to come before the chunk list, which copies the header block as it stands at that
        // moment.
        WriteLE32(world->HeaderBlock().data(), PutBits(0, 12, 10, 200));
        const auto bytes = [](std::span<const uint8_t> s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        const std::vector<LinkChunk> chunks = {
            {149, bytes(world->HeaderBlock())},           {137, bytes(world->GameBlock())},
            {135, bytes(world->CForceElement::Block())},  {136, bytes(world->CForceElement::SecondBlock())},
            {146, bytes(world->CPersonElement::Block())},
        };
        WriteBytes(ModulePath("Scenario/Scenario0.dat"), BuildScenarioContainer(chunks));
        // With the records wiped, whatever a test finds after loading must have come from the file
        // and not from the building above.
        world->ClearAllRecords();
    }

    // Reads the whole order including the unused tail, so comparing two results also compares the
    // -1 padding.
    static std::vector<int> TurnOrder()
    {
        std::vector<int> order;
        for (int i = 0; i < kTurnOrderLength; ++i) {
            order.push_back(GetGameData()->GetTurnOrderEntry(i));
        }
        return order;
    }
};

TEST_F(NewGameTest, IncompleteSelectionChangesNothing)
{
    // Comparing complete save buffers catches a partial write made before the selection was
    // refused, whichever saved record it hit.
    const std::vector<uint8_t> before = GetGameData()->WriteSaveBuffer();
    EXPECT_EQ(StartNewGame(-1, 4), 0);
    EXPECT_EQ(StartNewGame(0, -1), 0);
    EXPECT_EQ(StartNewGame(0, 5), 0); // no such force
    EXPECT_EQ(GetGameData()->WriteSaveBuffer(), before);
}

TEST_F(NewGameTest, MarksOnlyThePlayersForce)
{
    // The start has to clear old player marks as well as set the new one; without this line only
    // the setting would be tested.
    GetForce(9)->SetPlayer(true); // left over from the scenario
    ASSERT_EQ(StartNewGame(0, 4), 1);
    for (int f : kForces) {
        EXPECT_EQ(GetForce(f)->IsPlayer(), f == 4) << f;
    }
}

TEST_F(NewGameTest, TurnOrderIsShuffledReproduciblyForASeed)
{
    // Gives the seed 123456 % 32767 = 25155, since 32767 goes in three times (98301).
    SetClock(123'456);
    ASSERT_EQ(StartNewGame(0, 4), 1);
    const std::vector<int> first = TurnOrder();
    EXPECT_EQ(GetGameData()->GetGameSeed(), int(123'456 % 0x7FFF));

    // A multiset ignores the order but counts repeats, so a force listed twice in place of another
    // fails here.
    std::multiset<int> listed(first.begin(), first.begin() + 5);
    EXPECT_EQ(listed, std::multiset<int>(std::begin(kForces), std::end(kForces)));
    EXPECT_TRUE(std::all_of(first.begin() + 5, first.end(), [](int id) { return id == -1; }));

    // Same scenario, same seed: the same order.
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    // The clock still stands at 123,456, so the seed is 25155 again. The reload above matters
    // because the first start has already changed the world.
    ASSERT_EQ(StartNewGame(0, 4), 1);
    EXPECT_EQ(TurnOrder(), first);

    // Other seeds give other orders.
    std::set<std::vector<int>> orders;
    // The seeds are 1000 to 8000, all below 0x7FFF and therefore different. Two seeds may still
    // shuffle alike, so the check below asks only for more than one distinct order.
    for (uint32_t ms = 1; ms <= 8; ++ms) {
        ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
        SetClock(ms * 1'000);
        ASSERT_EQ(StartNewGame(0, 4), 1);
        orders.insert(TurnOrder());
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(NewGameTest, TurnOrderSwapsTheDrawnPairOncePerForce)
{
    // The forces enter the order by index; swap m exchanges the entries drawn with keys m and
    // m + 1 from the clock's seed in month 0.
    SetClock(40'000);
    // 40000 - 32767 = 7233.
    const int seed = int(40'000 % 0x7FFF);
    std::vector<int> expected(std::begin(kForces), std::end(kForces));
    const int n = int(expected.size());
    // With five forces, m runs from 0 to 4 and the draws are positions 0 to 4. Key m + 1 is the
    // next round's key m, so the second position of one swap is the first position of the next.
    // Drawing the same position twice leaves the order as it is.
    for (int m = 0; m < n; ++m) {
        const int i = SeededRandomWith(seed, 0, uint32_t(n - 1), m, 0, 0, 0);
        const int j = SeededRandomWith(seed, 0, uint32_t(n - 1), m + 1, 0, 0, 0);
        std::swap(expected[size_t(i)], expected[size_t(j)]);
    }
    expected.resize(kTurnOrderLength, -1);
    ASSERT_EQ(StartNewGame(0, 4), 1);
    EXPECT_EQ(TurnOrder(), expected);
}

TEST_F(NewGameTest, LastFourForceSlotsRefreshTheGovernorsOfTheirCities)
{
    CGameData* world = GetGameData();
    MakeForce(36, 136);
    GetDistrict(7)->SetForce(36);
    GetDistrict(8)->SetForce(4);
    for (int c = 0; c < 40; ++c) {
        // Cities 2 and 12 go to force 36 through district 7. City 5 goes to force 4 through
        // district 8 as the counterexample, and the rest belong to no district.
        GetCity(c)->SetDistrict(c == 2 || c == 12 ? 7 : c == 5 ? 8 : -1);
        GetCity(c)->SetIndex(c);
    }
    // Follows the ownership edits and precedes the stale governors, which must still be in place
    // when the game starts.
    world->Reset();
    // A stale governor in every city: a refreshed city without officers is left with none.
    constexpr int kStaleGovernor = 5;
    for (int c = 0; c < 40; ++c) {
        GetCity(c)->SetGovernor(kStaleGovernor);
    }
    ASSERT_EQ(StartNewGame(0, 4), 1);
    std::vector<int> refreshed;
    for (int c = 0; c < 40; ++c) {
        if (GetCity(c)->GetGovernorId() != kStaleGovernor) {
            refreshed.push_back(c);
        }
    }
    EXPECT_EQ(refreshed, (std::vector<int>{2, 12})); // force 4 is not among them
}

TEST_F(NewGameTest, SingleForceKeepsItsPlace)
{
    CGameData* world = GetGameData();
    for (int f : kForces) {
        // A force without a ruler drops out of the turn order although its record remains. The
        // single entry left can only be swapped with itself.
        if (f != 9) {
            world->GetForce(f)->SetRuler(-1);
        }
    }
    ASSERT_EQ(StartNewGame(0, 9), 1);
    EXPECT_EQ(world->GetTurnOrderEntry(0), 9);
    EXPECT_EQ(world->GetTurnOrderEntry(1), -1);
}

TEST_F(NewGameTest, SettingsAreCopiedClampedAndPlayTimeCleared)
{
    GameOptionsRecord& options = GetGameOptions();
    // The out-of-range values test both ends: 7 becomes 2, -4 becomes 0 and the recruit setting 9
    // becomes 3, while the gold setting 3 is kept.
    options.SetDifficultySetting(7); // clamped to 2
    options.SetBattleDeathSetting(-4);
    options.SetAppearingCitiesSetting(0);
    options.SetHistoricalEventsSetting(1);
    options.SetGoldIncomeSetting(3);
    options.SetRecruitSetting(9);
    options.SetInt(kOptNewGameSwitches + 8, 1);
    // A nonzero start value, so that the 0 read at the end proves the word was cleared.
    GetGameData()->Game().SetWord(24, 5000);
    ASSERT_EQ(StartNewGame(0, 4), 1);
    CRecordView game = GetGameData()->Game();
    EXPECT_EQ(game.Bits(0, 16, 3), 2u);
    EXPECT_EQ(game.Bits(0, 22, 3), 0u);
    EXPECT_EQ(game.Bits(1, 0, 2), 1u);
    EXPECT_EQ(game.Bits(1, 6, 2), 1u);
    EXPECT_EQ(game.Bits(67, 0, 4), 3u);
    EXPECT_EQ(game.Bits(67, 8, 4), 3u);
    EXPECT_EQ(game.Word(24), 0u);
}

TEST_F(NewGameTest, FemaleOfficersCanBeTakenOutOfPlay)
{
    GetGameOptions().SetFemaleOfficerSetting(1);
    ASSERT_EQ(StartNewGame(0, 4), 1);
    // Being out of play shows as this status together with a cut district link. It applies to the
    // serving officer 800 and the free officer 801 alike.
    EXPECT_EQ(GetPerson(800)->GetStatus(), kStatusEmperor);
    EXPECT_EQ(GetPerson(800)->GetDistrictIndex(), -1);
    EXPECT_EQ(GetPerson(801)->GetStatus(), kStatusEmperor);
    EXPECT_EQ(GetPerson(802)->GetStatus(), kStatusDead); // already dead: left alone
}

TEST_F(NewGameTest, EasyGamesGiveTwoSecretPlansOnlyToAPoorPlayer)
{
    struct Case {
        int difficulty, held, expected;
    };
    // Two plans are added on difficulty 0 or 1 when fewer than two are held: 0 becomes 2 and 1
    // becomes 3. A force holding two gets none, nor does one on difficulty 2.
    constexpr Case kCases[] = {{0, 0, 2}, {1, 1, 3}, {0, 2, 2}, {2, 0, 0}};
    for (const Case& c : kCases) {
        // Without the reload, the plans given in one case would count as held in the next.
        ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
        for (int s = 0; s < c.held; ++s) {
            GetForce(4)->AddHisaku(5 + s);
        }
        GetGameOptions().SetDifficultySetting(c.difficulty);
        ASSERT_EQ(StartNewGame(0, 4), 1);
        EXPECT_EQ(GetForce(4)->CountHisaku(), c.expected) << c.difficulty << " " << c.held;
    }
}

TEST_F(NewGameTest, DeadPersonsLoseTheirTiesAndTheLivingForgetThem)
{
    MakePerson(50, "D", kStatusDead);
    MakePerson(51, "L", kStatusServing);
    // The ties sit in different slots (0, 2, 1 and 4) and run both ways, so clearing just the
    // first slot, or just the dead person's side, would fail.
    GetPerson(50)->SetSpouseId(0, 51);
    GetPerson(50)->SetLikedId(2, 51);
    GetPerson(51)->SetSpouseId(1, 50);
    GetPerson(51)->SetDislikedId(4, 50);
    ASSERT_EQ(StartNewGame(0, 4), 1);
    EXPECT_EQ(GetPerson(50)->GetSpouseId(0), -1);
    EXPECT_EQ(GetPerson(50)->GetLikedId(2), -1);
    EXPECT_EQ(GetPerson(51)->GetSpouseId(1), -1);
    EXPECT_EQ(GetPerson(51)->GetDislikedId(4), -1);
}

} // namespace

namespace {

TEST_F(NewGameTest, AddedOfficersAreTiedInAndAddedRulersEquipped)
{
    MakePerson(1000, "N", kStatusServing, 190); // made by the user
    MakePerson(20, "B", kStatusServing, 185);   // his sworn brother, the elder
    MakePerson(30, "W", kStatusServing);        // his wife
    // Only the new officer names his brother; person 20 has no link back. After the start both
    // carry 20, the id of the elder, who thus points to himself.
    GetPerson(1000)->SetSwornBrotherId(20);
    GetPerson(1000)->SetSpouseId(0, 30);
    // An id inside the table names a person even when its record is empty: that slot is
    // taken, the husband goes into the next free one.
    GetPerson(30)->SetSpouseId(0, 999);
    MakePerson(40, "O", kStatusServing);
    GetPerson(40)->SetSwornBrotherId(41); // a brotherhood of one
    MakePerson(41, "P", kStatusServing);
    // Nobody shares the brotherhood that person 40 names, so his link is dropped to -1 rather than
    // completed as for person 1000.
    GetPerson(41)->SetSwornBrotherId(-1);

    CGameData* world = GetGameData();
    // Makes the added officer a ruler, with city 3 as his force's holding through district 5. City
    // 4 is the comparison: it gets no troops.
    world->GetForce(22)->SetRuler(1000);
    GetDistrict(5)->SetForce(22);
    GetCity(3)->SetDistrict(5);
    world->Reset();

    ASSERT_EQ(StartNewGame(0, 4), 1);
    EXPECT_EQ(GetPerson(1000)->GetSwornBrotherId(), 20);
    EXPECT_EQ(GetPerson(20)->GetSwornBrotherId(), 20);
    EXPECT_EQ(GetPerson(30)->GetSpouseId(0), 999);
    EXPECT_EQ(GetPerson(30)->GetSpouseId(1), 1000);
    EXPECT_EQ(GetPerson(40)->GetSwornBrotherId(), -1);

    EXPECT_EQ(GetCity(3)->GetTroops(), 10'000);
    EXPECT_EQ(GetCity(4)->GetTroops(), 0);
    EXPECT_EQ(GetDistrict(5)->GetGold(), 15'000); // one city: 5,000 x 3
    EXPECT_EQ(GetDistrict(5)->GetFood(), 25'000);
}

} // namespace
