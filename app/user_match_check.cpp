// user_match_check: a user match between two programs under the real engine over the default data,
// on the headless host. The first program (the host) starts the reference service and the match
// server, then runs itself again as the second player (the guest). Both log in, ask for a user
// match, are matched through the service, punch through to each other over the match server, hold
// the war council (each confirms his preset plan, which reaches the other through the service) and
// fight the match's battle in lockstep over the match socket, each commanding its own side and
// handing its armies to the computer, whose orders cross the socket with every turn's checksum.
// The battle runs to its time limit, cut short here to a minute. Each program writes the match
// record its battle left; the host checks that both report the same battle and result. With
// QV_MATCH_TRACE set, both print every turn's checksum and figures.
// With QV_MATCH_CASE=break the guest stops sending its turns early in the battle while it still
// answers the host's probes: the host reports the break, goes on against the computer and hands
// the end over to the service.
// With QV_MATCH_CASE=duel each player keeps sending his boldest officer at the other's, as a player
// sends a unit, until the two fight a single combat; both must run the same challenges and duel
// results, and both histories show the match.
// With QV_MATCH_CASE=cpu it plays instead, alone, a match against the computer from the match menu
// and checks that the service opened it and was handed its end.
// CTest runs it from the build folder; it prints each step and exits 1 at the first that fails.

#include <algorithm>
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
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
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
#include "online/scenes/online_front_calls.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_session_start.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/user_match_battle.h"
#include "online/service/qorvu_rpc_document.h"
#include "online/service/settings_profile.h"
#include "online/tests/service_certificate.h"
#include "platform/engine_startup.h"
#include "platform/startup.h"
#include "ui/widget/message_window.h"
#include "world/adjust_param.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRoleName[] = "QV_USER_MATCH_GUEST"; // the folder shared with the host
constexpr char kCaseName[] = "QV_MATCH_CASE";       // "cpu": the match against the computer alone
constexpr char kHostId[] = "QV-0042";
constexpr char kHostPassword[] = "hidden-Pass-77";
constexpr char kGuestId[] = "QV-0043";
constexpr char kGuestPassword[] = "other-Pass-78";
// A minute of battle: three hundred turns exchanged with the peer, and time for the armies to meet.
constexpr int32_t kShortTimeLimitMs = 60'000;
// The match against the computer: its field is drawn at random, and on the widest one the armies
// meet only after a minute and a half; once they have, twenty seconds of fighting are enough.
constexpr int32_t kCpuMatchTimeLimitMs = 150'000;
constexpr int32_t kCpuMatchAfterContactMs = 20'000;
// The duel case: the armies meet in about a minute, and the champions then need time to reach
// each other; the duel itself stops the battle's clock.
constexpr int32_t kDuelTimeLimitMs = 150'000;
int32_t s_timeLimitMs = kShortTimeLimitMs;
constexpr int kRecordBytes = 288;
constexpr int kSideBytes = 128, kUnitBytes = 16, kUnitSlots = 6;
constexpr int kWinnerAt = 256, kTimeLeftAt = 282, kUserIdAt = 96;

int s_failures = 0;
bool s_ran = false;
// QV_MATCH_CASE=break: the guest stops sending its turns a few seconds into the battle but goes on
// answering the host's probes, until the host is done.
bool s_breakCase = false;
constexpr int kBreakTick = 50;
bool s_duelCase = false;
int s_champions[2] = {-1, -1};
int s_duelResults = 0;
// The challenges of both rings and the duel results, kept while the battle's queues stand.
std::string s_duelText;
std::vector<int> s_shownMessages;
std::string s_role = "host";
std::string s_folder;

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

int WaitForPortFile(const std::string& path)
{
    int port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i) {
        port = std::atoi(ReadFile(path).c_str());
        host::Sleep(10);
    }
    return port;
}

