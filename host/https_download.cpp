/*
 * Fetches a file over HTTPS with libcurl and checks files on disk with OpenSSL, by SHA-256 or by
 * Ed25519 signature. DownloadFile blocks its caller: libcurl calls WriteChunk and Progress from
 * inside curl_easy_perform, and both reach the request and the open file through one Transfer on
 * the stack. The checks are separate calls that reopen the file by path, so they belong after the
 * download has returned and closed it.
 */
#include "host/https_download.h"

#include <cstdio>
#include <vector>

#include <curl/curl.h>
#include <openssl/evp.h>

#include "host/xmlrpc_client.h"

namespace host {

namespace {

struct Transfer {
    const DownloadRequest* request;
    std::FILE* file;
    bool aborted = false;
};

size_t WriteChunk(char* data, size_t size, size_t count, void* user)
{
    Transfer* t = static_cast<Transfer*>(user);
    // fwrite counts items, libcurl expects bytes. A short write returns less than was offered,
    // which makes libcurl end the transfer with an error.
    return std::fwrite(data, size, count, t->file) * size;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    Transfer* t = static_cast<Transfer*>(user);
    // The callback is skipped until the first byte has arrived. total is 0 while the server has
    // announced no length, so the receiver must not divide by it.
    if (t->request->progress && now > 0 && !t->request->progress(uint64_t(now), uint64_t(total))) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

} // namespace

DownloadResult DownloadFile(const DownloadRequest& request)
{
    DownloadResult result;
    if (request.url.compare(0, 8, "https://") != 0) {
        result.transportError = kRpcErrorBadUrl;
        return result;
    }
    RpcConnection initialiser; // makes sure libcurl is set up
    // Empties an existing file before any connection is tried; a failed transfer does not remove
    // what was written.
    std::FILE* file = std::fopen(request.localPath.c_str(), "wb");
    if (file == nullptr) {
        result.transportError = kRpcErrorInvalidResponse;
        return result;
    }
    CURL* curl = curl_easy_init();
    Transfer t{&request, file};
    if (curl == nullptr) {
        std::fclose(file);
        result.transportError = kRpcErrorCannotConnect;
        return result;
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Statuses of 400 and above fail the transfer, which keeps the server's error page out of the
    // file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    // Less than 1 byte per second for 60 seconds counts as a timeout. The total duration has no
    // limit, so a slow but steady download can finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    }
    if (request.proxyMode == 1) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    } else if (request.proxyMode == 3 && !request.proxyServer.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, request.proxyServer.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!request.proxyUser.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
        }
    }
    CURLcode code = curl_easy_perform(curl);
    // Has to be read before the cleanup frees the handle. It stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    curl_easy_cleanup(curl);
    // fclose writes out what is still buffered, so a full disk may show up only here.
    bool closed = std::fclose(file) == 0;
    result.aborted = t.aborted;
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        result.transportError = int(result.httpStatus);
    } else if (code != CURLE_OK) {
        // A stop asked for by the progress callback ends up as kRpcErrorConnectionAborted; the
        // aborted flag tells it from a lost connection.
        result.transportError = code == CURLE_OPERATION_TIMEDOUT ? kRpcErrorTimeout
                                : code == CURLE_COULDNT_CONNECT  ? kRpcErrorCannotConnect
                                : code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR
                                    ? kRpcErrorSecureFailure
                                    : kRpcErrorConnectionAborted;
    } else if (!closed) {
        result.transportError = kRpcErrorInvalidResponse;
    }
    return result;
}

bool Sha256File(const std::string& path, std::string* hex)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    unsigned char buffer[65536];
    size_t n = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        ok = EVP_DigestUpdate(ctx, buffer, n) == 1;
    }
    // fread returns 0 at the end of the file and on a read error alike; ferror tells them apart.
    ok = ok && std::ferror(file) == 0;
    unsigned char digest[32];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == 32;
    EVP_MD_CTX_free(ctx);
    std::fclose(file);
    if (!ok) {
        return false;
    }
    static const char kDigits[] = "0123456789abcdef";
    hex->clear();
    // High half first: byte 0xA7 gives "a7". The caller's string is changed only once the digest
    // is complete.
    for (unsigned char b : digest) {
        *hex += kDigits[b >> 4];
        *hex += kDigits[b & 15];
    }
    return true;
}

bool VerifyFileSignature(const std::string& path, const uint8_t (&publicKey)[kEd25519KeyBytes],
                         const uint8_t (&signature)[kEd25519SignatureBytes], uint64_t maxBytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // Ed25519 signs the message whole: the file is read into memory, within the cap.
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t n = 0;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        // Counted before the bytes are added. With a cap of 100000, a file of exactly that size
        // passes as 65536 + 34464, and one byte more ends the loop.
        ok = bytes.size() + n <= maxBytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    if (!ok) {
        return false;
    }
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey, kEd25519KeyBytes);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The digest argument is null because Ed25519 does its own hashing, and it needs the one-shot
    // EVP_DigestVerify. Comparing with 1 matters, as errors can return negative values.
    ok = key != nullptr && ctx != nullptr && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
         EVP_DigestVerify(ctx, signature, kEd25519SignatureBytes, bytes.data(), bytes.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace host
