/*
 * Runs the calls to the online service through one shared CQorvuNet, which ties together the RPC
 * document, the state bits of the current call and the user-data store. A Begin function resets
 * the state, lets the document send and has BeginCall sort the outcome; the Rpc function of the
 * same name then pumps in WaitReply until the call is done. There is one call state for all calls,
 * so a second Begin wipes the state of the first. SetUpOnlineClient has to run before answers can
 * be kept in the store, and connecting uses the same state and the same wait.
 */
#include "online/scenes/qorvu_net.h"

#include <cstring>
#include <new>

#include "host/events.h"
#include "online/scenes/net_announce_dialog.h"
#include "online/scenes/net_certify_dialog.h"
#include "online/scenes/online_connect_anime.h"
#include "online/scenes/online_dialog_arena.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/service/net_records.h"
#include "online/service/rpc_document_instance.h"
#include "online/service/shared_string.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/startup.h"
#include "ui/message/message_request.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/yes_no_window.h"

namespace {

constexpr int kOnlineClientArena = 15;
constexpr int kMsgUpdateOffered = 6293;
constexpr int kMsgUpdateQuestion = 6296;

// A null codeText leaves the message's string argument unset.
void ShowOnlineMessage(int messageId, const char* codeText)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    if (codeText != nullptr) {
        SetMessageStringArg(&request, 0, codeText);
    }
    ShowNotice(GetMessageText(&request), nullptr);
}

// Two steps: the offer is shown as a notice, then the question is put, and only the answer to the
// question is returned.
int AskForUpdateByNotice()
{
    MessageRequest offered;
    MakeMessageRequest(kMsgUpdateOffered, &offered);
    ShowNotice(GetMessageText(&offered), GetOnlineDialogAllocator());
    MessageRequest request;
    MakeMessageRequest(kMsgUpdateQuestion, &request);
    return AskYesNo(GetMessageText(&request));
}

constexpr OnlineClientUi kDefaultUi = {&ShowOnlineMessage, &RunNetCertifyDialog, &ShowServiceNotices,
                                       &AskForUpdateByNotice, &StepLoadingScreen};
// A changeable copy of the defaults: callers can swap single hooks through GetOnlineClientUi, and
// ResetOnlineClientUi puts the whole set back.
OnlineClientUi s_ui = kDefaultUi;

} // namespace

OnlineClientUi& GetOnlineClientUi()
{
    return s_ui;
}

// The text is returned as a string of its own, so it does not depend on the local request.
std::string GetOnlineMessageText(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return GetMessageText(&request);
}

void ResetOnlineClientUi()
{
    s_ui = kDefaultUi;
}

CQorvuNet::CQorvuNet(CQorvuRPCDocument& document) : m_document(document) {}

CQorvuNet::~CQorvuNet()
{
    if (m_store != nullptr) {
        // The store was placed in the client arena, or made with new when there was none.
        if (m_allocator != nullptr) {
            // Free runs no destructor, so the store has to stay plain data that needs none.
            m_allocator->Free(m_store);
        } else {
            delete m_store;
        }
        m_store = nullptr;
    }
}

void CQorvuNet::SetUp(ovgl::IMemoryAllocator* allocator)
{
    m_allocator = allocator;
    m_document.AttachWindow(GetMainWindow());
    // A later SetUp attaches the window again but keeps the store and what it holds.
    if (m_store != nullptr) {
        return;
    }
    void* block = nullptr;
    if (allocator != nullptr) {
        // This block comes raw, with no constructor run; InitUserDataStore below gives the store
        // its starting contents on both paths.
        block = allocator->AllocAligned(sizeof(OnlineUserStore), alignof(OnlineUserStore), &ovgl::kProgramRecord);
    } else {
        block = new (std::nothrow) OnlineUserStore;
    }
    // The client goes on without a store: Store() then gives null, which ClearStoreBlock checks
    // for.
    if (block == nullptr) {
        LogLine("online: no memory for the user-data store\n");
        return;
    }
    m_store = static_cast<OnlineUserStore*>(block);
    InitUserDataStore(m_store);
}

void CQorvuNet::SetMode(uint32_t mode)
{
    m_mode = mode;
    // The whole mode is kept, but the document gets only the product bit: 0, or the value of
    // kOnlineModeProductB itself.
    m_document.SelectProduct(int(mode & kOnlineModeProductB));
}