// The service's settings of this program: its own settings folder, pointed at the two services.
void PointAtServices(int servicePort, int matchPort)
{
    SettingsProfile profile;
    profile.Open("Qorvu", "VarnikOstrel");
    profile.SetString("Configs", kServiceHostName, "127.0.0.1");
    profile.SetInt("Configs", kServicePortName, servicePort);
    profile.SetString("Configs", kServiceCertificateName, (s_folder + "/cert.pem").c_str());
    profile.SetInt("Configs", "UseProxy", 1);
    profile.SetString("Configs", "MatchServer", "127.0.0.1");
    profile.SetInt("Configs", "MatchServerPort", matchPort);
    profile.SetInt("Configs", "P2PPort", 0); // two programs on one machine
}

void SetParam(int index, int value)
{
    if (CAdjustParam* p = GetAdjustParamTable()->GetAdjustParam(index)) {
        p->SetValue(value);
    }
}

// The headless clock runs as fast as the frames go, but the peer and the services answer in real
// time: a frame that runs ahead of the real clock waits for it, or the match's timers would run out
// before any answer could come.
void KeepToRealTime()
{
    static bool s_started = false;
    static uint32_t s_virtualStart = 0, s_realStart = 0;
    const uint32_t virtualNow = host::TimeGetTime(), realNow = host::GetTickCountMs();
    if (!s_started) {
        s_started = true;
        s_virtualStart = virtualNow;
        s_realStart = realNow;
        return;
    }
    const int32_t ahead = int32_t((virtualNow - s_virtualStart) - (realNow - s_realStart));
    if (ahead > 0) {
        host::Sleep(uint32_t(std::min(ahead, 100)));
    }
}

bool IsUserMatchBattle(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

bool IsWatchedBattle(const BattleState* s)
{
    return IsUserMatchBattle(s) || s->mode == kBattleModeOnlineVsCpu || s->mode == kBattleModeCpuMatch;
}

int32_t s_troopsAtStart = 0;

// With QV_MATCH_TRACE set, each turn's checksum and the figures in it: the two programs' lines
// show where they part when they go out of step.
void TraceTurn(const BattleState* s)
{
    static int s_lastTurn = -1;
    if (std::getenv("QV_MATCH_TRACE") == nullptr || s->turnCount == s_lastTurn) {
        return;
    }
    s_lastTurn = s->turnCount;
    std::printf("%s: turn %d checksum %08x units %08x held %d %d gauges %d %d wounded %d %d field %d %d "
                "bonus %d %d plans %d %d\n",
                s_role.c_str(), s->turnCount, ComputeBattleChecksum(s), ComputeUnitsChecksum(), s->heldPoints[0],
                s->heldPoints[1], s->gauges[0], s->gauges[1], s->woundedSums[0], s->woundedSums[1], s->fieldTroops[0],
                s->fieldTroops[1], s->fieldBonus[0], s->fieldBonus[1], s->activePlan[0], s->activePlan[1]);
}

// The guest of the break case, stalled in one frame: its turns stop, but the match is still read
// (and so the host's probes answered) until the host has finished, then the program ends.
void StopAnsweringTurns()
{
    std::printf("%s: stops sending its turns at tick %d\n", s_role.c_str(), GetBattleState()->tickCount);
    std::fflush(stdout);
    const uint32_t start = host::GetTickCountMs();
    while (!fs::exists(s_folder + "/host.done") && host::GetTickCountMs() - start < 240'000) {
        UpdateOnlineManager();
        GetOnlineManager().ServiceProbes();
        host::Sleep(10);
    }
    std::printf("%s: the host is done\n", s_role.c_str());
    std::fflush(stdout);
    host::QuickExit(s_failures == 0 ? 0 : 1);
}

// Every frame keeps to the real clock. Before the battle's first tick its time limit is cut short,
// in both programs alike (their checksums must agree, so nothing else is changed); once its
// windows stand, each player hands his armies to the computer, so that they march and fight.
void WatchFrames(host::WindowHandle)
{
    KeepToRealTime();
    BattleState* s = GetBattleState();
    if (!IsWatchedBattle(s)) {
        return;
    }
    // A duel's lines wait for a click in a match against the computer, as the watching player
    // gives one; a click already on its way is not given again.
    static uint32_t s_clickedAt = 0;
    CMesWin* messages = GetMessageWindow();
    if (messages != nullptr && messages->IsMessageOpen() && messages->IsWaiting() &&
        host::headless::PendingInputCount() == 0 && host::TimeGetTime() - s_clickedAt > 500) {
        const Rect r = messages->GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2);
        s_clickedAt = host::TimeGetTime();
    }
    if (s->tickCount == 0) {
        if (s->timeLeft > s_timeLimitMs) {
            std::printf("%s: map %d\n", s_role.c_str(), s->mapId);
            std::fflush(stdout);
        }
        s->timeLeft = std::min(s->timeLeft, s_timeLimitMs);
        return;
    }
    if (s_breakCase && s_role == "guest" && IsUserMatchBattle(s) && s->tickCount >= kBreakTick) {
        StopAnsweringTurns();
    }
    static bool s_delegated = false;
    if (!s_delegated) {
        s_delegated = HandPlayerArmiesToComputer() != 0;
        s_troopsAtStart = s->totalTroops[0] + s->totalTroops[1];
    }
    if (!IsUserMatchBattle(s) && s_timeLimitMs == kCpuMatchTimeLimitMs && s_troopsAtStart > 0 &&
        s->totalTroops[0] + s->totalTroops[1] < s_troopsAtStart) {
        s->timeLeft = std::min(s->timeLeft, kCpuMatchAfterContactMs); // no peer's checksum to keep
    }
    static int s_lastTick = -1;
    if (s_duelCase && IsUserMatchBattle(s) && s_delegated && s->tickCount != s_lastTick) {
        s_lastTick = s->tickCount;
        s_duelResults = SendChampionAtRival(GetViewingSide(s), s_champions);
        s_duelText = DuelRecordsText();
    }
    TraceTurn(s);
    if (s->tickCount % 100 == 0 && s->tickDue != 0) {
        std::printf("%s: tick %d, troops %d and %d\n", s_role.c_str(), s->tickCount, s->totalTroops[0],
                    s->totalTroops[1]);
        std::fflush(stdout);
    }
}

