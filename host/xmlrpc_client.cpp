/*
 * Builds, prints and reads XML-RPC documents, and carries one request at a time to an HTTPS server
 * on a worker thread. On the way out PrintValue walks an RpcValue tree into a tinyxml2 printer. On
 * the way in ReadValue rebuilds such a tree from parsed elements, and both recurse through structs
 * and arrays. Start hands a finished body to RunCall, which posts it with libcurl, parses the
 * answer and publishes the result in the shared State. The caller then collects it with Poll, and
 * only that makes the connection free for the next Start. The mutex in State guards all that the
 * two threads share.
 */
#include "host/xmlrpc_client.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <tinyxml2.h>

#include "host/encoding.h"

namespace host {

RpcValue RpcValue::Int(int32_t v)
{
    RpcValue r;
    r.type = Type::kInt;
    r.number = v;
    return r;
}

RpcValue RpcValue::Text(std::string v)
{
    RpcValue r;
    r.type = Type::kString;
    r.text = std::move(v);
    return r;
}

RpcValue RpcValue::Binary(const uint8_t* data, size_t size)
{
    RpcValue r;
    r.type = Type::kBinary;
    // With size 0 the data pointer is not touched, so a null pointer is fine for an empty value.
    if (size != 0) {
        r.bytes.assign(data, data + size);
    }
    return r;
}

RpcValue RpcValue::Struct()
{
    RpcValue r;
    r.type = Type::kStruct;
    return r;
}

RpcValue RpcValue::Array()
{
    RpcValue r;
    r.type = Type::kArray;
    return r;
}

// A linear search in document order, so when a name occurs twice the later entry is reachable only
// through members itself.
const RpcValue* RpcValue::Member(const char* name) const
{
    if (type != Type::kStruct) {
        return nullptr;
    }
    for (const auto& m : members) {
        if (m.first == name) {
            return &m.second;
        }
    }
    return nullptr;
}

// Neither the type nor an existing name is checked. On a value that is not a struct the entry is
// stored, but Member does not find it and PrintValue does not write it.
void RpcValue::AddMember(const char* name, RpcValue v)
{
    members.emplace_back(name, std::move(v));
}

namespace {

std::string Base64Encode(const std::vector<uint8_t>& bytes)
{
    // Four characters for every started group of three bytes, plus one for the terminator
    // EVP_EncodeBlock writes. For 5 bytes that is 4 * (7 / 3) + 1 = 9; the call returns 8, and the
    // resize drops the terminator.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// Accepts base64 broken into lines, since white space is taken out first. Text with nothing else
// in it decodes to zero bytes and counts as success; on failure out is left empty.
bool Base64Decode(const char* text, std::vector<uint8_t>* out)
{
    std::string clean;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            clean += *p;
        }
    }
    out->clear();
    if (clean.empty()) {
        return true;
    }
    // Whole groups of four only. Together with the empty check above this guarantees at least four
    // characters, which the look at the last two below relies on.
    if (clean.size() % 4 != 0) {
        return false;
    }
    // EVP_DecodeBlock counts padding as decoded zero bytes and returns a multiple of three, so the
    // padding has to be cut off by hand. "QUI=" decodes to n = 3 with pad = 1, which leaves the
    // two bytes "AB".
    size_t pad = 0;
    if (clean.back() == '=') {
        pad = clean[clean.size() - 2] == '=' ? 2 : 1;
    }
    out->resize(clean.size() / 4 * 3);
    int n = EVP_DecodeBlock(out->data(), reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0 || size_t(n) < pad) {
        out->clear();
        return false;
    }
    out->resize(size_t(n) - pad);
    return true;
}

// tinyxml2 writes a CR and the other control bytes raw; a standard reader turns a raw CR (and CRLF)
// into LF and refuses the rest. So text goes out through our own escaping.
class RpcPrinter : public tinyxml2::XMLPrinter {
public:
    // No file, so the output gathers in memory for Finish to fetch with CStr. Compact mode adds no
    // line breaks or indentation between elements.
    RpcPrinter() : tinyxml2::XMLPrinter(nullptr, true) {}

