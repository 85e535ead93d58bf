/*
 * Finds an opponent through the service, connects the two machines directly and runs the battle
 * between them. RunUserMatchRound starts the network, lets the window connect, has
 * FillUserMatchSetup turn the match answer into a plan and result record, and then confirms and
 * fights. In the window, each attempt passes numbered phases: own address, match request,
 * registration, punching and the final socket. The waits are loops around PollConnect, while
 * timers set the flags m_timedOut, m_matchGone and m_error. The match answer in the user store is
 * the state shared by the steps, so it must be there before registration and set-up.
 */
#include "online/scenes/user_match_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/host_lookup.h"
#include "host/net_socket.h"
#include "host/packet_crypto.h"
#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"
#include "online/scenes/online_connect_anime.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_matching_anime.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/user_match_battle.h"
#include "online/service/settings_profile.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/message_window.h"
#include "ui/widget/yes_no_window.h"
#include "world/adjust_param.h"

namespace {

constexpr int kBackdropPicture = 498;
constexpr Size kBackdropSize{1920, 1200};
// Where a notice goes beside the message window.
constexpr int32_t kNoticeOffsetX = 306, kNoticeOffsetY = 146;
constexpr int kNoticeButtonGroup = 921;
constexpr uint32_t kConnectAnimePriority = 0x100000;
constexpr int kMsgConnected = 6133, kMsgSearching = 6131, kMsgFailed = 6122, kMsgCancelled = 6292;
constexpr int kFailSound = 17;
constexpr int kConnectedShowMs = 2000;

// Numbers in the adjust parameter table. The six phase limits are read as 414 plus the phase, 414
// to 419, directly below the resend interval at 420, so another phase would run into it.
constexpr int kParamConfirmLimit = 412, kParamConfirmDelay = 413, kParamFirstPhaseLimit = 414;
constexpr int kParamResend = 420, kParamAttempts = 421, kParamReserve = 483;
constexpr int kPhaseCount = 6;

// The makeUserMatch answer.
constexpr int kMatchTokenOffset = 160, kMatchNameOffset = 240, kMatchNameBytes = 127;
constexpr int kMatchHostOffset = 369, kMatchStageOffset = 370, kMatchOpponentOffset = 388;
// Six slots on each side, cards of two bytes and levels of four: the own cards fill bytes 408 to
// 419 and the own levels start at 420. The opponent's block has the same layout 40 bytes further
// on.
constexpr int kMatchOwnCards = 408, kMatchOwnLevels = 420, kMatchOtherCards = 448, kMatchOtherLevels = 460;
constexpr int kUserNameOffset = 0;
constexpr int kSideNameChars = 20;
constexpr int kCardLimit = 1000;
// The match's stage is added to this number: stage 2 gives map 47.
constexpr int kFirstMatchMap = 45;

constexpr uint32_t kHostLookupWaitMs = 5000;
// Room for the largest payload: a longer datagram would stay first in line.
constexpr int kDatagramBuffer = 1024;

void Log(const char* text)
{
    LogLine(text);
}

void LogPhase(int phase)
{
    char line[48];
    FormatTextBounded(line, int(sizeof(line)), "SetPunchingPhase %d\n", phase);
    LogLine(line);
}

// Swaps the two bytes, 0x1234 to 0x3412, to turn a port into network order on a little-endian
// machine. The library's addresses and port ids take ports in that form.
uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

// Times are compared as an unsigned difference, Now() - start, which stays right when the counter
// wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
uint32_t Now()
{
    return host::GetTickCountMs();
}

// A negative parameter becomes 0. Cast to unsigned as it is, -1 would be a limit of about 49 days.
uint32_t Param(int n)
{
    return uint32_t(std::max(0, GetAdjustParamValue(n)));
}

// 31-bit nonces from the system's random source: a reply is only taken when it carries one.
uint32_t DrawNonce()
{
    uint32_t v = 0;
    if (!host::FillSystemRandom(reinterpret_cast<uint8_t*>(&v), sizeof(v))) {
        v = Now() * 2654435761u;
    }
    return v & 0x7FFFFFFFu;
}

CQorvuDisplayManager* Display()
{
    return GetDisplayManager();
}

void ShowWaitingMessage(int messageId)
{
    GetOnlineClientUi().showMessage(messageId, nullptr);
}

// A message shown in the global message window without waiting for a click.
void ShowPassingMessage(int messageId, int timeMs)
{
    const std::string text = GetOnlineMessageText(messageId);
    GetMessageWindow()->ShowText(0, text.c_str(), nullptr, timeMs, 0);
}

const uint8_t* OwnUserRecord()
{
    return GetNetUserBytes();
}

uint32_t OwnUserId()
{
    return GetOwnNetUserId();
}

// Points into the store itself, so each call sees the newest answer. It is null without a store,
// which ReadUserMatchData accepts.
const uint8_t* MatchBlock()
{
    OnlineUserStore* store = GetQorvuNet().Store();
    return store != nullptr ? store->matchResult : nullptr;
}

// A match answer without an opponent id means that the service is still searching.
bool HasOpponent()
{
    UserMatchData data;
    return ReadUserMatchData(MatchBlock(), &data) != 0 && data.opponentId != 0;
}

void CopyName(char* out, const char* text, int chars)
{
    CopySjisText(text, out, chars);
}

// A card id below 0 or from 1000 up is an empty slot and is stored as -1 with level 0. Later code
// then has to test only for a negative card. The level sent for an empty slot is dropped.
void FillSide(UserMatchSide* side, const int16_t* cards, const int32_t* levels, const char* name, uint32_t userId)
{
    for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
        const bool used = cards[slot] >= 0 && cards[slot] < kCardLimit;
        side->cards[slot] = used ? cards[slot] : int16_t(-1);
        side->levels[slot] = used ? levels[slot] : 0;
    }
    CopyName(side->name, name, kSideNameChars);
    side->userId = userId;
}

