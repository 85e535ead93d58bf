#include "online/scenes/user_match_battle.h"

#include <cstring>

#include "battle/sim/battle_online.h"
#include "battle/sim/battle_run.h"
#include "battle/stage/council_scene.h"
#include "host/bytes.h"
#include "online/scenes/online_front_calls.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "platform/err_log_file.h"

namespace {

constexpr int kEntriesPerSide = 60;
constexpr int kEndMatchBytes = 296;
constexpr int kUserIdOffset = 160, kUserNameBytes = 20;
constexpr int kPlanCount = 20;
// The match end's marks: the service recorded the end, and refused the two sides' results.
constexpr int kEndRecordedAt = 369, kEndRefusedAt = 371;

// What the battle reads of the online user: his record, his plans and the deck loaded for
// editing, and the match against the computer he may be in at the service.
class COnlineUserSide : public IBattleOnline {
public:
    int IsUserDataLoaded() override
    {
        const uint8_t* user = GetNetUserBytes();
        return user != nullptr && host::ReadLE32(user + kUserIdOffset) != 0 ? 1 : 0;
    }
    const char* GetPlayerName() override
    {
        const uint8_t* user = GetNetUserBytes();
        std::memset(m_name, 0, sizeof(m_name));
        if (user != nullptr) {
            std::memcpy(m_name, user, kUserNameBytes);
        }
        return m_name;
    }
    void LoadUserSecretPlans() override
    {
        if (RpcGetUserSecretPlan() == 0) {
            LogLine("online: the user's secret plans did not come\n");
        }
    }
    void LoadUserDeck() override
    {
        if (RpcGetUserDeckforEdit() == 0) {
            LogLine("online: the user's deck did not come\n");
        }
    }
    int64_t GetDeckSlot(int n) override
    {
        const OnlineUserStore* store = GetQorvuNet().Store();
        return store != nullptr ? GetOwnDeckCard(store->deckEditHead, n) : -1;
    }
    uint32_t GetProgressValue() override { return GetOwnFame(); }
    int GetChosenSecretPlan() override
    {
        const uint32_t preset = GetUserPresetPlan();
        return preset < uint32_t(kPlanCount) ? int(preset) : -1;
    }
    int IsInComputerMatch() override { return m_inComputerMatch; }
    int HandOverComputerMatch() override
    {
        const uint8_t* user = GetNetUserBytes();
        return user != nullptr && RpcEndCpuMatch(int32_t(host::ReadLE32(user + kUserIdOffset))) != 0 ? 1 : 0;
    }
    // Opens the match against the computer at the service (once); 1 while the user is in it.
    int StartComputerMatch()
    {
        if (m_inComputerMatch == 0 && IsUserDataLoaded() != 0 && RpcStartCpuMatch() != 0) {
            m_inComputerMatch = 1;
        }
        return m_inComputerMatch;
    }

private:
    char m_name[kUserNameBytes + 1] = {};
    int m_inComputerMatch = 0;
};

// The battle's online side while a user match is fought.
class CUserMatchOnline : public COnlineUserSide {
public:
    int NetSend(const uint8_t* data, int size) override
    {
        return size < 0 ? -1 : GetOnlineManager().NetSend(data, uint32_t(size));
    }
    int NetReceive(uint8_t* buffer, int size) override
    {
        const int n = size < 0 ? -1 : GetOnlineManager().NetReceive(buffer, uint32_t(size));
        return n;
    }
    int SendProbe(const uint8_t* data, int size) override
    {
        return size < 0 ? -1 : GetOnlineManager().SendProbe(data, uint32_t(size));
    }
    int ReceiveProbe(uint8_t* buffer, int size) override
    {
        return size < 0 ? 0 : GetOnlineManager().ReceiveProbe(buffer, uint32_t(size));
    }
    int SendBattleResult(const uint8_t* message, int size) override
    {
        if (size != kEndMatchBytes) {
            return 0;
        }
        return RpcEndUserMatch(message);
    }

