#include "online/service/qorvu_rpc_document.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/bytes.h"
#include "online/service/net_records.h"
#include "online/service/patch_script.h"
#include "online/service/rpc_method_table.h"
#include "online/service/rpc_params.h"
#include "online/service/rpc_response.h"
#include "online/service/settings_profile.h"
#include "platform/err_log_file.h"

namespace fs = std::filesystem;

namespace {

constexpr char kConfigSection[] = "Configs";
constexpr char kPatchLevelSection[] = "PL";
constexpr char kPatchLevelValueName[] = "0";
constexpr int32_t kDefaultServicePort = 80;
constexpr int32_t kDefaultReceiveTimeoutMs = 30000;

// Method codes of the operations below.
enum MethodCode {
    kGetInitData = 10,
    kGetUserDataStatus = 20,
    kCreateUserData = 21,
    kGetUserData = 22,
    kGetUserData2 = 23,
    kGetUserDetailData = 24,
    kChangeUserCustomize = 26,
    kDeleteActMatchFlag = 27,
    kGetUserCard = 30,
    kRemoveUserCard = 31,
    kGetUserSecretPlan = 33,
    kGetUserParts = 34,
    kGetUserCardGet = 37,
    kGetUserDeckforEdit = 41,
    kEditUserDeck = 42,
    kGetUserHistory = 50,
    kGetUserHistoryDetail = 51,
    kMakeUserMatch = 60,
    kMakeUserMatchConfirm = 61,
    kReadyUserMatch = 62,
    kStartUserMatch = 63,
    kStartUserMatchConfirm = 64,
    kEndUserMatch = 65,
    kEndUserMatchConfirm = 66,
    kCancelUserMatch = 67,
    kGetIsExistUserMatch = 68,
    kGetMatchMenu = 70,
    kStartCpuMatch = 71,
    kEndCpuMatch = 72,
    kGetUserRanking = 80,
    kSpendItem = 92,
    kComposeUserCard = 93,
    kUploadConnectInfo = 110,
    kReportDisconnect = 112,
};

SettingsProfile OpenProfile(const CRPCProxySettings& settings)
{
    SettingsProfile profile;
    profile.Open(settings.GetProductKey(), settings.GetCompanyKey());
    return profile;
}

// Takes over a finished record, or drops it when it did not fit.
template <class Record, class Answer> CNetRecord* Filled(const Answer& answer)
{
    Record* record = new Record;
    if (record->Fill(answer) == 0) {
        delete record;
        return nullptr;
    }
    return record;
}

} // namespace

CQorvuRPCDocument::~CQorvuRPCDocument()
{
    delete m_resultRecord;
    delete m_patchRequest;
}

void CQorvuRPCDocument::Pump()
{
    CRPCDocumentBase::Pump();
    if (m_patchRequest != nullptr) {
        m_patchRequest->PostPending();
    }
}

int CQorvuRPCDocument::StartUpdateScript(const char* script)
{
    ReleaseUpdateScript();
    m_patchRequest = new CPatchScriptRequest(m_window, kMsgOnlinePatchStatus, script != nullptr ? script : "");
    PatchRunContext& context = m_patchRequest->Context();
    std::error_code error;
    fs::path tmp = fs::temp_directory_path(error) / "qorvu_update";
    fs::create_directories(tmp, error);
    context.tmpFolder = tmp.string();
    SettingsProfile profile = OpenProfile(m_proxySettings);
    context.appFolder = profile.GetString("InstallInfo", "InstallInfo", fs::current_path(error).string().c_str());
    context.caFile = profile.GetString(kConfigSection, kServiceCertificateName, nullptr);
    // Downloads only from the service's own host; programs only under the release key.
    context.serviceHost = GetEndpoint().host;
    const std::string releaseKey = profile.GetString(kConfigSection, kReleaseKeyName, kDefaultReleaseKey);
    context.hasReleaseKey = ParseReleaseKey(releaseKey, context.releaseKey);
    if (!context.hasReleaseKey) {
        LogLine("patch: the release key in the settings is not 64 hex digits: no update program will start\n");
    }
    m_proxySettings.Load();
    context.proxyMode = m_proxySettings.GetMode();
    context.proxyServer = m_proxySettings.GetServer();
    context.proxyUser = m_proxySettings.GetUser();
    context.proxyPassword = m_proxySettings.GetPassword();
    return m_patchRequest->Start();
}

void CQorvuRPCDocument::ReleaseUpdateScript()
{
    delete m_patchRequest; // aborts and waits for a running script
    m_patchRequest = nullptr;
}

void CQorvuRPCDocument::CancelPatchScript()
{
    if (m_patchRequest != nullptr) {
        m_patchRequest->Abort();
    }
}