// Compares only the public address and port, the part of a sender that arrives with a datagram;
// both are in network order on both sides.
bool IsFrom(const OvolNetAddress& from, const OvolNetAddress& server)
{
    return from.publicAddress == server.publicAddress && from.publicPort == server.publicPort;
}

} // namespace

// Decodes the raw answer into plain fields. The output is cleared first, so a null block leaves
// opponent id 0 and returns 0. A return of 1 means only that a block was there: callers must still
// check the opponent id.
int ReadUserMatchData(const uint8_t* block, UserMatchData* out)
{
    *out = UserMatchData();
    if (block == nullptr) {
        return 0;
    }
    out->opponentId = host::ReadLE32(block + kMatchOpponentOffset);
    out->host = block[kMatchHostOffset] != 0 ? 1 : 0;
    std::memcpy(out->token, block + kMatchTokenOffset, sizeof(out->token));
    out->stage = block[kMatchStageOffset];
    // The name field need not end inside its bytes: it is copied within them.
    char name[kMatchNameBytes + 1] = {};
    std::memcpy(name, block + kMatchNameOffset, kMatchNameBytes);
    CopySjisText(name, out->opponentName, int(sizeof(out->opponentName)) - 1);
    for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
        out->ownCards[slot] = int16_t(host::ReadLE16(block + kMatchOwnCards + 2 * slot));
        out->ownLevels[slot] = int32_t(host::ReadLE32(block + kMatchOwnLevels + 4 * slot));
        out->otherCards[slot] = int16_t(host::ReadLE16(block + kMatchOtherCards + 2 * slot));
        out->otherLevels[slot] = int32_t(host::ReadLE32(block + kMatchOtherLevels + 4 * slot));
    }
    return 1;
}

// The values in the settings profile replace the built-in ones. A server port outside 1 to 65535
// falls back to the library's port; for the local port 0 is allowed too, as it has a meaning of
// its own.
MatchServerSettings ReadMatchServerSettings()
{
    MatchServerSettings s;
    CRPCProxySettings& proxy = GetQorvuNet().Document().GetSettings();
    SettingsProfile profile;
    profile.Open(proxy.GetProductKey(), proxy.GetCompanyKey());
    const std::string host = profile.GetString("Configs", "MatchServer", s.host);
    CopyTextN(s.host, int(sizeof(s.host)) - 1, host.c_str());
    const int32_t port = profile.GetInt("Configs", "MatchServerPort", kP2PUdpPort);
    s.port = port > 0 && port < 65536 ? uint16_t(port) : kP2PUdpPort;
    // 0 lets the system choose: two games on one machine cannot share the library's port.
    const int32_t local = profile.GetInt("Configs", "P2PPort", kP2PUdpPort);
    s.localUdpPort = local >= 0 && local < 65536 ? uint16_t(local) : kP2PUdpPort;
    return s;
}

// Opens the datagram socket used for the server probe and for punching. The largest payload of
// 1024 equals kDatagramBuffer, so the receive calls have room for any payload the socket takes.
// The handle may be used only after a return of 1.
int OpenP2PDatagramSocket(OvolNetHandle* handle)
{
    Log("net open b\n");
    OvolNetOpenParams params;
    ovolNetSockaddrToAddress(0, Net16(kP2PUdpPort), &params.address, &params.portId);
    params.typeFlags = kSocketTypeP2PDatagram;
    params.largestPayload = 1024;
    params.receiveSize = 2048;
    params.workBufferSize = 0x6000;
    const uint32_t rc = ovolNetOpen(&params, handle);
    Log("net open e\n");
    if (rc != 0) {
        Log("net open error\n");
        return 0;
    }
    return 1;
}

// Takes the host as a numeric address if it parses as one, otherwise resolves the name, and gives
// the server's address in the library's form.
int LookupMatchServer(OvolNetAddress* address, uint16_t* portId)
{
    const MatchServerSettings settings = ReadMatchServerSettings();
    uint32_t ipv4 = host::ParseIpv4(settings.host);
    if (ipv4 == 0) {
        host::HostLookup* lookup = host::StartHostLookup(settings.host);
        int result = -1;
        std::vector<uint32_t> found;
        const uint32_t start = Now();
        while (lookup != nullptr && !host::PollHostLookup(lookup, &result, &found)) {
            // The lookup is given up after five seconds. The result is then still -1, so the check
            // below fails, and the lookup is released on this path too.
            if (Now() - start > kHostLookupWaitMs) {
                break;
            }
            host::Sleep(1);
        }
        if (lookup != nullptr) {
            host::ReleaseHostLookup(lookup);
        }
        if (result != host::kLookupOk || found.empty()) {
            Log("gethostbyname error\n");
            return 0;
        }
        ipv4 = found[0];
    }
    Log("net conbert b\n");
    ovolNetSockaddrToAddress(ipv4, Net16(kP2PUdpPort), address, portId);
    // The conversion above filled in the library's own port; the configured server port replaces
    // it here, while the port id stays the library's.
    address->publicPort = Net16(settings.port);
    Log("net conbert e\n");
    return 1;
}