void CQorvuNet::Pump()
{
    m_document.Pump();
}

// Blocks the caller but keeps the document and the screen moving on each pass. A call that is
// already done skips the loop. Done and success are separate bits, so a call that ended in failure
// returns 0.
int CQorvuNet::WaitReply()
{
    while ((m_callState & kCallDone) == 0) {
        if (GetEngineEnded() != 0) {
            // The window is gone: no completion can be delivered any more.
            MarkFailed();
            break;
        }
        Pump();
        // The hook may be null; then the wait runs without a screen step.
        if (s_ui.waitStep != nullptr) {
            s_ui.waitStep();
        }
        if (StepConnectAnime(1) != 0) {
            MarkFailed(); // the window is closing: the reply is not waited for
            break;
        }
    }
    return (m_callState & kCallSuccess) != 0 ? 1 : 0;
}

void CQorvuNet::StartConnect()
{
    // Cleared before anything can fail or finish, so that WaitReply sees only this attempt's bits.
    m_callState = 0;
    if (m_document.CheckProductInfo() == 0) {
        ShowStatusError(501);
        MarkFailed();
        return;
    }
    if (m_document.IsRegistered()) {
        // Posted and not called directly: negotiation starts when the window handles the command,
        // after this function has returned. A document that is not registered has to resolve the
        // service host first.
        host::PostMessage(GetMainWindow(), WM_COMMAND, kCmdStartNegotiation, 0);
    } else {
        m_document.ResolveServiceHost();
    }
}

int CQorvuNet::Connect(uint32_t mode)
{
    // The order counts: StartConnect checks the product info, so it must have been ensured, and
    // the product selected, by then.
    m_document.EnsureProductInfo();
    SetMode(mode);
    StartConnect();
    return WaitReply();
}

// Drops what belongs to the connection. The update index goes back to 0 together with its list, so
// it cannot point past the emptied list. The user-data store and the mode are left as they are.
void CQorvuNet::Disconnect()
{
    m_servers.clear();
    m_loginNumbers.clear();
    m_updates.clear();
    m_updateIndex = 0;
    m_updateScript.clear();
    m_document.CloseSession();
}

// Turns the document's send result into 0 for failure and nonzero for started: 0 becomes 2 and 1
// becomes 3, so a send result of 0 is not mistaken for a failure. The error number is used only
// for the busy message; a GetInitData call refused with -2 reports number 5.
int CQorvuNet::BeginCall(int errorNumber, int sent)
{
    switch (sent) {
    case 0:
    case 1:
        return sent + 2;
    case -2:
        ShowSessionBusyError(errorNumber);
        MarkFailed();
        return 0;
    case -1:
        FailOnlineFatal();
        return 0;
    default:
        // Other results fail without a message; the mark is what ends a wait that follows.
        MarkFailed();
        return 0;
    }
}

CQorvuNet& GetQorvuNet()
{
    // Built on first use, together with the document it refers to, and kept until the program
    // ends.
    static CQorvuNet s_net(GetQorvuRPCDocument());
    return s_net;
}

void SetUpOnlineClient()
{
    // Shared strings and the user-data store draw on the same arena. If it is null, SetUp makes
    // the store with new.
    ovgl::IMemoryAllocator* arena = ovgl::GetMemoryArena(kOnlineClientArena);
    SetStringAllocator(arena);
    GetQorvuNet().SetUp(arena);
}

int ConnectOnlineService(uint32_t mode)
{
    return GetQorvuNet().Connect(mode);
}

void DisconnectOnlineService()
{
    GetQorvuNet().Disconnect();
}

void SetOnlineMode(uint32_t mode)
{
    GetQorvuNet().SetMode(mode);
}

void PumpRpcDocument()
{
    GetQorvuNet().Pump();
}

int WaitRpcReply()
{
    return GetQorvuNet().WaitReply();
}

intptr_t HandleOnlineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return GetQorvuNet().OnMessage(message, wParam, lParam);
}

void HandleOnlineCommand(int command)
{
    GetQorvuNet().OnCommand(command);
}

