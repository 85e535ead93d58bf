#include "online/service/rpc_document_base.h"

#include <cstdio>
#include <cstdlib>

#include "host/clock.h"
#include "host/thread.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"

namespace {

bool IsHttpSuccess(long status)
{
    return status >= 200 && status <= 206;
}

constexpr uint32_t kCloseStepMs = 10;
constexpr char kPatchLevelSection[] = "PL";

const char* LanguageCode()
{
    return "jp";
}

} // namespace

namespace {

// The document whose host lookup runs; one in the whole process.
CRPCDocumentBase* s_lookupOwner = nullptr;

} // namespace

CRPCDocumentBase::~CRPCDocumentBase()
{
    if (s_lookupOwner == this) {
        s_lookupOwner = nullptr;
    }
    if (m_lookup != nullptr) {
        host::ReleaseHostLookup(m_lookup);
    }
}

void CRPCDocumentBase::ResolveServiceHost()
{
    if (s_lookupOwner != nullptr) {
        return;
    }
    m_lookupName = !m_redirectHost.empty() ? m_redirectHost : GetServiceHost(m_hostIndex);
    m_lookup = host::StartHostLookup(m_lookupName);
    if (m_lookup == nullptr) {
        OnHostResolved(host::kLookupHostNotFound);
        return;
    }
    s_lookupOwner = this;
}

void CRPCDocumentBase::PollHostLookup()
{
    int result = 0;
    std::vector<uint32_t> addresses;
    if (m_lookup == nullptr || !host::PollHostLookup(m_lookup, &result, &addresses)) {
        return;
    }
    host::ReleaseHostLookup(m_lookup);
    m_lookup = nullptr;
    if (result == host::kLookupOk) {
        result = host::kLookupHostNotFound; // unless an address with a non-zero first byte came
        for (uint32_t a : addresses) {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
            if (b[0] != 0) {
                char text[16];
                std::snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
                m_serviceAddress = text;
                result = host::kLookupOk;
                break;
            }
        }
    } else if (result == host::kLookupNoData) {
        m_serviceAddress = m_lookupName;
        result = host::kLookupOk;
    }
    s_lookupOwner = nullptr;
    OnHostResolved(result);
}

int CRPCDocumentBase::NextServiceHost()
{
    if (!m_redirectHost.empty()) {
        m_redirectHost.clear();
        m_redirectPort = 0;
    }
    m_hostIndex += 1;
    if (m_hostIndex >= GetRetryLimit()) {
        m_hostIndex = 0;
        return 0;
    }
    return 1;
}

int CRPCDocumentBase::OnHostResolved(int)
{
    return 0;
}

int CRPCDocumentBase::GetCallKind(int) const
{
    return 5;
}

int CRPCDocumentBase::IsCallKind(int phase, int code) const
{
    return phase == GetCallKind(code) ? 1 : 0;
}

int CRPCDocumentBase::CheckProductInfoEx(GrowArray<ProductInfoEntry>& list, bool all)
{
    SettingsProfile profile = GetSettingsProfile();
    int complete = 1;
    if (!all) {
        int32_t level = profile.GetInt(kPatchLevelSection, GetPatchLevelName(), 0);
        list.Add({GetProductCode(), GetSubCode(), level});
        return level > 0 ? 1 : 0;
    }
    GrowArray<SettingsNumber> numbers;
    profile.ListNumbers(kPatchLevelSection, numbers);
    for (const SettingsNumber& n : numbers) {
        list.Add({GetProductCode(), ParseInteger(n.name.c_str()), n.value});
        if (n.value <= 0) {
            complete = 0;
        }
    }
    return complete;
}

int CRPCDocumentBase::CheckProductInfo()
{
    GrowArray<ProductInfoEntry> list;
    return CheckProductInfoEx(list, true);
}

int CRPCDocumentBase::ReadPatchLevel()
{
    return GetSettingsProfile().GetInt(kPatchLevelSection, GetPatchLevelName(), 0);
}

int CRPCDocumentBase::GetInstalledLevel(int subCode)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%d", subCode);
    return GetSettingsProfile().GetInt(kPatchLevelSection, name, 0);
}

void CRPCDocumentBase::ForgetPendingCall()
{
    m_pendingPhase = 0;
    m_pendingContext = 0;
    m_pendingMethodName.clear();
    m_pendingParameters.clear();
}

void CRPCDocumentBase::ResetAfterTimeout()
{
    m_lastTransportError = host::kRpcErrorNone;
}

