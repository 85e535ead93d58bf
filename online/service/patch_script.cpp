#include "online/service/patch_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "host/https_download.h"
#include "host/kernel.h"
#include "host/process.h"
#include "host/thread.h"
#include "platform/err_log_file.h"

namespace {

constexpr uint32_t kProgressStep = 4096;
// Download failures of the runner's error codes.
constexpr int32_t kDownloadUnreadable = 1, kDownloadWrongSize = 2, kDownloadWrongCrc = 3;

int HexDigit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

bool ParseHex(const std::string& hex, std::vector<uint8_t>* out)
{
    out->clear();
    if (hex.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out->push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// The host of a location "/host[:port]/path", lower case; empty when it has none.
std::string LocationHost(const std::string& location)
{
    const size_t end = location.find('/', 1);
    if (location.size() < 2 || location[0] != '/' || end == std::string::npos) {
        return {};
    }
    std::string host = location.substr(1, end - 1);
    if (const size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos) {
        host.resize(colon);
    }
    for (char& c : host) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return host;
}

void SkipLine(const std::string& text, size_t* position)
{
    std::string token;
    for (;;) {
        int kind = NextToken(text, position, &token);
        if (kind == kPatchTokenEnd || kind == kPatchTokenLineFeed) {
            return;
        }
    }
}

// After a command's last argument the rest of its line is skipped.
void EndCommand(const std::string& text, size_t* position)
{
    size_t probe = *position;
    std::string token;
    int kind = NextToken(text, &probe, &token);
    if (kind == kPatchTokenLineFeed || kind == kPatchTokenEnd) {
        *position = probe;
        return;
    }
    SkipLine(text, position);
}

// One argument; false for a line feed or the end where it should stand.
bool Argument(const std::string& text, size_t* position, std::string* token)
{
    size_t before = *position;
    int kind = NextToken(text, position, token);
    if (kind == kPatchTokenLineFeed || kind == kPatchTokenEnd) {
        *position = before;
        return false;
    }
    return true;
}

uint32_t LeadingNumber(const std::string& token, int base)
{
    uint32_t value = 0;
    for (char c : token) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f'        ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F'        ? c - 'A' + 10
                                                                : -1;
        if (digit < 0) {
            break;
        }
        value = value * uint32_t(base) + uint32_t(digit);
    }
    return value;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// "$tmp" and "$app" not followed by a name character are the folders.
std::string Expand(const std::string& token, const PatchRunContext& context)
{
    std::string out;
    for (size_t i = 0; i < token.size();) {
        bool tmp = token.compare(i, 4, "$tmp") == 0, app = token.compare(i, 4, "$app") == 0;
        if ((tmp || app) && (i + 4 == token.size() || !IsNameChar(token[i + 4]))) {
            out += tmp ? context.tmpFolder : context.appFolder;
            i += 4;
        } else {
            out += token[i++];
        }
    }
    return out.substr(0, kPatchTokenMax);
}

void Log(const char* format, const std::string& name)
{
    char line[512];
    std::snprintf(line, sizeof(line), format, name.c_str());
    LogLine(line);
}

int HttpGet(const std::string& text, size_t* position, PatchRunContext& context)
{
    std::string location, sizeToken, crcToken;
    if (!Argument(text, position, &location) || !Argument(text, position, &sizeToken) ||
        !Argument(text, position, &crcToken)) {
        return kPatchMalformed;
    }
    EndCommand(text, position);
    uint32_t size = LeadingNumber(sizeToken, 10), crc = LeadingNumber(crcToken, 16);
    std::string url = "https:/" + location; // the location starts with a slash and the host
    std::string name = location.substr(location.rfind('/') + 1);
    if (location.empty() || location[0] != '/' || !IsPlainPatchFileName(name)) {
        Log("patch: download %s refused: not a plain file name\n", name);
        return kPatchMalformed;
    }
    std::string service = context.serviceHost;
    for (char& c : service) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (service.empty() || LocationHost(location) != service) {
        Log("patch: download %s refused: not from the service's host\n", location);
        return kPatchMalformed;
    }
    if (size > kPatchDownloadCap) {
        Log("patch: download %s refused: larger than an update may be\n", name);
        context.errorCode = kDownloadWrongSize;
        context.errorDetail = 0;
        return kPatchVerifyFailed;
    }
    context.abort = 0;
    host::DownloadRequest request;
    request.url = url;
    request.localPath = context.tmpFolder + "/" + name;
    request.caFile = context.caFile;
    request.proxyMode = context.proxyMode;
    request.proxyServer = context.proxyServer;
    request.proxyUser = context.proxyUser;
    request.proxyPassword = context.proxyPassword;
    uint64_t lastReported = 0;
    bool began = false;
    bool oversize = false;
    request.progress = [&](uint64_t received, uint64_t announced) {
        if (context.abort != 0 || context.released != 0) {
            return false;
        }
        // No more than the script named is taken, whatever the server announces or sends.
        if (received > size || announced > size) {
            oversize = true;
            return false;
        }
        if (!began) {
            began = true;
            if (context.report) {
                context.report(9, intptr_t(announced));
            }
        }
        if (received - lastReported >= kProgressStep || received == announced) {
            lastReported = received;
            if (context.report) {
                context.report(10, intptr_t(received));
            }
        }
        return true;
    };
    host::DownloadResult result = host::DownloadFile(request);
    if (oversize) {
        std::remove(request.localPath.c_str());
        Log("patch: download %s stopped: more bytes than the script named\n", name);
        context.errorCode = kDownloadWrongSize;
        context.errorDetail = 0;
        return kPatchVerifyFailed;
    }
    if (result.aborted || context.abort != 0 || context.released != 0) {
        return kPatchAborted;
    }
    if (result.transportError != 0) {
        context.errorCode = result.transportError;
        context.errorDetail = int32_t(result.httpStatus);
        return kPatchTransportError;
    }
    rpc::CCrc32 check;
    int systemError = 0;
    if (check.FileCrc(request.localPath, &systemError) == 0) {
        context.errorCode = kDownloadUnreadable;
        context.errorDetail = systemError;
        return kPatchVerifyFailed;
    }
    if (check.Total() != size) {
        context.errorCode = kDownloadWrongSize;
        context.errorDetail = 0;
        return kPatchVerifyFailed;
    }
    if (check.Value() != crc) {
        context.errorCode = kDownloadWrongCrc;
        context.errorDetail = 0;
        return kPatchVerifyFailed;
    }
    return kPatchDone;
}

int StartProgram(const std::string& text, size_t* position, PatchRunContext& context, bool wait)
{
    std::string token;
    if (!Argument(text, position, &token)) {
        return kPatchMalformed;
    }
    EndCommand(text, position);
    std::string name = Expand(token, context);
    if (!IsPlainPatchFileName(name)) {
        Log("patch: %s refused: not a plain file name in the update folder\n", name);
        return kPatchStartFailed;
    }
    std::string path = context.tmpFolder + "/" + name;
    auto signature = context.signatures.find(name);
    uint8_t bytes[host::kEd25519SignatureBytes];
    const bool signedHere =
        signature != context.signatures.end() && signature->second.size() == sizeof(bytes) && context.hasReleaseKey;
    if (signedHere) {
        std::copy(signature->second.begin(), signature->second.end(), bytes);
    }
    if (!signedHere || !host::VerifyFileSignature(path, context.releaseKey, bytes, kPatchDownloadCap)) {
        Log("patch: %s refused: not signed by the release key\n", name);
        return kPatchStartFailed;
    }
    const char* argv[] = {path.c_str(), nullptr};
    if (wait) {
        LogLine("execute patch\n");
    }
    const int pid = host::StartProcess(argv);
    if (pid <= 0) {
        Log("%s\n", host::ErrorText(host::GetLastError()));
        Log("ShellExecuteEx(%s NULL) err\n", path);
        return kPatchStartFailed;
    }
    if (!wait) {
        return kPatchExecStarted;
    }
    // Started, then ended: a program that could not start reports only its failure.
    if (context.report) {
        context.report(11, 0);
    }
    host::WaitProcess(pid);
    if (context.report) {
        context.report(11, 1);
    }
    return kPatchDone;
}

int Signature(const std::string& text, size_t* position, PatchRunContext& context)
{
    std::string name, hex;
    if (!Argument(text, position, &name) || !Argument(text, position, &hex)) {
        return kPatchMalformed;
    }
    EndCommand(text, position);
    std::vector<uint8_t> bytes;
    if (!IsPlainPatchFileName(name) || !ParseHex(hex, &bytes) || bytes.size() != host::kEd25519SignatureBytes) {
        return kPatchMalformed;
    }
    context.signatures[name] = bytes;
    return kPatchDone;
}

int RunCommand(const std::string& text, size_t* position, PatchRunContext& context)
{
    std::string token;
    int kind = NextToken(text, position, &token);
    if (kind == kPatchTokenEnd || kind == kPatchTokenLineFeed) {
        return kPatchDone;
    }
    if (token == "HTTPGET") {
        return HttpGet(text, position, context);
    }
    if (token == "EXEC" || token == "CALL") {
        return StartProgram(text, position, context, token == "CALL");
    }
    if (token == "SIGNATURE") {
        return Signature(text, position, context);
    }
    if (token == "VERSION") {
        std::string number;
        context.version = Argument(text, position, &number) ? int32_t(LeadingNumber(number, 10)) : 0;
        EndCommand(text, position);
        return kPatchDone;
    }
    SkipLine(text, position);
    return kPatchMalformed;
}

} // namespace

int NextToken(const std::string& text, size_t* position, std::string* token)
{
    token->clear();
    size_t& p = *position;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) {
        ++p;
    }
    if (p >= text.size() || text[p] == '\0') {
        return kPatchTokenEnd;
    }
    if (text[p] == '\n') {
        ++p;
        return kPatchTokenLineFeed;
    }
    if (text[p] == '"') {
        ++p;
        while (p < text.size() && text[p] != '"' && text[p] != '\0' && token->size() < kPatchTokenMax) {
            *token += text[p++];
        }
        if (p < text.size() && text[p] == '"') {
            ++p;
        }
        return kPatchTokenQuoted;
    }
    while (p < text.size() && text[p] != ' ' && text[p] != '\t' && text[p] != '\n' && text[p] != '\0' &&
           token->size() < kPatchTokenMax) {
        *token += text[p++];
    }
    return kPatchTokenPlain;
}

bool ParseReleaseKey(const std::string& hex, uint8_t (&key)[32])
{
    std::vector<uint8_t> bytes;
    if (hex.size() != 64 || !ParseHex(hex, &bytes)) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), key);
    return true;
}