// As the start menu enters the online mode: the world, the stored log-in and the user's data.
void LogIn(const char* id, const char* password, int servicePort, int matchPort)
{
    // As the start menu enters the online mode: the base scenario's world and the system data.
    Check(InitGame() == 1 && LoadScenarioIntoWorld(0) == 1, "the base scenario's world loaded");
    LoadSystemData();
    PointAtServices(servicePort, matchPort);
    OnlineClientUi& ui = GetOnlineClientUi();
    ui.showMessage = [](int messageId, const char*) {
        std::printf("%s: message %d\n", s_role.c_str(), messageId);
        std::fflush(stdout);
    };
    ui.runLoginDialog = [](char*, char*) { return -1; }; // the stored log-in must do
    ui.showNotices = [](const std::vector<std::string>&) {};
    ui.askForUpdate = [] { return 0; };
    CopyUserIdText(GetQorvuNet().Store(), id);
    CopyPasswordText(GetQorvuNet().Store(), password);
    Check(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices) == 1, "logged in");
    Check(RpcGetInitData() == 1 && EnsureOnlineUserData() == 1 && RpcGetUserData() == 1, "the user's data came");
}

bool Shown(int messageId)
{
    return std::find(s_shownMessages.begin(), s_shownMessages.end(), messageId) != s_shownMessages.end();
}

