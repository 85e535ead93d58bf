// The game flow: the outer loop, the strategy loop, the month turns, arrivals and their aftermath,
// on the default data and on small worlds built here.
#include "game/game_flow.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/army_arrivals.h"
#include "game/battle_aftermath.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/main_screen_control.h"
#include "game/month_start.h"
#include "game/month_turns.h"
#include "game/new_game.h"
#include "game/save_file.h"
#include "game/system_data.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/new_officer_file.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/tests/scripted_player_port.h"
#include "world/world_links.h"

namespace {

namespace fs = std::filesystem;

class GameFlowTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ResetFlowState();
        ClearBattleAftermath();
        SetClock(123'456);
    }

    void TearDown() override
    {
        ResetFlowState();
        GameTest::TearDown();
    }

    // The default data set copied into the program folder: base scenario, scenario 1, balance.
    void UseDefaultData()
    {
        const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
        for (const char* name : {"Scenario/Scenario0.dat", "Scenario/Scenario1.dat", "AdjustParam/AdjustParam.dat"}) {
            const std::vector<uint8_t> bytes = ReadBytes(data / name);
            ASSERT_FALSE(bytes.empty()) << name << ": the default data is built before the tests";
            WriteBytes(ModulePath(name), bytes);
        }
        InstallGameWorldHooks();
        ASSERT_EQ(LoadAdjustParamFile(), 1);
        ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    }

    static std::vector<uint8_t> World() { return GetGameData()->WriteSaveBuffer(); }

    // Force 2 is the player's: its ruler 102 holds district 2 and governs city 5.
    static void SeatThePlayersRulerInCity5()
    {
        GetForce(2)->SetPlayer(true);
        GetCity(5)->SetDistrict(2);
        GetGameData()->GetDistrict(2)->SetForce(2);
        GetGameData()->GetDistrict(2)->SetCommander(102);
        GetPerson(102)->SetDistrictIndex(2);
        GetPerson(102)->SetLocation(5);
        GetCity(5)->SetGovernor(102);
        RebuildWorldLinks();
    }

    static int CountForceCities(int force)
    {
        int n = 0;
        for (int c = 0; c < kCityCount; ++c) {
            n += GetCity(c)->GetForceIndex() == force ? 1 : 0;
        }
        return n;
    }
};

// The save is made on the player's turn of month 6; the test keeps the world it continued from.
int s_saveMonth = -1;
bool s_saved = false;

void SaveOnPlayerTurn(int elapsedMonth)
{
    if (elapsedMonth == s_saveMonth && !s_saved) {
        s_saved = WriteSaveSlot(3) == 1;
    }
}

// Forces 0 and 3 each send an army in month 2; force 5 in month 8 (after the save).
constexpr HeadlessSortie kSorties[] = {{2, 0}, {2, 3}, {8, 5}, {9, 1}};

TEST_F(GameFlowTest, TwelveMonthsWithASaveAndReloadInTheMiddleReachTheSameWorld)
{
    UseDefaultData();
    const int player = 2;
    ASSERT_EQ(StartNewGame(1, player), 1);
    s_saveMonth = 6;
    s_saved = false;
    HeadlessRunScript script;
    script.scenario = 1;
    script.force = player;
    script.monthLimit = 12;
    script.sorties = kSorties;
    script.sortieCount = int(std::size(kSorties));
    script.onPlayerTurn = &SaveOnPlayerTurn;
    InstallHeadlessRun(script);
    const int citiesBefore[] = {CountForceCities(0), CountForceCities(3)};

    RunStrategyLoop(1);
    ASSERT_TRUE(s_saved) << LogText();
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveNone) << "the return to the title was handled";
    EXPECT_EQ(GetGameData()->GetElapsedMonths(), 11) << "months 0 to 11 were played";
    EXPECT_GT(CountForceCities(0) + CountForceCities(3), citiesBefore[0] + citiesBefore[1])
        << "the undefended targets fell to the armies\n"
        << LogText();
    const std::vector<uint8_t> uninterrupted = World();

    // The same game resumed from the save continues to the same world.
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1); // another world in memory
    ASSERT_EQ(LoadSaveSlotIntoWorld(3), 1) << LogText();
    RequestLoadedGameStart(0);
    script.onPlayerTurn = nullptr;
    InstallHeadlessRun(script, 6);
    RunStrategyLoop(0);
    EXPECT_EQ(GetGameData()->GetElapsedMonths(), 11);
    const std::vector<uint8_t> resumed = World();
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    size_t firstDifference = 0;
    while (firstDifference < resumed.size() && resumed[firstDifference] == uninterrupted[firstDifference]) {
        ++firstDifference;
    }
    EXPECT_EQ(firstDifference, resumed.size()) << "worlds differ first at save offset " << firstDifference;
}

// Twelve month starts of the default scenario, twice from the same start: the same world, and its
// stores and person counts inside their bounds at every month.
TEST_F(GameFlowTest, TwelveMonthStartsOverTheDefaultDataAreReproducibleAndBounded)
{
    UseDefaultData();
    std::vector<std::vector<uint8_t>> worlds;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
        ASSERT_EQ(StartNewGame(1, 2), 1);
        int serving = 0;
        for (int id = 0; id < kPersonCount; ++id) {
            serving += GetPerson(id)->IsServing() ? 1 : 0;
        }
        for (int m = 0; m < 12; ++m) {
            RunMonthStartSeries();
            ASSERT_EQ(GetGame()->GetLeaveRequest(), kLeaveNone);
            int alive = 0;
            for (int id = 0; id < kPersonCount; ++id) {
                alive += GetPerson(id)->GetStatus() >= kStatusUndiscovered && !GetPerson(id)->IsDead() ? 1 : 0;
            }
            EXPECT_GE(alive, serving / 2) << "month " << m;
            for (int d = 0; d < kDistrictCount; ++d) {
                EXPECT_GE(GetDistrict(d)->GetGold(), 0);
                EXPECT_LE(GetDistrict(d)->GetGold(), 10'000'000);
                EXPECT_GE(GetDistrict(d)->GetFood(), 0);
                EXPECT_LE(GetDistrict(d)->GetFood(), 10'000'000);
            }
            for (int c = 0; c < kCityCount; ++c) {
                EXPECT_LE(GetCity(c)->GetTroops(), 1'000'000);
            }
        }
        EXPECT_EQ(GetGameData()->GetElapsedMonths(), 12);
        worlds.push_back(World());
    }
    EXPECT_TRUE(worlds[0] == worlds[1]);
}