bool IsPlainPatchFileName(const std::string& name)
{
    if (name.empty() || name[0] == '.' || name.size() > 255) {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') {
            return false;
        }
    }
    return true;
}

void rpc::CCrc32::Add(const uint8_t* data, size_t size)
{
    static uint32_t table[256];
    static bool made = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[i] = c;
        }
        return true;
    }();
    (void)made;
    for (size_t i = 0; i < size; ++i) {
        m_state = table[(m_state ^ data[i]) & 0xFF] ^ (m_state >> 8);
    }
    m_total += uint32_t(size);
}

int rpc::CCrc32::FileCrc(const std::string& path, int* errorOut)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *errorOut = 2; // not found
        return 0;
    }
    std::vector<char> buffer(65536);
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        Add(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(in.gcount()));
    }
    if (in.bad()) {
        *errorOut = 30; // read fault
        return 0;
    }
    return 1;
}

int RunPatchScript(const std::string& text, PatchRunContext& context)
{
    if (text.empty()) {
        return kPatchMalformed;
    }
    context.version = 0;
    context.errorCode = 0;
    context.errorDetail = 0;
    size_t position = 0;
    while (position < text.size() && text[position] != '\0') {
        if (context.released != 0) {
            return kPatchAborted;
        }
        int result = RunCommand(text, &position, context);
        if (result != kPatchDone) {
            return result;
        }
    }
    return kPatchDone;
}

