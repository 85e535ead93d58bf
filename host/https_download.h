#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// One file over HTTPS into a local path (the update downloads), with the proxy and certificate of
// the online service. Nothing but https:// is fetched.
namespace host {

struct DownloadRequest {
    std::string url;
    std::string localPath;
    std::string caFile;
    int proxyMode = 0;
    std::string proxyServer, proxyUser, proxyPassword;
    uint32_t connectTimeoutMs = 5000;
    // Called on the downloading thread as data arrives; false aborts the transfer.
    std::function<bool(uint64_t received, uint64_t announced)> progress;
};

struct DownloadResult {
    int transportError = 0; // the codes of xmlrpc_client.h; kRpcErrorBadUrl for anything not https
    long httpStatus = 0;
    bool aborted = false;
};

DownloadResult DownloadFile(const DownloadRequest& request);

// SHA-256 of a file as 64 lower-case hex digits; false when it cannot be read.
bool Sha256File(const std::string& path, std::string* hex);

// Whether signature is the Ed25519 signature of the file's whole contents under the public key (32
// raw bytes). False as well when the file cannot be read or is longer than maxBytes.
constexpr size_t kEd25519KeyBytes = 32, kEd25519SignatureBytes = 64;
bool VerifyFileSignature(const std::string& path, const uint8_t (&publicKey)[kEd25519KeyBytes],
                         const uint8_t (&signature)[kEd25519SignatureBytes], uint64_t maxBytes);

} // namespace host