// The host of the break case: its peer fell silent but answered the probes, so the match was
// reported as broken for want of an answer, and went on against the computer, whose end the
// service was handed.
void CheckBrokenMatch(int32_t mode)
{
    const BattleState* s = GetBattleState();
    std::printf("%s: %d ticks, mode %d, result code %d, end reason %d, troops %d and %d, time left %d\n",
                s_role.c_str(), s->tickCount, s->mode, s->resultCode, s->endReason, s->totalTroops[0],
                s->totalTroops[1], s->timeLeft);
    std::printf("%s: side %d, won %d %d, reserves %d %d, flags %x\n", s_role.c_str(), GetViewingSide(s), s->sideWon[0],
                s->sideWon[1], s->reserveTroops[0], s->reserveTroops[1], s->flags);
    Check(Shown(6129) && !Shown(6128), "the silent peer answered the probes: the break was reported for no reply");
    Check(Shown(6276), "the player was asked whether to play on against the computer");
    Check(s->mode == kBattleModeOnlineVsCpu && s->tickCount > kBreakTick + 50,
          "the battle went on against the computer");
    Check(mode == kEnterAfterUserMatch, "the battle ended normally and its end was handed over");
    const OnlineUserStore* store = GetQorvuNet().Store();
    Check(store != nullptr && store->matchEnd[369] != 0, "the service answered the match's end");
    const uint8_t* r = RpcGetUserHistory() == 1 ? GetNetHistoryBytes(0) : nullptr;
    Check(r != nullptr && host::ReadLE32(r + 4) == 0 && host::ReadLE32(r + 12) != 0,
          "the service opened the match against the computer and recorded its end");
    std::ofstream(s_folder + "/host.done") << "done\n";
    GetQorvuNet().Disconnect();
}

// One player: log in, ask for a user match and fight it; the record goes to the shared folder.
void PlayOneMatch(const char* id, const char* password, int servicePort, int matchPort)
{
    LogIn(id, password, servicePort, matchPort);
    if (s_failures != 0) {
        return;
    }
    // The stalls of two programs on one machine, counted on the virtual clock, are allowed for.
    SetParam(407, 600);
    SetParam(408, 600);
    SetParam(515, 600);
    // Nobody clicks in the war council: its choice time-out confirms each player's preset plan
    // soon, and the opponent's answer is awaited for long enough on a loaded machine.
    SetParam(404, 3);
    SetParam(405, 60);
    // A broken match is printed and ended; nobody is there to answer its question. In the break
    // case the host's player goes on against the computer, and the peer is probed a second into
    // the stall and given up five seconds into it.
    static constexpr BrokenMatchUi kPrintedBreak{[](int messageId) {
                                                     std::printf("%s: message %d\n", s_role.c_str(), messageId);
                                                     std::fflush(stdout);
                                                     s_shownMessages.push_back(messageId);
                                                 },
                                                 [](int messageId) {
                                                     s_shownMessages.push_back(messageId);
                                                     return s_breakCase ? 0 : 1;
                                                 }};
    SetBrokenMatchUi(&kPrintedBreak);
    if (s_breakCase) {
        SetParam(515, 1);
        SetParam(407, 5);
    }
    // Sixty frames a second of the virtual clock, kept to the real one.
    host::headless::SetIdleClockStep(16);
    host::headless::SetPresentObserver(&WatchFrames);
    OnlineBattleResult result;
    CUserMatchBattle battle;
    const int32_t mode = NextOnlineEntryMode(kStartUserMatch, kEnterFirst, &result, battle);
    host::headless::SetPresentObserver(nullptr);
    if (s_breakCase) {
        CheckBrokenMatch(mode);
        return;
    }
    Check(mode == kEnterAfterUserMatch, "the match was made, connected and fought to its end");
    // Whichever program sent its result first waited until the other had sent the same.
    const OnlineUserStore* store = GetQorvuNet().Store();
    Check(store != nullptr && store->matchEnd[369] != 0 && store->matchEnd[371] == 0,
          "the service recorded the match's end from both results");
    const BattleState* s = GetBattleState();
    std::printf("%s: %d ticks, result code %d, end reason %d, troops %d and %d, time left %d\n", s_role.c_str(),
                s->tickCount, s->resultCode, s->endReason, s->totalTroops[0], s->totalTroops[1], s->timeLeft);
    // Either the time limit ends it or a side is beaten first (an army spent): then the record
    // names the winner. Which of the two comes depends on when the delegated armies set out.
    const bool decided = host::ReadLE32(result.bytes + kWinnerAt) != 0;
    Check(s->tickCount >= s_timeLimitMs / 100 || decided, "the battle ran to its time limit or was decided");
    Check(s->totalTroops[0] + s->totalTroops[1] < s_troopsAtStart, "the armies met: troops were lost");
    if (s_duelCase) {
        Check(s_duelResults > 0, "the champions met and fought a duel");
        std::ofstream(s_folder + "/" + s_role + ".duels") << s_duelText;
    }
    std::ofstream out(s_folder + "/" + s_role + ".record", std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.bytes), kRecordBytes);
    // The service's history of this player: the match against the other one is its newest entry.
    const uint8_t* h = RpcGetUserHistory() == 1 ? GetNetHistoryBytes(0) : nullptr;
    const int ownSide = GetViewingSide(s);
    const uint32_t rival = host::ReadLE32(result.bytes + kSideBytes * (1 - (ownSide & 1)) + kUserIdAt);
    Check(h != nullptr && rival != 0 && host::ReadLE32(h + 4) == rival, "the match is in the player's history");
    // What the council settled: the own side, both sides' plans and the own preset plan.
    std::ofstream plans(s_folder + "/" + s_role + ".plans");
    plans << GetViewingSide(s) << " " << s->secretPlan[0] << " " << s->secretPlan[1] << " "
          << int32_t(GetUserPresetPlan()) << "\n";
    GetQorvuNet().Disconnect();
}