// The front calls. Each Begin clears the call state (and the answer's store block or record, so a
// failed call leaves nothing stale) and starts the document's call; its Rpc pair then waits.
namespace {

// N is deduced from the member's array type, so the memset covers exactly that block, whatever its
// size. Without a store nothing happens.
template <size_t N> void ClearStoreBlock(uint8_t (OnlineUserStore::*block)[N])
{
    if (OnlineUserStore* store = GetQorvuNet().Store()) {
        std::memset(store->*block, 0, N);
    }
}

template <class Send> int BeginWith(int errorNumber, Send send)
{
    CQorvuNet& net = GetQorvuNet();
    // The state has to be cleared before the send runs; clearing it afterwards could wipe a result
    // the send has already recorded.
    net.ClearCallState();
    return net.BeginCall(errorNumber, send(net.Document()));
}

} // namespace

int BeginGetInitData()
{
    return BeginWith(5, [](CQorvuRPCDocument& d) { return d.GetInitData(); });
}

int RpcGetInitData()
{
    // The Rpc functions ignore what Begin returns and go by the state bits, which is why a refused
    // call must be marked as failed before the wait.
    BeginGetInitData();
    return WaitRpcReply();
}

// Only the call state is reset here, as in most of the calls below. Data from an earlier answer is
// not touched, so check the return value before reading it.
int BeginGetUserDataStatus()
{
    return BeginWith(6, [](CQorvuRPCDocument& d) { return d.GetUserDataStatus(); });
}

int RpcGetUserDataStatus()
{
    BeginGetUserDataStatus();
    return WaitRpcReply();
}

// Just the pointer is handed on, without a length or a null check, so the buffer must hold the
// full block the document's call expects. The same goes for the other block parameters.
int BeginCreateUserData(const uint8_t* block272)
{
    return BeginWith(7, [&](CQorvuRPCDocument& d) { return d.CreateUserData(block272); });
}

int RpcCreateUserData(const uint8_t* block272)
{
    BeginCreateUserData(block272);
    return WaitRpcReply();
}

int BeginGetUserData()
{
    // Zeroes only the id word, so after a failed call an old id cannot pass for a new answer. The
    // rest of the record keeps its earlier bytes.
    ClearNetUserId();
    return BeginWith(8, [](CQorvuRPCDocument& d) { return d.GetUserData(); });
}

int RpcGetUserData()
{
    BeginGetUserData();
    return WaitRpcReply();
}

int BeginGetUserData2(int32_t userId)
{
    // Clears the id in the second user record; the first, which holds the own user, is untouched.
    ClearNetUser2Id();
    return BeginWith(9, [&](CQorvuRPCDocument& d) { return d.GetUserData2(userId); });
}

int RpcGetUserData2(int32_t userId)
{
    BeginGetUserData2(userId);
    return WaitRpcReply();
}

int BeginGetUserDetailData(int32_t userId)
{
    return BeginWith(10, [&](CQorvuRPCDocument& d) { return d.GetUserDetailData(userId); });
}

int RpcGetUserDetailData(int32_t userId)
{
    BeginGetUserDetailData(userId);
    return WaitRpcReply();
}

int BeginChangeUserCustomize(const uint8_t* block8)
{
    return BeginWith(12, [&](CQorvuRPCDocument& d) { return d.ChangeUserCustomize(block8); });
}

int RpcChangeUserCustomize(const uint8_t* block8)
{
    BeginChangeUserCustomize(block8);
    return WaitRpcReply();
}

int BeginDeleteActMatchFlag()
{
    return BeginWith(13, [](CQorvuRPCDocument& d) { return d.DeleteActMatchFlag(); });
}

int RpcDeleteActMatchFlag()
{
    BeginDeleteActMatchFlag();
    return WaitRpcReply();
}

int BeginGetUserCard(int32_t userId)
{
    return BeginWith(14, [&](CQorvuRPCDocument& d) { return d.GetUserCard(userId); });
}

int RpcGetUserCard(int32_t userId)
{
    BeginGetUserCard(userId);
    return WaitRpcReply();
}

int BeginRemoveUserCard(const uint8_t* block808)
{
    return BeginWith(15, [&](CQorvuRPCDocument& d) { return d.RemoveUserCard(block808); });
}

int RpcRemoveUserCard(const uint8_t* block808)
{
    BeginRemoveUserCard(block808);
    return WaitRpcReply();
}

int BeginGetUserSecretPlan()
{
    return BeginWith(17, [](CQorvuRPCDocument& d) { return d.GetUserSecretPlan(); });
}

int RpcGetUserSecretPlan()
{
    BeginGetUserSecretPlan();
    return WaitRpcReply();
}

