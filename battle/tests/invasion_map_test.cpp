// The battle map of an invasion through the game flow: the armies' arrival over the default data set
// and its first scenario runs the battle unattended on the invaded city's maps (the data tool's test
// shows each map holds the city's gates).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_run.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/tests/battle_fixture.h"
#include "game/army_arrivals.h"
#include "game/game.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/lnk_file.h"
#include "game/main_screen_control.h"
#include "game/tests/scripted_game_ports.h"
#include "ovgl/memory_allocator.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/scripted_player_port.h"
#include "world/world_links.h"

namespace {

namespace fs = std::filesystem;

// City 31 (two gates) is defended on the canyon castle, map 40; an army from city 34 is met on
// the road, in the forest of map 17. City 39 is another neighbour.
constexpr int kWalledCity = 31;
constexpr int kCastleMap = 40;
constexpr int kApproachNeighbour = 34;
constexpr int kApproachMap = 17;
constexpr int kOtherNeighbour = 39;

struct FoughtBattle {
    int mapId = -1;
    int sideWon[2] = {};
    int ticks = 0;
};
std::vector<FoughtBattle> s_battles;

int RecordedBattle(const int* setup, const int* strategies, int resultOnly)
{
    const int result = StartArmyBattle(setup, strategies, resultOnly);
    const BattleState* s = GetBattleState();
    FoughtBattle b;
    b.mapId = s->mapId;
    b.sideWon[0] = s->sideWon[0];
    b.sideWon[1] = s->sideWon[1];
    b.ticks = s->tickCount;
    s_battles.push_back(b);
    return result;
}

// An army of up to three officers of the city, with half its troops, sets out for target.
int FormArmy(int home, int target, int slot)
{
    CCity* city = GetCity(home);
    CGunzei* army = GetGunzei(slot);
    army->Reset();
    int units = 0;
    for (int i = 0; i < city->GetPersonCount(kCityListServing) && units < 3; ++i) {
        CPerson* officer = city->GetPersonList(kCityListServing)[i];
        if (officer == nullptr || officer->IsRuler() || !officer->IsInCity()) {
            continue;
        }
        if (units == 0) {
            army->SetCommander(officer->GetId());
        }
        officer->SetupUnit(units % 3, 4000);
        GetButai(officer->GetId())->SetLeader(officer->GetId());
        army->AddButai(officer->GetId());
        ++units;
    }
    army->SetDistrict(city->GetDistrictIndex());
    army->SetHomeCity(home);
    army->SetTargetCity(target);
    army->SetReserveSoldiers(3000);
    army->SetTotalTroops(units * 4000);
    army->SetSpareValue(1, 1);
    RebuildCityPersonLists();
    return units;
}

class InvasionMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string(QV_DATA_DIR) + "/";
        ASSERT_NO_FATAL_FAILURE(OpenDataSetForBattle(m_folder, m_arenas));
        // The battle takes its three heaps from the general arena, as in the game (its pages are
        // touched only where the battle writes).
        m_generalSize = ovgl::GetMemoryArenaSize(ovgl::kGeneralArena);
        m_general = std::malloc(m_generalSize);
        ASSERT_NE(m_general, nullptr);
        ovgl::GetMemoryArena(ovgl::kGeneralArena)->Initialize(m_general, m_generalSize, 4, 4, 16);
        m_saves = fs::temp_directory_path() / ("qv_invasion_map_" + std::to_string(::getpid()));
        fs::create_directories(m_saves);
        SetSaveFolderOverride(m_saves.c_str());
        SetModuleFolderOverride(QV_DATA_DIR);
        InstallGameWorldHooks();
        ASSERT_EQ(LoadAdjustParamFile(), 1);
        ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
        ResetMapObjectFacts();
        SetMapObjectPort(nullptr);
        InstallBtlObjManager(&m_manager);
        ASSERT_EQ(LoadFormationTables(), 1);
        ResetBattleState(GetBattleState());
        ResetBattleRun();
        s_battles.clear();
        m_defence.canSortie = true;
        ScriptedGamePorts::Install(nullptr, nullptr, nullptr, &m_defence, &m_battles, nullptr);
    }
    struct Battles final : CScriptedBattleFlow {
        int StartArmyBattle(const int* setup, const int* strategies, bool resultOnly) override
        {
            return RecordedBattle(setup, strategies, resultOnly ? 1 : 0);
        }
    } m_battles;
    // The city's governor comes out with a unit of the city's troops.
    struct Defence final : CScriptedStrategyFlow {
        int RunDefenderSortieDialog(int, int target, int) override
        {
            CCity* city = GetCity(target);
            const int slot = 30;
            CGunzei* army = GetGunzei(slot);
            army->Reset();
            const int governor = city->GetGovernorId();
            army->SetCommander(governor);
            army->SetDistrict(city->GetDistrictIndex());
            army->SetHomeCity(target);
            army->SetTargetCity(target);
            army->SetReserveSoldiers(3000);
            GetPerson(governor)->SetupUnit(0, 5000);
            GetButai(governor)->SetLeader(governor);
            army->AddButai(governor);
            RebuildCityPersonLists();
            return slot;
        }
    } m_defence;
    void TearDown() override
    {
        ResetGamePorts();
        SetSaveFolderOverride(nullptr);
        SetModuleFolderOverride(nullptr);
        ReleaseBattleScene();
        InstallBtlObjManager(nullptr);
        CloseDataSetForBattle();
        ovgl::GetMemoryArena(ovgl::kGeneralArena)->DetachBlock();
        std::free(m_general);
        std::error_code ignored;
        fs::remove_all(m_saves, ignored);
    }

    // The neighbour's force sends its army against the walled city and the arrivals are resolved.
    FoughtBattle Invade(int from)
    {
        const int attacker = GetCity(from)->GetForceIndex();
        const int defender = GetCity(kWalledCity)->GetForceIndex();
        // No truce between them holds the army back.
        GetForce(attacker)->SetCeasefireMonths(defender, 0);
        GetForce(defender)->SetCeasefireMonths(attacker, 0);
        for (int a = 0; a < kGunzeiCount; ++a) {
            GetGunzei(a)->Reset();
        }
        EXPECT_GT(FormArmy(from, kWalledCity, 0), 0);
        s_battles.clear();
        MainScreenHolder holder;
        ResolveArmyArrivals(&holder, GetForce(attacker));
        EXPECT_EQ(s_battles.size(), 1u) << "one battle at the walls";
        return s_battles.empty() ? FoughtBattle{} : s_battles.front();
    }

    CBtlObjManager m_manager;
    std::vector<uint8_t> m_arenas[3];
    std::string m_folder;
    fs::path m_saves;
    void* m_general = nullptr;
    size_t m_generalSize = 0;
};

} // namespace

TEST_F(InvasionMapTest, AWalledCityIsBesiegedOnItsCastleAndMetOnTheRoadFromItsApproach)
{
    const CCity& city = *GetCity(kWalledCity);
    ASSERT_GE(city.GetGateDefense(1), 0) << "the city has two gates";
    ASSERT_EQ(city.GetDefenceMap(), kCastleMap);
    ASSERT_TRUE(city.IsApproachSource(kApproachNeighbour));
    ASSERT_FALSE(city.IsApproachSource(kOtherNeighbour));
    ASSERT_TRUE(city.IsAdjacentTo(kOtherNeighbour));
    // The battles are unattended: the computer's hand on both sides; a battle runs out its time at
    // 9,000 ticks.
    const FoughtBattle siege = Invade(kOtherNeighbour);
    EXPECT_EQ(siege.mapId, kCastleMap);
    EXPECT_EQ(siege.sideWon[0] + siege.sideWon[1], 1);

    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    const FoughtBattle road = Invade(kApproachNeighbour);
    EXPECT_EQ(road.mapId, kApproachMap);
    EXPECT_EQ(road.sideWon[0] + road.sideWon[1], 1);
}