    // Shift-JIS text as UTF-8 character data. A CR is written as a reference so it arrives as a CR.
    // XML 1.0 has no form at all for the other control bytes below 0x20, not even a reference: each
    // becomes '?', as an unconvertible character does, so the text keeps its length and shows where
    // something was (dropping it would silently join the words around it).
    void PushSjisText(const std::string& sjis)
    {
        const std::string utf8 = detail::SjisToUtf8(sjis);
        std::string escaped;
        escaped.reserve(utf8.size());
        for (char ch : utf8) {
            // Taken as unsigned so that the bytes of multi-byte UTF-8 characters, 0x80 and up,
            // fall through to the last branch and are copied. As a signed char they would be
            // negative and pass for control bytes.
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '&') {
                escaped += "&amp;";
            } else if (c == '<') {
                escaped += "&lt;";
            } else if (c == '>') {
                escaped += "&gt;";
            } else if (c == '\r') {
                escaped += "&#13;";
            } else if (c < 0x20 && c != '\t' && c != '\n') {
                escaped += '?';
            } else {
                escaped += ch;
            }
        }
        PushText(""); // closes the start tag and marks the element as one holding text
        // Write puts the bytes out as they are. Sent through PushText, the references made above
        // would be escaped again, "&amp;" becoming "&amp;amp;".
        Write(escaped.data(), escaped.size());
    }
};

// Writes one value element and recurses for struct members and array items. Each OpenElement needs
// its CloseElement on the same path, because the printer closes whichever element is innermost;
// the last CloseElement here ends the value for every type.
void PrintValue(RpcPrinter& p, const RpcValue& v)
{
    p.OpenElement("value");
    switch (v.type) {
    case RpcValue::Type::kNone:
        break;
    case RpcValue::Type::kInt:
        p.OpenElement("int");
        p.PushText(v.number);
        p.CloseElement();
        break;
    case RpcValue::Type::kBool:
        p.OpenElement("boolean");
        // Any nonzero number goes out as 1, since ReadValue refuses a boolean other than 0 or 1.
        p.PushText(v.number != 0 ? 1 : 0);
        p.CloseElement();
        break;
    case RpcValue::Type::kString:
        p.OpenElement("string");
        p.PushSjisText(v.text);
        p.CloseElement();
        break;
    case RpcValue::Type::kBinary:
        p.OpenElement("base64");
        // The base64 alphabet has no markup characters and no zero byte, so the plain PushText is
        // enough here.
        p.PushText(Base64Encode(v.bytes).c_str());
        p.CloseElement();
        break;
    case RpcValue::Type::kStruct:
        p.OpenElement("struct");
        for (const auto& m : v.members) {
            p.OpenElement("member");
            p.OpenElement("name");
            p.PushSjisText(m.first);
            p.CloseElement();
            PrintValue(p, m.second);
            p.CloseElement();
        }
        p.CloseElement();
        break;
    case RpcValue::Type::kArray:
        p.OpenElement("array");
        p.OpenElement("data");
        for (const RpcValue& item : v.items) {
            PrintValue(p, item);
        }
        p.CloseElement();
        p.CloseElement();
        break;
    }
    p.CloseElement();
}

// One character without a Shift-JIS form (an emoji in a notice) must not cost the whole answer.
std::string ReadText(const tinyxml2::XMLElement* e)
{
    const char* t = e->GetText();
    return detail::Utf8ToSjisLenient(t != nullptr ? t : "");
}

