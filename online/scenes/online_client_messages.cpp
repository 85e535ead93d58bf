// The log-in chain's window commands and completion messages, and the error messages.
#include <cstring>
#include <memory>

#include "host/events.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/qorvu_net.h"
#include "online/service/net_records.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/startup.h"

namespace {

constexpr int kMsgSessionBusy = 6163;
constexpr int kMsgErrorCode = 6164;
constexpr int kMsgServiceFault = 6165;
constexpr int kMsgFaultClosedFirst = 6144;
constexpr int kMsgFaultClosedSecond = 6145;
constexpr int kMsgFaultMaintenance = 6183;
constexpr int kMsgFaultSuspended = 6184;
constexpr int kMsgFaultOtherPlace = 6283;
constexpr int kMsgFaultVersion = 5235;
constexpr int kMsgStatusOther = 6174;
constexpr int kMsgHostLookup = 6175;
constexpr int kMsgTransportTimeout = 6176;
constexpr int kMsgTransportNameNotResolved = 6177;
constexpr int kMsgTransportCannotConnect = 6178;
constexpr int kMsgTransportOther = 6179;
constexpr int kMsgNoServerA = 6148;
constexpr int kMsgNoServerB = 6149;
constexpr int kMsgFatal = 6180;
constexpr int kMsgRefusedNotice = 6160;

// OnAuthenticationResult tests for this code before its general test for codes below 1; otherwise
// ShowServiceFault would take it and show 6165 with 31002.
constexpr int kFaultNoServer = -1002;
// Of the lookup errors, only these two Winsock answers, host not found and no address data, let
// OnHostLookupDone go on to another service host.
constexpr int kHostNotFound = 11001;
constexpr int kHostNoData = 11004;
constexpr int kBestTextBytes = 16;

struct StatusMessage {
    int status;
    int messageId;
};

// A status that is not listed keeps kMsgStatusOther, so 500 is shown with 6174 while 503 is shown
// with 6170.
constexpr StatusMessage kStatusMessages[] = {
    {400, 6171}, {401, 6166}, {403, 6167}, {404, 6172}, {407, 6168}, {412, 6173}, {501, 6169}, {503, 6170},
};

// "%05d": at least five characters, the minus sign of a negative number among them, zeros after
// it. Wide enough for the code texts made from a service's fault code of any 32-bit value.
struct CodeText {
    char text[24];
    // Builds the text in the object itself, without the heap. The value 203 becomes "00203", -7
    // becomes "-0007", and 31053 needs no padding. The widest result is a sign, 19 digits and the
    // terminator, which fits the 24 bytes.
    explicit CodeText(int64_t value)
    {
        char digits[20];
        int n = 0;
        // The sign is removed in unsigned arithmetic because the most negative 64-bit value has no
        // positive signed counterpart, and negating it as signed would overflow.
        uint64_t v = value < 0 ? 0u - uint64_t(value) : uint64_t(value);
        // The body runs at least once so that zero still yields one digit; the padding then makes
        // it "00000".
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        int out = 0;
        if (value < 0) {
            text[out++] = '-';
        }
        for (int pad = n + out; pad < 5; ++pad) {
            text[out++] = '0';
        }
        // The digits were collected from the lowest up, so they are copied out backwards.
        while (n > 0) {
            text[out++] = digits[--n];
        }
        text[out] = 0;
    }
};

// Without a showMessage hook the message is dropped silently and the caller carries on as usual.
// The code text handed over by ShowWithCode lives on that function's stack, so a hook that needs
// it later has to copy it.
void Show(int messageId, const char* codeText = nullptr)
{
    if (GetOnlineClientUi().showMessage != nullptr) {
        GetOnlineClientUi().showMessage(messageId, codeText);
    }
}

void ShowWithCode(int messageId, int64_t number)
{
    CodeText code(number);
    Show(messageId, code.text);
}

// Each step of the log-in chain is started by posting, not by a direct call: the handler that
// posts can finish, and DispatchRpcResult can free its record, before the next request is made.
void PostCommand(int command)
{
    host::PostMessage(GetMainWindow(), WM_COMMAND, uintptr_t(command), 0);
}

int ProductCodeOf(uint32_t mode)
{
    return (mode & kOnlineModeProductB) != 0 ? kProductCodeB : kProductCodeA;
}

// One entry with a non-empty ps is enough; a list whose entries all have an empty ps counts as no
// update.
bool HasUpdateScript(const std::vector<UpdateEntry>& updates)
{
    for (const UpdateEntry& e : updates) {
        if (!e.ps.empty()) {
            return true;
        }
    }
    return false;
}

void ShowNotices(const std::vector<std::string>& notices)
{
    if (GetOnlineClientUi().showNotices != nullptr) {
        GetOnlineClientUi().showNotices(notices);
    }
}

// A missing hook answers 0, and both callers treat 0 as a refusal that ends the chain.
int AskForUpdate()
{
    return GetOnlineClientUi().askForUpdate != nullptr ? GetOnlineClientUi().askForUpdate() : 0;
}

} // namespace

