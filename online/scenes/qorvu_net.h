#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/scenes/online_front_calls.h"
#include "online/service/qorvu_rpc_document.h"
#include "online/service/rpc_response.h"

namespace ovgl {
class IMemoryAllocator;
}
struct OnlineUserStore;
class CNetRecord;

// The window commands of the log-in chain (WM_COMMAND ids).
constexpr int kCmdRegisterPresence = 150;
constexpr int kCmdReconnect = 151;
constexpr int kCmdStartNegotiation = 152;
constexpr int kCmdAuthenticate = 153;
constexpr int kCmdLogin = 154;
constexpr int kCmdStartUpdateDownload = 155;

// Mode bits of ConnectOnlineService.
constexpr uint32_t kOnlineModeProductB = 1u << 0;
constexpr uint32_t kOnlineModeKeepServerList = 1u << 1;
constexpr uint32_t kOnlineModeIgnoreUpdates = 1u << 4;
constexpr uint32_t kOnlineModeNoNotices = 1u << 5;
constexpr uint32_t kOnlineModeStoredLogin = 1u << 6;

// Call state bits.
constexpr uint32_t kCallDone = 1u << 0;
constexpr uint32_t kCallSuccess = 1u << 1;

// What the client shows and how it waits; the program's own by default, a test's recorder in
// tests (ResetOnlineClientUi puts the defaults back).
struct OnlineClientUi {
    // A message-file text; codeText is its string argument 0, or null.
    void (*showMessage)(int messageId, const char* codeText);
    // Runs the log-in dialog over the prefilled fields (17 and 21 bytes); -1 when cancelled.
    int (*runLoginDialog)(char* userId, char* password);
    void (*showNotices)(const std::vector<std::string>& notices);
    // 1 when the user accepts the offered update.
    int (*askForUpdate)();
    // One pass of a wait: delivers the window messages (the frame step in the program).
    void (*waitStep)();
};
OnlineClientUi& GetOnlineClientUi();
// The formatted text of a message of the message files.
std::string GetOnlineMessageText(int messageId);
void ResetOnlineClientUi();

// The program's one online client: the game RPC document, the lists of the log-in answers, the
// user-data store and the call state that ties a waiting front call to its completion.
class CQorvuNet {
public:
    // The document is the program's one (GetQorvuRPCDocument); tests give one of their own.
    explicit CQorvuNet(CQorvuRPCDocument& document);
    virtual ~CQorvuNet();
    CQorvuNet(const CQorvuNet&) = delete;
    CQorvuNet& operator=(const CQorvuNet&) = delete;

    void SetUp(ovgl::IMemoryAllocator* allocator);
    int Connect(uint32_t mode);
    void Disconnect();
    void SetMode(uint32_t mode);
    uint32_t GetMode() const { return m_mode; }
    void Pump();
    int WaitReply();

    // The window's commands 150-155 and messages 0xB001-0xB007.
    void OnCommand(int command);
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    CQorvuRPCDocument& Document() { return m_document; }
    OnlineUserStore* Store() { return m_store; }
    uint32_t GetCallState() const { return m_callState; }
    const std::vector<ServerEntry>& GetServerList() const { return m_servers; }
    void SetServerList(std::vector<ServerEntry> servers) { m_servers = std::move(servers); }
    const std::vector<UpdateEntry>& GetUpdateList() const { return m_updates; }
    const std::string& GetUpdateScript() const { return m_updateScript; }

    // The error operations: each shows its message with its "%05d" code text.
    void ShowSessionBusyError(int number);
    void ShowErrorCode(int code);
    void ShowServiceFault(int code);
    void ShowStatusError(int code);
    void ShowHostLookupError(int code);
    void ShowTransportError(int code);
    void ShowConnectionError(int code);
    void ShowNoServerMessage();
    void FailOnlineFatal();

    void FilterServerList();
    int PickServerEntry() const;