// Fills out from a value element and recurses with depth + 1 for nested values. Members and items
// are appended, so out must arrive fresh. On failure it may be left partly filled, which is why
// the callers read into a local and pass it on only after success. Depth starts at 0 and the test
// is "greater than", so depths 0 to 32 are accepted and 33 is refused.
bool ReadValue(const tinyxml2::XMLElement* valueElement, RpcValue* out, int depth, std::string* why)
{
    if (depth > kMaxRpcValueDepth) {
        *why = "values nested too deep";
        return false;
    }
    const tinyxml2::XMLElement* e = valueElement->FirstChildElement();
    // An empty value element also lands here, so a kNone written by PrintValue reads back as a
    // string; only an explicit nil gives kNone.
    if (e == nullptr) { // a bare <value>text</value> is a string
        out->type = RpcValue::Type::kString;
        out->text = ReadText(valueElement);
        return true;
    }
    const char* kind = e->Name();
    if (std::strcmp(kind, "int") == 0 || std::strcmp(kind, "i4") == 0 || std::strcmp(kind, "boolean") == 0) {
        // Of the three names let in by the test above only "boolean" starts with 'b'.
        out->type = kind[0] == 'b' ? RpcValue::Type::kBool : RpcValue::Type::kInt;
        const char* t = e->GetText();
        if (t == nullptr) {
            *why = "empty integer";
            return false;
        }
        char* end = nullptr;
        // Parsed wider than the 32-bit target so that the range check can see an overflow:
        // "4294967296" is refused instead of wrapping to 0. Still larger numbers saturate in
        // strtoll and fail the same check.
        long long n = std::strtoll(t, &end, 10);
        // strtoll skips leading white space itself; trailing white space is skipped here, so
        // anything left at end, as the x in "12x", makes the value bad.
        while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') {
            ++end;
        }
        if (end == t || *end != '\0' || n < INT32_MIN || n > INT32_MAX ||
            (out->type == RpcValue::Type::kBool && n != 0 && n != 1)) {
            *why = std::string("bad ") + kind + " value";
            return false;
        }
        out->number = int32_t(n);
        return true;
    }
    if (std::strcmp(kind, "string") == 0) {
        out->type = RpcValue::Type::kString;
        out->text = ReadText(e);
        return true;
    }
    if (std::strcmp(kind, "base64") == 0) {
        out->type = RpcValue::Type::kBinary;
        if (!Base64Decode(e->GetText() != nullptr ? e->GetText() : "", &out->bytes)) {
            *why = "bad base64";
            return false;
        }
        return true;
    }
    if (std::strcmp(kind, "nil") == 0) {
        out->type = RpcValue::Type::kNone;
        return true;
    }
    if (std::strcmp(kind, "struct") == 0) {
        out->type = RpcValue::Type::kStruct;
        // Child elements with other names are passed over, and repeated member names are all kept,
        // in document order.
        for (const tinyxml2::XMLElement* m = e->FirstChildElement("member"); m != nullptr;
             m = m->NextSiblingElement("member")) {
            const tinyxml2::XMLElement* name = m->FirstChildElement("name");
            const tinyxml2::XMLElement* value = m->FirstChildElement("value");
            if (name == nullptr || value == nullptr) {
                *why = "struct member without name or value";
                return false;
            }
            RpcValue v;
            if (!ReadValue(value, &v, depth + 1, why)) {
                return false;
            }
            out->AddMember(ReadText(name).c_str(), std::move(v));
        }
        return true;
    }
    if (std::strcmp(kind, "array") == 0) {
        out->type = RpcValue::Type::kArray;
        const tinyxml2::XMLElement* data = e->FirstChildElement("data");
        if (data == nullptr) {
            *why = "array without data";
            return false;
        }
        // An empty data element gives an array without items. The first bad item fails the whole
        // array.
        for (const tinyxml2::XMLElement* v = data->FirstChildElement("value"); v != nullptr;
             v = v->NextSiblingElement("value")) {
            RpcValue item;
            if (!ReadValue(v, &item, depth + 1, why)) {
                return false;
            }
            out->items.push_back(std::move(item));
        }
        return true;
    }
    *why = std::string("unsupported type ") + kind;
    return false;
}

// Call it once all elements are closed. The declaration names no encoding, which in XML means
// UTF-8, and that is what PushSjisText writes.
std::string Finish(RpcPrinter& p)
{
    return std::string("<?xml version=\"1.0\"?>\n") + p.CStr();
}

} // namespace

std::string EncodeRpcCall(const std::string& method, const std::vector<RpcValue>& params)
{
    RpcPrinter p;
    p.OpenElement("methodCall");
    p.OpenElement("methodName");
    p.PushSjisText(method);
    p.CloseElement();
    p.OpenElement("params");
    for (const RpcValue& v : params) {
        p.OpenElement("param");
        PrintValue(p, v);
        p.CloseElement();
    }
    p.CloseElement();
    p.CloseElement();
    return Finish(p);
}

std::string EncodeRpcResponse(const RpcValue& value)
{
    RpcPrinter p;
    p.OpenElement("methodResponse");
    p.OpenElement("params");
    p.OpenElement("param");
    PrintValue(p, value);
    p.CloseElement();
    p.CloseElement();
    p.CloseElement();
    return Finish(p);
}

// The fault is an ordinary struct value, so ParseRpcResponse can hand it back through the same
// ReadValue, and the caller looks up both fields with Member.
std::string EncodeRpcFault(int32_t code, const std::string& text)
{
    RpcValue f = RpcValue::Struct();
    f.AddMember("faultCode", RpcValue::Int(code));
    f.AddMember("faultString", RpcValue::Text(text));
    RpcPrinter p;
    p.OpenElement("methodResponse");
    p.OpenElement("fault");
    PrintValue(p, f);
    p.CloseElement();
    p.CloseElement();
    return Finish(p);
}