int IsTextSmaller(const char* a, const char* b)
{
    // A null on either side or an empty first text gives 0, which is why PickServerEntry has its
    // own test for a best text that is still empty.
    if (a == nullptr || b == nullptr || a[0] == 0) {
        return 0;
    }
    for (int k = 0; a[k] != 0; ++k) {
        // A second text that runs out first is not smaller: "ab" against "abc" gives 0.
        if (b[k] == 0) {
            return 0;
        }
        // The bytes are compared as signed values, so one from 0x80 up ranks below every ASCII
        // character.
        if (int8_t(b[k]) < int8_t(a[k])) {
            return 1;
        }
    }
    return 0;
}

void CQorvuNet::ShowSessionBusyError(int number)
{
    // The number tells which step was refused: 0 for presence, 1 for negotiation, 2 for
    // authentication, 3 for log-in. The phase fills the lower two digits, so step 2 in phase 3
    // shows "00203".
    ShowWithCode(kMsgSessionBusy, int64_t(number) * 100 + m_document.GetPhase());
}

void CQorvuNet::ShowErrorCode(int code)
{
    ShowWithCode(kMsgErrorCode, code);
}

// The result handlers send only codes below 1 here and give the others to ShowStatusError.
// Subtracting from 30000 turns the negative code into a positive number above 30000, so -1053
// shows "31053". The subtraction is done in 64 bits because the lowest int would overflow.
void CQorvuNet::ShowServiceFault(int code)
{
    if (code == -1060) {
        Show(kMsgFaultClosedFirst);
        Show(kMsgFaultClosedSecond);
    } else if (code >= -1055 && code <= -1051) {
        ShowWithCode(kMsgFaultMaintenance, 30000 - int64_t(code));
    } else if (code == -1050) {
        ShowWithCode(kMsgFaultSuspended, 30000 - int64_t(code));
    } else if (code == -1022) {
        Show(kMsgFaultOtherPlace);
    } else if (code == -1015) {
        Show(kMsgFaultVersion);
    } else {
        ShowWithCode(kMsgServiceFault, 30000 - int64_t(code));
    }
}

// Adding 20000 keeps these numbers apart from the service faults, which start at 30000: status 404
// shows 6172 with "20404". FailStep also comes here with a fixed 501, and fault codes of 1 and
// above are shown the same way.
void CQorvuNet::ShowStatusError(int code)
{
    int messageId = kMsgStatusOther;
    for (const StatusMessage& s : kStatusMessages) {
        if (s.status == code) {
            messageId = s.messageId;
        }
    }
    ShowWithCode(messageId, int64_t(code) + 20000);
}

void CQorvuNet::ShowHostLookupError(int code)
{
    ShowWithCode(kMsgHostLookup, code);
}