// Turns the match answer and the own user record into the plan, lets the battle fill in the
// troops, and writes the starting record. It returns 0 without an opponent, before touching the
// outputs, or when the battle refuses the set-up, after the plan and side were written. Only a
// return of 1 makes all of them usable.
int FillUserMatchSetup(UserMatchPlan* plan, int32_t* sideFlag, OnlineBattleResult* result, IUserMatchBattle& battle)
{
    UserMatchData data;
    if (ReadUserMatchData(MatchBlock(), &data) == 0 || data.opponentId == 0) {
        return 0;
    }
    *plan = UserMatchPlan();
    // The host plays side 0.
    const int own = data.host != 0 ? 0 : 1;
    *sideFlag = own;
    plan->ownSide = own;
    const uint32_t ownId = OwnUserId();
    const uint8_t* user = OwnUserRecord();
    char ownName[kSideNameChars + 1] = {};
    if (user != nullptr) {
        char raw[kSideNameChars + 1] = {};
        // The name field need not have a terminator, so its 20 bytes go into a zeroed buffer of 21
        // before the text copy reads them.
        std::memcpy(raw, user + kUserNameOffset, kSideNameChars);
        CopyName(ownName, raw, kSideNameChars);
    }
    FillSide(&plan->sides[own], data.ownCards, data.ownLevels, ownName, ownId);
    FillSide(&plan->sides[1 - own], data.otherCards, data.otherLevels, data.opponentName, data.opponentId);
    plan->reserveTroops = GetAdjustParamValue(kParamReserve);
    // Both machines add the same two numbers and so get the same seed without exchanging it. Ids
    // 0x00010005 and 0x00020007 give 5 + 7 = 12. A sum of 0x8000 or more is negative as a signed
    // 16-bit number and makes the game seed 0, while seedSum keeps it unclamped.
    plan->seedSum = uint16_t((ownId & 0xFFFFu) + (data.opponentId & 0xFFFFu));
    plan->gameSeed = std::clamp(int32_t(int16_t(plan->seedSum)), 0, 0x7FFF);
    plan->mapId = kFirstMatchMap + data.stage;

    int32_t troops[2][kMatchDeckSlots] = {};
    if (battle.FillSetup(*plan, troops) == 0) {
        Log("online: the battle refused the user match's set-up\n");
        return 0;
    }
    *result = OnlineBattleResult();
    for (int side = 0; side < 2; ++side) {
        uint8_t* b = result->bytes + kBattleSideBytes * side;
        const UserMatchSide& s = plan->sides[side];
        for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
            uint8_t* unit = b + kBattleUnitBytes * slot;
            const bool used = s.cards[slot] >= 0;
            host::WriteLE16(unit, used ? uint16_t(s.cards[slot]) : kEmptyUnitId);
            // The record has 16 bits for the starting troops, so the number is clamped instead of
            // being cut to its low half: 70000 becomes 65535 and not 4464.
            host::WriteLE16(unit + 2, used ? uint16_t(std::clamp(troops[side][slot], 0, 0xFFFF)) : 0);
        }
        host::WriteLE32(b + 96, s.userId);
        host::WriteLE32(b + 100, uint32_t(plan->reserveTroops));
    }
    // The battle writes over the unit rows: the after-battle view takes the starting figures from here.
    std::memcpy(result->start, result->bytes, kBattleResultBytes);
    SetOnlineGameSeed(plan->gameSeed);
    return 1;
}

// ---- the window ----

COnlineBtlMatchingUI::COnlineBtlMatchingUI()
{
    m_flags |= ViewFlags::kVisible | ViewFlags::kTakesInput | ViewFlags::kPassEvents;
}

// Close does nothing for the parts that Run has already closed. The timers are removed again here
// even if the window is not open, so that none is left pointing at a destroyed window.
COnlineBtlMatchingUI::~COnlineBtlMatchingUI()
{
    Close();
    if (Display() != nullptr) {
        Display()->KillViewTimers(this);
    }
}

// Only stores what Open will use and clears the outcome of an earlier run. It must come before
// Run.
void COnlineBtlMatchingUI::Setup(ovgl::IMemoryAllocator* allocator, int32_t viewId, uint32_t priority)
{
    m_allocator = allocator;
    m_setupViewId = viewId;
    m_setupPriority = priority;
    m_error = m_flowResult = m_timedOut = m_cancelled = m_matchGone = 0;
    m_confirmStart = 0;
    m_confirmCount = 0;
}

// The notice window's button is the cancel. After Close the notice is gone and this answers 0, so
// the outcome is then read from m_cancelled.
int COnlineBtlMatchingUI::IsCancelled() const
{
    return m_notice != nullptr && m_notice->m_accepted != 0 ? 1 : 0;
}

// m_error is not part of this: MatchFlow and RunUserMatchWindow check it separately.
int COnlineBtlMatchingUI::IsStopping() const
{
    return IsCancelled() != 0 || m_timedOut != 0 || m_matchGone != 0 ? 1 : 0;
}

// One turn of each waiting loop. It runs a frame, in which the timers and the cancel button can
// act, and returns 1 when the wait must be given up. A loop without it would never see its time
// limit.
int COnlineBtlMatchingUI::PollConnect()
{
    // The animation's step runs the frame step; a quit stops the match as a cancel does.
    const int quit = GetConnectAnime() != nullptr ? StepConnectAnime(1) : FrameStepKeepingQuit();
    if (quit != 0) {
        return 1;
    }
    return IsStopping();
}

