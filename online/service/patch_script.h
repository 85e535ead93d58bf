#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/events.h"

// The update patch script: "HTTPGET location size crc" (HTTPS only, into the temporary folder),
// "DIGEST file sha256", "EXEC file", "CALL file", "VERSION number". A program is started only
// when it lies in the temporary folder under a plain name and its SHA-256 matches a DIGEST line
// of the script, which itself came over the authenticated service connection.

// Tokens of NextToken.
constexpr int kPatchTokenEnd = 0;
constexpr int kPatchTokenLineFeed = 10;
constexpr int kPatchTokenPlain = 257;
constexpr int kPatchTokenQuoted = 258;
constexpr size_t kPatchTokenMax = 1023;

int NextToken(const std::string& text, size_t* position, std::string* token);

// Results of one command and of the script.
enum PatchResult {
    kPatchMalformed = -1,
    kPatchDone = 0,
    kPatchAborted = 1,
    kPatchExecStarted = 2,
    kPatchStartFailed = 3,
    kPatchTransportError = 4,
    kPatchVerifyFailed = 5,
};

// A file name the script may write or start: no separators, no "..", no leading dot.
bool IsPlainPatchFileName(const std::string& name);

namespace rpc {
// The standard CRC-32 (reflected 0xEDB88320), over a whole file.
class CCrc32 {
public:
    int FileCrc(const std::string& path, int* errorOut);
    uint32_t Value() const { return ~m_state; }
    uint32_t Total() const { return m_total; }
    void Add(const uint8_t* data, size_t size);

private:
    uint32_t m_state = 0xFFFFFFFFu;
    uint32_t m_total = 0;
};
} // namespace rpc

struct PatchRunContext {
    std::string tmpFolder; // "$tmp", local form, no trailing separator
    std::string appFolder; // "$app"
    std::string caFile;    // the service's certificate, for the downloads
    int proxyMode = 0;
    std::string proxyServer, proxyUser, proxyPassword;
    std::atomic<int> abort{0};
    int32_t version = 0;
    int32_t errorCode = 0;
    int32_t errorDetail = 0;
    std::map<std::string, std::string> digests; // file name -> SHA-256 from DIGEST lines
    // (wParam, lParam) of a progress or result message; called on the runner's thread.
    std::function<void(uintptr_t, intptr_t)> report;
};

// Runs the script to its end or its first failing command.
int RunPatchScript(const std::string& text, PatchRunContext& context);
// The (wParam, lParam) the script's result is reported with.
void PatchResultMessage(int result, const PatchRunContext& context, uintptr_t* wParam, intptr_t* lParam);

// One script on a thread of its own. Its messages wait in a queue until PostPending, on the
// window's thread, posts them (the message queue belongs to that thread).
class CPatchScriptRequest {
public:
    CPatchScriptRequest(host::WindowHandle window, uint32_t message, std::string script);
    ~CPatchScriptRequest(); // aborts and waits for the runner

    PatchRunContext& Context() { return m_context; }
    int Start();
    void Abort() { m_context.abort = 1; }
    void PostPending();
    bool IsFinished() const { return m_finished; }

private:
    host::WindowHandle m_window;
    uint32_t m_message;
    std::string m_script;
    PatchRunContext m_context;
    std::mutex m_lock;
    std::vector<std::pair<uintptr_t, intptr_t>> m_pending;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