void CRPCDocumentBase::ClearCall()
{
    m_phase = kIdle;
    m_callContext = 0;
    m_parameters.clear();
    m_methodName.clear();
}

int CRPCDocumentBase::StartPresence(Flight flight, const char* callName)
{
    if (m_connection.IsBusy()) {
        return 0;
    }
    host::RpcEndpoint endpoint = GetEndpoint();
    endpoint.path = std::string("/") + callName;
    if (flight != Flight::kRegister) {
        endpoint.sessionToken = m_sessionToken;
    }
    host::RpcValue info = host::RpcValue::Struct();
    info.AddMember("sv", host::RpcValue::Text(GetServiceName()));
    info.AddMember("lg", host::RpcValue::Text(LanguageCode()));
    if (!m_connection.Start(endpoint, host::EncodeRpcCall(callName, {info}))) {
        return 0;
    }
    m_flight = flight;
    if (flight != Flight::kUnregister) {
        m_lastCallTick = host::TimeGetTime();
    }
    return 1;
}

int CRPCDocumentBase::RegisterPresence()
{
    m_lastTransportError = 0;
    return StartPresence(Flight::kRegister, "rl-register");
}

int CRPCDocumentBase::SendKeepAlive()
{
    if (!IsRegistered()) {
        return 1;
    }
    return StartPresence(Flight::kKeepAlive, "rl-keepalive");
}

int CRPCDocumentBase::UnregisterPresence()
{
    if (!IsRegistered()) {
        return 1;
    }
    m_replyComplete = false;
    int sent = StartPresence(Flight::kUnregister, "rl-unregister");
    if (sent == 0) {
        m_replyComplete = true;
    }
    return sent;
}

int CRPCDocumentBase::SendRequest()
{
    if (!IsRegistered() || m_methodName.empty()) {
        return 0;
    }
    if (m_lastTransportError != host::kRpcErrorNone) {
        // As the pump: nothing goes out until the error is cleared.
        LogLine("rpc call not sent: a transport error stands\n");
        return 0;
    }
    host::RpcEndpoint endpoint = GetEndpoint();
    endpoint.path = "/rl-rpc";
    endpoint.sessionToken = m_sessionToken;
    if (!m_connection.Start(endpoint, host::EncodeRpcCall(m_methodName, m_parameters))) {
        return 0;
    }
    m_flight = Flight::kRpc;
    m_lastCallTick = host::TimeGetTime();
    return 1;
}

int CRPCDocumentBase::StartStep(int phase, int context, const std::string& name, const CRPCRequestObject& request)
{
    std::vector<host::RpcValue> parameters;
    request.Serialize(parameters);
    if (m_phase == kKeepAlive || m_connection.IsBusy()) {
        m_pendingMethodName = name;
        m_pendingPhase = phase;
        m_pendingContext = context;
        m_pendingParameters = std::move(parameters);
        return 1;
    }
    m_methodName = name;
    m_phase = phase;
    m_callContext = context;
    m_parameters = std::move(parameters);
    if (SendRequest() == 0) {
        ClearCall(); // a refused send is reported, never left running
        return -1;
    }
    return 0;
}

namespace {

bool SessionBusy(int phase, bool pending)
{
    return (phase != CRPCDocumentBase::kIdle && phase != CRPCDocumentBase::kKeepAlive) || pending;
}

} // namespace

int CRPCDocumentBase::Negotiate()
{
    if (SessionBusy(m_phase, HasPendingCall())) {
        return -2;
    }
    GrowArray<ProductInfoEntry> entries;
    if (CheckProductInfoEx(entries, true) == 0) {
        return -3;
    }
    CRequestNegotiationObject request;
    for (const ProductInfoEntry& e : entries) {
        request.AddEntry(e.productCode, e.subCode, e.patchLevel);
    }
    return StartStep(kNegotiation, 0, std::string(GetServiceName()) + ".negotiation", request);
}

int CRPCDocumentBase::Authenticate(const char* user, const char* password)
{
    if (SessionBusy(m_phase, HasPendingCall())) {
        return -2;
    }
    GrowArray<ProductInfoEntry> entries;
    if (CheckProductInfoEx(entries, false) == 0) {
        return -3;
    }
    CRequestAuthObject request;
    request.SetUser(user, password);
    for (const ProductInfoEntry& e : entries) {
        request.AddEntry(e.productCode, e.subCode, e.patchLevel);
    }
    m_userId = user != nullptr ? user : "";
    return StartStep(kAuthentication, 0, std::string(GetServiceName()) + ".authentication", request);
}

