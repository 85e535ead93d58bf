// The strategy AI over the default data: thirty months with every force computer-driven.
#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/main_screen_control.h"
#include "game/new_game.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "host/events.h"
#include "host/process.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/travel_actions.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/negotiation.h"
#include "world/tests/scripted_player_port.h"
#include "world/world_links.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMonths = 30;

// What a force has under way: its records, its armies and its cities' facilities.
uint32_t ForceActivity(int force)
{
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 16777619u; };
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (!unit->IsFree() && unit->GetForceIndex() == force) {
            mix(uint32_t(r) << 8 | uint32_t(unit->GetType()));
        }
    }
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        if (!army->IsFree() && army->GetForceIndex() == force) {
            mix(0x10000u | uint32_t(a) << 8 | uint32_t(army->GetTargetCityIndex() & 0xFF));
        }
    }
    for (int s = 0; s < kHouseCount; ++s) {
        const CHouse* house = GetHouse(s);
        if (house->GetForceIndex() == force) {
            mix(uint32_t(s) << 16 | uint32_t(house->GetDesignIndex()) << 8 | uint32_t(house->GetMonthsRemaining()));
        }
    }
    return h;
}

std::array<int, kForceCount> s_acted;

// What the statecraft and the care of officers left behind, counted over the whole run.
struct StatecraftOutcomes {
    int envoysSent = 0;
    int captivesDisposed = 0;
    int salaryRaises = 0;
    int allianceMonthsSeen = 0;
    int strategiesSwitchedOn = 0;
    int developmentsStarted = 0;
    int treatiesMade = 0;  // pairs of forces that came to an alliance or a ceasefire
    int treatiesEnded = 0; // pairs whose treaty ended or was cancelled
    int madeThenEnded = 0; // of those, treaties made during the run
    // Ends with months still left: a countdown reaches 0 from 1, so anything above 1 was cut short
    // (a side's fall cancels its treaties).
    int treatiesBroken = 0;
    int madeThenBroken = 0;
    int brokenByFall = 0;   // of those cut short, treaties whose side fell since the last look
    int fellWithTreaty = 0; // treaties with months left whose side fell since the last look
    int forcesFallen = 0;
    int officersRecruited = 0;
    int researchStarted = 0; // forces that set about researching a technique
    int goodsEnvoys = 0;     // envoys sent to trade goods
};
StatecraftOutcomes s_outcomes;

// What the world held at the last look: the treaty months of every pair and every person's status.
// Records are carried out between two forces' turns, so each look sees what the last turns did.
struct WorldLook {
    bool taken = false;
    std::array<std::array<int, kForceCount>, kForceCount> treaty{};
    std::array<int, kPersonCount> status{};
    std::array<std::array<bool, kForceCount>, kForceCount> madeInRun{};
    std::array<bool, kForceCount> valid{};
};
WorldLook s_look;