// Builds the window from the outside in: the message window first, because the notice is placed
// from its position, then the notice, the animation and the backdrop. A notice or backdrop that
// cannot be made is left out, and the code after it checks for null.
void COnlineBtlMatchingUI::Open()
{
    CMesWin* messages = GetMessageWindow();
    messages->BeginMessage(1, m_setupPriority + 2);
    m_messageOpen = true;

    m_allocator = m_allocator != nullptr ? m_allocator : ovgl::GetRootAllocator();
    if (void* block = m_allocator->AllocAligned(sizeof(CNoticeWindow), alignof(CNoticeWindow), &ovgl::kProgramRecord)) {
        m_notice = new (block) CNoticeWindow(m_allocator);
    }
    if (m_notice != nullptr) {
        m_notice->m_buttonImageGroup = kNoticeButtonGroup;
        m_notice->m_enterAccepts = 0;
        const FieldPoint at = messages->GetAbsolutePosition();
        m_notice->Create(PopupPosition{at.x + kNoticeOffsetX, at.y + kNoticeOffsetY}, nullptr);
        // Hidden until MatchFlow has shown the first message and placed the notice beside it.
        m_notice->SetVisible(0);
    }
    ConnectAnimeRequest anime;
    InitConnectAnimeRequest(&anime);
    anime.allocator = m_allocator;
    anime.priority = kConnectAnimePriority;
    ShowConnectAnime(anime);

    m_id = m_setupViewId;
    m_priority = m_setupPriority;
    SetParent(nullptr);
    const int32_t w = ScreenWidth(), h = ScreenHeight();
    Place(Rect{0, 0, w, h});
    CreateSprite(Rect{0, 0, w, h});
    m_backdrop = NewSurface(m_allocator);
    if (m_backdrop != nullptr && !m_backdrop->Create(w, h, m_allocator)) {
        DeleteSurface(m_backdrop);
        m_backdrop = nullptr;
    }
    if (m_backdrop != nullptr) {
        m_backdrop->FillRect(Rect{0, 0, w, h}, 0, 0);
        // The backdrop picture's centre, centred on a larger screen.
        const int32_t pw = std::min(w, kBackdropSize.w), ph = std::min(h, kBackdropSize.h);
        // On a 1280 by 800 screen the part of the picture from (320, 200) is shown at (0, 0). On
        // 2560 by 1440 the whole picture is shown at (320, 120), with the filled surface around
        // it.
        const Rect source{(kBackdropSize.w - pw) / 2, (kBackdropSize.h - ph) / 2, pw, ph};
        CQorvuSurface* holder = m_backdrop;
        LoadRawPictureResource(kBackdropPicture, &holder, m_allocator, kBackdropSize, source,
                               Rect{(w - pw) / 2, (h - ph) / 2, pw, ph});
        if (m_sprite != nullptr) {
            m_sprite->m_desc.source = m_backdrop;
            SetSpriteSourceRect(Rect{0, 0, w, h});
        }
    }
    // The notice window keeps the input (it took it when it was made) while the window is open.
    CWindow::Open();
}

// May run twice, from Run and from the destructor, so each part is checked before it is released
// and cleared after.
void COnlineBtlMatchingUI::Close()
{
    if (IsOpen()) {
        if (Display() != nullptr) {
            Display()->CloseWindow(this);
            Display()->KillViewTimers(this);
        }
        SetVisible(0);
        SetInputEnabled(0);
        m_flags &= ~ViewFlags::kWindowOpen;
    }
    if (m_sprite != nullptr) {
        // The sprite draws from the backdrop surface, so it has to let go of it before the surface
        // is deleted.
        m_sprite->m_desc.source = nullptr;
    }
    ReleaseSprite();
    if (m_backdrop != nullptr) {
        DeleteSurface(m_backdrop);
        m_backdrop = nullptr;
    }
    HideConnectAnime();
    if (m_notice != nullptr) {
        // The answer is kept before the notice is deleted, because RunUserMatchWindow asks for it
        // after the window has closed.
        m_cancelled = m_notice->m_accepted;
        m_notice->Close();
        DeleteViewObject(m_allocator, m_notice);
        m_notice = nullptr;
    }
    if (m_messageOpen) {
        GetMessageWindow()->EndMessage();
        m_messageOpen = false;
    }
}

// PollConnect does not run while RequestMatch waits in its modal loop, so the connect animation is
// stepped with the window as well.
void COnlineBtlMatchingUI::Animate(float seconds)
{
    StepConnectAnime(0);
    CWindow::Animate(seconds);
}

// Once the user has cancelled or the time is up, timers still under way do nothing, so they make
// no further service calls for this attempt.
void COnlineBtlMatchingUI::OnTimer(int id, uint32_t)
{
    if (IsCancelled() != 0 || m_timedOut != 0) {
        return;
    }
    if (id == kConfirmTimer) {
        OnConfirmTimer();
    } else if (id == kPhaseTimer) {
        OnPhaseTimer();
    } else if (id == kExistTimer) {
        OnExistTimer();
    }
}

// Opens, runs all attempts and closes, whatever the outcome. The return value is the error flag;
// whether a connection stands is in m_flowResult.
int COnlineBtlMatchingUI::Run()
{
    Open();
    m_flowResult = MatchFlow();
    Close();
    return m_error;
}

// Notes the phase in the report for the service and restarts the phase timer with that phase's
// limit, so each step has its own time. Phase 0 uses parameter 414 and phase 5 uses 419. A number
// outside that range is logged and changes nothing.
void COnlineBtlMatchingUI::SetPunchingPhase(int phase)
{
    LogPhase(phase);
    if (phase < 0 || phase >= kPhaseCount) {
        return;
    }
    m_report.bytes[kReportPhaseOffset] = uint8_t(phase);
    if (Display() != nullptr) {
        Display()->KillViewTimer(this, kPhaseTimer);
        Display()->SetViewTimer(this, kPhaseTimer, int32_t(Param(kParamFirstPhaseLimit + phase)));
    }
}

// Tries to connect up to the number of times in the parameter table and returns 1 at the first
// success. A cancel or an error ends the series; a timeout or a vanished match only ends its
// attempt. With a count of 0 or less nothing is tried and the flow fails.
int COnlineBtlMatchingUI::MatchFlow()
{
    if (IsCancelled() != 0) {
        return 0;
    }
    ShowPassingMessage(kMsgSearching, 0);
    // Beside the message window, now that it shows a message and has its place.
    if (m_notice != nullptr) {
        const FieldPoint at = GetMessageWindow()->GetAbsolutePosition();
        const Rect r = m_notice->GetRect();
        m_notice->Place(Rect{at.x + kNoticeOffsetX, at.y + kNoticeOffsetY, r.w, r.h});
        m_notice->SetVisible(1);
    }
    const int attempts = GetAdjustParamValue(kParamAttempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (IsCancelled() != 0 || m_error != 0) {
            return 0;
        }
        // A timeout left from the attempt before would make PollConnect stop the new one at once.
        m_timedOut = 0;
        ShowPassingMessage(kMsgSearching, 0);
        if (ConnectToOpponent() == 1) {
            return 1;
        }
        // Each failed attempt is withdrawn at the service before the next one asks for a match
        // again.
        RpcCancelUserMatch();
    }
    return 0;
}