// Two years of the default scenario's month start, phase by phase in the order the month start
// runs them: every phase's totals are checked against what it was given and against the stores'
// caps (deaths begin in the second year).
TEST_F(GameFlowTest, TwoYearsOfMonthStartsKeepTheBooksOfEveryPhase)
{
    UseDefaultData();
    ASSERT_EQ(StartNewGame(1, 2), 1);
    CGameData* world = GetGameData();
    constexpr long long kCap = 10'000'000;
    auto serving = [](const CCity* city) {
        std::vector<const CPerson*> people;
        for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
            if (const CPerson* p = city->GetPersonList(kCityListServing)[i]) {
                people.push_back(p);
            }
        }
        return people;
    };
    int appeared = 0, died = 0, paidMonths = 0;
    for (int m = 0; m < 24; ++m) {
        SCOPED_TRACE("month " + std::to_string(m));
        world->OnMonthStart();
        CheckGameTimeLimit();
        ASSERT_EQ(GetGame()->GetLeaveRequest(), kLeaveNone);

        std::vector<int> statusBefore(kPersonCount);
        for (int id = 0; id < kPersonCount; ++id) {
            statusBefore[id] = GetPerson(id)->GetStatus();
        }
        AppearNewPersons();
        for (int id = 0; id < kPersonCount; ++id) {
            const CPerson* p = GetPerson(id);
            if (p->GetStatus() != statusBefore[id] && !p->IsNotYetAppeared()) {
                ++appeared;
                EXPECT_EQ(world->GetMonthIndex(), 0) << "persons appear in the first month of a year: " << id;
                EXPECT_LE(p->GetDebutYear(), world->GetYear()) << id;
            }
        }
        RunNaturalDeaths();
        for (int id = 0; id < kPersonCount; ++id) {
            const CPerson* p = GetPerson(id);
            if (p->IsDead() && statusBefore[id] != kStatusDead) {
                ++died;
                EXPECT_GE(world->GetElapsedMonths(), 12) << "nobody dies in the first year: " << id;
                EXPECT_GE(world->GetYear(), p->GetDeathYear()) << id;
            }
        }

        // Income: every district gains at least its cities' base income, up to the cap.
        std::vector<long long> gold(kDistrictCount), food(kDistrictCount), baseGold(kDistrictCount, 0),
            baseFood(kDistrictCount, 0);
        for (int d = 0; d < kDistrictCount; ++d) {
            gold[d] = GetDistrict(d)->GetGold();
            food[d] = GetDistrict(d)->GetFood();
        }
        for (int c = 0; c < kCityCount; ++c) {
            if (const CDistrict* district = GetCity(c)->GetDistrict()) {
                baseGold[district->GetIndex()] += GetCity(c)->GetBaseIncome(0);
                baseFood[district->GetIndex()] += GetCity(c)->GetBaseIncome(1);
            }
        }
        CollectMonthlyIncome();
        for (int d = 0; d < kDistrictCount; ++d) {
            const CDistrict* district = GetDistrict(d);
            EXPECT_GE(district->GetGold(), std::min(kCap, gold[d] + baseGold[d])) << "district " << d;
            EXPECT_GE(district->GetFood(), std::min(kCap, food[d] + baseFood[d])) << "district " << d;
            EXPECT_LE(district->GetGold(), kCap);
            EXPECT_LE(district->GetFood(), kCap);
        }

        ReviewSalaries();
        for (int id = 0; id < kPersonCount; ++id) {
            EXPECT_LE(GetPerson(id)->GetSalaryField(), 5'000) << id;
            EXPECT_GE(GetPerson(id)->GetSalaryField(), 0) << id;
        }

        // Salaries: the district's gold falls by its bill, or to nothing when the bill is more.
        std::vector<long long> bill(kDistrictCount, 0);
        for (int d = 0; d < kDistrictCount; ++d) {
            const CDistrict* district = GetDistrict(d);
            gold[d] = district->GetGold();
            if (GetForce(district->GetForceIndex()) == nullptr || !GetForce(district->GetForceIndex())->IsValid()) {
                continue;
            }
            for (int i = 0; i < district->GetCityCount(); ++i) {
                if (const CCity* city = district->GetCities()[i]) {
                    for (const CPerson* p : serving(city)) {
                        int amount = 0;
                        bill[d] += p->GetSalary(&amount) ? p->GetSalaryField() : 0;
                    }
                }
            }
        }
        PaySalaries();
        for (int d = 0; d < kDistrictCount; ++d) {
            EXPECT_EQ(GetDistrict(d)->GetGold(), std::max(0LL, gold[d] - bill[d])) << "district " << d;
            paidMonths += bill[d] > 0 ? 1 : 0;
        }
        for (int id = 0; id < kPersonCount; ++id) {
            EXPECT_LE(GetPerson(id)->GetLoyaltyField(), 255) << id;
            EXPECT_GE(GetPerson(id)->GetLoyaltyField(), 0) << id;
        }

        UpdatePersonHealth();
        RunCaptiveEscapes();
        RunDepartures();
        MoveFreePersons();
        UpdateCoalitionAndTroopStage();
        UpdateTreatyCountdowns();

        // Upkeep: the wounded return to the troops (a cut-off city loses some); walls stay in bounds.
        std::vector<long long> men(kCityCount);
        for (int c = 0; c < kCityCount; ++c) {
            men[c] = (long long)GetCity(c)->GetTroops() + GetCity(c)->GetWounded();
        }
        UpdateCityUpkeep();
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            EXPECT_LE((long long)city->GetTroops() + city->GetWounded(), men[c]) << "city " << c;
            EXPECT_LE(city->GetTroops(), 1'000'000);
            EXPECT_GE(city->GetWounded(), 0);
            for (int gate = 0; gate < 3; ++gate) {
                EXPECT_LE(city->GetGateDefense(gate), 800) << "city " << c;
            }
            EXPECT_LE(city->GetPassDefense(), 1'200) << "city " << c;
        }
    }
    EXPECT_EQ(world->GetElapsedMonths(), 24);
    EXPECT_GT(appeared, 0) << "the default data has persons who come of age";
    EXPECT_GT(paidMonths, 24) << "salaries were paid";
    EXPECT_GT(died, 0) << "the default data has officers who reach their death year in the second year";
    RecordProperty("appeared", appeared);
    RecordProperty("died", died);
}

// The special officers come from the default new-officer file; meeting officers unlocks them.
TEST_F(GameFlowTest, OfficersMetUnlockTheFirstSpecialOfficersAtTheBalanceParameterNotAtOnce)
{
    UseDefaultData();
    const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
    ASSERT_TRUE(ApplyNewOfficerFile(ReadBytes(data / "DATA" / "MakeData.qvu"), *GetGameData()));
    ASSERT_EQ(StartNewGame(1, 2), 1);
    GameOptionsRecord& options = GetGameOptions();
    options.Clear();
    SetDefaultOptions(options);
    CScriptedPlayerPort player; // the game's own progress port keeps who was met
    std::vector<WorldNotice>& s_seen = player.noticeDetails;
    const auto known = [&] {
        int n = 0;
        for (int id = 0; id < kPersonCount; ++id) {
            n += (id <= 899 || (id >= 1300 && id <= 1349)) && GetPerson(id)->IsValid() && options.IsPersonKnown(id);
        }
        return n;
    };
    const int threshold = GetAdjustParamValue(422);
    ASSERT_GT(threshold, 1);
    ASSERT_LT(threshold, GetAdjustParamValue(423));

    RecordKnownOfficers(-1);
    const int first = known();
    EXPECT_GT(first, 0) << "the player's own officers are met at once";
    EXPECT_LT(first, threshold);
    EXPECT_TRUE(s_seen.empty());
    for (int id = 1150; id <= 1164; ++id) {
        EXPECT_FALSE(options.IsSpecialPersonUnlocked(id)) << id;
        EXPECT_FALSE(GetPerson(id)->IsValid()) << id;
    }

    // Officers met in earlier games, one short of the threshold; then one more joins the player.
    const int district = GetPlayerRulerDistrictIndex();
    CPerson* newcomer = nullptr;
    for (int id = 0; id <= 899; ++id) {
        CPerson* p = GetPerson(id);
        if (!p->IsValid() || options.IsPersonKnown(id)) {
            continue;
        }
        if (newcomer == nullptr && p->IsServing()) {
            newcomer = p;
        } else if (known() < threshold - 1) {
            options.MarkPersonKnown(id);
        }
    }
    ASSERT_NE(newcomer, nullptr);
    ASSERT_EQ(known(), threshold - 1);
    RecordKnownOfficers(-1);
    EXPECT_TRUE(s_seen.empty()) << "nobody new met";
    newcomer->SetDistrictIndex(district);
    RecordKnownOfficers(-1);
    EXPECT_EQ(known(), threshold);
    ASSERT_EQ(s_seen.size(), 1u);
    EXPECT_EQ(s_seen[0].messageId, 5029);
    ASSERT_EQ(s_seen[0].objectCount, 3);
    EXPECT_EQ(s_seen[0].numbers[0], threshold);
    for (int k = 0; k < 3; ++k) {
        const CPerson* p = static_cast<const CPerson*>(s_seen[0].objects[k]);
        EXPECT_EQ(p->GetId(), 1150 + k);
        EXPECT_TRUE(p->IsValid());
        EXPECT_GT(std::string(p->GetFullName()).size(), 0u) << "the notice names " << 1150 + k;
    }
    for (int id = 1153; id <= 1164; ++id) {
        EXPECT_FALSE(options.IsSpecialPersonUnlocked(id)) << id;
    }
    RecordKnownOfficers(-1);
    EXPECT_EQ(s_seen.size(), 1u) << "a group is announced once";

    // Every valid officer met (empty slots are nobody): the second and the last group together.
    CPerson* last = nullptr;
    for (int id = 0; id <= 899; ++id) {
        CPerson* p = GetPerson(id);
        if (p->IsValid() && !options.IsPersonKnown(id)) {
            if (last == nullptr && p->IsServing()) {
                last = p;
            } else {
                options.MarkPersonKnown(id);
            }
        }
    }
    ASSERT_NE(last, nullptr);
    last->SetDistrictIndex(district);
    RecordKnownOfficers(-1);
    ASSERT_EQ(s_seen.size(), 3u);
    EXPECT_EQ(s_seen[1].messageId, 5030);
    EXPECT_EQ(s_seen[2].messageId, 5031);
    for (int id = 1153; id <= 1158; ++id) {
        EXPECT_TRUE(options.IsSpecialPersonUnlocked(id)) << id;
    }
}

TEST_F(GameFlowTest, RunGamePlaysTheScriptedGameAndQuitsFromTheStartMenu)
{
    UseDefaultData();
    HeadlessRunScript script;
    script.scenario = 1;
    script.force = 4;
    script.monthLimit = 3;
    InstallHeadlessRun(script);
    EXPECT_EQ(RunGame(), 1);
    EXPECT_EQ(GetHeadlessMonthCount(), 3);
    EXPECT_EQ(GetGameData()->GetScenarioNumber(), 0) << "the world holds the base scenario again";
    EXPECT_NE(LogText().find("begin openning\n"), std::string::npos);
    EXPECT_NE(LogText().find("the title is not available"), std::string::npos);
}

TEST_F(GameFlowTest, TheMenuFadesIntoTheOnlineModeAndBackFromItsCover)
{
    UseDefaultData();
    CScriptedStartMenus menus;
    menus.starts.push_back({int(kStartOnline), -1, -1});
    menus.starts.push_back({int(kStartQuit), -1, -1});
    SetStartMenus(&menus);
    CScriptedPlayerFlow player;
    player.answerWhenEmpty = true;
    SetPlayerFlow(&player);
    EXPECT_EQ(RunGame(), 1);
    std::vector<std::string> steps;
    for (const std::string& call : menus.calls) {
        if (call == "RunStartDialog" || call == "FadeToOnline" || call == "RunOnlineLoop" ||
            call == "FadeBackFromOnline") {
            steps.push_back(call);
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"RunStartDialog", "FadeToOnline", "RunOnlineLoop", "FadeBackFromOnline",
                                               "RunStartDialog"}));
    EXPECT_EQ(LogText().find("the fade back from the online mode"), std::string::npos) << "not logged as skipped";
    SetStartMenus(nullptr);
    SetPlayerFlow(nullptr);
}