std::string CQorvuRPCDocument::GetServiceHost(int)
{
    SettingsProfile profile = OpenProfile(m_proxySettings);
    return profile.GetString(kConfigSection, m_productSelector == 1 ? kServiceHost2Name : kServiceHostName,
                             kDefaultServiceHost);
}

int CQorvuRPCDocument::OnHostResolved(int result)
{
    Post(kMsgOnlineHostResolved, uintptr_t(result), 0);
    return 0;
}

void CQorvuRPCDocument::AttachWindow(host::WindowHandle window)
{
    m_window = window;
}

void CQorvuRPCDocument::SelectProduct(int selector)
{
    if (selector >= 2) {
        return;
    }
    if (m_productSelector != -1 && m_productSelector != selector) {
        CloseSession();
    }
    m_productSelector = selector;
}

void CQorvuRPCDocument::CloseSession()
{
    m_productSelector = -1;
    CRPCDocumentBase::CloseSession();
}

void CQorvuRPCDocument::RecoverFromTimeout()
{
    if (GetLastTransportError() == host::kRpcErrorTimeout) {
        ResetAfterTimeout();
    }
}

void CQorvuRPCDocument::EnsureProductInfo()
{
    if (CheckProductInfo() == 0) {
        OpenProfile(m_proxySettings).SetInt(kPatchLevelSection, kPatchLevelValueName, 1);
    }
}

SettingsProfile CQorvuRPCDocument::GetSettingsProfile() const
{
    return OpenProfile(m_proxySettings);
}

int CQorvuRPCDocument::CheckProductInfoEx(GrowArray<ProductInfoEntry>& list, bool)
{
    int32_t level = OpenProfile(m_proxySettings).GetInt(kPatchLevelSection, kPatchLevelValueName, 0);
    char line[64];
    std::snprintf(line, sizeof(line), "CheckProductInfo PL=%d\n", int(level));
    LogLine(line);
    list.Add({GetProductCode(), GetSubCode(), level});
    return level > 0 ? 1 : 0;
}

host::RpcEndpoint CQorvuRPCDocument::GetEndpoint()
{
    m_proxySettings.Load();
    SettingsProfile profile = OpenProfile(m_proxySettings);
    host::RpcEndpoint endpoint;
    // The name, not the looked-up address, so that the certificate is checked against it.
    endpoint.host = !m_redirectHost.empty() ? m_redirectHost : GetServiceHost(GetHostIndex());
    int32_t port =
        m_redirectPort != 0 ? m_redirectPort : profile.GetInt(kConfigSection, kServicePortName, kDefaultServicePort);
    endpoint.port = port > 0 && port <= 65535 ? uint16_t(port) : uint16_t(kDefaultServicePort);
    endpoint.caFile = profile.GetString(kConfigSection, kServiceCertificateName, nullptr);
    endpoint.proxyMode = m_proxySettings.GetMode();
    endpoint.proxyServer = m_proxySettings.GetServer();
    endpoint.proxyUser = m_proxySettings.GetUser();
    endpoint.proxyPassword = m_proxySettings.GetPassword();
    endpoint.connectTimeoutMs = 5000;
    int32_t timeout = profile.GetInt(kConfigSection, kServiceTimeoutName, kDefaultReceiveTimeoutMs);
    endpoint.receiveTimeoutMs = uint32_t(timeout >= 100 && timeout <= 600000 ? timeout : kDefaultReceiveTimeoutMs);
    return endpoint;
}

const char* CQorvuRPCDocument::GetMethodName(int code) const
{
    return GetRpcMethodName(code);
}

int CQorvuRPCDocument::GetCallKind(int code) const
{
    return GetRpcCallKind(code);
}

int CQorvuRPCDocument::IsCallKind(int phase, int code) const
{
    return phase >= GetCallKind(code) ? 1 : 0;
}

int CQorvuRPCDocument::SendPlainCall(int code)
{
    return CallMethod(code, CRequestQorvuDummyObject());
}

int CQorvuRPCDocument::SendParamCall(int code, const RpcParams& params)
{
    CRequestQorvuDataObject request;
    request.SetParams(params);
    return CallMethod(code, request);
}

int CQorvuRPCDocument::SendBlockCall(int code, const uint8_t* block, uint32_t length)
{
    if (block == nullptr) {
        LogLine("rpc call without its data block refused\n");
        return -1;
    }
    RpcParams params;
    params.data = block;
    params.dataLength = length;
    return SendParamCall(code, params);
}

int CQorvuRPCDocument::SendUserCall(int code, int32_t userId)
{
    RpcParams params;
    params.us = userId;
    return SendParamCall(code, params);
}

