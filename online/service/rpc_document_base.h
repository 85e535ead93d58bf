#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_lookup.h"
#include "host/xmlrpc_client.h"
#include "online/service/grow_array.h"
#include "online/service/rpc_request.h"
#include "online/service/settings_profile.h"

// The session with the web service: the presence calls ("rl-register", "rl-rpc",
// "rl-keepalive", "rl-unregister"), the log-in phases, game calls, one pending call and the
// keep-alive. One call is on the wire at a time; its answer is taken in Pump, on the thread that
// runs the frame step, so no field changes under a caller.
//
// Start operations answer 1 queued, 0 sent, -1 not sent, -2 busy, -3 product information incomplete.
class CRPCDocumentBase {
public:
    enum Phase { kIdle = 0, kNegotiation = 1, kAuthentication = 2, kLogin = 3, kKeepAlive = 4 };

    CRPCDocumentBase() = default;
    virtual ~CRPCDocumentBase();
    CRPCDocumentBase(const CRPCDocumentBase&) = delete;
    CRPCDocumentBase& operator=(const CRPCDocumentBase&) = delete;

    int RegisterPresence();
    int UnregisterPresence();
    int SendKeepAlive();
    int Negotiate();
    int Authenticate(const char* user, const char* password);
    int Login(const char* account, const std::vector<int32_t>& numbers);
    // Game calls of the derived document.
    int CallMethod(int code, const CRPCRequestObject& request);

    // Once per frame: delivers a finished call, sends the pending one, keeps the session alive.
    virtual void Pump();

    // The service host lookup: one at a time in the whole process; its end comes to OnHostResolved.
    void ResolveServiceHost();
    // Forgets a redirect and moves on: 1 while hosts remain, 0 after wrapping to the first.
    int NextServiceHost();
    const std::string& GetServiceAddress() const { return m_serviceAddress; }
    int GetHostIndex() const { return m_hostIndex; }
    const std::string& GetRedirectHost() const { return m_redirectHost; }
    uint16_t GetRedirectPort() const { return m_redirectPort; }
    virtual void CloseSession();

    int GetPhase() const { return m_phase; }
    int GetCallContext() const { return m_callContext; }
    bool IsRegistered() const { return !m_sessionToken.empty(); }
    bool HasPendingCall() const { return m_pendingPhase != 0; }
    bool IsLibraryBusy() const { return m_connection.IsBusy(); }
    // When a keep-alive was last put off or a call last ended outside 200 to 206.
    uint32_t GetKeepAliveTick() const { return m_keepAliveTick; }
    const std::string& GetUserId() const { return m_userId; }
    int GetLastTransportError() const { return m_lastTransportError; }
    // Forgets the last transport error, so that queued calls and keep-alives go out again.
    void ResetAfterTimeout();
    // 1 when every patch level of the product is set.
    int CheckProductInfo();
    // The installed patch level of the product; 0 when absent.
    virtual int ReadPatchLevel();

    static constexpr uint32_t kKeepAliveIntervalMs = 600000;
    static constexpr uint32_t kKeepAliveRetryMs = 30000;
    static constexpr uint32_t kCloseWaitMs = 30000;

protected:
    virtual const char* GetServiceName() const = 0;
    virtual const char* GetMethodName(int code) const = 0;
    virtual int GetCallKind(int code) const;
    virtual int IsCallKind(int phase, int code) const;
    virtual int GetProductCode() const = 0;
    virtual int GetSubCode() const { return 0; }
    // Appends the installed product information; 0 when a patch level is missing. With all, one
    // entry per number of the patch-level section, the sub code being the value's name.
    virtual int CheckProductInfoEx(GrowArray<ProductInfoEntry>& list, bool all);
    virtual int GetInstalledLevel(int subCode);
    // The name of the product's own patch level in that section.
    virtual const char* GetPatchLevelName() const { return "0"; }
    // The per-user settings of the product; the base has none (every value reads as its default).
    virtual SettingsProfile GetSettingsProfile() const { return SettingsProfile(); }
    // Where and how presence calls go (host, port, certificate, proxy).
    virtual host::RpcEndpoint GetEndpoint() = 0;

    virtual int OnResponse(const host::RpcValue& value, long status, int ok);
    virtual int OnFault(const host::RpcValue& value);
    virtual int OnNegotiationResponse(const host::RpcValue& value);
    virtual int OnAuthResponse(const host::RpcValue& value);
    virtual int OnLoginResponse(const host::RpcValue& value);
    virtual int OnAppResponse(int phase, int code, const host::RpcValue& value);
    virtual int PostCallResult(int phase, int ok);
    virtual int OnTransportError(int code);
    virtual int OnCallStatus(int status);
    virtual int OnCallError(int status);
    virtual int OnPresenceStatus(int status);
    virtual int OnPresenceRedirect(int status, const std::string& location);
    virtual int OnPresenceNotice(const std::string& text);
    virtual int OnHostResolved(int result);
    virtual std::string GetServiceHost(int index) = 0;
    virtual int GetRetryLimit() const = 0;

    // Answers 1 when the library took the call.
    virtual int SendRequest();
    void ClearCall();
    void ForgetPendingCall();

    std::string m_redirectHost;
    uint16_t m_redirectPort = 0;
    std::string m_serviceAddress;
    int m_hostIndex = 0;

private:
    enum class Flight { kNone, kRegister, kRpc, kKeepAlive, kUnregister };
    int StartStep(int phase, int context, const std::string& name, const CRPCRequestObject& request);
    int StartPresence(Flight flight, const char* callName);
    void Deliver(host::RpcCallResult& result);
    void DeliverPresence(Flight flight, host::RpcCallResult& result);

    void PollHostLookup();
    void PollLibrary();

    host::HostLookup* m_lookup = nullptr;
    std::string m_lookupName;
    host::RpcConnection m_connection;
    Flight m_flight = Flight::kNone;
    std::string m_sessionToken;
    int m_phase = kIdle;
    int m_callContext = 0;
    std::string m_methodName;
    std::vector<host::RpcValue> m_parameters;
    std::string m_userId;
    std::string m_pendingMethodName;
    std::vector<host::RpcValue> m_pendingParameters;
    int m_pendingPhase = 0;
    int m_pendingContext = 0;
    uint32_t m_lastCallTick = 0;
    uint32_t m_keepAliveTick = 0;
    int m_lastTransportError = 0;
    bool m_replyComplete = true;
};