// The system data as the game finds it at start-up: a damaged file is told once, at the first
// start menu, and leaves the defaults; a good file and a first run without one tell nothing.
TEST_F(GameFlowTest, ADamagedSystemDataFileIsToldOnceAtTheStartMenuAndTheDefaultsKept)
{
    UseDefaultData();
    GameOptionsRecord defaults;
    SetDefaultOptions(defaults);
    std::vector<uint8_t> good(kSystemDataBytes);
    std::copy(kFileMagic16, kFileMagic16 + 16, good.begin());
    GameOptionsRecord stored = defaults;
    stored.SetBgmVolumeSetting(defaults.GetBgmVolumeSetting() == 40 ? 41 : 40);
    std::copy(stored.Bytes().begin(), stored.Bytes().end(), good.begin() + 16);
    std::vector<uint8_t> badMagic = good;
    badMagic[5] ^= 1;
    const std::vector<uint8_t> shortFile(good.begin(), good.begin() + 100);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* file; // none: a first run
        int notices;
        int bgm;
    };
    const Case cases[] = {
        {"a good file", &good, 0, stored.GetBgmVolumeSetting()},
        {"no file", nullptr, 0, defaults.GetBgmVolumeSetting()},
        {"a changed magic", &badMagic, 1, defaults.GetBgmVolumeSetting()},
        {"a short file", &shortFile, 1, defaults.GetBgmVolumeSetting()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"sdata.qvu", "sdata.qvu.damaged"}) {
            fs::remove(SavePath(name));
        }
        if (c.file != nullptr) {
            WriteBytes(SavePath("sdata.qvu"), *c.file);
        }
        ResetFlowState();
        ResetGameForTests(); // each case a run of its own: nothing told yet
        CScriptedStartMenus menus;
        // Two visits of the start menu: the notice comes before the first only.
        menus.starts.push_back({int(kStartOnline), -1, -1});
        menus.starts.push_back({int(kStartQuit), -1, -1});
        SetStartMenus(&menus);
        CScriptedPlayerFlow flow;
        flow.answerWhenEmpty = true;
        SetPlayerFlow(&flow);
        CScriptedPlayerPort player;
        EXPECT_EQ(RunGame(), 1);
        EXPECT_EQ(std::count(player.notices.begin(), player.notices.end(), 5013), c.notices);
        if (c.notices > 0) {
            EXPECT_EQ(ReadBytes(SavePath("sdata.qvu.damaged")), *c.file) << "the damaged file is kept";
        }
        EXPECT_EQ(GetGameOptions().GetBgmVolumeSetting(), c.bgm);
        EXPECT_EQ(GetGameOptions().GetDifficultySetting(), defaults.GetDifficultySetting());
        const std::vector<uint8_t> now = ReadBytes(SavePath("sdata.qvu"));
        ASSERT_EQ(now.size(), size_t(kSystemDataBytes));
        EXPECT_TRUE(CompareMagic16(now.data(), kFileMagic16)) << "a good file is on disk again";
        SetStartMenus(nullptr);
        SetPlayerFlow(nullptr);
    }
}

// The opening: the first movie is never skipped, the second only once the opening was seen on an
// earlier run; the title's own movie comes before every showing of the title; without movies, the
// logo sequence and the title alone.
TEST_F(GameFlowTest, TheOpeningPlaysItsMoviesAsSeenBeforeAndTheTitleMovieBeforeEachTitle)
{
    struct Case {
        const char* what;
        bool movies;
        int seenBefore;
        std::deque<int> titles;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"first run",
         true,
         0,
         {1},
         {"PlayOpeningMovie 0 0", "PlayOpeningMovie 1 0", "PlayOpeningMovie 2 1", "RunTitle"}},
        {"seen before",
         true,
         1,
         {1},
         {"PlayOpeningMovie 0 0", "PlayOpeningMovie 1 1", "PlayOpeningMovie 2 1", "RunTitle"}},
        {"title timed out",
         true,
         1,
         {0, 1},
         {"PlayOpeningMovie 0 0", "PlayOpeningMovie 1 1", "PlayOpeningMovie 2 1", "RunTitle", "PlayOpeningMovie 2 1",
          "RunTitle"}},
        {"no movies", false, 0, {0, 1}, {"PlayLogoSequence", "RunTitle", "RunTitle"}},
    };
    for (const Case& c : cases) {
        SetMovieEnabled(c.movies ? 1 : 0);
        GetGameOptions().SetInt(kOptOpeningMovieSeen, c.seenBefore);
        CScriptedStartMenus menus;
        menus.titles = c.titles;
        SetStartMenus(&menus);
        PlayOpening();
        SetStartMenus(nullptr);
        EXPECT_EQ(menus.calls, c.steps) << c.what;
        EXPECT_EQ(GetGameOptions().GetInt(kOptOpeningMovieSeen), c.movies ? 1 : c.seenBefore) << c.what;
    }
}

TEST_F(GameFlowTest, ForcesTakeTheirTurnsFromTheLastTurnOrderEntryDown)
{
    for (int f : {5, 2, 9}) {
        MakeForce(f, 100 + f);
    }
    RebuildWorldLinks();
    CGameData* world = GetGameData();
    world->SetTurnOrderEntry(0, 5);
    world->SetTurnOrderEntry(1, 2);
    world->SetTurnOrderEntry(2, 9);
    CScriptedStrategyFlow commands;
    CScriptedMainScreen screen;
    ScriptedGamePorts::Install(&screen, nullptr, nullptr, &commands, nullptr, nullptr);
    EXPECT_EQ(RunMonthTurns(0, 0), 1);
    std::vector<std::string> executed;
    for (const std::string& line : commands.calls) {
        if (line.rfind("ExecuteForceCommands", 0) == 0) {
            executed.push_back(line);
        }
    }
    EXPECT_EQ(executed,
              (std::vector<std::string>{"ExecuteForceCommands 9", "ExecuteForceCommands 2", "ExecuteForceCommands 5"}));
    EXPECT_EQ(screen.Count("RecordFacilityWorkFlags"), 4)
        << "the city screen's work flags are recorded after every force's turn and at the month's end";
    EXPECT_TRUE(IsFlowSpectatorMode()) << "no force carries the player flag";
}

// The player asks for another screen mode from the function menu while a computer force's turn is
// shown: before the force acts, the window goes, the mode changes with the screens' resources
// released, a window of the same class comes back at the ruler's city and the menu opens again.
// A change asked for again on the new window is applied in turn.
TEST_F(GameFlowTest, AScreenModeAskedForDuringAComputerTurnRebuildsTheWindowBeforeTheForceActs)
{
    MakeForce(5, 105);
    GetPerson(105)->SetLocation(7);
    RebuildWorldLinks();
    const int c = GetLivingPersonCityIndex(105);
    static std::vector<std::string>* s_calls = nullptr;
    struct Commands final : CScriptedStrategyFlow {
        void ExecuteForceCommands(int force, MainScreenHolder*) override
        {
            s_calls->push_back("ExecuteForceCommands " + std::to_string(force));
        }
    } commands;
    CScriptedMainScreen screen;
    s_calls = &screen.calls;
    // Sizes no display takes: each change is refused by the shell with its box.
    screen.pendingModes = {{9000, 9000, 0}, {9100, 9100, 0}};
    ScriptedGamePorts::Install(&screen, nullptr, nullptr, &commands, nullptr, nullptr);
    MainScreenHolder holder;
    ASSERT_TRUE(screen.Create(&holder, true, c, false));
    screen.calls.clear();
    const size_t boxes = host::headless::MessageBoxes().size();

    EXPECT_EQ(RunAiTurn(GetForce(5), &holder), 1);
    const std::string at = " " + std::to_string(c);
    const std::vector<std::string> expected = {
        "SetPanelsShown 0 0 0 0 0", "FadeOut", "Destroy", "LeaveScreens", "EnterScreens", "Create 1" + at,
        "RefreshTerritories 5", "SetPanelsShown 0 0 0 0 1", "SetMarkersActive 0", "FadeIn",
        // The change asked for again on the new window.
        "Destroy", "LeaveScreens", "EnterScreens", "Create 1" + at, "SetPanelsShown 1 1 0 0 0", "RunFunctionMenu",
        "SetPanelsShown 1 0 0 0 0", "ExecuteForceCommands 5"};
    const auto first = std::find(screen.calls.begin(), screen.calls.end(), "FadeIn");
    ASSERT_NE(first, screen.calls.end());
    const std::vector<std::string> got(
        first + 1, first + 1 + std::min<ptrdiff_t>(ptrdiff_t(expected.size()), screen.calls.end() - first - 1));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(HasMainScreen(&holder));
    EXPECT_EQ(holder.isCityScreen, 1) << "the window keeps its class";
    EXPECT_EQ(host::headless::MessageBoxes().size(), boxes + 2) << "each asked mode went to the shell";

    // Nothing asked: the turn goes straight to the force's steps on the window it had.
    screen.calls.clear();
    EXPECT_EQ(RunAiTurn(GetForce(5), &holder), 1);
    EXPECT_EQ(screen.Count("Destroy"), 0);
    EXPECT_EQ(screen.Count("RunFunctionMenu"), 0);
    s_calls = nullptr;
}