int BeginGetUserParts()
{
    return BeginWith(18, [](CQorvuRPCDocument& d) { return d.GetUserParts(); });
}

int RpcGetUserParts()
{
    BeginGetUserParts();
    return WaitRpcReply();
}

int BeginGetUserCardGet()
{
    return BeginWith(21, [](CQorvuRPCDocument& d) { return d.GetUserCardGet(); });
}

int RpcGetUserCardGet()
{
    BeginGetUserCardGet();
    return WaitRpcReply();
}

int BeginGetUserDeckforEdit()
{
    // The 0 is fixed here and in BeginEditUserDeck; callers cannot choose it.
    return BeginWith(23, [](CQorvuRPCDocument& d) { return d.GetUserDeckforEdit(0); });
}

int RpcGetUserDeckforEdit()
{
    BeginGetUserDeckforEdit();
    return WaitRpcReply();
}

int BeginEditUserDeck(const uint8_t* block48)
{
    return BeginWith(24, [&](CQorvuRPCDocument& d) { return d.EditUserDeck(block48, 0); });
}

int RpcEditUserDeck(const uint8_t* block48)
{
    BeginEditUserDeck(block48);
    return WaitRpcReply();
}

int BeginGetUserHistory()
{
    return BeginWith(25, [](CQorvuRPCDocument& d) { return d.GetUserHistory(); });
}

int RpcGetUserHistory()
{
    BeginGetUserHistory();
    return WaitRpcReply();
}

// The 64-bit key travels as two 32-bit halves: 0x0000000100000002 is low 2 and high 1.
int BeginGetUserHistoryDetail(uint32_t low, uint32_t high)
{
    return BeginWith(26, [&](CQorvuRPCDocument& d) { return d.GetUserHistoryDetail(low, high); });
}

int RpcGetUserHistoryDetail(uint32_t low, uint32_t high)
{
    BeginGetUserHistoryDetail(low, high);
    return WaitRpcReply();
}

int BeginMakeUserMatch(const uint8_t* block72)
{
    // The confirm call below clears and uses the same block, so copy out anything still needed
    // from the first answer before confirming.
    ClearStoreBlock(&OnlineUserStore::matchResult);
    return BeginWith(27, [&](CQorvuRPCDocument& d) { return d.MakeUserMatch(block72); });
}

int RpcMakeUserMatch(const uint8_t* block72)
{
    BeginMakeUserMatch(block72);
    return WaitRpcReply();
}

int BeginMakeUserMatchConfirm(int32_t number, const uint8_t* block72)
{
    ClearStoreBlock(&OnlineUserStore::matchResult);
    // The document takes the block first and the number second, the reverse of this function's
    // parameters.
    return BeginWith(28, [&](CQorvuRPCDocument& d) { return d.MakeUserMatchConfirm(block72, number); });
}

int RpcMakeUserMatchConfirm(int32_t number, const uint8_t* block72)
{
    BeginMakeUserMatchConfirm(number, block72);
    return WaitRpcReply();
}

// Clears no store block, so the match result is still there to read after this call.
int BeginReadyUserMatch()
{
    return BeginWith(29, [](CQorvuRPCDocument& d) { return d.ReadyUserMatch(); });
}

int RpcReadyUserMatch()
{
    BeginReadyUserMatch();
    return WaitRpcReply();
}

int BeginStartUserMatch(const uint8_t* block8)
{
    // Shared with the start's confirm call, but separate from matchResult, which survives the
    // start.
    ClearStoreBlock(&OnlineUserStore::matchStart);
    return BeginWith(30, [&](CQorvuRPCDocument& d) { return d.StartUserMatch(block8); });
}

int RpcStartUserMatch(const uint8_t* block8)
{
    BeginStartUserMatch(block8);
    return WaitRpcReply();
}

int BeginStartUserMatchConfirm()
{
    ClearStoreBlock(&OnlineUserStore::matchStart);
    return BeginWith(31, [](CQorvuRPCDocument& d) { return d.StartUserMatchConfirm(); });
}

int RpcStartUserMatchConfirm()
{
    BeginStartUserMatchConfirm();
    return WaitRpcReply();
}

int BeginEndUserMatch(const uint8_t* block296)
{
    // The end of a match has its own block, so the data from its start can still be read while the
    // end is reported.
    ClearStoreBlock(&OnlineUserStore::matchEnd);
    return BeginWith(32, [&](CQorvuRPCDocument& d) { return d.EndUserMatch(block296); });
}