// One attempt from start to end. Each step runs only if the one before it succeeded, and the
// clean-up below is shared by all outcomes. The datagram socket serves only this attempt and is
// closed even on success, because the battle talks over the online manager's socket.
int COnlineBtlMatchingUI::ConnectToOpponent()
{
    m_report = ConnectReport();
    // Has to follow the reset of the report, because it writes the phase into it.
    SetPunchingPhase(0);
    host::WriteLE32(m_report.bytes + kReportOwnUserOffset, OwnUserId());
    m_matchGone = 0;
    m_self = OvolNetAddress();
    m_peer = OvolNetAddress();

    OvolNetAddress server;
    uint16_t serverPortId = 0;
    bool ok = false;
    if (OpenP2PDatagramSocket(&m_datagram) != 0) {
        m_datagramOpen = true;
        ok = LookupMatchServer(&server, &serverPortId) != 0;
    }
    if (ok) {
        SetPunchingPhase(1);
        // The own address is asked for before the match, so the long wait for an opponent begins
        // only when the match server has answered.
        ok = ProbeOwnAddress(server, serverPortId) != 0 && RequestMatch() != 0;
    }
    if (ok) {
        if (Display() != nullptr) {
            // From here on an opponent is known, and he may leave: the timer asks the service at
            // intervals whether the match still exists.
            Display()->SetViewTimer(this, kExistTimer, kExistIntervalMs);
        }
        UserMatchData data;
        ReadUserMatchData(MatchBlock(), &data);
        host::WriteLE32(m_report.bytes + kReportPeerUserOffset, data.opponentId);
        m_report.bytes[kReportHostFlagOffset] = uint8_t(data.host);
        std::memcpy(m_report.bytes + kReportTokenOffset, data.token, sizeof(data.token));
        m_hostSide = data.host;
        SetPunchingPhase(2);
        ok = ExchangeKeys(server, serverPortId) != 0;
    }
    if (ok) {
        SetPunchingPhase(3);
        ok = PunchAndConnect() != 0;
    }
    if (m_datagramOpen) {
        ovolNetClose(m_datagram);
        m_datagramOpen = false;
    }
    if (Display() != nullptr) {
        Display()->KillViewTimer(this, kPhaseTimer);
        Display()->KillViewTimer(this, kExistTimer);
    }
    if (ok) {
        RpcUploadConnectInfo(m_report.bytes);
        return 1;
    }
    // A failed attempt is reported too, with the phase it reached and the addresses found so far.
    // A cancelled one is not.
    if (IsCancelled() == 0) {
        RpcUploadConnectInfo(m_report.bytes);
    }
    return 0;
}

// Asks the service for a match and, if no opponent comes with the first answer, waits in a modal
// loop while OnConfirmTimer asks again. The phase 1 timer keeps running during the wait, so either
// that limit or the confirm limit can end it.
int COnlineBtlMatchingUI::RequestMatch()
{
    m_timedOut = 0;
    uint8_t block[72] = {};
    if (RpcMakeUserMatch(block) == 0) {
        m_error = 1;
        return 0;
    }
    if (HasOpponent()) {
        return 1;
    }
    m_confirmCount = 0;
    m_confirmStart = Now();
    if (Display() != nullptr) {
        Display()->SetViewTimer(this, kConfirmTimer, int32_t(Param(kParamConfirmDelay)));
    }
    m_inConfirmWait = true;
    RunModalLoop(0);
    m_inConfirmWait = false;
    if (Display() != nullptr) {
        Display()->KillViewTimer(this, kConfirmTimer);
    }
    // The modal loop can end for several reasons and its result is not used, so the flags tell a
    // found opponent from a cancel, a timeout or an error.
    return IsCancelled() == 0 && m_timedOut == 0 && m_error == 0 ? 1 : 0;
}

// Runs once for each time it is set: it stops its timer, asks the service, and sets the timer
// again only if the search goes on. The next wait is therefore counted from after the answer. It
// is half the first: with a delay of 3000 the questions come after 3000 and then 1500 apart.
void COnlineBtlMatchingUI::OnConfirmTimer()
{
    if (Display() != nullptr) {
        Display()->KillViewTimer(this, kConfirmTimer);
    }
    if (Now() - m_confirmStart > Param(kParamConfirmLimit)) {
        if (IsStopping() == 0) {
            m_timedOut = 1;
            EndModalLoop();
        }
        return;
    }
    uint8_t block[72] = {};
    // The count tells the service which repeat this is, starting at 0. A failed call is an error
    // and ends the whole search, unlike an answer without an opponent.
    if (RpcMakeUserMatchConfirm(m_confirmCount, block) == 0) {
        m_error = 1;
        EndModalLoop();
        return;
    }
    if (HasOpponent()) {
        if (IsStopping() == 0) {
            EndModalLoop();
        }
        return;
    }
    ++m_confirmCount;
    if (IsStopping() == 0 && Display() != nullptr) {
        Display()->SetViewTimer(this, kConfirmTimer, int32_t(Param(kParamConfirmDelay) / 2));
    }
}

// The current phase has used up its time. The flag is enough for the loops around PollConnect,
// which see it on their next turn.
void COnlineBtlMatchingUI::OnPhaseTimer()
{
    if (IsStopping() != 0) {
        return;
    }
    if (Display() != nullptr) {
        Display()->KillViewTimer(this, kPhaseTimer);
    }
    m_timedOut = 1;
    // The confirm wait is a modal loop of its own: its timer does nothing once timed out, so the
    // loop is ended here or it would never end.
    if (m_inConfirmWait) {
        EndModalLoop();
    }
}