// The month's map cannot be made: no force takes its turn. The first month of a new game runs its
// events with the map's input lock cleared and gives the lock back afterwards.
TEST_F(GameFlowTest, AMonthWithoutItsMapRunsNoTurnAndTheNewGameEventsKeepTheLock)
{
    MakeForce(5, 105);
    RebuildWorldLinks();
    GetGameData()->SetTurnOrderEntry(0, 5);
    CScriptedStrategyFlow commands;
    CScriptedMainScreen screen;
    screen.makesWindows = false; // no memory for the month's map
    ScriptedGamePorts::Install(&screen, nullptr, nullptr, &commands, nullptr, nullptr);
    EXPECT_EQ(RunMonthTurns(0, 0), 0);
    EXPECT_EQ(commands.Count("ExecuteForceCommands"), 0);

    // The events see the lock cleared; the first turn finds it as it was.
    struct LockScreen final : CScriptedMainScreen {
        int lockAfterEvents = -1;
        void ShowForceBanner(MainScreenHolder*, int) override { lockAfterEvents = inputLock ? 1 : 0; }
    } lockScreen;
    lockScreen.inputLock = true;
    static LockScreen* s_screen = nullptr;
    static std::vector<int> s_locksInEvents;
    s_screen = &lockScreen;
    s_locksInEvents.clear();
    struct Events final : CScriptedEventsAndSound {
        int RunEventTrigger(int type, int, int, int) override
        {
            if (type == 0) {
                s_locksInEvents.push_back(s_screen->inputLock ? 1 : 0);
            }
            return 0;
        }
    } events;
    CScriptedStrategyFlow turns;
    ScriptedGamePorts::Install(&lockScreen, nullptr, nullptr, &turns, nullptr, &events);
    EXPECT_EQ(RunMonthTurns(1, 0), 1);
    EXPECT_EQ(s_locksInEvents, (std::vector<int>{0})) << "the events run with the lock cleared";
    EXPECT_EQ(lockScreen.lockAfterEvents, 1) << "the first turn finds the lock as it was";
    EXPECT_EQ(turns.Count("ExecuteForceCommands"), 1);
}

// The advisor speaks with the map's input lock cleared; the main screen finds the lock as the turn
// had it.
TEST_F(GameFlowTest, TheInputLockClearedForTheAdvisorIsGivenBackBeforeTheMainScreen)
{
    MakeForce(2, 102);
    SeatThePlayersRulerInCity5();
    struct LockScreen final : CScriptedMainScreen {
        std::vector<int> locksAtMainScreen;
        void SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& p) override
        {
            if (p.top && p.left && p.right && p.extra && p.commands) {
                locksAtMainScreen.push_back(inputLock ? 1 : 0);
            }
            CScriptedMainScreen::SetPanelsShown(holder, p);
        }
    } screen;
    CScriptedStrategyFlow commands;
    ScriptedGamePorts::Install(&screen, nullptr, nullptr, &commands, nullptr, nullptr);
    MainScreenHolder holder;
    ASSERT_TRUE(screen.Create(&holder, false, 5, false));
    screen.inputLock = true;
    EXPECT_EQ(RunPlayerTurn(GetForce(2), &holder, 1, 0), 1);
    EXPECT_EQ(screen.locksAtMainScreen, (std::vector<int>{1})) << "the lock is given back after the advisor";
}

TEST_F(GameFlowTest, AfterALoadOnlyTheForcesFromThePlayersOnActAndANewGameRunsItsEventsFirst)
{
    for (int f : {1, 2, 3}) {
        MakeForce(f, 100 + f);
        GetGameData()->SetTurnOrderEntry(f - 1, f); // turns: 3, 2 (the player's), 1
    }
    SeatThePlayersRulerInCity5();
    ASSERT_TRUE(GetCity(5)->IsGovernedByRuler());
    static std::vector<int> s_steps;
    s_steps.clear();
    // The commands and the event triggers, in one order.
    struct Commands final : CScriptedStrategyFlow {
        void ExecuteForceCommands(int force, MainScreenHolder*) override { s_steps.push_back(force); }
    } commands;
    struct Events final : CScriptedEventsAndSound {
        int RunEventTrigger(int type, int, int, int) override
        {
            s_steps.push_back(100 + type);
            return 0;
        }
    } events;
    ScriptedGamePorts::Install(nullptr, nullptr, nullptr, &commands, nullptr, &events);
    HeadlessRunScript script;
    InstallHeadlessRun(script);
    EXPECT_EQ(RunMonthTurns(0, 1), 1);
    EXPECT_EQ(s_steps, (std::vector<int>{1})) << "force 3 acted before the save; the player's turn skips its start";
    s_steps.clear();
    EXPECT_EQ(RunMonthTurns(1, 0), 1);
    EXPECT_EQ(s_steps, (std::vector<int>{100, 3, 1})) << "trigger type 0 once, then the turns";
}

// The player's turn shows the month's facility results of his ruler's corps, and only those.
TEST_F(GameFlowTest, ThePlayersTurnListsTheMonthsReportsOfHisRulersCorps)
{
    MakeForce(2, 102);
    GetGameData()->SetTurnOrderEntry(0, 2);
    GetGameData()->GetDistrict(2)->SetIndex(2);
    SeatThePlayersRulerInCity5();
    GetGameData()->SetElapsedMonths(3);
    for (int i = 0; i < 480; ++i) {
        GetResultTable()->GetResult(i)->SetDesign(-1); // every slot empty
    }
    const int ours = 5 * 12, another = 5 * 12 + 1, empty = 5 * 12 + 2;
    GetResultTable()->GetResult(ours)->SetDesign(3);
    GetResultTable()->GetResult(ours)->SetDistrict(2);
    GetResultTable()->GetResult(another)->SetDesign(3);
    GetResultTable()->GetResult(another)->SetDistrict(1); // the corps that held the city before
    GetResultTable()->GetResult(empty)->SetDistrict(2);
    EXPECT_EQ(CollectTurnReports(2), std::vector<int>{ours});

    CScriptedPlayerFlow player;
    CScriptedMainScreen screen;
    ScriptedGamePorts::Install(&screen, nullptr, &player, nullptr, nullptr, nullptr);
    MainScreenHolder holder;
    ASSERT_EQ(RunPlayerTurn(GetForce(2), &holder, 0, 0), 1);
    EXPECT_EQ(player.Count("ShowTurnReports"), 1);
    EXPECT_EQ(player.lastReports, std::vector<int>{ours});

    // The first month has nothing to report yet.
    GetGameData()->SetElapsedMonths(0);
    ASSERT_EQ(RunPlayerTurn(GetForce(2), &holder, 0, 0), 1);
    EXPECT_EQ(player.Count("ShowTurnReports"), 1);
}

TEST_F(GameFlowTest, ALeaveRequestDuringATurnEndsTheMonthAndTheLoopHandlesIt)
{
    for (int f : {1, 2, 3}) {
        MakeForce(f, 100 + f);
        GetGameData()->SetTurnOrderEntry(f - 1, f);
    }
    RebuildWorldLinks();
    static std::vector<int> s_order;
    s_order.clear();
    struct Commands final : CScriptedStrategyFlow {
        void ExecuteForceCommands(int force, MainScreenHolder*) override
        {
            s_order.push_back(force);
            if (force == 2) {
                RequestReturnToTitle();
            }
        }
    } commands;
    SetStrategyFlow(&commands);
    RunStrategyLoop(1);
    EXPECT_EQ(s_order, (std::vector<int>{3, 2}));
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveNone);
}

TEST_F(GameFlowTest, TheGameEndLeavesEndCodeTwoAndAComputerVictoryShowsNoEnding)
{
    CScriptedPlayerFlow player;
    SetPlayerFlow(&player);
    RequestGameEnd(1, -1);
    RunStrategyLoop(0);
    EXPECT_EQ(GetGame()->GetEndCode(), 2);
    EXPECT_EQ(player.Count("PlayEndingMovie"), 0);
    RequestGameEnd(0, -1);
    RunStrategyLoop(0);
    EXPECT_EQ(player.Count("PlayEndingMovie"), 1) << "the player's victory asks for the ending movie";
}