// The three codes told apart are the Windows Internet errors for a timeout, an unresolved name and
// a failed connection. The code is shown unchanged, so 12007 appears as "12007".
void CQorvuNet::ShowTransportError(int code)
{
    int messageId = kMsgTransportOther;
    if (code == 12002) {
        messageId = kMsgTransportTimeout;
    } else if (code == 12007) {
        messageId = kMsgTransportNameNotResolved;
    } else if (code == 12029) {
        messageId = kMsgTransportCannotConnect;
    }
    ShowWithCode(messageId, code);
}

void CQorvuNet::ShowConnectionError(int code)
{
    // A transport error held by the document wins over the code passed in. With 12002 held and a
    // code of 503, the user sees the timeout message and not the status message.
    if (int transport = m_document.GetLastTransportError(); transport != 0) {
        ShowTransportError(transport);
    } else if (code >= 100 && code <= 505) {
        ShowStatusError(code);
    } else {
        ShowErrorCode(code);
    }
}

void CQorvuNet::ShowNoServerMessage()
{
    Show((m_mode & kOnlineModeProductB) != 0 ? kMsgNoServerB : kMsgNoServerA);
}

void CQorvuNet::FailOnlineFatal()
{
    Show(kMsgFatal);
    LogLine("online: a request could not be sent\n");
    EndEngine(); // does nothing when the program is already ending
    MarkFailed();
}

// Callers clear the stored pair before they post kCmdAuthenticate. Otherwise OnAuthenticate, in
// stored log-in mode, would find both texts filled and send the refused pair again without asking
// the user.
void CQorvuNet::ClearCredentials()
{
    if (m_store != nullptr) {
        ClearStoredUserId(m_store);
        ClearStoredPassword(m_store);
    }
}

// Drops the entries of the other product in place and keeps the order of the rest. The list may
// end up empty, which OnLogin handles. A second run changes nothing, so repeating the log-in step
// is harmless.
void CQorvuNet::FilterServerList()
{
    if (m_servers.empty() || (m_mode & kOnlineModeKeepServerList) != 0) {
        return;
    }
    const int product = ProductCodeOf(m_mode);
    std::vector<ServerEntry> kept;
    for (const ServerEntry& e : m_servers) {
        if (e.pc == product) {
            kept.push_back(e);
        }
    }
    m_servers = std::move(kept);
}

// Returns an index into m_servers, and 0 also stands for "no choice to make" and for "no entry of
// this product". With the et texts "200" and "100" the first entry is taken because best is empty,
// then the second replaces it, so 1 is returned. Equal texts keep the earlier entry.
int CQorvuNet::PickServerEntry() const
{
    if (m_servers.size() <= 1 || (m_mode & kOnlineModeKeepServerList) != 0) {
        return 0;
    }
    const int product = ProductCodeOf(m_mode);
    char best[kBestTextBytes] = {};
    int picked = 0;
    for (size_t i = 0; i < m_servers.size(); ++i) {
        const ServerEntry& e = m_servers[i];
        if (e.pc != product) {
            continue;
        }
        if (best[0] == 0 || IsTextSmaller(best, e.et.c_str()) != 0) {
            // Longer texts are cut to the buffer: the comparison sees their first 15 bytes.
            std::strncpy(best, e.et.c_str(), kBestTextBytes - 1);
            best[kBestTextBytes - 1] = 0;
            picked = int(i);
        }
    }
    return picked;
}

// Takes the answers of the document's request calls other than 0 and 1, which mean the request is
// under way. An answer other than -1, -2 or -3 ends the chain without a message. The busy number
// goes on to ShowSessionBusyError.
void CQorvuNet::FailStep(int answer, int busyNumber)
{
    if (answer == -3) {
        ShowStatusError(501);
    } else if (answer == -2) {
        ShowSessionBusyError(busyNumber);
    } else if (answer == -1) {
        FailOnlineFatal();
    }
    MarkFailed();
}