// Asks whether the match still stands. A gone match ends only this attempt, through IsStopping,
// while a failed call sets the error that ends the series. In both cases the timer is not set
// again.
void COnlineBtlMatchingUI::OnExistTimer()
{
    if (Display() != nullptr) {
        Display()->KillViewTimer(this, kExistTimer);
    }
    UserMatchData data;
    if (ReadUserMatchData(MatchBlock(), &data) == 0 || data.opponentId == 0) {
        return;
    }
    if (RpcGetIsExistUserMatch(int32_t(data.opponentId)) == 0) {
        m_error = 1;
        return;
    }
    OnlineUserStore* store = GetQorvuNet().Store();
    if (store != nullptr && host::ReadLE32(store->matchExists) == 0) {
        m_matchGone = 1;
        return;
    }
    if (Display() != nullptr) {
        Display()->SetViewTimer(this, kExistTimer, kExistIntervalMs);
    }
}

namespace {

int SendDatagram(OvolNetHandle handle, const void* data, uint32_t size, const OvolNetAddress& to, uint16_t portId)
{
    Log("net send b\n");
    const int n = ovolNetSendTo(handle, data, size, kNetMessageOrdinary, to, portId);
    Log("net send e\n");
    if (n < 0) {
        Log("net send error\n"); // the resend covers it
    }
    return n;
}

// Does not wait for a packet: the callers' loops go on to run a frame and check their resend time
// when nothing has come.
int ReceiveDatagram(OvolNetHandle handle, uint8_t* buffer, uint32_t size, OvolNetAddress* from, uint16_t* portId)
{
    Log("net recv b\n");
    const int n = ovolNetRecvFrom(handle, buffer, size, kNetMessageOrdinary, from, portId);
    Log("net recv e\n");
    return n;
}

} // namespace

// Learns the address and port under which the match server sees this machine. They can differ from
// the local ones behind a router, and the opponent needs them to reach it. The result goes into
// m_self and the report.
int COnlineBtlMatchingUI::ProbeOwnAddress(const OvolNetAddress& server, uint16_t serverPortId)
{
    OvolNetAddress self;
    uint16_t selfPortId = 0;
    Log("net local b\n");
    const uint32_t rc = ovolNetGetSelfAddress(&self, &selfPortId);
    Log("net local e\n");
    if (rc != 0) {
        m_error = 1;
        Log("net local error\n");
        return 0;
    }
    // The port known locally is noted apart from the one the server will report, so the report can
    // show both.
    std::memcpy(m_report.bytes + kReportOwnPortBeforeProbe, &self.publicPort, 2);
    // The datagram object takes sends once its worker has started.
    do {
        if (PollConnect() != 0) {
            return 0;
        }
    } while (!ovolNetIsConnected(m_datagram));
    const uint32_t nonce = DrawNonce();
    // The packet is the tag, zeros, and the nonce at byte 8. The reply carries the nonce first,
    // then the address at byte 4 and the port at byte 8.
    uint8_t probe[kProbeBytes] = {kProbeTag};
    host::WriteLE32(probe + 8, nonce);
    uint8_t reply[kProbeBytes];
    if (AskMatchServer(probe, sizeof(probe), nonce, server, serverPortId, reply, sizeof(reply)) == 0) {
        return 0;
    }
    m_self = self;
    // Copied as raw bytes, because address and port are already in the order the library keeps
    // them in. Only the public half is replaced; the private half stays the local one.
    std::memcpy(&m_self.publicAddress, reply + 4, 4);
    std::memcpy(&m_self.publicPort, reply + 8, 2);
    std::memcpy(m_report.bytes + kReportOwnPublicIp, &m_self.publicAddress, 4);
    std::memcpy(m_report.bytes + kReportOwnPrivateIp, &m_self.privateAddress, 4);
    std::memcpy(m_report.bytes + kReportOwnPublicPort, &m_self.publicPort, 2);
    std::memcpy(m_report.bytes + kReportOwnPrivatePort, &m_self.privatePort, 2);
    return 1;
}

// Sends a packet and repeats it at the resend interval until the matching answer comes. It has no
// limit of its own: the phase timer, a cancel or a vanished match ends it through PollConnect.
// Repeats carry the same nonce, so a late answer to an earlier sending still counts. The answer
// must fit into kDatagramBuffer.
int COnlineBtlMatchingUI::AskMatchServer(const uint8_t* packet, uint32_t size, uint32_t nonce,
                                         const OvolNetAddress& server, uint16_t serverPortId, uint8_t* answer,
                                         uint32_t answerSize)
{
    SendDatagram(m_datagram, packet, size, server, serverPortId);
    uint32_t sentAt = Now();
    for (;;) {
        if (PollConnect() != 0) {
            return 0;
        }
        uint8_t reply[kDatagramBuffer];
        OvolNetAddress from;
        uint16_t fromPort = 0;
        const int n = ReceiveDatagram(m_datagram, reply, sizeof(reply), &from, &fromPort);
        // Only the server's answer to this packet counts: its size, its nonce, its address.
        if (n == int(answerSize) && host::ReadLE32(reply) == nonce && IsFrom(from, server)) {
            std::memcpy(answer, reply, answerSize);
            return 1;
        }
        if (Now() - sentAt > Param(kParamResend)) {
            SendDatagram(m_datagram, packet, size, server, serverPortId);
            sentAt = Now();
        }
    }
}