    // Starts a game call: 2 or 3 when under way, else the call state is already done.
    int BeginCall(int errorNumber, int sent);
    void ClearCallState() { m_callState = 0; }
    void MarkFailed() { m_callState = kCallDone; }
    void MarkSucceeded() { m_callState = kCallDone | kCallSuccess; }

    void OnAppRpcResult(int kind, int answered, CNetRecord* record);

private:
    void StartConnect();
    void ClearCredentials();
    void OnHostLookupDone(int result);
    void OnPresenceReply(int status);
    void OnUpdateRedirect(char* text);
    void OnRegisterPresence();
    void OnStartNegotiation();
    void OnAuthenticate();
    void OnLogin();
    void OnStartUpdateDownload();
    void OnUpdateProgress(int status, int value);
    void DispatchRpcResult(int kind, int answered, CNetRecord* record);
    void OnNegotiationResult(CNetRecord* record, int answered);
    void OnAuthenticationResult(CNetRecord* record, int answered);
    void OnLoginResult(CNetRecord* record, int answered);
    void OnSessionError(int code);
    void OnTransportFailure(int code);
    // A failed step answer of a log-in step: -3, -2 or -1.
    void FailStep(int answer, int busyNumber);
    void EndProgram();

    CQorvuRPCDocument& m_document;
    std::vector<ServerEntry> m_servers;
    std::vector<int32_t> m_loginNumbers;
    std::vector<UpdateEntry> m_updates;
    int32_t m_updateIndex = 0;
    std::string m_updateScript;
    OnlineUserStore* m_store = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    uint32_t m_mode = 0;
    uint32_t m_callState = 0;
    int64_t m_downloadTotal = 0;
};

CQorvuNet& GetQorvuNet();

// The session's entry points.
void SetUpOnlineClient();
int ConnectOnlineService(uint32_t mode);
void DisconnectOnlineService();
void SetOnlineMode(uint32_t mode);
void PumpRpcDocument();
int WaitRpcReply();

// The window procedure's handlers (installed as the shell's online hooks).
intptr_t HandleOnlineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void HandleOnlineCommand(int command);

// 0 when either text is missing or a is empty; otherwise 1 when b has, at some position before
// a ends, a character smaller (as a signed byte) than a's, and b has not ended before it.
int IsTextSmaller(const char* a, const char* b);

// The begin halves: 2 or 3 while the call runs; 0 when it already ended.
int BeginGetInitData();
int BeginGetUserDataStatus();
int BeginCreateUserData(const uint8_t* block272);
int BeginGetUserData();
int BeginGetUserData2(int32_t userId);
int BeginGetUserDetailData(int32_t userId);
int BeginChangeUserCustomize(const uint8_t* block8);
int BeginDeleteActMatchFlag();
int BeginGetUserCard(int32_t userId);
int BeginRemoveUserCard(const uint8_t* block808);
int BeginGetUserSecretPlan();
int BeginGetUserParts();
int BeginGetUserCardGet();
int BeginGetUserDeckforEdit();
int BeginEditUserDeck(const uint8_t* block48);
int BeginGetUserHistory();
int BeginGetUserHistoryDetail(uint32_t low, uint32_t high);
int BeginMakeUserMatch(const uint8_t* block72);
int BeginMakeUserMatchConfirm(int32_t number, const uint8_t* block72);
int BeginReadyUserMatch();
int BeginStartUserMatch(const uint8_t* block8);
int BeginStartUserMatchConfirm();
int BeginEndUserMatch(const uint8_t* block296);
int BeginEndUserMatchConfirm();
int BeginCancelUserMatch();
int BeginGetIsExistUserMatch(int32_t userId);
int BeginGetMatchMenu();
int BeginStartCpuMatch();
int BeginEndCpuMatch(int32_t userId);
int BeginGetUserRanking(const uint8_t* block152);
int BeginSpendItem(int32_t item);
int BeginComposeUserCard(const uint8_t* block);
int BeginUploadConnectInfo(const uint8_t* block384);
int BeginReportDisconnect(const uint8_t* block8);