// The normal order is presence, negotiation, authentication, log-in. Each command only starts a
// request; the reply comes back through OnMessage, and its handler posts the next command.
void CQorvuNet::OnCommand(int command)
{
    switch (command) {
    case kCmdRegisterPresence:
        OnRegisterPresence();
        break;
    case kCmdReconnect:
        // The outer wait ends on the same call state; this answer is not used.
        m_document.EnsureProductInfo();
        SetMode(0);
        StartConnect();
        WaitReply();
        break;
    case kCmdStartNegotiation:
        OnStartNegotiation();
        break;
    case kCmdAuthenticate:
        OnAuthenticate();
        break;
    case kCmdLogin:
        OnLogin();
        break;
    case kCmdStartUpdateDownload:
        OnStartUpdateDownload();
        break;
    default:
        break;
    }
}

intptr_t CQorvuNet::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case kMsgOnlineHostResolved:
        OnHostLookupDone(int(wParam));
        break;
    case kMsgOnlinePresence:
        OnPresenceReply(int(wParam));
        break;
    case kMsgOnlineNotice:
        OnUpdateRedirect(reinterpret_cast<char*>(wParam));
        break;
    case kMsgOnlineCallResult:
        // The low 16 bits of wParam hold the call kind and the bits above them the answered flag,
        // so 0x10002 means kind 2, answered. The record in lParam belongs to the dispatcher from
        // here on.
        DispatchRpcResult(int(wParam & 0xFFFF), (wParam >> 16) != 0 ? 1 : 0, reinterpret_cast<CNetRecord*>(lParam));
        break;
    case kMsgOnlineCallError:
        OnSessionError(int(wParam));
        break;
    case kMsgOnlineTransportError:
        OnTransportFailure(int(wParam));
        break;
    case kMsgOnlinePatchStatus:
        OnUpdateProgress(int(wParam), int(lParam));
        break;
    default:
        break;
    }
    return 0;
}

void CQorvuNet::OnHostLookupDone(int result)
{
    if (result == 0) {
        PostCommand(kCmdRegisterPresence);
        return;
    }
    // NextServiceHost is asked only after one of the two name errors, and a non-zero answer means
    // there is another host to try. When it gives 0, the lookup error is shown and the chain
    // fails.
    if ((result == kHostNotFound || result == kHostNoData) && m_document.NextServiceHost() != 0) {
        PostCommand(kCmdReconnect);
        return;
    }
    ShowHostLookupError(result);
    MarkFailed();
}

void CQorvuNet::OnRegisterPresence()
{
    const int started = m_document.RegisterPresence();
    if (started != 0 && started != 1) {
        ShowSessionBusyError(0);
        MarkFailed();
    }
}

void CQorvuNet::OnPresenceReply(int status)
{
    // A 302 reconnects without asking for another host, whereas a 503 or a transport error needs
    // NextServiceHost to offer one first.
    if (status == 302) {
        PostCommand(kCmdReconnect);
        return;
    }
    if (status == 200) {
        PostCommand(kCmdStartNegotiation);
        return;
    }
    if ((status == 503 || m_document.GetLastTransportError() != 0) && m_document.NextServiceHost() != 0) {
        PostCommand(kCmdReconnect);
        return;
    }
    ShowConnectionError(status);
    MarkFailed();
}

void CQorvuNet::OnUpdateRedirect(char* text)
{
    // The handler owns the text, which must come from new char[]. Taking hold of it before the
    // copy frees it even if the assignment throws.
    std::unique_ptr<char[]> block(text);
    m_updateScript = text != nullptr ? text : "";
    PostCommand(kCmdStartUpdateDownload);
}

void CQorvuNet::OnStartNegotiation()
{
    const int answer = m_document.Negotiate();
    if (answer != 0 && answer != 1) {
        FailStep(answer, 1);
    }
}