// The city screen's record of facilities under work is one game's: the loop forgets it when it
// starts and again when a loaded game replaces the world, before any month runs.
TEST_F(GameFlowTest, TheStrategyLoopForgetsTheFacilityRecordAtItsStartAndAfterALoad)
{
    CScriptedMainScreen screen;
    SetMainScreen(&screen);
    RequestReturnToTitle();
    RunStrategyLoop(1);
    EXPECT_EQ(screen.Count("ClearFacilityWorkFlags"), 1) << "a new game";
    screen.calls.clear();
    RequestLoadedGameStart(0);
    SetMonthStartLimit(1, 0);
    RunStrategyLoop(0);
    SetMonthStartLimit(-1);
    ASSERT_EQ(screen.Count("ClearFacilityWorkFlags"), 2) << "the loop's start and the load";
    const auto first = std::find(screen.calls.begin(), screen.calls.end(), "ClearFacilityWorkFlags");
    const auto second = std::find(first + 1, screen.calls.end(), "ClearFacilityWorkFlags");
    EXPECT_EQ(std::find(screen.calls.begin(), second, "EnterScreens"), second)
        << "the loaded game's first pass runs after both";
}

TEST_F(GameFlowTest, TheTouchNoticeIsShownOnceOnATouchScreen)
{
    ASSERT_TRUE(host::headless::IsActive()) << "tests run with QORVU_HOST=headless";
    CScriptedPlayerPort player;
    std::vector<int>& s_notices = player.notices;
    ShowTouchNotice();
    EXPECT_TRUE(s_notices.empty()) << "no touch screen";
    EXPECT_EQ(GetGameOptions().GetInt(kOptTouchNoticeShown), 0);
    host::headless::SetTouchDevicePresent(true);
    ShowTouchNotice();
    ShowTouchNotice();
    host::headless::SetTouchDevicePresent(false);
    EXPECT_EQ(s_notices, (std::vector<int>{5149}));
    EXPECT_EQ(GetGameOptions().GetInt(kOptOperationType), 1);
}

TEST_F(GameFlowTest, PickRandomCityRedrawsUntilACityComesOut)
{
    // Year 0, every setting 0, seed 0: x = 0 + 1 x 1 + 1 x 0 + 0 + 1 = 2; 2 x 69069 + 1 = 138139,
    // mod 64 = 27.
    EXPECT_EQ(PickRandomCity(), 27);
    for (int seed = 0; seed < 300; ++seed) {
        GetGameData()->SetGameSeed(seed);
        const int city = PickRandomCity();
        EXPECT_TRUE(city >= 0 && city < kCityCount) << seed;
    }
}

struct ModeCase {
    bool spectating;
    int attackerDistrictOfPlayer; // 0 none, 1 ruler district, 2 delegated district
    int option;
    int answer;
    int mode;
};

TEST_F(GameFlowTest, TheBattleModeFollowsTheOptionAndWhoFights)
{
    // clang-format off
    const ModeCase cases[] = {
        {true, 0, 0, 0, kBattleModeShown}, {true, 0, 1, 1, kBattleModeResultOnly},
        {false, 1, 2, 0, kBattleModeShown},            // the ruler's own battle is always shown
        {false, 2, 2, 1, kBattleModeResultOnly}, {false, 2, 1, 1, kBattleModeShown}, // asked: yes
        {false, 2, 0, 0, kBattleModeResultOnly},       // asked: no
        {false, 0, 1, 1, kBattleModeResultOnly},       // two computer forces: never asked
        {false, 0, 0, 1, kBattleModeShown},
    };
    // clang-format on
    MakeForce(1, 101);
    MakeForce(2, 102);
    MakePerson(103, "C", kStatusServing);
    CGameData* world = GetGameData();
    for (int d = 1; d <= 3; ++d) {
        world->GetDistrict(d)->SetForce(d == 3 ? 1 : d);
        world->GetDistrict(d)->SetCommander(d == 3 ? 103 : 100 + d);
    }
    GetPerson(101)->SetDistrictIndex(1);
    GetPerson(102)->SetDistrictIndex(2);
    GetPerson(103)->SetDistrictIndex(3);
    GetCity(7)->SetDistrict(2);
    for (int a : {0, 1}) {
        GetGunzei(a)->Reset();
        GetGunzei(a)->SetCommander(100 + a);
    }
    GetGunzei(1)->SetDistrict(2);
    RebuildWorldLinks();
    static int s_answer = 0;
    static int s_asked = 0;
    struct Player final : CScriptedPlayerFlow {
        bool AskYesNo(const WorldNotice& notice) override
        {
            s_asked = notice.messageId;
            return s_answer != 0;
        }
    } player;
    SetPlayerFlow(&player);
    int setup[kBattleSlots];
    for (int& s : setup) {
        s = -1;
    }
    setup[0] = 0;
    setup[kDefenderSlot] = 1;
    for (const ModeCase& c : cases) {
        GetForce(1)->SetPlayer(c.attackerDistrictOfPlayer != 0);
        GetGunzei(0)->SetDistrict(c.attackerDistrictOfPlayer == 2 ? 3 : 1);
        SetFlowSpectatorMode(c.spectating ? 1 : 0);
        s_answer = c.answer;
        s_asked = 0;
        MainScreenHolder holder;
        EXPECT_EQ(DecideBattleMode(&holder, 7, setup, c.option), c.mode)
            << c.spectating << " " << c.attackerDistrictOfPlayer << " " << c.option;
        const bool asks = !c.spectating && c.attackerDistrictOfPlayer != 1 &&
                          (c.attackerDistrictOfPlayer == 2 ? c.option != 2 : c.option == 0);
        EXPECT_EQ(s_asked, asks ? 5252 : 0);
    }
}

TEST_F(GameFlowTest, AnUndefendedCityWithoutRefugeFallsAndItsDefendersAreCaptured)
{
    MakeForce(1, 101);
    MakeForce(2, 102);
    MakePerson(110, "D", kStatusServing);
    CGameData* world = GetGameData();
    world->GetDistrict(1)->SetForce(1);
    world->GetDistrict(1)->SetCommander(101);
    world->GetDistrict(2)->SetForce(2);
    world->GetDistrict(2)->SetCommander(102);
    GetPerson(101)->SetDistrictIndex(1);
    GetPerson(102)->SetDistrictIndex(2);
    GetPerson(110)->SetDistrictIndex(2);
    GetPerson(101)->SetLocation(3);
    GetPerson(102)->SetLocation(9);
    GetPerson(110)->SetLocation(4);
    GetCity(3)->SetDistrict(1);
    GetCity(4)->SetDistrict(2);
    GetCity(9)->SetDistrict(2);
    GetCity(3)->SetAdjacentId(0, 4);
    GetCity(4)->SetAdjacentId(0, 3);
    GetCity(4)->SetTroops(500);
    // The army's commander: an officer beside the ruler.
    MakePerson(111, "E", kStatusServing);
    GetPerson(111)->SetDistrictIndex(1);
    GetPerson(111)->SetLocation(3);
    GetCity(3)->SetTroops(2000);
    for (int a = 0; a < kGunzeiCount; ++a) {
        GetGunzei(a)->Reset();
    }
    RebuildWorldLinks();
    ASSERT_EQ(SendScriptedArmy(1), 1);
    MainScreenHolder holder;
    ResolveArmyArrivals(&holder, GetForce(1));
    EXPECT_EQ(GetCity(4)->GetForceIndex(), 1) << LogText();
    EXPECT_EQ(GetPerson(110)->GetStatus(), kStatusCaptive) << "no city of his force is reachable";
    EXPECT_TRUE(GetGunzei(0)->IsFree()) << "the army entered the city";
    EXPECT_EQ(GetCity(4)->GetTroops(), 500 + 1000) << "the army's troops entered the city";
}

// An army at one of the player's cities: person 1351 cries it out in his voice when his record is
// filled; without him the same message is shown plainly.
TEST_F(GameFlowTest, AnArmyAtThePlayersCityIsAnnouncedByTheWatchman)
{
    for (const bool watchman : {true, false}) {
        if (!watchman) {
            TearDown(); // a fresh world for the second case
            SetUp();
        }
        MakeForce(1, 101);
        MakeForce(2, 102);
        GetForce(2)->SetPlayer(true);
        if (watchman) {
            MakePerson(1351, "W", kStatusServing);
        }
        CGameData* world = GetGameData();
        for (int d : {1, 2}) {
            world->GetDistrict(d)->SetIndex(d);
            world->GetDistrict(d)->SetForce(d);
            world->GetDistrict(d)->SetCommander(100 + d);
            GetPerson(100 + d)->SetDistrictIndex(d);
        }
        MakePerson(111, "E", kStatusServing);
        GetPerson(111)->SetDistrictIndex(1);
        GetPerson(101)->SetLocation(3);
        GetPerson(111)->SetLocation(3);
        GetPerson(102)->SetLocation(4);
        GetCity(3)->SetDistrict(1);
        GetCity(4)->SetDistrict(2);
        GetCity(3)->SetAdjacentId(0, 4);
        GetCity(4)->SetAdjacentId(0, 3);
        GetCity(3)->SetTroops(2000);
        for (int a = 0; a < kGunzeiCount; ++a) {
            GetGunzei(a)->Reset();
        }
        RebuildWorldLinks();
        ASSERT_EQ(SendScriptedArmy(1), 1);
        CScriptedPlayerPort port;
        CScriptedPlayerFlow player;
        CScriptedEventsAndSound sound;
        ScriptedGamePorts::Install(nullptr, nullptr, &player, nullptr, nullptr, &sound);
        MainScreenHolder holder;
        ResolveArmyArrivals(&holder, GetForce(1));
        const auto spoken = std::find_if(player.notices.begin(), player.notices.end(),
                                         [](const ScriptedNotice& n) { return n.notice.messageId == 10570; });
        const bool plain = std::find(port.notices.begin(), port.notices.end(), 10570) != port.notices.end();
        if (watchman) {
            ASSERT_NE(spoken, player.notices.end()) << "spoken";
            EXPECT_EQ(spoken->speaker, 1351);
            EXPECT_FALSE(plain);
            EXPECT_EQ(sound.Count("PlayPersonVoice 1351 16"), 1);
        } else {
            EXPECT_EQ(spoken, player.notices.end()) << "nobody to speak it";
            EXPECT_TRUE(plain);
            EXPECT_EQ(sound.Count("PlayPersonVoice"), 0);
        }
    }
}

