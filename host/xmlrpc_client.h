#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// XML-RPC for the online service: values, documents (tinyxml2) and calls over HTTPS (libcurl) on a
// worker thread. Texts are Shift-JIS on our side and UTF-8 on the wire; the conversion is here.
namespace host {

struct RpcValue {
    enum class Type { kNone, kInt, kBool, kString, kBinary, kStruct, kArray };
    Type type = Type::kNone;
    int32_t number = 0;
    std::string text; // Shift-JIS
    std::vector<uint8_t> bytes;
    std::vector<std::pair<std::string, RpcValue>> members;
    std::vector<RpcValue> items;

    static RpcValue Int(int32_t v);
    static RpcValue Text(std::string v);
    static RpcValue Binary(const uint8_t* data, size_t size);
    static RpcValue Struct();
    static RpcValue Array();
    // The first member of that name, null when absent or when this is not a struct.
    const RpcValue* Member(const char* name) const;
    void AddMember(const char* name, RpcValue v);
};

// Documents larger than this are refused on both sides.
constexpr size_t kMaxRpcDocumentBytes = 4u << 20;
// Nested values deeper than this are refused: crafted documents must not exhaust the stack.
constexpr int kMaxRpcValueDepth = 32;

// A <methodCall>; an empty value (kNone) is sent as an empty <value/>.
std::string EncodeRpcCall(const std::string& method, const std::vector<RpcValue>& params);
// A <methodResponse> with one value, or a fault with faultCode and faultString.
std::string EncodeRpcResponse(const RpcValue& value);
std::string EncodeRpcFault(int32_t code, const std::string& text);

enum class RpcParse { kAnswer, kFault, kMalformed };
// kFault fills out with the fault struct; kMalformed leaves out empty and says why in *why.
RpcParse ParseRpcResponse(const std::string& xml, RpcValue* out, std::string* why = nullptr);
// Our reading of a request document (used by tests against other encoders).
bool ParseRpcCall(const std::string& xml, std::string* method, std::vector<RpcValue>* params);

// Transport errors, in the numbering the online client shows.
constexpr int kRpcErrorNone = 0;
constexpr int kRpcErrorTimeout = 12002;
constexpr int kRpcErrorBadUrl = 12005;
constexpr int kRpcErrorCannotConnect = 12029;
constexpr int kRpcErrorConnectionAborted = 12030;
constexpr int kRpcErrorSecureFailure = 12175;
constexpr int kRpcErrorInvalidResponse = 12152;

// Proxy modes as stored in the settings: 0 the system's own, 1 direct, 3 the named proxy.
struct RpcEndpoint {
    std::string host;
    uint16_t port = 443;
    std::string path = "/";
    std::string caFile; // the certificate the service is checked against; empty: the system's
    int proxyMode = 0;
    std::string proxyServer; // "host:port"
    std::string proxyUser;
    std::string proxyPassword;
    std::string sessionToken; // the presence session, sent as a header once registered
    uint32_t connectTimeoutMs = 5000;
    uint32_t receiveTimeoutMs = 30000;
};

struct RpcCallResult {
    int transportError = kRpcErrorNone;
    long httpStatus = 0;
    RpcParse parse = RpcParse::kMalformed;
    RpcValue value;
};

// One call at a time on its own worker thread. Start refuses while a call is in flight, so a
// re-entrant caller can never overwrite it; Poll takes the finished result on the caller's thread.
class RpcConnection {
public:
    RpcConnection();
    ~RpcConnection(); // waits for a call in flight
    RpcConnection(const RpcConnection&) = delete;
    RpcConnection& operator=(const RpcConnection&) = delete;

    // false when busy or when the endpoint cannot be used; nothing is sent then.
    bool Start(const RpcEndpoint& endpoint, std::string body);
    bool IsBusy() const;
    // true once, when a started call has finished; the result is moved out.
    bool Poll(RpcCallResult* out);
    // Blocks until the call in flight ends (tests, shutdown).
    void Wait();

    struct State; // shared with the worker, which may outlive a call's caller

private:
    std::shared_ptr<State> m_state;
};

} // namespace host