// Registers this side at the match server under the match's token and receives the opponent's
// address in return. It needs the address found by ProbeOwnAddress and the match answer in the
// store.
int COnlineBtlMatchingUI::ExchangeKeys(const OvolNetAddress& server, uint16_t serverPortId)
{
    UserMatchData data;
    if (ReadUserMatchData(MatchBlock(), &data) == 0 || data.opponentId == 0) {
        m_error = 1;
        return 0;
    }
    const uint32_t nonce = DrawNonce();
    if (PollConnect() != 0) {
        return 0;
    }
    // The packet keys came with the match over the service's TLS call and are installed already:
    // the register packet carries none, and none in a reply is taken.
    Log("net key b\n");
    const bool keyed = ovolNetHasKeys();
    Log("net key e\n");
    if (!keyed) {
        m_error = 1;
        Log("net key error\n");
        return 0;
    }
    uint8_t reg[kRegisterBytes] = {kRegisterTag, uint8_t(data.host != 0 ? 1 : 0)};
    host::WriteLE32(reg + 4, nonce);
    // The own address goes into the bytes from 8 up to the token at 20, so a larger address
    // structure would run into the token.
    std::memcpy(reg + 8, &m_self, sizeof(OvolNetAddress));
    std::memcpy(reg + 20, data.token, sizeof(data.token));
    uint8_t reply[kRegisterReplyBytes];
    if (AskMatchServer(reg, sizeof(reg), nonce, server, serverPortId, reply, sizeof(reply)) == 0) {
        return 0;
    }
    OvolNetAddress peer;
    std::memcpy(&peer, reply + 4, sizeof(OvolNetAddress));
    // A zero address is no peer.
    if (peer.publicAddress == 0 && peer.privateAddress == 0) {
        m_error = 1;
        Log("net regist error\n");
        return 0;
    }
    Log("net regist b\n");
    m_peer = peer;
    Log("net regist e\n");
    std::memcpy(m_report.bytes + kReportPeerPublicIp, &m_peer.publicAddress, 4);
    std::memcpy(m_report.bytes + kReportPeerPrivateIp, &m_peer.privateAddress, 4);
    std::memcpy(m_report.bytes + kReportPeerPublicPort, &m_peer.publicPort, 2);
    std::memcpy(m_report.bytes + kReportPeerPrivatePort, &m_peer.privatePort, 2);
    // Noted a second time because PunchAndConnect replaces the public port in the report with the
    // one the opponent's packets really come from.
    std::memcpy(m_report.bytes + kReportPeerPortFromServer, &m_peer.publicPort, 2);
    return 1;
}

// Opens the way between the two machines with small packets and then connects the match socket
// over it. First each side sends a punch and echoes the other's; then the host listens and the
// guest connects; last a hello goes from host to guest and back. One loop does it all, so the
// opponent's punches are still echoed after this side has had its own reply.
int COnlineBtlMatchingUI::PunchAndConnect()
{
    COnlineManager& manager = GetOnlineManager();
    // Behind one router both sides see the same public address: the private one is used.
    if (m_peer.publicAddress == m_self.publicAddress) {
        // With the public half zero the library is left with the private address; packets are then
        // recognised by the private address below.
        m_peer.publicAddress = 0;
        m_peer.publicPort = 0;
    }
    if (PollConnect() != 0) {
        return 0;
    }
    const uint16_t portId = Net16(kP2PUdpPort);
    const uint32_t nonce = DrawNonce();
    uint8_t punch[kPunchBytes] = {kPunchTag};
    host::WriteLE32(punch + 4, nonce);
    SendDatagram(m_datagram, punch, sizeof(punch), m_peer, portId);
    uint32_t sentAt = Now();
    bool replied = false, connected = false, helloSent = false;
    for (;;) {
        if (PollConnect() != 0) {
            return 0;
        }
        uint8_t packet[kDatagramBuffer];
        OvolNetAddress from;
        uint16_t fromPort = 0;
        int n = 0;
        // Takes all waiting packets in one turn. Foreign, misshapen or wrongly sized ones are
        // dropped and the next is read.
        while ((n = ReceiveDatagram(m_datagram, packet, sizeof(packet), &from, &fromPort)) > 0) {
            // Punches come only from the matched peer's address.
            const bool fromPeer = from.publicAddress == m_peer.publicAddress ||
                                  (m_peer.privateAddress != 0 && from.publicAddress == m_peer.privateAddress);
            if (n != kPunchBytes || packet[0] != kPunchTag || !fromPeer) {
                continue;
            }
            // The own nonce coming back means that the opponent received the punch and his echo
            // got through, so both directions work. Another nonce is the opponent's own punch.
            if (host::ReadLE32(packet + 4) == nonce) {
                if (!replied) {
                    replied = true;
                    SetPunchingPhase(4);
                }
            } else {
                SendDatagram(m_datagram, packet, kPunchBytes, from, fromPort);
                // A router may give the opponent another port towards this machine than towards
                // the server, so the sender address of his punch replaces the one the server gave.
                m_peer.publicAddress = from.publicAddress;
                m_peer.publicPort = from.publicPort;
                std::memcpy(m_report.bytes + kReportPeerPublicPort, &from.publicPort, 2);
            }
        }
        if (!replied) {
            if (Now() - sentAt > Param(kParamResend)) {
                SendDatagram(m_datagram, punch, sizeof(punch), m_peer, portId);
                sentAt = Now();
            }
            continue;
        }
        if (!connected) {
            // Accept or failure bits from an earlier attempt would be taken for this connection's.
            manager.ClearEventBits();
            if (m_hostSide != 0) {
                if (manager.OpenSocket(1) == 0) {
                    m_error = 1;
                    return 0;
                }
            } else {
                OvolNetAddress peer;
                peer.publicAddress = m_peer.publicAddress;
                peer.publicPort = m_peer.publicPort;
                manager.SetPeer(peer, portId);
                if (manager.OpenSocket(0) == 0) {
                    m_error = 1;
                    return 0;
                }
            }
            connected = true;
            SetPunchingPhase(5);
        }
        uint8_t hello[kHelloBytes];
        if (m_hostSide != 0) {
            // The host may send only once the guest's connection was accepted; until then the loop
            // keeps running frames and echoing punches.
            if (!manager.TestEventBit(kOnlineEventAccepted)) {
                continue;
            }
            if (!helloSent) {
                host::WriteLE32(hello, kHelloValue);
                Log("GET_ONLINE_MANAGER()->NetSend\n");
                const int sent = manager.NetSend(hello, sizeof(hello));
                Log("GET_ONLINE_MANAGER()->NetSend\n");
                if (sent < 0) {
                    Log("GET_ONLINE_MANAGER()->NetSend error\n");
                    m_error = 1;
                    return 0;
                }
                // A hello that was not sent in full is tried again on the next turn.
                helloSent = sent == int(sizeof(hello));
                continue;
            }
            Log("GET_ONLINE_MANAGER()->NetReceive\n");
            const int got = manager.NetReceive(hello, sizeof(hello));
            if (got < 0) {
                Log("GET_ONLINE_MANAGER()->NetReceive error\n");
                continue;
            }
            // The guest sends the hello back unchanged, so the same value shows that the socket
            // carries data both ways.
            if (got == kHelloBytes && host::ReadLE32(hello) == kHelloValue) {
                return 1;
            }
            continue;
        }
        // A failed connect is tried again with the same peer, as often as the time of phase 5
        // allows. Only a socket that cannot be opened is an error.
        if (manager.TestEventBit(kOnlineEventConnectFailed)) {
            manager.ClearEventBit(kOnlineEventConnectFailed);
            manager.CloseSocket();
            if (manager.OpenSocket(0) == 0) {
                m_error = 1;
                return 0;
            }
        }
        Log("GET_ONLINE_MANAGER()->NetReceive\n");
        const int got = manager.NetReceive(hello, sizeof(hello));
        if (got < 0) {
            Log("GET_ONLINE_MANAGER()->NetReceive error\n");
            continue;
        }
        if (got == kHelloBytes) {
            // The guest has no accept of its own: the host's hello shows that the connection
            // stands, so the bit is set here.
            manager.SetEventBit(kOnlineEventAccepted);
            const uint32_t value = host::ReadLE32(hello);
            Log("GET_ONLINE_MANAGER()->NetSend\n");
            if (manager.NetSend(hello, sizeof(hello)) < 0) {
                Log("GET_ONLINE_MANAGER()->NetSend error\n");
                m_error = 1;
                return 0;
            }
            // The low 15 bits keep the seed within 0 to 0x7FFF. FillUserMatchSetup later sets the
            // seed from the two user ids in its place.
            SetOnlineGameSeed(int(value & 0x7FFFu));
            return 1;
        }
    }
}