int RpcEndUserMatch(const uint8_t* block296)
{
    BeginEndUserMatch(block296);
    return WaitRpcReply();
}

int BeginEndUserMatchConfirm()
{
    ClearStoreBlock(&OnlineUserStore::matchEnd);
    return BeginWith(33, [](CQorvuRPCDocument& d) { return d.EndUserMatchConfirm(); });
}

int RpcEndUserMatchConfirm()
{
    BeginEndUserMatchConfirm();
    return WaitRpcReply();
}

int BeginCancelUserMatch()
{
    return BeginWith(34, [](CQorvuRPCDocument& d) { return d.CancelUserMatch(); });
}

int RpcCancelUserMatch()
{
    BeginCancelUserMatch();
    return WaitRpcReply();
}

// The return value tells how the call went, as with the others; it is not the answer to the
// question asked.
int BeginGetIsExistUserMatch(int32_t userId)
{
    return BeginWith(35, [&](CQorvuRPCDocument& d) { return d.GetIsExistUserMatch(userId); });
}

int RpcGetIsExistUserMatch(int32_t userId)
{
    BeginGetIsExistUserMatch(userId);
    return WaitRpcReply();
}

int BeginGetMatchMenu()
{
    return BeginWith(36, [](CQorvuRPCDocument& d) { return d.GetMatchMenu(); });
}

int RpcGetMatchMenu()
{
    BeginGetMatchMenu();
    return WaitRpcReply();
}

int BeginStartCpuMatch()
{
    return BeginWith(37, [](CQorvuRPCDocument& d) { return d.StartCpuMatch(); });
}

int RpcStartCpuMatch()
{
    BeginStartCpuMatch();
    return WaitRpcReply();
}

int BeginEndCpuMatch(int32_t userId)
{
    return BeginWith(38, [&](CQorvuRPCDocument& d) { return d.EndCpuMatch(userId); });
}

int RpcEndCpuMatch(int32_t userId)
{
    BeginEndCpuMatch(userId);
    return WaitRpcReply();
}

int BeginGetUserRanking(const uint8_t* block152)
{
    return BeginWith(39, [&](CQorvuRPCDocument& d) { return d.GetUserRanking(block152); });
}

int RpcGetUserRanking(const uint8_t* block152)
{
    BeginGetUserRanking(block152);
    return WaitRpcReply();
}

int BeginSpendItem(int32_t item)
{
    return BeginWith(42, [&](CQorvuRPCDocument& d) { return d.SpendItem(item); });
}

// A 0 can also mean that the wait was given up because the window closed after sending, so it does
// not prove that the item was left unspent.
int RpcSpendItem(int32_t item)
{
    BeginSpendItem(item);
    return WaitRpcReply();
}

int BeginComposeUserCard(const uint8_t* block)
{
    return BeginWith(43, [&](CQorvuRPCDocument& d) { return d.ComposeUserCard(block); });
}

int RpcComposeUserCard(const uint8_t* block)
{
    BeginComposeUserCard(block);
    return WaitRpcReply();
}

int BeginUploadConnectInfo(const uint8_t* block384)
{
    // The error numbers are fixed per call and have gaps, so give a new call its own number and do
    // not renumber the others.
    return BeginWith(48, [&](CQorvuRPCDocument& d) { return d.UploadConnectInfo(block384); });
}

int RpcUploadConnectInfo(const uint8_t* block384)
{
    BeginUploadConnectInfo(block384);
    return WaitRpcReply();
}

int BeginReportDisconnect(const uint8_t* block8)
{
    return BeginWith(50, [&](CQorvuRPCDocument& d) { return d.ReportDisconnect(block8); });
}

int RpcReportDisconnect(const uint8_t* block8)
{
    BeginReportDisconnect(block8);
    return WaitRpcReply();
}

// Null until SetUpOnlineClient has made the store, and still null if memory ran out then.
OnlineUserStore* GetOnlineUserStore()
{
    return GetQorvuNet().Store();
}

// Asks the document whether its library is busy and does not look at the state bits WaitReply
// uses, so the two can differ after an abandoned wait.
int IsOnlineCallPending()
{
    return GetQorvuNet().Document().IsLibraryBusy() ? 1 : 0;
}
