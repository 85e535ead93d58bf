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

// The update patch script: "HTTPGET location size crc" (HTTPS only, from the service's own host, at
// most kPatchDownloadCap bytes, into the temporary folder), "SIGNATURE file signature", "EXEC file",
// "CALL file", "VERSION number". A program is started only when it lies in the temporary folder
// under a plain name and a SIGNATURE line gives its Ed25519 signature under the release key: whoever
// answers for the service can name files, but only the holder of the release key can sign them.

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

// The largest download a script may ask for.
constexpr uint32_t kPatchDownloadCap = 128u << 20;
// The reference service's release key (Ed25519, 32 bytes as 64 hex digits): what the settings'
// "ReleaseKey" holds unless set otherwise.
constexpr char kDefaultReleaseKey[] = "be52d775523530447d849827516921c7ab58e46677a841d392d173081d0a84db";
// The 32 bytes of a key in hex; false unless exactly 64 hex digits.
bool ParseReleaseKey(const std::string& hex, uint8_t (&key)[32]);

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
    std::string tmpFolder;   // "$tmp", local form, no trailing separator
    std::string appFolder;   // "$app"
    std::string caFile;      // the service's certificate, for the downloads
    std::string serviceHost; // the one host downloads may come from
    uint8_t releaseKey[32] = {};
    bool hasReleaseKey = false;
    int proxyMode = 0;
    std::string proxyServer, proxyUser, proxyPassword;
    std::atomic<int> abort{0};
    // The request is being released: unlike abort, no download start clears it, so the runner
    // ends at its next command or download step and the release does not wait out a download.
    std::atomic<int> released{0};
    int32_t version = 0;
    int32_t errorCode = 0;
    int32_t errorDetail = 0;
    std::map<std::string, std::vector<uint8_t>> signatures; // file name -> its SIGNATURE line's bytes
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
    void Release() { m_context.released = 1; }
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