// Runs the window and, if it connected, fills the set-up. A failure is reported to the user here,
// with its own text for a cancel, so the caller shows nothing more for it. A return of 0 can also
// come from the set-up itself, after a good connection.
int RunUserMatchWindow(UserMatchPlan* plan, int32_t* sideFlag, OnlineBattleResult* result, IUserMatchBattle& battle)
{
    COnlineBtlMatchingUI window;
    // The window arena, or the root heap where the arenas are not made.
    ovgl::IMemoryAllocator* allocator = ovgl::GetGeneralArenaOrRoot();
    window.Setup(allocator, COnlineBtlMatchingUI::kViewId, COnlineBtlMatchingUI::kPriority);
    window.Run();
    if (window.m_flowResult == 1 && window.m_error == 0 && window.m_timedOut == 0) {
        ShowPassingMessage(kMsgConnected, kConnectedShowMs);
        // Its time is up: it must not stay over the presentation and the battle.
        GetMessageWindow()->Close();
        return FillUserMatchSetup(plan, sideFlag, result, battle);
    }
    if (window.m_cancelled != 0) {
        ShowWaitingMessage(kMsgCancelled);
    } else {
        PlaySoundById(kFailSound);
        ShowWaitingMessage(kMsgFailed);
    }
    return 0;
}

// Plays one whole match and returns what the battle returned, or 0 if it was not fought. What was
// opened is closed in reverse order: socket, device, library. The socket is closed here and not by
// the window, because the battle uses it after the window is gone.
int RunUserMatchRound(OnlineBattleResult* result, IUserMatchBattle& battle)
{
    COnlineManager& manager = GetOnlineManager();
    // The local port has to be set before the library starts and the sockets are opened on it.
    P2PSetLocalUdpPort(ReadMatchServerSettings().localUdpPort);
    if (manager.Start() == 0) {
        Log("online: the network library did not start\n");
        PlaySoundById(kFailSound);
        ShowWaitingMessage(kMsgFailed);
        return 0;
    }
    int fought = 0;
    if (manager.OpenDevice() != 0) {
        UserMatchPlan plan;
        int32_t side = 0;
        if (RunUserMatchWindow(&plan, &side, result, battle) != 0) {
            // The service is asked once more after the set-up, since the opponent may have gone in
            // the meantime. The battle then never starts, but the clean-up below still runs.
            if (battle.ConfirmStart() == 0) {
                Log("online: the match no longer stood before its battle\n");
            } else {
                // Matched, connected and the battle prepared: the two players are shown, then they fight.
                PlayMatchingAnime();
                fought = battle.RunBattle(side, result);
            }
        }
        manager.CloseSocket();
        manager.CloseDevice();
    } else {
        PlaySoundById(kFailSound);
        ShowWaitingMessage(kMsgFailed);
    }
    manager.Stop();
    // The packet keys belong to this match; the next one brings its own, and ExchangeKeys must not
    // find old ones in their place.
    ovolNetClearKeys();
    return fought;
}

// Plays a round with the real battle and returns only whether it was fought; the result record is
// dropped.
int RunUserMatchRoundForCheck()
{
    CUserMatchBattle battle;
    OnlineBattleResult result;
    return RunUserMatchRound(&result, battle);
}