// clang-format off
int CQorvuRPCDocument::GetInitData() { return SendPlainCall(kGetInitData); }
int CQorvuRPCDocument::GetUserDataStatus() { return SendPlainCall(kGetUserDataStatus); }
int CQorvuRPCDocument::GetUserData() { return SendPlainCall(kGetUserData); }
int CQorvuRPCDocument::GetUserData2(int32_t userId) { return SendUserCall(kGetUserData2, userId); }
int CQorvuRPCDocument::GetUserDetailData(int32_t userId) { return SendUserCall(kGetUserDetailData, userId); }
int CQorvuRPCDocument::ChangeUserCustomize(const uint8_t* block8) { return SendBlockCall(kChangeUserCustomize, block8, 8); }
int CQorvuRPCDocument::DeleteActMatchFlag() { return SendPlainCall(kDeleteActMatchFlag); }
int CQorvuRPCDocument::GetUserCard(int32_t userId) { return SendUserCall(kGetUserCard, userId); }
int CQorvuRPCDocument::RemoveUserCard(const uint8_t* block808) { return SendBlockCall(kRemoveUserCard, block808, 808); }
int CQorvuRPCDocument::GetUserSecretPlan() { return SendPlainCall(kGetUserSecretPlan); }
int CQorvuRPCDocument::GetUserParts() { return SendPlainCall(kGetUserParts); }
int CQorvuRPCDocument::GetUserCardGet() { return SendPlainCall(kGetUserCardGet); }
int CQorvuRPCDocument::GetUserHistory() { return SendPlainCall(kGetUserHistory); }
int CQorvuRPCDocument::MakeUserMatch(const uint8_t* block72) { return SendBlockCall(kMakeUserMatch, block72, 72); }
int CQorvuRPCDocument::ReadyUserMatch() { return SendPlainCall(kReadyUserMatch); }
int CQorvuRPCDocument::StartUserMatch(const uint8_t* block8) { return SendBlockCall(kStartUserMatch, block8, 8); }
int CQorvuRPCDocument::StartUserMatchConfirm() { return SendPlainCall(kStartUserMatchConfirm); }
int CQorvuRPCDocument::EndUserMatch(const uint8_t* block296) { return SendBlockCall(kEndUserMatch, block296, 296); }
int CQorvuRPCDocument::EndUserMatchConfirm() { return SendPlainCall(kEndUserMatchConfirm); }
int CQorvuRPCDocument::CancelUserMatch() { return SendPlainCall(kCancelUserMatch); }
int CQorvuRPCDocument::GetIsExistUserMatch(int32_t userId) { return SendUserCall(kGetIsExistUserMatch, userId); }
int CQorvuRPCDocument::GetMatchMenu() { return SendPlainCall(kGetMatchMenu); }
int CQorvuRPCDocument::StartCpuMatch() { return SendPlainCall(kStartCpuMatch); }
int CQorvuRPCDocument::EndCpuMatch(int32_t userId) { return SendUserCall(kEndCpuMatch, userId); }
int CQorvuRPCDocument::GetUserRanking(const uint8_t* block152) { return SendBlockCall(kGetUserRanking, block152, 152); }
int CQorvuRPCDocument::UploadConnectInfo(const uint8_t* block384) { return SendBlockCall(kUploadConnectInfo, block384, 384); }
int CQorvuRPCDocument::ReportDisconnect(const uint8_t* block8) { return SendBlockCall(kReportDisconnect, block8, 8); }
// clang-format on

int CQorvuRPCDocument::CreateUserData(const uint8_t* block272)
{
    if (block272 == nullptr) {
        return -1;
    }
    RpcParams params;
    params.data = block272;
    params.dataLength = 272;
    std::strncpy(params.userIdText, GetUserId().c_str(), sizeof(params.userIdText) - 1);
    return SendParamCall(kCreateUserData, params);
}

int CQorvuRPCDocument::GetUserDeckforEdit(int32_t pm)
{
    RpcParams params;
    params.pm = pm;
    return SendParamCall(kGetUserDeckforEdit, params);
}

int CQorvuRPCDocument::EditUserDeck(const uint8_t* block48, int32_t flag)
{
    if (block48 == nullptr) {
        return -1;
    }
    RpcParams params;
    params.data = block48;
    params.dataLength = 48;
    params.ev = flag != 0 ? 1 : 0;
    return SendParamCall(kEditUserDeck, params);
}

int CQorvuRPCDocument::GetUserHistoryDetail(uint32_t low, uint32_t high)
{
    RpcParams params;
    params.h = uint64_t(high) << 32 | low;
    return SendParamCall(kGetUserHistoryDetail, params);
}