int CRPCDocumentBase::Login(const char* account, const std::vector<int32_t>& numbers)
{
    if (SessionBusy(m_phase, HasPendingCall())) {
        return -2;
    }
    CRequestLoginObject request;
    request.SetAccount(account, numbers);
    return StartStep(kLogin, 0, std::string(GetServiceName()) + ".login", request);
}

int CRPCDocumentBase::CallMethod(int code, const CRPCRequestObject& request)
{
    if (SessionBusy(m_phase, HasPendingCall())) {
        return -2;
    }
    const char* name = GetMethodName(code);
    if (name == nullptr) {
        LogLine("rpc call of an unknown method refused\n");
        return -1;
    }
    return StartStep(GetCallKind(code), code, name, request);
}

void CRPCDocumentBase::PollLibrary()
{
    PollHostLookup();
    host::RpcCallResult result;
    if (m_connection.Poll(&result)) {
        Flight flight = m_flight;
        m_flight = Flight::kNone;
        if (flight == Flight::kRpc) {
            Deliver(result);
        } else {
            DeliverPresence(flight, result);
        }
    }
}

void CRPCDocumentBase::Pump()
{
    PollLibrary();
    if (m_phase != kIdle) {
        return;
    }
    if (m_lastTransportError != host::kRpcErrorNone) {
        // Nothing more goes out until the error is cleared (a new registration, or the reset after
        // a time-out). A call queued before it came would wait for an answer that never comes: it
        // ends with the same error instead.
        if (HasPendingCall()) {
            LogLine("rpc pending call dropped after a transport error\n");
            ForgetPendingCall();
            OnTransportError(m_lastTransportError);
        }
        return;
    }
    if (HasPendingCall() && !m_connection.IsBusy()) {
        m_methodName = m_pendingMethodName;
        m_phase = m_pendingPhase;
        m_callContext = m_pendingContext;
        m_parameters = m_pendingParameters;
        if (SendRequest() != 0) {
            ForgetPendingCall();
        } else {
            ClearCall(); // stays pending for a later pump
        }
        return;
    }
    uint32_t now = host::TimeGetTime();
    if (IsRegistered() && now - m_lastCallTick >= kKeepAliveIntervalMs && now - m_keepAliveTick >= kKeepAliveRetryMs) {
        if (m_connection.IsBusy()) {
            m_keepAliveTick = now; // put off: tried again 30 s from now, not every frame
            return;
        }
        m_phase = SendKeepAlive() != 0 ? kKeepAlive : kIdle;
        m_callContext = 0;
    }
}

void CRPCDocumentBase::Deliver(host::RpcCallResult& result)
{
    if (result.transportError != host::kRpcErrorNone) {
        m_lastTransportError = result.transportError;
        OnTransportError(result.transportError);
        return;
    }
    if (!IsHttpSuccess(result.httpStatus)) {
        OnCallStatus(int(result.httpStatus));
        return;
    }
    if (result.parse == host::RpcParse::kMalformed) {
        LogLine("rpc answer malformed; call failed\n");
        OnCallError(host::kRpcErrorInvalidResponse);
        return;
    }
    OnResponse(result.value, result.httpStatus, result.parse == host::RpcParse::kAnswer ? 1 : 0);
}

void CRPCDocumentBase::DeliverPresence(Flight flight, host::RpcCallResult& result)
{
    if (flight == Flight::kKeepAlive && m_phase == kKeepAlive) {
        m_phase = kIdle;
    }
    if (flight == Flight::kUnregister) {
        m_sessionToken.clear(); // the service forgets it too, or it times out there
        m_replyComplete = true;
    }
    if (result.transportError != host::kRpcErrorNone) {
        m_lastTransportError = result.transportError;
        if (flight == Flight::kKeepAlive) {
            m_keepAliveTick = host::TimeGetTime();
        }
        if (flight == Flight::kRegister) {
            OnTransportError(result.transportError);
        }
        return;
    }
    if (!IsHttpSuccess(result.httpStatus) || result.parse != host::RpcParse::kAnswer) {
        if (flight == Flight::kKeepAlive) {
            m_keepAliveTick = host::TimeGetTime();
        }
        if (flight == Flight::kRegister) {
            OnPresenceStatus(IsHttpSuccess(result.httpStatus) ? 500 : int(result.httpStatus));
        }
        return;
    }
    const host::RpcValue* st = result.value.Member("st");
    const host::RpcValue* tx = result.value.Member("tx");
    int status = st != nullptr && st->type == host::RpcValue::Type::kInt ? st->number : 500;
    std::string text = tx != nullptr && tx->type == host::RpcValue::Type::kString ? tx->text : std::string();
    if (flight != Flight::kRegister) {
        return;
    }
    if (status == 200) {
        const host::RpcValue* sid = result.value.Member("sid");
        if (sid == nullptr || sid->type != host::RpcValue::Type::kString || sid->text.empty()) {
            status = 500; // registered without a session cannot call
        } else {
            m_sessionToken = sid->text;
        }
    }
    if (status == 302) {
        OnPresenceRedirect(status, text);
    } else if (status == 303) {
        OnPresenceNotice(text);
    } else {
        OnPresenceStatus(status);
    }
}

