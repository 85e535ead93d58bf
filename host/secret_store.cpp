/*
 * Turns a secret into one printable line and back, with a random key file kept in the settings
 * file's folder. Sealing creates the key when there is none, while opening only reads it, since a
 * fresh key could not open older text. The line is the prefix and then base64 of nonce, tag and
 * ciphertext in that order, a layout both directions must share.
 */
#include "host/secret_store.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/settings_store.h"

namespace host {

namespace {

constexpr size_t kKeyBytes = 32, kIvBytes = 12, kTagBytes = 16;
constexpr char kPrefix[] = "qvs1:";

std::string KeyPath()
{
    std::string path = SettingsFilePath();
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/secret.key";
}

// Starts at 1 to skip a leading slash and leaves out the last part: /a/b/secret.key makes /a and
// /a/b. Results are ignored because the open that follows fails if a folder is missing.
void MakeFolders(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            mkdir(path.substr(0, i).c_str(), 0700);
        }
    }
}

// An existing file counts only if this user owns it, group and others have no access bits and it
// yields all 32 bytes; otherwise the call fails and leaves the file alone, even with create set.
bool ReadKey(uint8_t* key, bool create)
{
    std::string path = KeyPath();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        bool ok = fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 077) == 0 &&
                  read(fd, key, kKeyBytes) == ssize_t(kKeyBytes);
        close(fd);
        return ok;
    }
    if (!create) {
        return false;
    }
    uint8_t fresh[kKeyBytes];
    if (RAND_bytes(fresh, int(kKeyBytes)) != 1) {
        return false;
    }
    MakeFolders(path);
    // O_EXCL lets one process create the file; the loser rereads with create false, which ends the
    // recursion.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return ReadKey(key, false); // another process made it first
    }
    bool ok = write(fd, fresh, kKeyBytes) == ssize_t(kKeyBytes);
    ok = fsync(fd) == 0 && ok;
    close(fd);
    if (!ok) {
        unlink(path.c_str());
        return false;
    }
    std::memcpy(key, fresh, kKeyBytes);
    return true;
}

std::string ToBase64(const std::vector<uint8_t>& bytes)
{
    // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte: 28 bytes need 40
    // characters plus 1.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()))));
    return out;
}

bool FromBase64(const std::string& text, std::vector<uint8_t>* out)
{
    if (text.empty() || text.size() % 4 != 0) {
        return false;
    }
    // EVP_DecodeBlock counts padding as zero bytes, so 40 characters ending in == decode to 30
    // bytes and are trimmed to 28.
    size_t pad = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    out->resize(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out->data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < int(pad)) {
        return false;
    }
    out->resize(size_t(n) - pad);
    return true;
}

} // namespace

std::string ProtectSecret(const std::string& plain)
{
    uint8_t key[kKeyBytes];
    if (!ReadKey(key, true)) {
        return {};
    }
    std::vector<uint8_t> block(kIvBytes + kTagBytes + plain.size());
    uint8_t* iv = block.data();
    uint8_t* tag = iv + kIvBytes;
    uint8_t* body = tag + kTagBytes;
    // Drawn anew for each call: repeating a nonce under one key would break GCM.
    if (RAND_bytes(iv, int(kIvBytes)) != 1) {
        return {};
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The tag exists only after the final step, so it is fetched last.
    bool ok =
        ctx != nullptr && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv) == 1 &&
        EVP_EncryptUpdate(ctx, body, &len, reinterpret_cast<const uint8_t*>(plain.data()), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, body + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), tag) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof(key));
    return ok ? kPrefix + ToBase64(block) : std::string();
}

bool UnprotectSecret(const std::string& sealed, std::string* plain)
{
    plain->clear();
    if (sealed.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0) {
        return false;
    }
    std::vector<uint8_t> block;
    if (!FromBase64(sealed.substr(sizeof(kPrefix) - 1), &block) || block.size() < kIvBytes + kTagBytes) {
        return false;
    }
    uint8_t key[kKeyBytes];
    if (!ReadKey(key, false)) {
        return false;
    }
    size_t n = block.size() - kIvBytes - kTagBytes;
    std::string out(n, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The plaintext stays in out until the final step has checked the tag; on failure the caller's
    // string is left empty.
    bool ok = ctx != nullptr && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, block.data()) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &len, block.data() + kIvBytes + kTagBytes,
                                int(n)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(kTagBytes), block.data() + kIvBytes) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<uint8_t*>(out.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof(key));
    if (ok) {
        *plain = std::move(out);
    }
    return ok;
}

} // namespace host