std::string Describe(const std::string& record)
{
    const auto* b = reinterpret_cast<const uint8_t*>(record.data());
    std::string text;
    char line[160];
    for (int side = 0; side < 2; ++side) {
        const uint8_t* s = b + kSideBytes * side;
        std::snprintf(line, sizeof(line), "side %d user %u reserve left %u:", side, host::ReadLE32(s + kUserIdAt),
                      host::ReadLE32(s + 104));
        text += line;
        for (int k = 0; k < kUnitSlots; ++k) {
            std::snprintf(line, sizeof(line), " %u", host::ReadLE32(s + kUnitBytes * k + 12));
            text += line;
        }
        text += "\n";
    }
    std::snprintf(line, sizeof(line), "winner %u, time left %u\n", host::ReadLE32(b + kWinnerAt),
                  host::ReadLE16(b + kTimeLeftAt));
    return text + line;
}

// The reference service and the match server, in the check's folder.
struct Services {
    int servicePid = -1, matchPid = -1, servicePort = 0, matchPort = 0;
};

Services StartServices()
{
    Services up;
    std::string cert = s_folder + "/cert.pem", key = s_folder + "/key.pem";
    std::string err;
    Check(MakeServiceCertificate(cert, key, &err), "a certificate for the service");
    const std::string tools = std::string(QV_SOURCE_DIR) + "/tools/refservice/";
    const std::string service = tools + "refservice.py", matchServer = tools + "match_server.py";
    const std::string db = s_folder + "/service.db", servicePortFile = s_folder + "/service.port";
    const std::string matchPortFile = s_folder + "/match.port";
    // QV_MATCH_STAGE puts the match on one special field (0 to 2), else the service draws one.
    const char* stage = std::getenv("QV_MATCH_STAGE");
    std::vector<const char*> serviceArgv = {
        "python3",      service.c_str(), "--cert",         cert.c_str(),  "--key",
        key.c_str(),    "--db",          db.c_str(),       "--port-file", servicePortFile.c_str(),
        "--add-user",   kHostId,         kHostPassword,    "--add-user",  kGuestId,
        kGuestPassword, "--init-tables", QV_SERVICE_TABLES};
    if (stage != nullptr) {
        serviceArgv.insert(serviceArgv.end(), {"--stage", stage});
    }
    serviceArgv.push_back(nullptr);
    const char* matchArgv[] = {"python3", matchServer.c_str(), "--port-file", matchPortFile.c_str(), nullptr};
    up.servicePid = host::StartProcess(serviceArgv.data());
    up.matchPid = host::StartProcess(matchArgv);
    up.servicePort = WaitForPortFile(servicePortFile);
    up.matchPort = WaitForPortFile(matchPortFile);
    Check(up.servicePort > 0 && up.matchPort > 0, "the service and the match server are up");
    return up;
}

void StopServices(const Services& up)
{
    host::StopProcess(up.matchPid);
    host::StopProcess(up.servicePid);
}