void PatchResultMessage(int result, const PatchRunContext& context, uintptr_t* wParam, intptr_t* lParam)
{
    *lParam = 0;
    switch (result) {
    case kPatchDone:
        *wParam = 0;
        *lParam = context.version;
        break;
    case kPatchAborted:
        *wParam = 3;
        break;
    case kPatchExecStarted:
        *wParam = 1;
        break;
    case kPatchStartFailed:
        *wParam = 4;
        break;
    case kPatchTransportError:
        *wParam = context.errorCode == 100 ? 6 : context.errorCode == 6 ? 5 : 7;
        *lParam = *wParam == 7 ? context.errorCode : context.errorDetail;
        break;
    case kPatchVerifyFailed:
        *wParam = 8;
        *lParam = context.errorCode;
        break;
    default:
        *wParam = 2;
        break;
    }
}

CPatchScriptRequest::CPatchScriptRequest(host::WindowHandle window, uint32_t message, std::string script)
    : m_window(window), m_message(message), m_script(std::move(script))
{
    m_context.report = [this](uintptr_t w, intptr_t l) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending.emplace_back(w, l);
    };
}

CPatchScriptRequest::~CPatchScriptRequest()
{
    Release();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

int CPatchScriptRequest::Start()
{
    m_thread = std::thread([this] {
        if (!m_script.empty()) { // an empty script posts nothing
            int result = RunPatchScript(m_script, m_context);
            uintptr_t w = 0;
            intptr_t l = 0;
            PatchResultMessage(result, m_context, &w, &l);
            m_context.report(w, l);
        }
        m_finished = true;
    });
    return 1;
}

void CPatchScriptRequest::PostPending()
{
    std::vector<std::pair<uintptr_t, intptr_t>> taken;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        taken.swap(m_pending);
    }
    for (const auto& m : taken) {
        host::PostMessage(m_window, m_message, m.first, m.second);
    }
}
