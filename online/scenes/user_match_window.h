#pragma once

#include <cstdint>

#include "online/ovol/net_module.h"
#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}
class CNoticeWindow;
class CQorvuSurface;
class CImageSprite;
struct OnlineBattleResult;

// The report of one match-making attempt, sent with UploadConnectInfo (384 bytes; addresses and
// ports as on the wire).
constexpr int kConnectReportBytes = 384;
struct ConnectReport {
    uint8_t bytes[kConnectReportBytes] = {};
};
constexpr int kReportTokenOffset = 0, kReportHostFlagOffset = 301, kReportPhaseOffset = 302;
constexpr int kReportOwnUserOffset = 304, kReportPeerUserOffset = 308;
constexpr int kReportOwnPublicIp = 324, kReportOwnPrivateIp = 328, kReportPeerPublicIp = 332,
              kReportPeerPrivateIp = 336;
constexpr int kReportOwnPublicPort = 352, kReportOwnPrivatePort = 354, kReportPeerPublicPort = 356;
constexpr int kReportPeerPrivatePort = 358, kReportOwnPortBeforeProbe = 360, kReportPeerPortFromServer = 362;

// Packets over the datagram object (sizes and the first bytes that name them).
constexpr int kProbeBytes = 16, kRegisterBytes = 60, kRegisterReplyBytes = 40, kPunchBytes = 8, kHelloBytes = 4;
constexpr uint8_t kProbeTag = 160, kRegisterTag = 176, kPunchTag = 192;
constexpr uint32_t kHelloValue = 192;

// The match data of a made match as the service hands it over (the makeUserMatch answer).
constexpr int kMatchDeckSlots = 6;
struct UserMatchData {
    uint32_t opponentId = 0; // 0: no match yet
    int32_t host = 0;
    uint8_t token[16] = {};
    int32_t stage = 0;
    char opponentName[128] = {};
    int16_t ownCards[kMatchDeckSlots] = {};
    int32_t ownLevels[kMatchDeckSlots] = {};
    int16_t otherCards[kMatchDeckSlots] = {};
    int32_t otherLevels[kMatchDeckSlots] = {};
};
// 0 when the block is missing; an opponent id of 0 means no match was made (yet).
int ReadUserMatchData(const uint8_t* block488, UserMatchData* out);

// One side of the battle the window prepares: its deck, its name and user id.
struct UserMatchSide {
    int16_t cards[kMatchDeckSlots] = {}; // -1: empty slot
    int32_t levels[kMatchDeckSlots] = {};
    char name[21] = {};
    uint32_t userId = 0;
};
// What the battle of a user match is built from: side 0 is the host's.
struct UserMatchPlan {
    UserMatchSide sides[2];
    int32_t ownSide = 0;
    int32_t reserveTroops = 0;
    uint16_t seedSum = 0; // the 16-bit sum of both user ids' low halves
    int32_t gameSeed = 0; // that sum read as signed, clamped to 0..0x7FFF
    int32_t mapId = 0;
};

// What the user match asks of the battle subsystem. The program fights with CUserMatchBattle
// (online/scenes/user_match_battle.h); tests hand their own battle in.
class IUserMatchBattle {
public:
    virtual ~IUserMatchBattle() = default;
    // Fills the battle set-up from the plan; troops[side][slot] gets each unit's troops (0 for an
    // empty slot). 1 on success.
    virtual int FillSetup(const UserMatchPlan& plan, int32_t troops[2][kMatchDeckSlots]) = 0;
    // Before the battle: 1 when the service says the match still stands.
    virtual int ConfirmStart() = 0;
    // Fights the prepared match over the match socket; the result record is filled. 1 when fought.
    virtual int RunBattle(int ownSide, OnlineBattleResult* result) = 0;
    // The match against the computer chosen in the match menu, its result handed over to the
    // service; 1 when fought.
    virtual int RunCpuMatch() = 0;
};