// The match against the computer from the match menu: the player saves a deck of his first cards, nobody touches the
// council, the armies go to the computer; the service must see the match opened and its end handed over.
void RunCpuMatchCase()
{
    const Services up = StartServices();
    if (s_failures == 0) {
        LogIn(kHostId, kHostPassword, up.servicePort, up.matchPort);
    }
    if (s_failures == 0) {
        const int owned = RpcGetUserDeckforEdit() == 1 ? GetOnlineWorldTableCount(OnlineWorldTable::kUserCard) : 0;
        Check(owned > 0, "the user's cards came");
        uint8_t deck[48] = {};
        for (int slot = 0; slot < std::min(owned, 6); ++slot) {
            if (const uint8_t* card = GetNetUserCardBytes(slot)) {
                std::memcpy(deck + 8 * slot, card, 8); // the card's key towards the service
            }
        }
        Check(RpcEditUserDeck(deck) == 1, "the deck was saved");
        SetWarCouncilScript([](CCouncilSceneManager& council) { council.EndOk(); });
        s_timeLimitMs = kCpuMatchTimeLimitMs;
        host::headless::SetIdleClockStep(16);
        host::headless::SetPresentObserver(&WatchFrames);
        OnlineBattleResult result;
        CUserMatchBattle battle;
        const int32_t mode = NextOnlineEntryMode(kStartCpuMatch, kEnterAfterOtherMatch, &result, battle);
        host::headless::SetPresentObserver(nullptr);
        SetWarCouncilScript(nullptr);
        Check(mode == kEnterAfterOtherMatch, "back to the match menu after the match");
        const BattleState* s = GetBattleState();
        std::printf("%s: %d ticks, mode %d, result code %d, troops %d and %d\n", s_role.c_str(), s->tickCount, s->mode,
                    s->resultCode, s->totalTroops[0], s->totalTroops[1]);
        Check(s->mode == kBattleModeCpuMatch && s->tickCount > 0, "the match against the computer was fought");
        Check(s_troopsAtStart > 2 * GetAdjustParamValue(483) && s->totalTroops[0] + s->totalTroops[1] < s_troopsAtStart,
              "both sides took the field and met");
        const OnlineUserStore* store = GetQorvuNet().Store();
        Check(store != nullptr && store->matchEnd[369] != 0, "the service answered the match's end");
        // The service's history: the match it opened for the player is ended.
        Check(RpcGetUserHistory() == 1 && GetOnlineWorldTableCount(OnlineWorldTable::kHistory) >= 1,
              "the history came");
        const uint8_t* r = GetNetHistoryBytes(0);
        Check(r != nullptr && host::ReadLE32(r + 4) == 0 && host::ReadLE32(r + 12) != 0,
              "the service recorded the match against the computer as ended");
        GetQorvuNet().Disconnect();
    }
    StopServices(up);
}