void CQorvuNet::OnAuthenticate()
{
    // The store pointer is tested before its fields are read. When this is true, the store is also
    // known to be non-null for the Authenticate call below.
    const bool stored = (m_mode & kOnlineModeStoredLogin) != 0 && m_store != nullptr && m_store->userId[0] != 0 &&
                        m_store->password[0] != 0;
    if (!stored) {
        if (m_store == nullptr) {
            // Nowhere to keep what the dialog gives.
            LogLine("online: no user-data store; the log-in cannot run\n");
            MarkFailed();
            return;
        }
        char userId[kStoredUserIdBytes] = {};
        char password[kStoredPasswordBytes] = {};
        // The dialog starts from the stored texts. Whole buffers are copied, so the last bytes are
        // set to zero here, and again after the dialog, which may have filled them.
        std::memcpy(userId, m_store->userId, sizeof(userId));
        std::memcpy(password, m_store->password, sizeof(password));
        userId[kStoredUserIdBytes - 1] = 0;
        password[kStoredPasswordBytes - 1] = 0;
        const int ended =
            GetOnlineClientUi().runLoginDialog != nullptr ? GetOnlineClientUi().runLoginDialog(userId, password) : -1;
        if (ended == -1) {
            std::memset(password, 0, sizeof(password));
            // A cancelled dialog, or a missing one, ends the wait as done but not successful, and
            // no error message is shown.
            m_callState = (m_callState | kCallDone) & ~kCallSuccess;
            return;
        }
        userId[kStoredUserIdBytes - 1] = 0;
        password[kStoredPasswordBytes - 1] = 0;
        // The texts go into the store first because Authenticate reads them from there on both
        // paths.
        CopyUserIdText(m_store, userId);
        CopyPasswordText(m_store, password);
        std::memset(password, 0, sizeof(password));
    }
    const int answer = m_document.Authenticate(m_store->userId, m_store->password);
    if (answer != 0 && answer != 1) {
        FailStep(answer, 2);
    }
}

void CQorvuNet::OnLogin()
{
    FilterServerList();
    if (m_servers.empty()) {
        ShowNoServerMessage();
        ClearCredentials();
        PostCommand(kCmdAuthenticate);
        return;
    }
    const int index = m_servers.size() > 1 ? PickServerEntry() : 0;
    const int answer = m_document.Login(m_servers[size_t(index)].ac.c_str(), m_loginNumbers);
    if (answer != 0 && answer != 1) {
        FailStep(answer, 3);
    }
}

// Handlers only borrow the record, so whatever later steps need, such as servers, numbers and
// updates, has to be copied into members. A kind below kUnknownCallKind that matches none of the
// three calls is ignored, but its record is still freed.
void CQorvuNet::DispatchRpcResult(int kind, int answered, CNetRecord* record)
{
    // Every record delivered here is freed when the handler returns, whatever path it takes.
    std::unique_ptr<CNetRecord> held(record);
    if (kind >= kUnknownCallKind) {
        OnAppRpcResult(kind, answered, record);
    } else if (kind == CRPCDocumentBase::kNegotiation) {
        OnNegotiationResult(record, answered);
    } else if (kind == CRPCDocumentBase::kAuthentication) {
        OnAuthenticationResult(record, answered);
    } else if (kind == CRPCDocumentBase::kLogin) {
        OnLoginResult(record, answered);
    }
}

