// two_peer_check: an online battle between two programs under the real engine over the default data,
// on the headless host, connected straight over the loopback match socket (no service, no match
// server). The first program (the host) listens, runs itself again as the second (the guest) and
// accepts its connection; both then fight the same battle in lockstep, each commanding its own side
// with its armies handed to the computer. Each sends its strongest officer at the other's, so that
// the two meet and fight a single combat, whose plays cross the same socket; the battle, cut short
// to two minutes, then runs to its end. Each program writes its turns'
// checksums, its duel records and its match record; the host checks that they agree.
// A watchdog ends a program that has not finished in time, as a failure.
// CTest runs it from the build folder; it prints each step and exits 1 at the first that fails.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/delegating_startup.h"
#include "app/duel_champions.h"
#include "app/engine_wiring.h"
#include "app/play_through.h"
#include "app/second_program.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_results.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/council_scene.h"
#include "game/game.h"
#include "game/system_data.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/net_module.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_world_copy.h"
#include "platform/engine_startup.h"
#include "platform/frame_step.h"
#include "platform/startup.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"

namespace fs = std::filesystem;

namespace {

constexpr char kGuestName[] = "QV_TWO_PEER_GUEST"; // folder:port of the host
constexpr uint32_t kLoopback = 0x0100007Fu;
constexpr uint32_t kHello = 0x50454552u;
constexpr int kMapId = 45;
constexpr int kUnitsPerSide = 6, kEntriesPerSide = 60;
constexpr int kUnitTroops = 4000, kReserveTroops = 6000;
constexpr int kPlans[2] = {0, 1};
// Two minutes of battle, set in both programs before the first tick (their checksums must agree,
// so nothing is changed once it runs).
constexpr int32_t kTimeLimitMs = 120'000;
// Real time a program may take before its watchdog fails it.
constexpr uint32_t kWatchdogMs = 420'000;
// How long one program waits for the other to come up, on a loaded machine.
constexpr uint32_t kConnectMs = 120'000;
constexpr int kFirstMatchMessage = 5079;

int s_failures = 0;
bool s_ran = false;
std::string s_role = "host";
std::string s_folder;
int s_side = 0;
std::vector<int> s_shownMessages;
int s_reports = 0;
std::atomic<bool> s_finished{false};

void Check(bool ok, const char* what)
{
    std::printf("%s %s: %s\n", s_role.c_str(), ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!ok) {
        ++s_failures;
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

void SetParam(int index, int value)
{
    if (CAdjustParam* p = GetAdjustParamTable()->GetAdjustParam(index)) {
        p->SetValue(value);
    }
}

// The battle's peer over the match socket; the service's part (the council's plans, the result)
// is answered here, the same on both programs.
class CLoopbackPeer : public IBattleOnline {
public:
    int NetSend(const uint8_t* data, int size) override
    {
        return size < 0 ? -1 : GetOnlineManager().NetSend(data, uint32_t(size));
    }
    int NetReceive(uint8_t* buffer, int size) override
    {
        return size < 0 ? -1 : GetOnlineManager().NetReceive(buffer, uint32_t(size));
    }
    int SendProbe(const uint8_t* data, int size) override
    {
        return size < 0 ? -1 : GetOnlineManager().SendProbe(data, uint32_t(size));
    }
    int ReceiveProbe(uint8_t* buffer, int size) override
    {
        return size < 0 ? 0 : GetOnlineManager().ReceiveProbe(buffer, uint32_t(size));
    }
    uint32_t GetOpponentUserId() override { return 2 - uint32_t(s_side); }
    // The plans cross through the shared folder, as the service relays them: the send leaves this
    // side's plan and answers at once, with the other's when it is already there; the council then
    // polls on its own timers until it comes (a blocking wait here ran out while a loaded machine
    // kept the other program from its council).
    int SendCouncilChoice(int plan, uint8_t* notice) override
    {
        std::ofstream(s_folder + "/" + s_role + ".plan.part") << plan << "\n";
        fs::rename(s_folder + "/" + s_role + ".plan.part", s_folder + "/" + s_role + ".plan");
        TakeTheirPlan(notice);
        return 1;
    }
    int PollCouncilConfirm(uint8_t* notice) override
    {
        TakeTheirPlan(notice);
        return 1;
    }
    int IsMatchStanding() override { return 1; }
    int SendBattleResult(const uint8_t*, int) override { return 1; }
    int CheckResultReply(int) override { return kResultReplyRecorded; }
    int ReportDisconnect(int) override
    {
        ++s_reports;
        return 1;
    }

private:
    // The other side's plan into the notice once its file stands; the notice stays empty before.
    static void TakeTheirPlan(uint8_t* notice)
    {
        std::memset(notice, 0, kCouncilNoticeBytes);
        const std::string theirs = s_folder + (s_role == "host" ? "/guest.plan" : "/host.plan");
        if (fs::exists(theirs)) {
            notice[kNoticeArrivedAt] = 1;
            host::WriteLE32(notice + kNoticePlanAt, uint32_t(std::atoi(ReadFile(theirs).c_str())));
        }
    }
};

// Host: listens and accepts the guest; guest: connects to the host's port. Both then trade a hello.
bool Connect(int hostPort)
{
    COnlineManager& manager = GetOnlineManager();
    P2PSetLocalUdpPort(0);
    if (manager.Start() == 0 || manager.OpenDevice() == 0) {
        return false;
    }
    // Both programs hold the same keys, as the service hands them out.
    uint8_t mac[8], cipher[16];
    for (int i = 0; i < 16; ++i) {
        cipher[i] = uint8_t(0x31 + 7 * i);
        mac[i % 8] = uint8_t(0x52 + 3 * i);
    }
    ovolNetSetKeys(mac, cipher);
    const uint32_t start = host::GetTickCountMs();
    auto inTime = [start] { return host::GetTickCountMs() - start < kConnectMs; };
    uint8_t hello[4];
    if (hostPort == 0) {
        if (manager.OpenSocket(1) == 0) {
            return false;
        }
        std::ofstream(s_folder + "/host.port") << P2PGetBoundUdpPort() << "\n";
        while (inTime() && !manager.TestEventBit(kOnlineEventAccepted)) {
            UpdateOnlineManager();
            host::Sleep(1);
        }
        host::WriteLE32(hello, kHello);
        if (!manager.TestEventBit(kOnlineEventAccepted) || manager.NetSend(hello, 4) < 0) {
            return false;
        }
        while (inTime()) {
            UpdateOnlineManager();
            if (manager.NetReceive(hello, 4) == 4) {
                return host::ReadLE32(hello) == kHello;
            }
            host::Sleep(1);
        }
        return false;
    }
    OvolNetAddress peer;
    peer.publicAddress = kLoopback;
    peer.publicPort = Net16(uint16_t(hostPort));
    manager.SetPeer(peer, Net16(kP2PUdpPort));
    if (manager.OpenSocket(0) == 0) {
        return false;
    }
    while (inTime()) {
        UpdateOnlineManager();
        if (manager.NetReceive(hello, 4) == 4) {
            return host::ReadLE32(hello) == kHello && manager.NetSend(hello, 4) == 4;
        }
        host::Sleep(1);
    }
    return false;
}

// Six officers a side from the base scenario, the boldest first, dealt in turn to the two sides.
bool FillSetup(BattleSetup* setup)
{
    setup->Clear();
    ResetBattleSetup(setup);
    setup->SetStamp(kBattleSetupStamp);
    setup->SetMode(kBattleModeOnline1);
    setup->SetMapId(kMapId);
    std::vector<int> persons;
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* p = GetPerson(id);
        if (p != nullptr && !p->IsFree() && p->GetBravery() >= 2) {
            persons.push_back(id);
        }
    }
    std::stable_sort(persons.begin(), persons.end(),
                     [](int a, int b) { return GetPerson(a)->GetBravery() > GetPerson(b)->GetBravery(); });
    if (persons.size() < size_t(2 * kUnitsPerSide)) {
        return false;
    }
    for (int n = 0; n < 2 * kUnitsPerSide; ++n) {
        const int side = n % 2;
        if (FillBattleUnitEntryFromPerson(persons[size_t(n)], setup->Entry(kEntriesPerSide * side + n / 2), 0,
                                          kUnitTroops) == 0) {
            return false;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < kBattleTechnologyKinds; ++kind) {
            setup->SetTechnologyLevel(side, kind, 2);
        }
        setup->SetCommander(side, setup->Entry(kEntriesPerSide * side).GetLeaderId());
        setup->SetReserveTroops(side, kReserveTroops);
        setup->SetArmyName(side * 10, side == 0 ? "Host" : "Guest");
        setup->SetSecretPlan(side, kPlans[side]);
    }
    return true;
}

bool IsLockstepBattle(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

int CountRecords(const BattleOrderQueue* q, int ring, int kind)
{
    const std::string text = RingRecords(q, ring, kind);
    return int(std::count(text.begin(), text.end(), '\n'));
}

std::vector<uint32_t> s_checksums; // by turn, as the lockstep exchange computed them
int s_champion[2] = {-1, -1};
int s_lastTick = -1;
bool s_delegated = false;
bool s_missedTurns = false;
// The challenges of both rings and the duel results, kept while the battle's queues stand.
std::string s_duelText;
int s_duelResults = 0;

// With QV_TWO_PEER_CASE=forged the guest, from its own UDP socket (the peer's address as the host
// sees it), sends the host packets no stream of its made: data at the very sequence the host waits
// for under a wrong MAC, an RST and a FIN outside the window, and a replay of a data packet it sent
// earlier. The match must go on as if none had come.
constexpr char kCaseName[] = "QV_TWO_PEER_CASE";
bool s_forging = false;
int s_forgedSent = 0;
std::vector<uint8_t> s_lastSent; // the guest's last data packet, as it went out

bool KeepLastDataPacket(const uint8_t* data, int length)
{
    if (length > kP2PHeaderStream && data[0] == kSocketTypeP2PStream && (data[3] & kPsh) != 0) {
        s_lastSent.assign(data, data + length);
    }
    return true;
}

void SendForgedPackets()
{
    P2PSharedSocket& shared = SharedSocket();
    shared.lock.Enter();
    const P2PConnection* c = shared.connections;
    while (c != nullptr && (c->state != kEstablished || c->buffer == nullptr)) {
        c = c->next;
    }
    if (c == nullptr) {
        shared.lock.Leave();
        return;
    }
    const uint32_t next = c->sendBase + c->unacknowledged; // what the host takes next
    const auto header = [&](uint8_t control, uint32_t sequence) {
        std::vector<uint8_t> h(kP2PHeaderStream);
        h[0] = kSocketTypeP2PStream;
        h[1] = kP2PHeaderStream;
        h[2] = c->security;
        h[3] = control;
        std::memcpy(h.data() + 4, &c->localPortId, 2);
        std::memcpy(h.data() + 6, &c->peerPortId, 2);
        host::WriteBE32(h.data() + 8, sequence);
        host::WriteBE32(h.data() + 12, c->receiveNext);
        return h;
    };
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> data = header(kPsh | kAck, next);
    data.resize(data.size() + kSaltBytes + kMacBytes + 12, 0xA5); // salt, a wrong MAC, a payload
    packets.push_back(data);
    packets.push_back(header(kRst, next + 0x40000000u));
    packets.push_back(header(kFin, next + 0x40000000u));
    if (!s_lastSent.empty()) {
        packets.push_back(s_lastSent);
    }
    const uint32_t address = c->peer.publicAddress;
    const uint16_t port = c->peer.publicPort;
    for (const std::vector<uint8_t>& p : packets) {
        if (host::SendToSocket(shared.udp, p.data(), p.size(), address, port) == int(p.size())) {
            ++s_forgedSent;
        }
    }
    shared.lock.Leave();
}

void WatchFrames(host::WindowHandle)
{
    BattleState* s = GetBattleState();
    if (!IsLockstepBattle(s)) {
        return;
    }
    if (s_forging && s->tickCount > 0 && s->tickCount % 50 == 0 && s->tickCount != s_lastTick) {
        SendForgedPackets();
    }
    if (s->tickCount == 0) {
        s->timeLeft = std::min(s->timeLeft, kTimeLimitMs);
        return;
    }
    // The turns whose exchange has run: their checksums stay in the state for three turns.
    while (int(s_checksums.size()) < s->turnCount && int(s_checksums.size()) > s->turnCount - 3) {
        s_checksums.push_back(s->checksums[s_checksums.size() % 3]);
    }
    if (int(s_checksums.size()) < s->turnCount - 2) {
        s_missedTurns = true; // a frame stepped over more than two turns: cannot happen
    }
    if (s->tickCount == s_lastTick) {
        return;
    }
    s_lastTick = s->tickCount;
    if (!s_delegated) {
        s_delegated = HandPlayerArmiesToComputer() != 0;
        return;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    s_duelResults = SendChampionAtRival(s_side, s_champion);
    s_duelText = DuelRecordsText();
    if (s->tickCount % 100 == 0) {
        const CUnitFormation* c0 = FindActiveBattleUnit(s_champion[0], m);
        const CUnitFormation* c1 = FindActiveBattleUnit(s_champion[1], m);
        const bool aims = c0 != nullptr && c1 != nullptr && c0->target == c1 && c1->target == c0;
        const bool fight = c0 != nullptr && c1 != nullptr && c0->GetFoughtObject() == c1;
        std::printf("%s: tick %d, troops %d and %d, champions aim %d fight %d, challenges %d %d\n", s_role.c_str(),
                    s->tickCount, s->totalTroops[0], s->totalTroops[1], aims ? 1 : 0, fight ? 1 : 0,
                    CountRecords(m->delayedQueue, 0, kOrderDuelChallenge),
                    CountRecords(m->delayedQueue, 1, kOrderDuelChallenge));
        std::fflush(stdout);
    }
}

void PlayOneSide(int hostPort)
{
    s_side = hostPort == 0 ? 0 : 1;
    Check(Connect(hostPort), "the match socket connected over loopback");
    if (s_failures != 0) {
        return;
    }
    Check(InitGame() == 1 && LoadScenarioIntoWorld(0) == 1, "the base scenario's world loaded");
    LoadSystemData();
    SetOnlineGameSeed(0x1234);
    // The headless clock runs as fast as the frames go: the start wait and the stall limits are
    // counted on it, and must outlast any wait for the other program (on a loaded machine the other
    // may reach the match's start many clock seconds later).
    for (int index : {406, 407, 408, 515}) {
        SetParam(index, 100'000);
    }
    // Nobody clicks: the council's choice time-out confirms each side's plan by itself, and its
    // waiting time-out outlasts the other program's way to its council.
    SetParam(404, 1);
    SetParam(405, 100'000);
    static constexpr BrokenMatchUi kPrinted{[](int messageId) {
                                                std::printf("%s: message %d\n", s_role.c_str(), messageId);
                                                std::fflush(stdout);
                                                s_shownMessages.push_back(messageId);
                                            },
                                            [](int messageId) {
                                                s_shownMessages.push_back(messageId);
                                                return 1; // the match ends
                                            }};
    SetBrokenMatchUi(&kPrinted);
    static BattleSetup setup;
    Check(FillSetup(&setup), "both sides' officers found");
    if (s_failures != 0) {
        return;
    }
    CLoopbackPeer peer;
    COnlineManager& manager = GetOnlineManager();
    const uint16_t probePortId = Net16(kP2PUdpPort);
    Check(manager.OpenProbes(probePortId, probePortId) == 1, "the probes opened");
    InstallBattleOnline(&peer);
    host::headless::SetIdleClockStep(16);
    host::headless::SetPresentObserver(&WatchFrames);
    uint8_t record[kOnlineResultBytes] = {};
    s_forging = s_side == 1 && std::getenv(kCaseName) != nullptr && std::string(std::getenv(kCaseName)) == "forged";
    if (s_forging) {
        P2PSetSendFilter(&KeepLastDataPacket);
    }
    const int fought = RunOnlineMatchBattle(&setup, s_side, record);
    P2PSetSendFilter(nullptr);
    if (s_forging) {
        std::printf("%s: %d forged packets sent\n", s_role.c_str(), s_forgedSent);
        Check(s_forgedSent >= 8, "forged packets went to the host throughout the battle");
    }
    host::headless::SetPresentObserver(nullptr);
    InstallBattleOnline(nullptr);
    const BattleState* s = GetBattleState();
    std::printf("%s: %d ticks, %d turns, mode %d, result code %d, end reason %d, troops %d and %d, won %d %d\n",
                s_role.c_str(), s->tickCount, s->turnCount, s->mode, s->resultCode, s->endReason, s->totalTroops[0],
                s->totalTroops[1], s->sideWon[0], s->sideWon[1]);
    Check(fought == 1, "the battle was fought to its end");
    // Only the first finished match's word may show; nothing of a broken one.
    Check(std::count(s_shownMessages.begin(), s_shownMessages.end(), kFirstMatchMessage) ==
                  std::ptrdiff_t(s_shownMessages.size()) &&
              s_reports == 0,
          "the match never broke off");
    Check(s->mode == kBattleModeOnline1 && s->resultCode < 0, "the battle stayed an online match");
    Check(s_duelResults > 0, "a duel was fought");
    Check(s_checksums.size() > 100 && !s_missedTurns, "every turn was exchanged");
    std::ofstream(s_folder + "/" + s_role + ".record", std::ios::binary)
        .write(reinterpret_cast<const char*>(record), kOnlineResultBytes);
    std::ofstream(s_folder + "/" + s_role + ".duels")
        << s_duelText << "ticks " << s->tickCount << " won " << s->sideWon[0] << " " << s->sideWon[1] << " plans "
        << s->secretPlan[0] << " " << s->secretPlan[1] << "\n";
    std::ofstream sums(s_folder + "/" + s_role + ".sums");
    for (size_t t = 0; t < s_checksums.size(); ++t) {
        sums << t << " " << s_checksums[t] << "\n";
    }
    manager.CloseProbes();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

void CompareSides()
{
    const std::string own = ReadFile(s_folder + "/host.record");
    const std::string theirs = ReadFile(s_folder + "/guest.record");
    Check(own.size() == size_t(kOnlineResultBytes) && own == theirs, "both programs wrote the same match record");
    const std::string duels = ReadFile(s_folder + "/host.duels");
    std::printf("duels and end:\n%s", duels.c_str());
    Check(!duels.empty() && duels == ReadFile(s_folder + "/guest.duels"),
          "both programs ran the same challenges and duel results and ended alike");
    const std::vector<std::string> a = Lines(ReadFile(s_folder + "/host.sums"));
    const std::vector<std::string> b = Lines(ReadFile(s_folder + "/guest.sums"));
    size_t differ = 0;
    while (differ < a.size() && differ < b.size() && a[differ] == b[differ]) {
        ++differ;
    }
    if (differ < a.size() && differ < b.size()) {
        std::printf("first differing turn: host %s, guest %s\n", a[differ].c_str(), b[differ].c_str());
    }
    Check(!a.empty() && a.size() == b.size() && differ == a.size(), "the checksums agree at every turn");
}

void RunHost()
{
    char tmpl[] = "/tmp/qvtwopeerXXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        Check(false, "a folder for the match");
        return;
    }
    s_folder = tmpl;
    // The guest learns the port once the host has opened its socket.
    CSecondProgram guest(s_folder + "/guest", {std::string(kGuestName) + "=" + s_folder});
    PlayOneSide(0);
    Check(guest.Wait(), "the other program ended well");
    if (s_failures == 0) {
        CompareSides();
    }
    fs::remove_all(s_folder);
}

void RunGuest(const char* folder)
{
    s_role = "guest";
    s_folder = folder;
    int port = 0;
    const uint32_t start = host::GetTickCountMs();
    while (port == 0 && host::GetTickCountMs() - start < kConnectMs) {
        port = std::atoi(ReadFile(s_folder + "/host.port").c_str());
        host::Sleep(10);
    }
    Check(port > 0, "the host's port is known");
    if (port > 0) {
        PlayOneSide(port);
    }
}

void RunCheck()
{
    s_ran = true;
    // A program that hangs fails instead.
    std::thread([] {
        const uint32_t start = host::GetTickCountMs();
        while (!s_finished.load() && host::GetTickCountMs() - start < kWatchdogMs) {
            host::Sleep(100);
        }
        if (!s_finished.load()) {
            std::printf("%s FAILED: not done after %u s\n", s_role.c_str(), kWatchdogMs / 1000);
            std::fflush(stdout);
            host::QuickExit(1);
        }
    }).detach();
    const char* guest = std::getenv(kGuestName);
    if (guest != nullptr) {
        RunGuest(guest);
    } else {
        RunHost();
    }
    s_finished.store(true);
    std::printf("%s: %d step(s) failed\n", s_role.c_str(), s_failures);
    std::fflush(stdout);
    GetOnlineManager().Stop();
    host::QuickExit(s_failures == 0 ? 0 : 1);
}

class CTwoPeerCheckStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override { RunCheck(); }
};

} // namespace

int main()
{
    static int s_instance;
    WireEngine();
    static CTwoPeerCheckStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    WinMain(&s_instance, nullptr, "", 1);
    if (!s_ran) {
        std::printf("FAILED: the engine did not start the check\n");
        return 1;
    }
    return s_failures == 0 ? 0 : 1;
}