int CQorvuRPCDocument::MakeUserMatchConfirm(const uint8_t* block72, int32_t cn)
{
    if (block72 == nullptr) {
        return -1;
    }
    RpcParams params;
    params.data = block72;
    params.dataLength = 72;
    params.cn = cn;
    return SendParamCall(kMakeUserMatchConfirm, params);
}

int CQorvuRPCDocument::SpendItem(int32_t item)
{
    RpcParams params;
    params.it = item;
    return SendParamCall(kSpendItem, params);
}

int CQorvuRPCDocument::ComposeUserCard(const uint8_t* block)
{
    if (block == nullptr) {
        return -1;
    }
    // The length comes from the block itself: a wild count must not read past it.
    int32_t materials = int32_t(host::ReadLE32(block + 12));
    if (materials < 0 || materials > kMaxComposeMaterials) {
        LogLine("composeUserCard: material count out of range; not sent\n");
        return -1;
    }
    return SendBlockCall(kComposeUserCard, block, uint32_t(8 * materials + 16));
}

void CQorvuRPCDocument::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    host::PostMessage(m_window, message, wParam, lParam);
}

void CQorvuRPCDocument::PostCode(int code)
{
    Post(code >= 100 && code <= 505 ? kMsgOnlineCallError : kMsgOnlineTransportError, uintptr_t(code), 0);
}

int CQorvuRPCDocument::OnFault(const host::RpcValue& value)
{
    CResponseFaultCodeObject answer;
    answer.Parse(value);
    delete m_resultRecord;
    m_resultRecord = Filled<CNetFaultData>(answer);
    return 1;
}

int CQorvuRPCDocument::OnNegotiationResponse(const host::RpcValue& value)
{
    CResponseNegotiationObject answer;
    answer.Parse(value);
    delete m_resultRecord;
    m_resultRecord = Filled<CNetNegotiationData>(answer);
    return 1;
}

int CQorvuRPCDocument::OnAuthResponse(const host::RpcValue& value)
{
    CResponseAuthObject answer;
    answer.Parse(value);
    delete m_resultRecord;
    m_resultRecord = Filled<CNetAuthData>(answer);
    return 1;
}

int CQorvuRPCDocument::OnLoginResponse(const host::RpcValue& value)
{
    CResponseLoginObject answer;
    answer.Parse(value);
    delete m_resultRecord;
    m_resultRecord = Filled<CNetLoginData>(answer);
    return 1;
}

int CQorvuRPCDocument::OnAppResponse(int phase, int, const host::RpcValue& value)
{
    delete m_resultRecord;
    m_resultRecord = nullptr;
    if (value.type == host::RpcValue::Type::kNone) {
        return 0;
    }
    CResponseQorvuRPCObject answer;
    answer.Parse(value);
    CQorvuNetRecord* record = MakeQorvuNetRecord(GetRecordKindForCallKind(phase));
    if (record == nullptr) {
        return 0;
    }
    if (record->Fill(answer) == 0) {
        delete record;
        return 0;
    }
    m_resultRecord = record;
    return 1;
}

int CQorvuRPCDocument::PostCallResult(int phase, int ok)
{
    CRPCDocumentBase::PostCallResult(phase, ok);
    CNetRecord* record = m_resultRecord;
    m_resultRecord = nullptr;
    Post(kMsgOnlineCallResult, uintptr_t(uint32_t(ok != 0 ? 1 : 0) << 16 | (uint32_t(phase) & 0xFFFF)),
         reinterpret_cast<intptr_t>(record));
    return 0;
}

int CQorvuRPCDocument::OnTransportError(int code)
{
    CRPCDocumentBase::OnTransportError(code);
    PostCode(code);
    return 0;
}

int CQorvuRPCDocument::OnCallStatus(int status)
{
    CRPCDocumentBase::OnCallStatus(status);
    if (status < 200 || status > 206) {
        PostCode(status);
    }
    return 0;
}

int CQorvuRPCDocument::OnCallError(int status)
{
    CRPCDocumentBase::OnCallError(status);
    Post(kMsgOnlineCallError, uintptr_t(status), 0);
    return 0;
}

int CQorvuRPCDocument::OnPresenceStatus(int status)
{
    Post(kMsgOnlinePresence, uintptr_t(status), 0);
    return 0;
}

int CQorvuRPCDocument::OnPresenceRedirect(int status, const std::string& location)
{
    CRPCDocumentBase::OnPresenceRedirect(status, location);
    return OnPresenceStatus(status);
}

int CQorvuRPCDocument::OnPresenceNotice(const std::string& text)
{
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.c_str(), text.size() + 1);
    Post(kMsgOnlineNotice, reinterpret_cast<uintptr_t>(block), 0);
    return 0;
}
