// Kept apart from the rest of the fixture: the benchmarks link the fixture without GoogleTest.
#include <filesystem>

#include <gtest/gtest.h>

#include "battle/sim/battle_run.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/tests/battle_fixture.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"

namespace {

// Set while the system object is the one OpenDataSetForBattle made: it is made over a block too
// small for a display's back buffer, so it must not outlive the test that made it (a later display
// test would take it and present nothing).
bool s_madeSystem = false;

} // namespace

void OpenDataSetForBattle(const std::string& folder, std::vector<uint8_t> (&arenas)[3])
{
    alignas(16) static uint8_t s_systemBlock[4u << 20];
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "resfiles_00.bin"))
        << "build the data set first";
    for (int i = 0; i < 3; ++i) {
        arenas[i].assign(32u << 20, 0);
        ovgl::GetMemoryArena(i)->Initialize(arenas[i].data(), arenas[i].size(), 4, 4, 16);
    }
    if (ovgl::GetSystem() == nullptr) {
        ASSERT_NE(ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig), nullptr);
        s_madeSystem = true;
    }
    SetResourcePackFolder(folder.c_str());
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);
}

void CloseDataSetForBattle()
{
    ResetResourcePacks();
    SetResourcePackFolder(nullptr);
    for (int i = 0; i < 3; ++i) {
        ovgl::GetMemoryArena(i)->DetachBlock();
    }
    if (s_madeSystem) {
        while (ovgl::GetSystem() != nullptr) {
            ovgl::GetSystem()->ReleaseRef();
        }
        s_madeSystem = false;
    }
}

void OpenBattleOnDataSet(const std::string& folder, std::vector<uint8_t> (&arenas)[3], CBtlObjManager* manager,
                         const BattleDataSetSteps& steps)
{
    ASSERT_NO_FATAL_FAILURE(OpenDataSetForBattle(folder, arenas));
    ResetMapObjectFacts();
    SetMapObjectPort(nullptr);
    InstallBtlObjManager(manager);
    if (steps.testWorld) {
        InstallTestBattleWorld();
    }
    if (steps.formations) {
        ASSERT_EQ(LoadFormationTables(), 1);
    }
    if (steps.freshBattle) {
        ResetBattleState(GetBattleState());
        ResetBattleRun();
    }
}

void CloseBattleOnDataSet(bool releaseScene)
{
    if (releaseScene) {
        ReleaseBattleScene();
    }
    InstallBtlObjManager(nullptr);
    ResetMapObjectFacts();
    SetMapObjectPort(nullptr);
    CloseDataSetForBattle();
}