TEST_F(GameFlowTest, AFailedLoadLeavesTheRunningGameUntouched)
{
    FillSaveBlocks(5);
    const std::vector<uint8_t> before = World();
    static std::string s_name;
    s_name = "SaveDat_07.QVU";
    WriteBytes(SavePath(s_name), std::vector<uint8_t>(300, 0x33)); // no magic
    CScriptedStartMenus menus;
    menus.saveFiles.push_back(s_name);
    SetStartMenus(&menus);
    EXPECT_EQ(LoadGameFromSlot(nullptr), 0);
    EXPECT_EQ(World(), before);
    SetStartMenus(nullptr);
    EXPECT_EQ(LoadGameFromSlot(nullptr), 0) << "no save list: nothing loaded";
    EXPECT_NE(LogText().find("the save list is not available"), std::string::npos);
}

} // namespace

namespace {

// The defender forms an army of officer 110 in army slot 5.
struct DefenderSortie final : CScriptedStrategyFlow {
    int RunDefenderSortieDialog(int, int target, int) override
    {
        CGunzei* army = GetGunzei(5);
        army->Reset();
        army->SetCommander(110);
        army->SetDistrict(2);
        army->SetHomeCity(target);
        army->SetTargetCity(target);
        GetPerson(110)->SetupUnit(0, 1000);
        GetButai(110)->SetLeader(110);
        army->AddButai(110);
        RebuildCityPersonLists();
        return 5;
    }
};

// Two forces side by side: force 1 (ruler 101, district 1, cities 3 and 8) and force 2 (ruler 102,
// district 2, city 4 with officer 110), cities 3 and 4 adjacent.
class BattleTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        MakeForce(1, 101);
        MakeForce(2, 102);
        MakePerson(110, "D", kStatusServing);
        MakePerson(111, "E", kStatusServing);
        CGameData* world = GetGameData();
        for (int d : {1, 2}) {
            world->GetDistrict(d)->SetIndex(d);
            world->GetDistrict(d)->SetForce(d);
            world->GetDistrict(d)->SetCommander(100 + d);
        }
        const int places[][3] = {{101, 1, 3}, {111, 1, 3}, {102, 2, 4}, {110, 2, 4}};
        for (const auto& p : places) {
            GetPerson(p[0])->SetDistrictIndex(p[1]);
            GetPerson(p[0])->SetLocation(p[2]);
        }
        for (int c = 0; c < kCityCount; ++c) {
            GetCity(c)->SetIndex(c);
            for (int s = 0; s < 6; ++s) {
                GetCity(c)->SetAdjacentId(s, -1);
            }
        }
        GetCity(3)->SetDistrict(1);
        GetCity(8)->SetDistrict(1);
        GetCity(4)->SetDistrict(2);
        GetCity(3)->SetAdjacentId(0, 4);
        GetCity(4)->SetAdjacentId(0, 3);
        GetCity(3)->SetTroops(4000);
        GetCity(4)->SetTroops(3000);
        for (int a = 0; a < kGunzeiCount; ++a) {
            GetGunzei(a)->Reset();
        }
        RebuildWorldLinks();
    }
};

TEST_F(BattleTest, ACapturedPlayerRulerAtTheHardestLevelHeldByAForceThatDislikesHimIsExecuted)
{
    GetForce(1)->SetPlayer(true);
    GetGameData()->Game().SetBits(0, 16, 3, 2); // difficulty 2: base 80, twice for the dislike
    GetPerson(102)->SetDislikedId(0, 101);
    CapturedRulers lists;
    lists.Clear();
    lists.rulers[10] = 101;
    lists.captors[10] = 102;
    DecideCapturedRulers(lists);
    EXPECT_EQ(GetPerson(101)->GetStatus(), kStatusDead) << "a chance of 160 against draws of 0-99";
}

// A computer captor's verdict: the execution sound is heard before the captor's report of it; a
// spared ruler hears none. The player's ruler at difficulty 2 held by a force that dislikes him
// has chance 160; a computer ruler of grade 3 has base 0.
TEST_F(BattleTest, AComputerCaptorsExecutionSoundsBeforeItsReport)
{
    class CSequencePort : public CScriptedPlayerPort {
    public:
        std::vector<std::string> seen;
        void ShowNotice(const WorldNotice& n) override { seen.push_back("notice " + std::to_string(n.messageId)); }
        void PlaySe(int se) override { seen.push_back("se " + std::to_string(se)); }
    };
    struct Case {
        bool playersRuler;
        std::vector<std::string> seen;
        int status;
    };
    // The spared first: the executed ruler's death changes his force.
    const Case cases[] = {
        {false, {"notice 5305"}, kStatusServing},
        {true, {"notice 5302", "se 116", "notice 5304"}, kStatusDead},
    };
    GetGameData()->Game().SetBits(0, 16, 3, 2);
    for (const Case& c : cases) {
        CSequencePort port;
        GetForce(1)->SetPlayer(c.playersRuler);
        GetPerson(101)->SetStatusField(kStatusServing);
        GetPerson(101)->SetGrade(3);
        GetPerson(102)->SetDislikedId(0, c.playersRuler ? 101 : -1);
        CapturedRulers lists;
        lists.Clear();
        lists.rulers[10] = 101;
        lists.captors[10] = 102;
        DecideCapturedRulers(lists);
        // What follows (a ruler's death opens his succession) is not the verdict's.
        ASSERT_GE(port.seen.size(), c.seen.size());
        EXPECT_EQ(std::vector<std::string>(port.seen.begin(), port.seen.begin() + long(c.seen.size())), c.seen)
            << "player's ruler " << c.playersRuler;
        EXPECT_EQ(GetPerson(101)->GetStatus(), c.status) << "player's ruler " << c.playersRuler;
    }
}

// The partner's answer to the player's own army is told by the army's commander; to anyone else's
// it is a plain notice.
TEST_F(BattleTest, ThePartnersAnswerToThePlayersArmyIsToldByItsCommander)
{
    for (const bool players : {true, false}) {
        TearDown();
        SetUp();
        GetForce(1)->SetPlayer(players);
        // Corps 3 of force 1 holds city 9, the army's partner city.
        MakePerson(113, "G", kStatusServing);
        CDistrict* corps = GetDistrict(3);
        corps->SetIndex(3);
        corps->SetForce(1);
        corps->SetCommander(113);
        GetPerson(113)->SetDistrictIndex(3);
        GetPerson(113)->SetLocation(9);
        GetCity(9)->SetDistrict(3);
        RebuildWorldLinks();
        CGunzei* army = GetGunzei(0);
        army->Reset();
        army->SetCommander(111);
        army->SetDistrict(1);
        army->SetHomeCity(3);
        army->SetTargetCity(4);
        army->SetCityField(9);
        CScriptedStrategyFlow strategy;
        strategy.canSortie = true;
        CScriptedPlayerFlow player;
        CScriptedPlayerPort port;
        ScriptedGamePorts::Install(nullptr, nullptr, &player, &strategy, nullptr, nullptr);
        int extra = -1, joined = 0;
        RunPartnerSortie(&extra, &joined, GetForce(1), 0, 4, nullptr);
        EXPECT_EQ(strategy.Count("RunPartnerSortieDialog"), 1) << players;
        EXPECT_EQ(extra, -1) << "nobody came";
        if (players) {
            ASSERT_EQ(player.notices.size(), 1u);
            EXPECT_EQ(player.notices[0].notice.messageId, 10579);
            EXPECT_EQ(player.notices[0].speaker, 111);
            EXPECT_EQ(port.notices, (std::vector<int>{10574}));
        } else {
            EXPECT_TRUE(player.notices.empty());
            EXPECT_EQ(port.notices, (std::vector<int>{10574, 10581}));
        }
    }
}