int CRPCDocumentBase::OnResponse(const host::RpcValue& value, long, int ok)
{
    if (m_phase == kIdle) {
        return 1;
    }
    if (ok == 0) {
        OnFault(value);
    } else if (IsCallKind(m_phase, m_callContext) != 0) {
        OnAppResponse(m_phase, m_callContext, value);
    } else if (m_phase == kNegotiation) {
        OnNegotiationResponse(value);
    } else if (m_phase == kAuthentication) {
        OnAuthResponse(value);
    } else if (m_phase == kLogin) {
        OnLoginResponse(value);
    } else {
        return 1;
    }
    int phase = m_phase;
    ClearCall();
    return PostCallResult(phase, ok);
}

int CRPCDocumentBase::OnFault(const host::RpcValue&)
{
    return 1;
}

int CRPCDocumentBase::OnNegotiationResponse(const host::RpcValue&)
{
    return 1;
}

int CRPCDocumentBase::OnAuthResponse(const host::RpcValue&)
{
    return 1;
}

int CRPCDocumentBase::OnLoginResponse(const host::RpcValue&)
{
    return 1;
}

int CRPCDocumentBase::OnAppResponse(int, int, const host::RpcValue&)
{
    return 1;
}

int CRPCDocumentBase::PostCallResult(int, int)
{
    ClearCall();
    return 0;
}

int CRPCDocumentBase::OnTransportError(int)
{
    ClearCall();
    return 0;
}

int CRPCDocumentBase::OnCallStatus(int status)
{
    m_phase = kIdle;
    m_callContext = 0;
    if (!IsHttpSuccess(status)) {
        m_keepAliveTick = host::TimeGetTime();
        m_parameters.clear();
    }
    return 0;
}

int CRPCDocumentBase::OnCallError(int)
{
    ClearCall();
    return 0;
}

int CRPCDocumentBase::OnPresenceStatus(int)
{
    return 0;
}

int CRPCDocumentBase::OnPresenceRedirect(int, const std::string& location)
{
    // "https://host:port/..." or "http://..." : drop the scheme's 7 characters as the service does.
    std::string rest = location.size() > 7 ? location.substr(7) : std::string();
    if (!rest.empty() && rest[0] == '/') {
        rest.erase(0, 1); // the extra character of "https://"
    }
    rest = rest.substr(0, rest.find('/'));
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos && colon >= 1) {
        long port = std::strtol(rest.c_str() + colon + 1, nullptr, 10);
        m_redirectPort = port > 0 && port <= 65535 ? uint16_t(port) : 80;
        m_redirectHost = rest.substr(0, colon);
    } else {
        m_redirectPort = 80;
        m_redirectHost = rest;
    }
    return 0;
}

int CRPCDocumentBase::OnPresenceNotice(const std::string&)
{
    return 0;
}

void CRPCDocumentBase::CloseSession()
{
    ForgetPendingCall();
    // Only the answers are taken while closing: a pump could start a keep-alive that falls due
    // now, and the connection it holds would refuse the unregistration.
    auto waitWhile = [this](auto busy) {
        for (uint32_t waited = 0; busy() && waited < kCloseWaitMs; waited += kCloseStepMs) {
            PollLibrary();
            host::Sleep(kCloseStepMs); // real time: the call runs on the wire, not on the game clock
        }
    };
    if (m_phase != kIdle) {
        waitWhile([this] { return m_connection.IsBusy(); });
        PollLibrary();
    }
    waitWhile([this] { return m_connection.IsBusy(); });
    PollLibrary();
    if (UnregisterPresence() == 0) {
        return;
    }
    waitWhile([this] { return !m_replyComplete || m_connection.IsBusy(); });
    ClearCall();
}
