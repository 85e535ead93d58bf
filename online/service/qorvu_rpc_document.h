#pragma once

#include <cstdint>

#include "host/events.h"
#include "online/service/proxy_settings.h"
#include "online/service/rpc_document_base.h"

struct RpcParams;
class CNetRecord;
class CPatchScriptRequest;

// Messages posted to the main window by the game's RPC document.
constexpr uint32_t kMsgOnlineHostResolved = 0xB001;   // wParam: 0 or the lookup error
constexpr uint32_t kMsgOnlinePresence = 0xB002;       // wParam: the presence status
constexpr uint32_t kMsgOnlineNotice = 0xB003;         // wParam: a new[] char block the receiver deletes
constexpr uint32_t kMsgOnlineCallResult = 0xB004;     // wParam: answered << 16 | kind; lParam: CNetRecord*
constexpr uint32_t kMsgOnlineCallError = 0xB005;      // wParam: a status of 100 to 505
constexpr uint32_t kMsgOnlineTransportError = 0xB006; // wParam: any other code
constexpr uint32_t kMsgOnlinePatchStatus = 0xB007;

constexpr int32_t kProductCodeA = 1028000;
constexpr int32_t kProductCodeB = 1028001;

// The settings of the service in section "Configs": its host for each product, the port
// ("HTTPServer") and the certificate it is checked against.
constexpr char kServiceHostName[] = "ServiceHost";
constexpr char kServiceHost2Name[] = "ServiceHost2";
constexpr char kServicePortName[] = "HTTPServer";
constexpr char kServiceCertificateName[] = "ServiceCertificate";
// The public key update programs must be signed with (patch_script.h).
constexpr char kReleaseKeyName[] = "ReleaseKey";
constexpr char kServiceTimeoutName[] = "ServiceTimeoutMs"; // the receive time-out, default 30000
constexpr char kDefaultServiceHost[] = "localhost";

// The game's document: the method table's operations and the posts of every result.
class CQorvuRPCDocument : public CRPCDocumentBase {
public:
    CQorvuRPCDocument() = default;
    ~CQorvuRPCDocument() override;

    void AttachWindow(host::WindowHandle window);
    void SelectProduct(int selector);
    void CloseSession() override;
    void EnsureProductInfo();
    // A time-out left by the last session is cleared before a new one starts; other errors stay.
    void RecoverFromTimeout();
    CRPCProxySettings& GetSettings() { return m_proxySettings; }
    void Pump() override;

    // The update script runs on a thread of its own and reports as kMsgOnlinePatchStatus.
    int StartUpdateScript(const char* script);
    void ReleaseUpdateScript();
    void CancelPatchScript();

    // 0 sent now, 1 queued, -1 not sent, -2 busy.
    int SendPlainCall(int code);
    int SendParamCall(int code, const RpcParams& params);

    int GetInitData();
    int GetUserDataStatus();
    int CreateUserData(const uint8_t* block272);
    int GetUserData();
    int GetUserData2(int32_t userId);
    int GetUserDetailData(int32_t userId);
    int ChangeUserCustomize(const uint8_t* block8);
    int DeleteActMatchFlag();
    int GetUserCard(int32_t userId);
    int RemoveUserCard(const uint8_t* block808);
    int GetUserSecretPlan();
    int GetUserParts();
    int GetUserCardGet();
    int GetUserDeckforEdit(int32_t pm);
    int EditUserDeck(const uint8_t* block48, int32_t flag);
    int GetUserHistory();
    int GetUserHistoryDetail(uint32_t low, uint32_t high);
    int MakeUserMatch(const uint8_t* block72);
    int MakeUserMatchConfirm(const uint8_t* block72, int32_t cn);
    int ReadyUserMatch();
    int StartUserMatch(const uint8_t* block8);
    int StartUserMatchConfirm();
    int EndUserMatch(const uint8_t* block296);
    int EndUserMatchConfirm();
    int CancelUserMatch();
    int GetIsExistUserMatch(int32_t userId);
    int GetMatchMenu();
    int StartCpuMatch();
    int EndCpuMatch(int32_t userId);
    int GetUserRanking(const uint8_t* block152);
    int SpendItem(int32_t item);
    // The block's fourth word is its material count; its length is 8 x count + 16.
    int ComposeUserCard(const uint8_t* block);
    int UploadConnectInfo(const uint8_t* block384);
    int ReportDisconnect(const uint8_t* block8);

    // The compose block's material count is refused past this.
    static constexpr int32_t kMaxComposeMaterials = 64;

protected:
    const char* GetServiceName() const override { return "qorvu"; }
    const char* GetMethodName(int code) const override;
    int GetCallKind(int code) const override;
    int IsCallKind(int phase, int code) const override;
    int GetProductCode() const override { return kProductCodeA; }
    int CheckProductInfoEx(GrowArray<ProductInfoEntry>& list, bool all) override;
    SettingsProfile GetSettingsProfile() const override;
    host::RpcEndpoint GetEndpoint() override;

    int OnFault(const host::RpcValue& value) override;
    int OnNegotiationResponse(const host::RpcValue& value) override;
    int OnAuthResponse(const host::RpcValue& value) override;
    int OnLoginResponse(const host::RpcValue& value) override;
    int OnAppResponse(int phase, int code, const host::RpcValue& value) override;
    int PostCallResult(int phase, int ok) override;
    int OnTransportError(int code) override;
    int OnCallStatus(int status) override;
    int OnCallError(int status) override;
    int OnPresenceStatus(int status) override;
    int OnPresenceRedirect(int status, const std::string& location) override;
    int OnPresenceNotice(const std::string& text) override;
    int OnHostResolved(int result) override;
    std::string GetServiceHost(int index) override;
    int GetRetryLimit() const override { return 1; }

private:
    int SendBlockCall(int code, const uint8_t* block, uint32_t length);
    int SendUserCall(int code, int32_t userId);
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PostCode(int code);

    host::WindowHandle m_window = nullptr;
    CRPCProxySettings m_proxySettings;
    CNetRecord* m_resultRecord = nullptr;
    CPatchScriptRequest* m_patchRequest = nullptr;
    int m_productSelector = -1;
};