    uint32_t GetOpponentUserId() override
    {
        OnlineUserStore* store = GetQorvuNet().Store();
        UserMatchData data;
        return store != nullptr && ReadUserMatchData(store->matchResult, &data) != 0 ? data.opponentId : 0;
    }
    int SendCouncilChoice(int plan, uint8_t* notice) override
    {
        uint8_t block[8];
        host::WriteLE32(block, GetOpponentUserId());
        host::WriteLE32(block + 4, uint32_t(plan));
        if (RpcStartUserMatch(block) == 0) {
            return 0;
        }
        TakeStartNotice(notice);
        return 1;
    }
    int PollCouncilConfirm(uint8_t* notice) override
    {
        if (RpcStartUserMatchConfirm() == 0) {
            return 0;
        }
        TakeStartNotice(notice);
        return 1;
    }
    int CheckResultReply(int poll) override
    {
        if (poll != 0 && RpcEndUserMatchConfirm() == 0) {
            return -1;
        }
        OnlineUserStore* store = GetQorvuNet().Store();
        if (store == nullptr || store->matchEnd[kEndRecordedAt] == 0) {
            return kResultReplyNone;
        }
        return store->matchEnd[kEndRefusedAt] != 0 ? kResultReplyRefused : kResultReplyRecorded;
    }
    // Playing on opens a match against the computer at the service; its end is handed over there.
    int CanPlayOnAgainstComputer() override { return StartComputerMatch(); }
    int IsMatchStanding() override { return RpcReadyUserMatch(); }
    int ReportDisconnect(int reason) override
    {
        uint8_t block[8] = {};
        host::WriteLE32(block, GetOpponentUserId());
        host::WriteLE16(block + 4, uint16_t(reason));
        return RpcReportDisconnect(block);
    }

private:
    // The council takes the start notice over and clears it in the store.
    static void TakeStartNotice(uint8_t* notice)
    {
        OnlineUserStore* store = GetQorvuNet().Store();
        std::memset(notice, 0, kCouncilNoticeBytes);
        if (store != nullptr) {
            static_assert(sizeof(store->matchStart) == kCouncilNoticeBytes);
            std::memcpy(notice, store->matchStart, kCouncilNoticeBytes);
            std::memset(store->matchStart, 0, kCouncilNoticeBytes);
        }
    }
};

} // namespace

int CUserMatchBattle::FillSetup(const UserMatchPlan& plan, int32_t troops[2][kMatchDeckSlots])
{
    m_setup.Clear();
    ResetBattleSetup(&m_setup);
    m_setup.SetStamp(kBattleSetupStamp);
    m_setup.SetMode(kBattleModeOnline1);
    m_setup.SetMapId(plan.mapId);
    for (int side = 0; side < 2; ++side) {
        // A user match is fought at technology level 2 on both sides.
        for (int kind = 0; kind < kBattleTechnologyKinds; ++kind) {
            m_setup.SetTechnologyLevel(side, kind, 2);
        }
        const UserMatchSide& s = plan.sides[side];
        for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
            BattleUnitEntry entry = m_setup.Entry(kEntriesPerSide * side + slot);
            troops[side][slot] = 0;
            // The service sends each card with its experience.
            if (s.cards[slot] >= 0 &&
                FillBattleUnitEntryFromCard(uint32_t(s.levels[slot]), entry, s.cards[slot]) != 0) {
                troops[side][slot] = entry.GetTroops();
            }
        }
        BattleUnitEntry first = m_setup.Entry(kEntriesPerSide * side);
        m_setup.SetCommander(side, GetEntryPersonId(first, kBattleModeOnline1));
        m_setup.SetReserveTroops(side, plan.reserveTroops);
        m_setup.SetArmyName(side * 10, s.name);
    }
    m_setup.SetSeed(plan.seedSum);
    return 1;
}

// Before the battle: the service asked whether the match still stands.
int CUserMatchBattle::ConfirmStart()
{
    CUserMatchOnline online;
    InstallBattleOnline(&online);
    const int stands = ConfirmOnlineMatchStart();
    InstallBattleOnline(nullptr);
    return stands;
}

int CUserMatchBattle::RunBattle(int ownSide, OnlineBattleResult* result)
{
    CUserMatchOnline online;
    // Both peers probe on the library's port id; without the object a stall just finds no answer.
    const uint16_t probePortId = uint16_t((kP2PUdpPort >> 8) | (kP2PUdpPort << 8));
    COnlineManager& manager = GetOnlineManager();
    if (manager.OpenProbes(probePortId, probePortId) == 0) {
        LogLine("online: the match's peer cannot be probed\n");
    }
    InstallBattleOnline(&online);
    const int fought = RunOnlineMatchBattle(&m_setup, ownSide, result->bytes);
    InstallBattleOnline(nullptr);
    manager.CloseProbes();
    if (fought == 0) {
        LogLine("online: the user match's battle did not end normally\n");
    }
    return fought;
}

// The match against the computer from the match menu: the user enters it at the service first,
// so that the battle hands its end over there instead of sending a user match's result.
int CUserMatchBattle::RunCpuMatch()
{
    COnlineUserSide online;
    if (online.IsUserDataLoaded() == 0 || online.StartComputerMatch() == 0) {
        LogLine("online: the service did not open the match against the computer\n");
        return 0;
    }
    InstallBattleOnline(&online);
    const int fought = RunCpuMatchBattle();
    InstallBattleOnline(nullptr);
    return fought;
}