void LookAtWorld()
{
    WorldLook now;
    now.taken = true;
    now.madeInRun = s_look.madeInRun;
    for (int a = 0; a < kForceCount; ++a) {
        for (int b = 0; b < kForceCount; ++b) {
            const CForce* f = GetForce(a);
            now.treaty[size_t(a)][size_t(b)] =
                a != b && f->IsValid() ? std::max(f->GetAllianceMonths(b), f->GetCeasefireMonths(b)) : 0;
        }
    }
    for (int f = 0; f < kForceCount; ++f) {
        now.valid[size_t(f)] = GetForce(f)->IsValid();
    }
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        now.status[size_t(id)] = p == nullptr ? -1 : p->GetStatus();
    }
    if (s_look.taken) {
        for (int a = 0; a < kForceCount; ++a) {
            for (int b = a + 1; b < kForceCount; ++b) {
                const int before = s_look.treaty[size_t(a)][size_t(b)];
                const int after = now.treaty[size_t(a)][size_t(b)];
                s_outcomes.treatiesMade += before == 0 && after > 0 ? 1 : 0;
                s_outcomes.treatiesEnded += before > 0 && after == 0 ? 1 : 0;
                bool& made = now.madeInRun[size_t(a)][size_t(b)];
                s_outcomes.madeThenEnded += made && before > 0 && after == 0 ? 1 : 0;
                s_outcomes.treatiesBroken += before > 1 && after == 0 ? 1 : 0;
                s_outcomes.madeThenBroken += made && before > 1 && after == 0 ? 1 : 0;
                const bool fell = (s_look.valid[size_t(a)] && !now.valid[size_t(a)]) ||
                                  (s_look.valid[size_t(b)] && !now.valid[size_t(b)]);
                s_outcomes.brokenByFall += fell && before > 1 && after == 0 ? 1 : 0;
                s_outcomes.fellWithTreaty += fell && before > 1 ? 1 : 0;
                made = (made || (before == 0 && after > 0)) && after > 0;
            }
        }
        for (int f = 0; f < kForceCount; ++f) {
            s_outcomes.forcesFallen += s_look.valid[size_t(f)] && !now.valid[size_t(f)] ? 1 : 0;
        }
        for (int id = 0; id < kPersonCount; ++id) {
            const int before = s_look.status[size_t(id)];
            s_outcomes.officersRecruited +=
                (before == kStatusUndiscovered || before == kStatusFree) && now.status[size_t(id)] == kStatusServing
                    ? 1
                    : 0;
        }
    }
    s_look = now;
}

struct ForceFigures {
    int envoys = 0;
    int goodsEnvoys = 0;
    int captives = 0;
    long long salaries = 0;
};

ForceFigures FiguresOf(int force)
{
    ForceFigures f;
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        const bool envoy = !unit->IsFree() && unit->GetForceIndex() == force && unit->GetType() == kActionGaikou;
        f.envoys += envoy ? 1 : 0;
        f.goodsEnvoys += envoy && unit->GetCount() == kIntentGoods ? 1 : 0;
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city->GetForceIndex() != force) {
            continue;
        }
        f.captives += city->GetPersonCount(kCityListCaptive);
        for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
            f.salaries += city->GetPersonList(kCityListServing)[i]->GetSalaryField();
        }
    }
    return f;
}

void CountedStrategyAi(int force, MainScreenHolder* holder)
{
    LookAtWorld();
    const uint32_t before = ForceActivity(force);
    const ForceFigures figures = FiguresOf(force);
    const int activeBefore = GetForce(force)->GetActiveHisaku();
    const bool developingBefore = GetForce(force)->IsDevelopingHisaku();
    const bool researchingBefore = GetForce(force)->GetResearchLink() >= 0;
    RunStrategyAiForForce(force, holder);
    const int activeAfter = GetForce(force)->GetActiveHisaku();
    s_outcomes.strategiesSwitchedOn += activeAfter != -1 && activeAfter != activeBefore ? 1 : 0;
    s_outcomes.developmentsStarted += !developingBefore && GetForce(force)->IsDevelopingHisaku() ? 1 : 0;
    if (ForceActivity(force) != before) {
        ++s_acted[size_t(force)];
    }
    const ForceFigures after = FiguresOf(force);
    s_outcomes.envoysSent += after.envoys > figures.envoys ? 1 : 0;
    s_outcomes.goodsEnvoys += after.goodsEnvoys > figures.goodsEnvoys ? 1 : 0;
    s_outcomes.researchStarted += !researchingBefore && GetForce(force)->GetResearchLink() >= 0 ? 1 : 0;
    s_outcomes.captivesDisposed += after.captives < figures.captives ? 1 : 0;
    s_outcomes.salaryRaises += after.salaries > figures.salaries ? 1 : 0;
    for (int other = 0; other < kForceCount; ++other) {
        s_outcomes.allianceMonthsSeen += other != force && GetForce(force)->GetAllianceMonths(other) > 0 ? 1 : 0;
    }
}