void CQorvuNet::OnNegotiationResult(CNetRecord* record, int answered)
{
    if (answered == 0) {
        // The cast gives null for a null record as well as for another type; the chain then fails
        // without a message.
        if (auto* fault = dynamic_cast<CNetFaultData*>(record)) {
            if (fault->m_code < 1) {
                ShowServiceFault(fault->m_code);
            } else {
                ShowStatusError(fault->m_code);
            }
        }
        MarkFailed();
        return;
    }
    auto* negotiation = dynamic_cast<CNetNegotiationData*>(record);
    if (negotiation == nullptr) {
        MarkFailed();
        return;
    }
    if (negotiation->m_ok == 0) {
        std::vector<std::string> notices = negotiation->m_notices;
        if (notices.empty()) {
            notices.push_back(GetOnlineMessageText(kMsgRefusedNotice));
        }
        ShowNotices(notices);
        MarkFailed();
        return;
    }
    if ((m_mode & kOnlineModeIgnoreUpdates) == 0 && HasUpdateScript(negotiation->m_updates)) {
        m_updates = negotiation->m_updates;
        m_updateIndex = 0;
        if (AskForUpdate() == 0) {
            MarkFailed();
            return;
        }
        for (const UpdateEntry& e : m_updates) {
            if (e.sc == 0) {
                // The entry lives inside m_updates, so its script is copied out before the list is
                // cleared, and the loop must end at once because its iterators are gone. If no
                // entry has sc equal to 0, the list stays, with its index at 0, for the download
                // step.
                m_updateScript = e.ps;
                m_updates.clear();
                break;
            }
        }
        PostCommand(kCmdStartUpdateDownload);
        return;
    }
    if ((m_mode & kOnlineModeNoNotices) == 0 && !negotiation->m_notices.empty()) {
        ShowNotices(negotiation->m_notices);
    }
    PostCommand(kCmdAuthenticate);
}

void CQorvuNet::OnAuthenticationResult(CNetRecord* record, int answered)
{
    if (answered == 0) {
        auto* fault = dynamic_cast<CNetFaultData*>(record);
        if (fault == nullptr) {
            MarkFailed();
            return;
        }
        // A fault here returns to the log-in dialog instead of failing the chain, so the user can
        // try again after the message.
        if (fault->m_code == kFaultNoServer) {
            ShowNoServerMessage();
        } else if (fault->m_code < 1) {
            ShowServiceFault(fault->m_code);
        } else {
            ShowStatusError(fault->m_code);
        }
        ClearCredentials();
        PostCommand(kCmdAuthenticate);
        return;
    }
    auto* auth = dynamic_cast<CNetAuthData*>(record);
    if (auth == nullptr) {
        MarkFailed();
        return;
    }
    // Copied because the record is freed on return, while OnLogin reads both in a later command.
    m_servers = auth->m_servers;
    m_loginNumbers = auth->m_numbers;
    if ((m_mode & kOnlineModeIgnoreUpdates) == 0 && HasUpdateScript(auth->m_updates)) {
        if (AskForUpdate() == 0) {
            MarkFailed();
            return;
        }
        // The first non-empty script is taken whatever its sc, and unlike in the negotiation
        // m_updates is left alone.
        for (const UpdateEntry& e : auth->m_updates) {
            if (!e.ps.empty()) {
                m_updateScript = e.ps;
                break;
            }
        }
        PostCommand(kCmdStartUpdateDownload);
        return;
    }
    if ((m_mode & kOnlineModeNoNotices) == 0 && !auth->m_notices.empty()) {
        ShowNotices(auth->m_notices);
    }
    PostCommand(kCmdLogin);
}

void CQorvuNet::OnLoginResult(CNetRecord* record, int answered)
{
    if (answered != 0) {
        // Success depends on the record's type: an answered call that carries anything else counts
        // as a failure.
        if (dynamic_cast<CNetLoginData*>(record) != nullptr) {
            MarkSucceeded();
        } else {
            MarkFailed();
        }
        return;
    }
    auto* fault = dynamic_cast<CNetFaultData*>(record);
    if (fault == nullptr) {
        MarkFailed();
        return;
    }
    if (fault->m_code < 1) {
        ShowServiceFault(fault->m_code);
    } else {
        ShowStatusError(fault->m_code);
    }
    ClearCredentials();
    PostCommand(kCmdAuthenticate);
}

void CQorvuNet::OnSessionError(int code)
{
    ShowStatusError(code);
    // Only 401 leads back to the log-in dialog; other session errors end the chain.
    if (code == 401) {
        ClearCredentials();
        PostCommand(kCmdAuthenticate);
        return;
    }
    MarkFailed();
}

// No other host is tried here, unlike a failed presence reply.
void CQorvuNet::OnTransportFailure(int code)
{
    ShowConnectionError(code);
    MarkFailed();
}