RpcParse ParseRpcResponse(const std::string& xml, RpcValue* out, std::string* why)
{
    std::string ignored;
    // Binds to a local string when the caller wants no reason, so the code below and ReadValue can
    // write one without testing for null.
    std::string& reason = why != nullptr ? *why : ignored;
    *out = RpcValue();
    if (xml.size() > kMaxRpcDocumentBytes) {
        reason = "document too large";
        return RpcParse::kMalformed;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        reason = "not well-formed XML";
        return RpcParse::kMalformed;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("methodResponse");
    if (root == nullptr) {
        reason = "no methodResponse";
        return RpcParse::kMalformed;
    }
    // Decoded into a local first and moved to *out only on success, so a document that fails
    // halfway leaves no partial value behind.
    RpcValue v;
    // A fault is looked for first; if one is present, params is not read at all.
    if (const tinyxml2::XMLElement* fault = root->FirstChildElement("fault")) {
        const tinyxml2::XMLElement* value = fault->FirstChildElement("value");
        if (value == nullptr || !ReadValue(value, &v, 0, &reason) || v.type != RpcValue::Type::kStruct) {
            // Keeps the more exact reason ReadValue may already have written.
            if (reason.empty()) {
                reason = "fault without struct";
            }
            return RpcParse::kMalformed;
        }
        *out = std::move(v);
        return RpcParse::kFault;
    }
    // Each step passes a null on, so a missing params, param or value ends in the one check below.
    // Only the first param is read.
    const tinyxml2::XMLElement* params = root->FirstChildElement("params");
    const tinyxml2::XMLElement* param = params != nullptr ? params->FirstChildElement("param") : nullptr;
    const tinyxml2::XMLElement* value = param != nullptr ? param->FirstChildElement("value") : nullptr;
    if (value == nullptr) {
        reason = "response without value";
        return RpcParse::kMalformed;
    }
    if (!ReadValue(value, &v, 0, &reason)) {
        return RpcParse::kMalformed;
    }
    *out = std::move(v);
    return RpcParse::kAnswer;
}

// A call without params succeeds with an empty list. When a later param is bad it returns false
// with the method and the earlier params already filled in, so the outputs count only when it
// returns true.
bool ParseRpcCall(const std::string& xml, std::string* method, std::vector<RpcValue>* params)
{
    params->clear();
    if (xml.size() > kMaxRpcDocumentBytes) {
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("methodCall");
    const tinyxml2::XMLElement* name = root != nullptr ? root->FirstChildElement("methodName") : nullptr;
    if (name == nullptr || name->GetText() == nullptr) {
        return false;
    }
    *method = name->GetText();
    const tinyxml2::XMLElement* ps = root->FirstChildElement("params");
    for (const tinyxml2::XMLElement* p = ps != nullptr ? ps->FirstChildElement("param") : nullptr; p != nullptr;
         p = p->NextSiblingElement("param")) {
        const tinyxml2::XMLElement* value = p->FirstChildElement("value");
        RpcValue v;
        std::string why;
        if (value == nullptr || !ReadValue(value, &v, 0, &why)) {
            return false;
        }
        params->push_back(std::move(v));
    }
    return true;
}

// ---- transport ----

struct RpcConnection::State {
    // Guards the fields below. The worker takes it only to publish, not during the transfer, so
    // IsBusy and Poll do not wait for the network.
    std::mutex lock;
    std::condition_variable done;
    // busy spans from Start until Poll takes the result; finished is set by the worker in between.
    // Idle is false/false, in flight true/false, and ready to collect true/true.
    bool busy = false;
    bool finished = false;
    RpcCallResult result;
    std::thread worker;
};

namespace {

// One for the process, shared by all connections, because curl_global_init sets up state for the
// whole library.
std::once_flag s_curlInit;

// libcurl hands over the body in pieces. Returning fewer bytes than were offered makes it stop
// with CURLE_WRITE_ERROR, which MapCurlError turns into kRpcErrorInvalidResponse. The size is
// checked before appending, so the body stays within the limit.
size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    std::string* body = static_cast<std::string*>(user);
    size_t n = size * count;
    if (body->size() + n > kMaxRpcDocumentBytes) {
        return 0; // huge answers end the transfer with a write error
    }
    body->append(data, n);
    return n;
}

int MapCurlError(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return kRpcErrorNone;
    case CURLE_OPERATION_TIMEDOUT:
        return kRpcErrorTimeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kRpcErrorBadUrl;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kRpcErrorCannotConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return kRpcErrorSecureFailure;
    case CURLE_WRITE_ERROR:
        return kRpcErrorInvalidResponse;
    default:
        return kRpcErrorConnectionAborted; // nothing, or a cut answer, came back
    }
}

// The worker's whole life: one transfer, then one publish. Endpoint and body are taken by value,
// so the thread does not depend on the caller's objects, and its own shared_ptr keeps the State
// alive until it is done. The result is built in a local without the lock.
void RunCall(RpcEndpoint endpoint, std::string body, std::shared_ptr<RpcConnection::State> state)
{
    RpcCallResult result;
    CURL* curl = curl_easy_init();
    std::string answer;
    if (curl == nullptr) {
        result.transportError = kRpcErrorCannotConnect;
    } else {
        // TLS only: the citizen ID and password travel in these bodies.
        std::string url = "https://" + endpoint.host + ":" + std::to_string(endpoint.port) + endpoint.path;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
        if (!endpoint.sessionToken.empty()) {
            headers = curl_slist_append(headers, ("X-Rl-Session: " + endpoint.sessionToken).c_str());
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        // Keeps libcurl from using signals for its timeouts, which do not work reliably in a
        // program with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so body has to stay unchanged until curl_easy_perform
        // returns. The size is given explicitly, and Start has already limited it to a range that
        // fits a long.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(endpoint.connectTimeoutMs));
        // This limit covers the whole transfer including the connect phase, hence the sum: with
        // the defaults 5000 + 30000 = 35000 ms.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(endpoint.connectTimeoutMs + endpoint.receiveTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 requires the certificate to carry the name of the host being called; VERIFYPEER alone
        // checks just the chain.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!endpoint.caFile.empty()) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, endpoint.caFile.c_str());
        }
        // Other modes, and mode 3 without a server, leave the option unset, and libcurl then
        // follows the proxy environment variables.
        if (endpoint.proxyMode == 1) {
            curl_easy_setopt(curl, CURLOPT_PROXY, ""); // direct, whatever the environment says
        } else if (endpoint.proxyMode == 3 && !endpoint.proxyServer.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXY, endpoint.proxyServer.c_str());
            // Has the proxy open a tunnel to the server, so TLS runs end to end and the proxy does
            // not see the request.
            curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
            if (!endpoint.proxyUser.empty()) {
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, endpoint.proxyUser.c_str());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, endpoint.proxyPassword.c_str());
            }
        }
        CURLcode code = curl_easy_perform(curl);
        result.transportError = MapCurlError(code);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
        // The header list is not copied by libcurl, so it can be freed only after the transfer.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        // An HTTP error status is not a transport error here: a 500 gives kRpcErrorNone,
        // httpStatus 500 and the default kMalformed with an empty value. Callers have to look at
        // all three fields.
        if (code == CURLE_OK && result.httpStatus >= 200 && result.httpStatus <= 206) {
            result.parse = ParseRpcResponse(answer, &result.value);
        }
    }
    // Result and flag change under one lock, so Poll cannot see finished without the complete
    // result.
    std::lock_guard<std::mutex> guard(state->lock);
    state->result = std::move(result);
    state->finished = true;
    state->done.notify_all();
}

} // namespace