// The derived lists of the world, as the link rebuild makes them (each list as a set: the rebuild
// orders by id, the running updates append).
std::vector<int> DerivedLinks()
{
    std::vector<int> out;
    size_t start = 0;
    auto close = [&out, &start] {
        std::sort(out.begin() + std::ptrdiff_t(start), out.end());
        start = out.size();
    };
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        for (int list = 0; list < 4; ++list) {
            out.push_back(-1000 - list);
            start = out.size();
            for (int i = 0; i < city->GetPersonCount(list); ++i) {
                out.push_back(city->GetPersonList(list)[i]->GetId());
            }
            close();
        }
    }
    for (int d = 0; d < kDistrictCount; ++d) {
        const CDistrict* district = GetDistrict(d);
        out.push_back(-2000 - d);
        start = out.size();
        for (int i = 0; i < district->GetCityCount(); ++i) {
            out.push_back(district->GetCities()[i]->GetIndex());
        }
        close();
    }
    return out;
}

// The strategy AI and the commands as the game installs them: the facility postings of the new
// game, every force's counted run, the month start's money pass (posted officers yield gold, so
// corps can pay for developments) and the records the corps issue.
struct ComputerGameFlow final : CScriptedStrategyFlow {
    void AutoHaizokuForCity(int city) override { AutoHaizokuCityWithManager(city); }
    bool HasStrategyAi() override { return HasStrategyAlgoManager(); }
    void RunStrategyAi(int force, MainScreenHolder* holder) override { CountedStrategyAi(force, holder); }
    void RunCollectMoneyAction(int record) override { ::RunCollectMoneyAction(record); }
    void ExecuteForceCommands(int force, MainScreenHolder* holder) override { ::ExecuteForceCommands(force, holder); }
    void ExecuteDistrictCommands(int force, MainScreenHolder* holder) override
    {
        ::ExecuteDistrictCommands(force, holder);
    }
};

int s_giftOffered = 0;