// The match server and the local UDP port, from the settings ("Configs": "MatchServer",
// "MatchServerPort", "P2PPort"); the library's port 3594 by default.
struct MatchServerSettings {
    char host[128] = "localhost";
    uint16_t port = kP2PUdpPort;
    uint16_t localUdpPort = kP2PUdpPort;
};
MatchServerSettings ReadMatchServerSettings();

int OpenP2PDatagramSocket(OvolNetHandle* handle);
// The match server's address (and its port id); 0 with a log line when the name does not resolve.
int LookupMatchServer(OvolNetAddress* address, uint16_t* portId);

// Fills the plan (and through the battle its set-up) and the match's result record for both sides.
// 0 without match data or when the battle refuses the set-up.
int FillUserMatchSetup(UserMatchPlan* plan, int32_t* sideFlag, OnlineBattleResult* result, IUserMatchBattle& battle);

// The full-screen window of a user match: the service finds an opponent, the match server tells
// both sides where the other is, they punch through and open the match socket.
class COnlineBtlMatchingUI : public CWindow {
public:
    static constexpr int32_t kViewId = 4096;
    static constexpr uint32_t kPriority = 0x50000;
    static constexpr int32_t kConfirmTimer = 0x20120312, kPhaseTimer = 0x20120314, kExistTimer = 0x20120332;
    static constexpr int kExistIntervalMs = 5000;

    COnlineBtlMatchingUI();
    ~COnlineBtlMatchingUI() override;

    void Animate(float seconds) override;
    void OnTimer(int id, uint32_t periods) override;
    void Open() override;
    void Close() override;
    virtual int Run();
    virtual void Setup(ovgl::IMemoryAllocator* allocator, int32_t viewId, uint32_t priority);

    int MatchFlow();
    int ConnectToOpponent();
    int RequestMatch();
    void OnConfirmTimer();
    void OnPhaseTimer();
    void OnExistTimer();
    int ProbeOwnAddress(const OvolNetAddress& server, uint16_t serverPortId);
    int ExchangeKeys(const OvolNetAddress& server, uint16_t serverPortId);
    // Sends the packet to the match server until its answer of answerSize bytes beginning with the
    // nonce arrives (copied to answer): 1, or 0 when the window stops.
    int AskMatchServer(const uint8_t* packet, uint32_t size, uint32_t nonce, const OvolNetAddress& server,
                       uint16_t serverPortId, uint8_t* answer, uint32_t answerSize);
    int PunchAndConnect();
    void SetPunchingPhase(int phase);
    // One step of the connecting animation with a frame step; 1 when the window should stop.
    int PollConnect();
    int IsStopping() const;
    int IsCancelled() const;

    // The view's own allocator (CView::m_allocator) is the set-up's.
    int32_t m_setupViewId = kViewId;
    uint32_t m_setupPriority = kPriority;
    CNoticeWindow* m_notice = nullptr;
    CQorvuSurface* m_backdrop = nullptr;
    int32_t m_error = 0;
    int32_t m_flowResult = 0;
    int32_t m_timedOut = 0;
    int32_t m_cancelled = 0;
    int32_t m_matchGone = 0;
    uint32_t m_confirmStart = 0;
    int32_t m_confirmCount = 0;

    // The attempt under way.
    ConnectReport m_report;
    OvolNetHandle m_datagram;
    bool m_datagramOpen = false;
    OvolNetAddress m_self, m_peer;
    uint16_t m_peerPortId = 0;
    int32_t m_hostSide = 0;
    bool m_inConfirmWait = false;
    bool m_messageOpen = false;
};

// The whole user match: 1 when connected with the plan and the result record filled.
int RunUserMatchWindow(UserMatchPlan* plan, int32_t* sideFlag, OnlineBattleResult* result, IUserMatchBattle& battle);

// The user match as the online mode's loop runs it: the network library and its device started,
// the window, the battle, the match socket closed and the library stopped. 1 when a match was
// fought and the result record holds it.
int RunUserMatchRound(OnlineBattleResult* result, IUserMatchBattle& battle);
// The same with the program's battle and the result record dropped (the window check).
int RunUserMatchRoundForCheck();
