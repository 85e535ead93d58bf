#include "online/scenes/online_session_start.h"

#include <cstdint>
#include <cstring>

#include "game/game_ports.h"
#include "host/bytes.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/user_match_battle.h"
#include "online/service/qorvu_rpc_document.h"
#include "platform/err_log_file.h"
#include "platform/system_probe.h"
#include "ui/sprite/screen_effect.h"

namespace {

// createUserData "dt": the processor description (at most 257 characters, zero-filled to 260),
// then the operating-system kind, the 64-bit-system flag and the total physical memory in MB.
constexpr int kCreateUserDataBytes = 272;
constexpr int kCpuTextChars = 257;
constexpr int kOsKindOffset = 260;
constexpr int kBitnessOffset = 264;
constexpr int kMemoryOffset = 268;

// The online mode connects with the product selector set.
constexpr uint32_t kSessionMode = kOnlineModeProductB;

} // namespace

void BuildCreateUserDataBlock(unsigned char* block)
{
    SystemProbeRecord probe;
    InitSystemProbeRecord(&probe);
    ProbeSystem(&probe);
    std::memset(block, 0, kCreateUserDataBytes);
    for (int i = 0; i < kCpuTextChars && i < int(sizeof(probe.cpuName)) && probe.cpuName[i] != 0; ++i) {
        block[i] = uint8_t(probe.cpuName[i]);
    }
    host::WriteLE32(block + kOsKindOffset, uint32_t(probe.osKind));
    host::WriteLE32(block + kBitnessOffset, probe.processBitness == 2 || sizeof(void*) == 8 ? 1u : 0u);
    host::WriteLE32(block + kMemoryOffset, uint32_t(probe.totalPhysMiB));
}

int EnsureOnlineUserData()
{
    if (RpcGetUserDataStatus() == 0) {
        return 0;
    }
    OnlineUserStore* store = GetQorvuNet().Store();
    if (store != nullptr && store->userDataStatus[0] != 0) {
        return 1;
    }
    uint8_t block[kCreateUserDataBytes];
    BuildCreateUserDataBlock(block);
    return RpcCreateUserData(block);
}

int StartOnlineSession(COnlineMainManager* driver)
{
    GetQorvuNet().Document().RecoverFromTimeout();
    if (ConnectOnlineService(kSessionMode) == 0) {
        DisconnectOnlineService();
        return 0;
    }
    if (RpcGetInitData() == 0) {
        if (driver != nullptr) {
            driver->SetAbort(); // the driver shows 6135 on its way out
        }
        return 0;
    }
    return EnsureOnlineUserData();
}

void RunOnlineModeEntry()
{
    // The start menu's fade leaves the cover held topmost: it is put down at once, so that the
    // driver raises it again under the notices of the log-in (a notice under it is never seen).
    if (CQorvuScreenEffect* cover = OnlineCoverEffect()) {
        cover->End(0, 1);
    }
    // The service's initial data replaces balance and battle tables for the online mode only.
    OnlineStrategyTablesSnapshot strategyTables;
    strategyTables.Take();
    int32_t mode = kEnterFirst;
    OnlineBattleResult result;
    CUserMatchBattle battle;
    for (;;) {
        COnlineMainManager driver;
        driver.Setup(MakeOnlineDriverSetup());
        driver.SetMode(mode);
        driver.SetUserMatchResult(&result);
        driver.RunOnlineScenes();
        mode = NextOnlineEntryMode(driver.GetResult(), mode, &result, battle);
        if (mode < 0) {
            break;
        }
    }
    DisconnectOnlineService();
    strategyTables.Restore();
}

int32_t NextOnlineEntryMode(int32_t loopResult, int32_t mode, OnlineBattleResult* result, IUserMatchBattle& battle)
{
    switch (loopResult) {
    case kStartPractice: {
        // The trial battle in its online form, on fresh tallies; the menu comes back either way.
        IBattleFlow& battles = GetBattleFlow();
        battles.ResetBattleTallies();
        if (battles.RunSampleBattle(true) == 0) {
            LogLine("online: the practice battle was not fought\n");
        }
        return kEnterAfterPractice;
    }
    case kStartUserMatch:
        if (RunUserMatchRound(result, battle) != 0) {
            return kEnterAfterUserMatch;
        }
        // Not fought (cancelled, no opponent, no connection): back to the match menu.
        return kEnterAfterOtherMatch;
    case kStartCpuMatch:
        // Fought or not, back to the match menu.
        if (battle.RunCpuMatch() == 0) {
            LogLine("online: the match against the computer was not fought\n");
        }
        return kEnterAfterOtherMatch;
    case kLeaveOnline:
        return -1;
    default:
        return mode; // the scenes run again as they were entered
    }
}