void RunHost()
{
    const Services up = StartServices();
    const int servicePort = up.servicePort, matchPort = up.matchPort;
    if (s_failures == 0) {
        // The other player: this program again, with folders of its own.
        CSecondProgram guest(s_folder + "/guest", {std::string(kRoleName) + "=" + s_folder + ":" +
                                                       std::to_string(servicePort) + ":" + std::to_string(matchPort),
                                                   std::string(kCaseName) + "=" +
                                                       (s_breakCase  ? "break"
                                                        : s_duelCase ? "duel"
                                                                     : "")});
        PlayOneMatch(kHostId, kHostPassword, servicePort, matchPort);
        if (s_breakCase) {
            std::ofstream(s_folder + "/host.done") << "done\n"; // also when the host failed early
        }
        Check(guest.Wait(), "the other player's program ended well");
        if (s_breakCase) {
            StopServices(up);
            return;
        }
        const std::string own = ReadFile(s_folder + "/host.record");
        const std::string theirs = ReadFile(s_folder + "/guest.record");
        Check(own.size() == size_t(kRecordBytes) && theirs.size() == size_t(kRecordBytes), "both records written");
        if (own.size() == theirs.size() && !own.empty()) {
            std::printf("host's record:\n%sguest's record:\n%s", Describe(own).c_str(), Describe(theirs).c_str());
            const auto* b = reinterpret_cast<const uint8_t*>(own.data());
            const uint32_t first = host::ReadLE32(b + kUserIdAt), second = host::ReadLE32(b + kSideBytes + kUserIdAt);
            Check(first != 0 && second != 0 && first != second, "the record names both users");
            Check(own == theirs, "both programs fought the same battle to the same result");
        }
        if (s_duelCase) {
            const std::string duels = ReadFile(s_folder + "/host.duels");
            std::printf("challenges and duel results:\n%s", duels.c_str());
            Check(!duels.empty() && duels == ReadFile(s_folder + "/guest.duels"),
                  "both programs ran the same challenges and duel results");
        }
        int side[2] = {-1, -1}, plan0[2] = {}, plan1[2] = {}, preset[2] = {};
        for (int k = 0; k < 2; ++k) {
            std::istringstream in(ReadFile(s_folder + (k == 0 ? "/host.plans" : "/guest.plans")));
            in >> side[k] >> plan0[k] >> plan1[k] >> preset[k];
        }
        std::printf("plans: host side %d %d/%d preset %d, guest side %d %d/%d preset %d\n", side[0], plan0[0], plan1[0],
                    preset[0], side[1], plan0[1], plan1[1], preset[1]);
        Check(side[0] >= 0 && side[1] == 1 - side[0], "the two programs fought on opposite sides");
        Check(plan0[0] == plan0[1] && plan1[0] == plan1[1], "both programs' councils settled the same plans");
        if (side[0] >= 0 && side[1] >= 0) {
            const int* byHost = side[0] == 0 ? plan0 : plan1;
            const int* byGuest = side[1] == 0 ? plan0 : plan1;
            Check(byHost[0] == preset[0] && byGuest[1] == preset[1] && preset[0] != preset[1],
                  "each side fights with its own player's plan, sent to the other through the service");
        }
    }
    StopServices(up);
}

void RunGuest(const std::string& text)
{
    s_role = "guest";
    const size_t a = text.rfind(':');
    const size_t b = a == std::string::npos || a == 0 ? std::string::npos : text.rfind(':', a - 1);
    if (b == std::string::npos) {
        Check(false, "the host named the folder and the ports");
        return;
    }
    s_folder = text.substr(0, b);
    PlayOneMatch(kGuestId, kGuestPassword, std::atoi(text.substr(b + 1, a - b - 1).c_str()),
                 std::atoi(text.substr(a + 1).c_str()));
}

void RunCheck()
{
    s_ran = true;
    const char* which = std::getenv(kCaseName);
    s_breakCase = which != nullptr && std::strcmp(which, "break") == 0;
    s_duelCase = which != nullptr && std::strcmp(which, "duel") == 0;
    if (s_duelCase) {
        s_timeLimitMs = kDuelTimeLimitMs;
    }
    const char* role = std::getenv(kRoleName);
    if (role != nullptr) {
        RunGuest(role);
    } else {
        char tmpl[] = "/tmp/qvmatchXXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            Check(false, "a folder for the match");
        } else {
            s_folder = tmpl;
            if (which != nullptr && std::strcmp(which, "cpu") == 0) {
                RunCpuMatchCase();
            } else {
                RunHost();
            }
            fs::remove_all(s_folder);
        }
    }
    std::printf("%s: %d step(s) failed\n", s_role.c_str(), s_failures);
    std::fflush(stdout);
    // Ends as the engine's own exit does: without static destructors.
    host::QuickExit(s_failures == 0 ? 0 : 1);
}

class CUserMatchCheckStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override { RunCheck(); }
};

} // namespace

int main()
{
    static int s_instance;
    WireEngine();
    static CUserMatchCheckStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    WinMain(&s_instance, nullptr, "", 1);
    if (!s_ran) {
        std::printf("FAILED: the engine did not start the check\n");
        return 1;
    }
    return s_failures == 0 ? 0 : 1;
}