class StrategyAiRunTest : public GameTest {
protected:
    ComputerGameFlow m_flow;
    void SetUp() override
    {
        GameTest::SetUp();
        ResetFlowState();
        SetClock(123'456);
        ASSERT_TRUE(CreateStrategyAlgoManager());
    }
    void TearDown() override
    {
        SetGaikouNegotiation(nullptr);
        DestroyStrategyAlgoManager();
        ResetFlowState();
        GameTest::TearDown();
    }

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

    // A new game over the default data whose forces are all the computer's, run for some months.
    std::vector<uint8_t> RunComputerGame(std::array<int, kCityCount>* ownersBefore, int months = kMonths)
    {
        UseDefaultData();
        SetStrategyFlow(&m_flow);
        EXPECT_EQ(StartNewGame(1, 2), 1);
        GetForce(2)->SetPlayer(false);
        for (int c = 0; c < kCityCount; ++c) {
            (*ownersBefore)[size_t(c)] = GetCity(c)->GetForceIndex();
        }
        HeadlessRunScript script;
        script.scenario = 1;
        script.force = 2;
        script.monthLimit = months;
        InstallHeadlessRun(script);
        SetStrategyFlow(&m_flow); // the real AI in place of the script's
        SetGaikouNegotiation([](CActionUnit* record, CForce* own, CForce* target, MainScreenHolder*) {
            ExecuteDiplomacy(record, own, target, nullptr);
        });
        s_acted.fill(0);
        s_outcomes = StatecraftOutcomes();
        s_look = WorldLook();
        RunStrategyLoop(1);
        return GetGameData()->WriteSaveBuffer();
    }
};

TEST_F(StrategyAiRunTest, ThirtyMonthsOfComputerForcesTakeCitiesStayConsistentAndRepeat)
{
    std::array<int, kCityCount> before{};
    const std::vector<uint8_t> first = RunComputerGame(&before);
    EXPECT_EQ(GetGameData()->GetElapsedMonths(), kMonths - 1) << LogText();

    int changed = 0;
    for (int c = 0; c < kCityCount; ++c) {
        changed += GetCity(c)->GetForceIndex() != before[size_t(c)] ? 1 : 0;
    }
    EXPECT_GT(changed, 0) << "cities changed hands";

    std::array<bool, kForceCount> startedValid{};
    for (int c = 0; c < kCityCount; ++c) {
        if (before[size_t(c)] >= 0) {
            startedValid[size_t(before[size_t(c)])] = true;
        }
    }
    for (int f = 0; f < kForceCount; ++f) {
        if (startedValid[size_t(f)] && GetForce(f)->IsValid()) {
            EXPECT_GT(s_acted[size_t(f)], 0) << "force " << f << " idled for the whole run";
        }
    }

    EXPECT_GT(s_outcomes.captivesDisposed, 0) << "captives were executed or released";
    EXPECT_GT(s_outcomes.salaryRaises, 0) << "corps earn more than they pay and raise salaries";
    // Rulers who like a neighbour's ruler seek alliances with him; gifts of treasures win them.
    EXPECT_GT(s_outcomes.envoysSent, 0) << "envoys were sent";
    EXPECT_GT(s_outcomes.treatiesMade, 0) << "treaties were made";
    EXPECT_GT(s_outcomes.treatiesEnded - s_outcomes.treatiesBroken, 0)
        << "the scenario's opening alliance and short ceasefire ran out";
    // A force falls; any treaty it still had is cancelled by the fall.
    EXPECT_GT(s_outcomes.forcesFallen, 0) << "a force fell";
    EXPECT_EQ(s_outcomes.brokenByFall, s_outcomes.fellWithTreaty) << "a side's fall cut every treaty it still had";
    RecordProperty("forcesFallen", s_outcomes.forcesFallen);
    RecordProperty("fellWithTreaty", s_outcomes.fellWithTreaty);
    EXPECT_GT(s_outcomes.goodsEnvoys, 0) << "envoys went to trade goods";
    // Building sites finish at the next work phase, so corps raise the two research halls a
    // technique needs and set their cleverest officers to it.
    EXPECT_GT(s_outcomes.researchStarted, 0) << "techniques were researched";
    EXPECT_GT(s_outcomes.allianceMonthsSeen, 0);
    EXPECT_GT(s_outcomes.strategiesSwitchedOn, 0) << "secret strategies were used";
    EXPECT_GT(s_outcomes.officersRecruited, 0) << "officers were recruited";
    RecordProperty("envoysSent", s_outcomes.envoysSent);
    RecordProperty("treatiesMade", s_outcomes.treatiesMade);
    RecordProperty("treatiesEnded", s_outcomes.treatiesEnded);
    RecordProperty("treatiesBroken", s_outcomes.treatiesBroken);
    RecordProperty("brokenByFall", s_outcomes.brokenByFall);
    RecordProperty("researchStarted", s_outcomes.researchStarted);
    RecordProperty("goodsEnvoys", s_outcomes.goodsEnvoys);
    RecordProperty("officersRecruited", s_outcomes.officersRecruited);
    RecordProperty("allianceMonthsSeen", s_outcomes.allianceMonthsSeen);
    // Development wants 2,000 gold beyond the strategy's cost at the corps' turn: the money pass
    // gives it, and the rumour of it (message 10244) goes on by itself in this unattended run.
    EXPECT_GT(s_outcomes.developmentsStarted, 0) << "a secret strategy was developed";
    RecordProperty("developmentsStarted", s_outcomes.developmentsStarted);
    RecordProperty("strategiesSwitchedOn", s_outcomes.strategiesSwitchedOn);

    const std::vector<int> links = DerivedLinks();
    RebuildWorldLinks();
    EXPECT_EQ(DerivedLinks(), links) << "the derived links rebuild to the same values";

    TearDown();
    SetUp();
    std::array<int, kCityCount> again{};
    EXPECT_EQ(RunComputerGame(&again), first) << "two runs give the same world";
}

// An alliance holds for its 24 months and then ends, and the computer seeks no ceasefire; only a
// side's fall ends an alliance sooner. A third year shows the first ones the computer made run
// out, and one cut short when its partner fell.
TEST_F(StrategyAiRunTest, AlliancesMadeInTheFirstYearRunOutInTheThirdOrBreakWhenAPartnerFalls)
{
    std::array<int, kCityCount> before{};
    RunComputerGame(&before, 36);
    EXPECT_GT(s_outcomes.treatiesMade, 0);
    EXPECT_GT(s_outcomes.madeThenEnded, 0) << "treaties made in the run ended";
    // Whether a partner falls while its treaty runs depends on the run; when one does, the
    // fall cuts the treaty, and nothing else cuts one short.
    EXPECT_EQ(s_outcomes.brokenByFall, s_outcomes.fellWithTreaty) << "a side's fall cut every treaty it still had";
    EXPECT_EQ(s_outcomes.treatiesBroken, s_outcomes.brokenByFall) << "only a fall cuts a treaty short";
    RecordProperty("treatiesMade", s_outcomes.treatiesMade);
    RecordProperty("treatiesEnded", s_outcomes.treatiesEnded);
    RecordProperty("treatiesBroken", s_outcomes.treatiesBroken);
}

// A gift asks nothing: the envoy of the default data's first force brings gold, food or troops to
// another, every such gift is possible and sure to be taken, and the gold taken raises what the
// receiver thinks of the giver.
TEST_F(StrategyAiRunTest, AGiftWithNothingAskedIsTakenAndRaisesTheReceiversImpression)
{
    UseDefaultData();
    int s = -1;
    int t = -1;
    int envoy = -1;
    for (int f = 0; f < kForceCount && envoy == -1; ++f) {
        const CForce* force = GetForce(f);
        if (force == nullptr || !force->IsValid()) {
            continue;
        }
        for (int id = 0; id < kPersonCount && envoy == -1; ++id) {
            const CPerson* p = GetPerson(id);
            if (p != nullptr && p->IsServing() && p->GetForceIndex() == f && id != force->GetRulerId() &&
                p->GetCityIndex() == GetPerson(force->GetRulerId())->GetCityIndex()) {
                envoy = id;
                s = f;
            }
        }
    }
    ASSERT_NE(envoy, -1);
    for (int f = 0; f < kForceCount && t == -1; ++f) {
        int reason = 0;
        if (f != s && GetForce(f)->IsValid() && CanOpenNegotiation(s, f, envoy, &reason) != 0) {
            t = f;
        }
    }
    ASSERT_NE(t, -1);

    struct Gift {
        int kind, amount;
    };
    constexpr Gift kGifts[] = {{kNegoGold, 1000}, {kNegoFood, 1000}, {kNegoTroops, 500}};
    for (const Gift& g : kGifts) {
        int ok = 0;
        int reason = -1;
        CheckNegotiationTerm(t, kNegoNone, &ok, s, 0, &reason);
        EXPECT_EQ(ok, 1) << "nothing asked is always possible";
        EXPECT_EQ(CalcNegotiationChance(s, envoy, t, kNegoNone, 0, g.kind, g.amount, nullptr, nullptr), 100)
            << "kind " << g.kind;
    }

    GetForce(s)->SetPlayer(true);
    host::PostQuitMessage(0); // the announcements do not wait
    GetDiplomacyPlayerSide().propose = [](int, CPerson*, int) {
        NegotiationProposal q; // after the gift an empty proposal ends the talks
        if (s_giftOffered == 0) {
            q.offerKind = kNegoGold;
            q.offerValue = 1000;
            s_giftOffered = 1;
        }
        return q;
    };
    s_giftOffered = 0;
    const int impression = GetForce(t)->GetImpression(s);
    CDistrict* receiver = GetDistrict(GetForce(t)->GetRulerDistrictIndex());
    const int gold = receiver->GetGold();
    GaikouOrder order;
    order.envoy = envoy;
    order.city = GetPerson(envoy)->GetCityIndex();
    order.targetForce = t;
    order.turns = 2;
    CActionUnit* record = IssueGaikou(order);
    ASSERT_NE(record, nullptr);
    ExecuteDiplomacy(record, GetForce(s), GetForce(t), nullptr);
    EXPECT_EQ(receiver->GetGold(), std::min(gold + 1000, kResourceCap));
    EXPECT_GT(GetForce(t)->GetImpression(s), impression);
}

} // namespace