// A computer captor's chance of executing a captured ruler, worked by hand: by difficulty for the
// player's ruler (10, 40, 80), else by his grade (30, 20, 10, 0); twice when the captor's ruler
// dislikes him, half when he likes him. He dies exactly when the seeded draw is below it.
TEST_F(BattleTest, TheExecutionChanceFollowsDifficultyOrGradeAndTheCaptorsFeelings)
{
    struct Case {
        bool playersRuler;
        int difficulty, grade;
        bool dislikes, likes;
        int chance;
    };
    const Case cases[] = {
        {true, 0, 3, false, false, 10}, {true, 1, 3, false, false, 40}, {true, 2, 3, false, true, 40},
        {true, 1, 0, true, false, 80},  {false, 2, 0, true, false, 60}, {false, 0, 1, false, false, 20},
        {false, 0, 2, false, true, 5},  {false, 2, 3, true, false, 0},
    };
    int seed = 0;
    for (const Case& c : cases) {
        TearDown(); // each verdict on a fresh world
        SetUp();
        GetGameData()->SetGameSeed(seed += 977); // draws spread over the cases
        GetForce(1)->SetPlayer(c.playersRuler);
        GetGameData()->Game().SetBits(0, 16, 3, uint32_t(c.difficulty));
        GetPerson(101)->SetGrade(c.grade);
        GetPerson(102)->SetDislikedId(0, c.dislikes ? 101 : -1);
        GetPerson(102)->SetLikedId(0, c.likes ? 101 : -1);
        const int draw = SeededRandom(99, GetGameData()->GetGameSeed(), GetGameData()->GetElapsedMonths(), 101,
                                      GetForce(2)->CountActiveOfficers());
        CapturedRulers lists;
        lists.Clear();
        lists.rulers[10] = 101;
        lists.captors[10] = 102;
        DecideCapturedRulers(lists);
        EXPECT_EQ(GetPerson(101)->GetStatus() == kStatusDead, draw < c.chance)
            << "chance " << c.chance << " against the draw " << draw;
    }
}

// The player holds a captured ruler: he hears him out and keeps him (released) or executes him.
TEST_F(BattleTest, ACapturedRulerBeforeThePlayerIsKeptOrExecutedAsHeAnswers)
{
    struct Case {
        bool keep;
        int status;
        std::vector<std::string> voices;
        std::vector<int> spoken;
    };
    const Case cases[] = {
        {true, kStatusServing, {"PlayPersonVoiceLine 102 3", "PlayPersonVoiceLine 102 9"}, {5301, 5303}},
        {false, kStatusDead, {"PlayPersonVoiceLine 102 3", "PlayPersonVoiceLine 102 8"}, {5301, 5302}},
    };
    for (const Case& c : cases) {
        GetForce(1)->SetPlayer(true);
        CScriptedPlayerFlow player;
        player.answers.push_back(c.keep);
        CScriptedEventsAndSound sound;
        ScriptedGamePorts::Install(nullptr, nullptr, &player, nullptr, nullptr, &sound);
        CapturedRulers lists;
        lists.Clear();
        lists.rulers[10] = 102; // force 2's ruler, taken by officer 111 of the player's force
        lists.captors[10] = 111;
        ChangePersonStatus(102, kStatusCaptive, 3, 1);
        DecideCapturedRulers(lists);
        EXPECT_EQ(player.Count("AskKeepCapturedRuler 102 111"), 1) << "keep " << c.keep;
        EXPECT_EQ(GetPerson(102)->GetStatus(), c.status) << "keep " << c.keep;
        EXPECT_EQ(sound.calls, c.voices) << "keep " << c.keep;
        EXPECT_EQ(player.MessageIds(), c.spoken) << "keep " << c.keep;
    }
}

// The secret plans of a battle: a computer side's from the computer's choice, the player's side
// from his pick only where his ruler's corps is not on the field.
TEST_F(BattleTest, EachSidesBattlePlanIsPickedForItAndHandedToTheBattle)
{
    struct Case {
        bool playerAttacks;
        std::vector<std::string> asked;
        std::pair<int, int> strategies;
    };
    const Case cases[] = {
        {false, {"PickAiBattleHisaku 1", "PickAiBattleHisaku 2"}, {4, 6}},
        // The player's army is of a corps he delegated (not his ruler's): he picks for it.
        {true, {"PickBattleHisaku 1", "PickAiBattleHisaku 2"}, {4, 6}},
    };
    for (const Case& c : cases) {
        for (int a = 0; a < kGunzeiCount; ++a) {
            GetGunzei(a)->Reset();
        }
        GetCity(3)->SetTroops(4000);
        GetCity(4)->SetTroops(3000);
        GetCity(4)->SetDistrict(2);
        GetForce(1)->SetPlayer(c.playerAttacks);
        // City 3 is held by corps 3 of force 1, under officer 111 rather than the ruler.
        CDistrict* corps = GetGameData()->GetDistrict(3);
        corps->SetIndex(3);
        corps->SetForce(1);
        corps->SetCommander(111);
        GetPerson(111)->SetDistrictIndex(3);
        GetCity(3)->SetDistrict(3);
        RebuildWorldLinks();
        CScriptedBattleFlow battles;
        battles.picks = {4, 6};
        CScriptedPlayerFlow player;
        player.answerWhenEmpty = false; // the battle is not watched
        DefenderSortie defence;
        defence.canSortie = true;
        ScriptedGamePorts::Install(nullptr, nullptr, &player, &defence, &battles, nullptr);
        ASSERT_EQ(SendScriptedArmy(1), 1);
        MainScreenHolder holder;
        ResolveArmyArrivals(&holder, GetForce(1));
        std::vector<std::string> asked;
        for (const std::string& line : battles.calls) {
            if (line.rfind("Pick", 0) == 0) {
                asked.push_back(line.substr(0, line.find(' ', line.find(' ') + 1))); // the name and the force
            }
        }
        EXPECT_EQ(asked, c.asked) << "player attacks " << c.playerAttacks;
        ASSERT_EQ(battles.strategies.size(), 1u) << LogText();
        EXPECT_EQ(battles.strategies[0], c.strategies);
    }
}

TEST_F(BattleTest, AWonBattleTakesTheCityAndTheDefendersWithdrawToTheirRefuge)
{
    // City 9 of force 2 is the defenders' refuge, next to city 4.
    GetCity(9)->SetDistrict(2);
    GetCity(4)->SetAdjacentId(1, 9);
    GetCity(9)->SetAdjacentId(0, 4);
    RebuildWorldLinks();
    GetForce(2)->RefreshHopTables();
    ASSERT_GT(GetCity(4)->GetOwnForceHops(9), 0);
    DefenderSortie defence;
    defence.canSortie = true;
    static int s_battles = 0;
    s_battles = 0;
    struct Battle final : CScriptedBattleFlow {
        int StartArmyBattle(const int* setup, const int*, bool resultOnly) override
        {
            ++s_battles;
            EXPECT_TRUE(resultOnly) << "two computer forces: only the result";
            GetGunzei(setup[0])->SetSpareValue(1, 0); // the attacker won
            GetButai(112)->SetLeaderFate(1);          // officer 112 withdrew
            return 0;
        }
    } battle;
    ScriptedGamePorts::Install(nullptr, nullptr, nullptr, &defence, &battle, nullptr);
    ASSERT_EQ(SendScriptedArmy(1), 1);
    const int army = 0;
    ASSERT_FALSE(GetGunzei(army)->IsFree());
    MakePerson(112, "F", kStatusServing);
    GetPerson(112)->SetDistrictIndex(1);
    GetPerson(112)->SetupUnit(0, 500);
    GetButai(112)->SetLeader(112);
    GetGunzei(army)->AddButai(112);
    MainScreenHolder holder;
    ResolveArmyArrivals(&holder, GetForce(1));
    EXPECT_EQ(s_battles, 1);
    EXPECT_EQ(GetCity(4)->GetForceIndex(), 1);
    EXPECT_TRUE(GetGunzei(5)->IsFree()) << "the defending army went to its refuge";
    EXPECT_EQ(GetPerson(110)->GetStatus(), kStatusServing);
    EXPECT_EQ(GetPerson(102)->GetCityIndex(), 9) << "the defenders withdrew";
    EXPECT_TRUE(GetGunzei(army)->IsFree());
    for (int a = 0; a < kGunzeiCount; ++a) {
        EXPECT_TRUE(GetGunzei(a)->IsFree()) << "army " << a << " was left in the field";
    }
    EXPECT_EQ(GetPerson(112)->GetLocation(), 3) << "the withdrawn unit went home";
}