RpcConnection::RpcConnection() : m_state(std::make_shared<State>())
{
    std::call_once(s_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The thread must be joined before State goes, since destroying a joinable std::thread ends the
// program. A result nobody polled is dropped.
RpcConnection::~RpcConnection()
{
    Wait();
    if (m_state->worker.joinable()) {
        m_state->worker.join();
    }
}

bool RpcConnection::Start(const RpcEndpoint& endpoint, std::string body)
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (m_state->busy || endpoint.host.empty() || body.size() > kMaxRpcDocumentBytes) {
        return false;
    }
    // Joining with the lock held cannot deadlock: busy is false only if no call was started or
    // Poll has seen finished, and by then the worker has released the lock for the last time.
    if (m_state->worker.joinable()) {
        m_state->worker.join(); // the last call has finished; its thread is ending
    }
    m_state->busy = true;
    m_state->finished = false;
    // The lock is still held, so even a very quick call cannot publish before Start is done. The
    // copied m_state gives the thread its share of the State.
    m_state->worker = std::thread(RunCall, endpoint, std::move(body), m_state);
    return true;
}

// Stays true after the transfer has ended, until Poll has taken the result.
bool RpcConnection::IsBusy() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->busy;
}

bool RpcConnection::Poll(RpcCallResult* out)
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (!m_state->busy || !m_state->finished) {
        return false;
    }
    *out = std::move(m_state->result);
    // Puts defaults back in place of the moved-from result, so nothing of this call carries over
    // to the next.
    m_state->result = RpcCallResult();
    m_state->busy = false;
    m_state->finished = false;
    return true;
}

// Returns at once when idle. It does not take the result, so busy stays set and Poll is still
// needed before another Start. The predicate also covers a worker that finished before the wait
// began.
void RpcConnection::Wait()
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    m_state->done.wait(guard, [this] { return !m_state->busy || m_state->finished; });
}

} // namespace host