// The armies' food shares after a battle, worked by hand: upkeep U x d x 5 / max(1, length / 100)
// / 10 with d = min(max(first counter, 0), length) / 100 and length the second counter; the loser's
// share goes to the winner's lead army and so to its corps.
TEST_F(BattleTest, TheFoodSharesFollowTheBattlesCountersAndGoToTheWinner)
{
    // Upkeep: 3,000 attackers at rate 2 x 100 = 6,000; 2,000 defenders at 2 x 150 = 6,000.
    GetAdjustParamTable()->GetAdjustParam(286)->SetValue(2);
    GetAdjustParamTable()->GetAdjustParam(427)->SetValue(150);
    struct Case {
        int first, second;
        bool attackerLost;
        int shares; // both armies' shares together
    };
    const Case cases[] = {
        {3000, 6000, false, 3000}, // d 30, span 60: 6000 x 30 x 5 / 60 / 10 = 1,500 each
        {3000, 6000, true, 3000},  //
        {-5, 6000, false, 0},      // d 0
        {9000, 6000, false, 6000}, // d 60 (the first counter held to the length)
        {3000, 50, false, 0},      // d 50 / 100 = 0
        {250, 150, true, 6000},    // d 1, span 1: 6000 x 5 / 10 = 3,000 each
    };
    for (const Case& c : cases) {
        const int armies[2][3] = {{0, 111, 1}, {5, 110, 2}}; // slot, leader, corps
        for (const auto& a : armies) {
            CGunzei* army = GetGunzei(a[0]);
            army->Reset();
            army->SetCommander(a[1]);
            army->SetDistrict(a[2]);
            army->SetHomeCity(a[2] == 1 ? 3 : 4);
            army->SetTargetCity(4);
            GetPerson(a[1])->SetupUnit(0, 1000);
            GetButai(a[1])->SetLeader(a[1]);
            army->AddButai(a[1]);
            army->SetTotalTroops(a[2] == 1 ? 3000 : 2000);
            GetDistrict(a[2])->SetFood(0);
        }
        ASSERT_EQ(CalcFoodUpkeep(false, 3000, 1, 0), 6000);
        ASSERT_EQ(CalcFoodUpkeep(false, 2000, 2, 1), 6000);
        int setup[kBattleSlots];
        std::fill(std::begin(setup), std::end(setup), -1);
        setup[0] = 0;
        setup[kDefenderSlot] = 5;
        SetBattleCounters(c.first, c.second);
        CapturedRulers lists;
        lists.Clear();
        SettleBattleArmies(&lists, setup, 4, c.attackerLost ? 1 : 0, nullptr, 0, 0);
        const int winner = c.attackerLost ? 2 : 1;
        EXPECT_EQ(GetDistrict(winner)->GetFood(), c.shares) << c.first << "/" << c.second;
        EXPECT_EQ(GetDistrict(3 - winner)->GetFood(), 0) << c.first << "/" << c.second;
    }
}

// A ruler's last city falls: the items the attacker takes are told by the worthiest of them, the
// worth a signed byte (a worth of -1 is no treasure above 100), and a haul of only negative worths
// still names one.
class SpoilsTest : public BattleTest {
protected:
    // Items of force 2 with the given worths, all drawn to be taken; the item the notice names.
    CObject* NamedItemOfTheHaul(const std::vector<int>& worths)
    {
        GetForce(1)->SetPlayer(true);
        CGunzei* army = GetGunzei(0);
        army->SetCommander(111);
        army->SetDistrict(1);
        army->SetHomeCity(3);
        army->SetTargetCity(4);
        m_items.clear();
        for (int i = 0; i < kItemCount && m_items.size() < worths.size(); ++i) {
            if (SeededRandom(1, GetGameData()->GetGameSeed(), GetGameData()->GetElapsedMonths(), i, 0) != 1) {
                continue;
            }
            CItem* item = GetItem(i);
            item->SetName("宝");
            item->SetOwnerForce(2);
            item->SetState(1);
            item->SetWorth(worths[m_items.size()]);
            m_items.push_back(i);
        }
        EXPECT_EQ(m_items.size(), worths.size());
        RebuildWorldLinks();
        int setup[kBattleSlots];
        std::fill(std::begin(setup), std::end(setup), -1);
        setup[0] = 0;
        CScriptedPlayerPort player;
        DisbandBattleArmies(setup, -1, 0, -1, 4, 0, -1, nullptr);
        for (int i : m_items) {
            EXPECT_TRUE(GetItem(i)->IsOwnedByForce(1)) << i;
        }
        const int expected = worths.size() > 1 ? 5300 : 5299;
        for (const WorldNotice& n : player.noticeDetails) {
            if (n.messageId == expected) {
                return n.objects[1];
            }
        }
        ADD_FAILURE() << "no notice " << expected;
        return nullptr;
    }

    std::vector<int> m_items;
};

TEST_F(SpoilsTest, TheWorthiestItemTakenIsNamedByItsSignedWorth)
{
    CObject* named = NamedItemOfTheHaul({-1, 100, -20});
    ASSERT_EQ(m_items.size(), 3u);
    EXPECT_EQ(named, GetItem(m_items[1]));
}

TEST_F(SpoilsTest, AHaulOfOnlyNegativeWorthsStillNamesItsWorthiest)
{
    CObject* named = NamedItemOfTheHaul({-30, -7, -90});
    ASSERT_EQ(m_items.size(), 3u);
    EXPECT_EQ(named, GetItem(m_items[1]));
}

// A coalition member's win earns parameter 401 once per army beside the lead army: won by the
// lead army alone it earns nothing; with a second member's army beside it, both members once.
TEST_F(BattleTest, CoalitionFameComesWithEachArmyBesideTheLead)
{
    GetAdjustParamTable()->GetAdjustParam(401)->SetValue(50);
    MakeForce(3, 103);
    GetGameData()->GetDistrict(3)->SetIndex(3);
    GetGameData()->GetDistrict(3)->SetForce(3);
    GetGameData()->GetDistrict(3)->SetCommander(103);
    for (int f : {1, 3}) {
        GetForce(f)->SetCoalitionMember(true);
    }
    GetGameData()->SetCoalitionTarget(2);
    // Army 0 of force 1 leads the attack, army 1 of force 3 beside it; army 10 defends for force 2.
    const int armies[][3] = {{0, 1, 101}, {1, 3, 103}, {10, 2, 102}};
    for (const auto& a : armies) {
        CGunzei* army = GetGunzei(a[0]);
        army->Reset();
        army->SetCommander(a[2]);
        army->SetDistrict(a[1]);
    }
    struct Case {
        bool second;
        int gain1, gain3;
    };
    constexpr Case kCases[] = {{false, 0, 0}, {true, 50, 50}};
    for (const Case& c : kCases) {
        int setup[kBattleSlots];
        std::fill(std::begin(setup), std::end(setup), -1);
        setup[0] = 0;
        setup[1] = c.second ? 1 : -1;
        setup[10] = 10;
        for (int f : {1, 3}) {
            GetForce(f)->SetFameBase(1000);
        }
        ApplyBattleFame(setup, 0);
        EXPECT_EQ(GetForce(1)->GetFame() - 1000, c.gain1) << "second army " << c.second;
        EXPECT_EQ(GetForce(3)->GetFame() - 1000, c.gain3) << "second army " << c.second;
    }
}

TEST_F(BattleTest, TakingTheLastRivalsLastCityEndsTheGameInTheEndingAndItsRecord)
{
    // Force 2 holds only city 4, its ruler and officer 110 in it; the player's force 1 takes it.
    GetForce(1)->SetPlayer(true);
    GetGameData()->SetScenarioNumber(1);
    GetGame()->Options().Clear();
    GetKaisouDataKindTable()->GetKaisouDataKind(12)->SetValid(true);
    for (int i = 0; i < 120; ++i) {
        CKaisouData* record = GetKaisouDataTable()->GetKaisouData(i);
        record->SetIndex(i);
        record->SetKind(-1);
    }
    // The game's own leave requests; the unification recorded.
    class CFlowPort : public CScriptedPlayerPort {
    public:
        bool IsLeavingGame() override { return GetGame()->GetLeaveRequest() != kLeaveNone; }
        void RequestReturnToTitle() override { ::RequestReturnToTitle(); }
        void RequestGameEnd(int endCode, int personId) override { ::RequestGameEnd(endCode, personId); }
    } player;
    struct Battle final : CScriptedBattleFlow {
        int StartArmyBattle(const int* setup, const int*, bool) override
        {
            GetGunzei(setup[0])->SetSpareValue(1, 0); // the attacker won
            return 0;
        }
    } battle;
    SetBattleFlow(&battle);
    ASSERT_EQ(SendScriptedArmy(1), 1);
    MainScreenHolder holder;
    ResolveArmyArrivals(&holder, GetForce(1));
    EXPECT_EQ(GetCity(4)->GetForceIndex(), 1) << LogText();
    EXPECT_FALSE(GetForce(2)->IsValid()) << "the rival fell with its last city";
    EXPECT_EQ(player.unifications, std::vector<int>{1}) << "the player's unification was shown once";
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveGameEnd);
    EXPECT_EQ(GetGame()->GetEndCode(), 0) << "the player's force won";
    EXPECT_EQ(CountKaisouOfKind(12), 1) << "the unification's recollection";
    EXPECT_EQ(GetGame()->Options().IsScenarioCleared(1), 1);

    // The strategy loop runs the ending: the ending events, the recollections, the movie.
    static std::vector<std::string> s_ending;
    s_ending.clear();
    struct Events final : CScriptedEventsAndSound {
        int RunEventTrigger(int type, int, int, int) override
        {
            s_ending.push_back("events " + std::to_string(type));
            return 0;
        }
    } events;
    struct Ending final : CScriptedPlayerFlow {
        void ShowEndingRecollections() override
        {
            s_ending.push_back("recollections " + std::to_string(CountKaisouOfKind(12)));
        }
        void PlayEndingMovie() override { s_ending.push_back("movie"); }
    } ending;
    ScriptedGamePorts::Install(nullptr, nullptr, &ending, nullptr, nullptr, &events);
    RunStrategyLoop(0);
    EXPECT_EQ(s_ending, (std::vector<std::string>{"events 2", "recollections 1", "movie"}));
    EXPECT_EQ(GetGame()->GetEndCode(), 2);
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveNone);
}

} // namespace
