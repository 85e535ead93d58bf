#include <cstring>

#include "host/packet_crypto.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"

// The per-packet key is fixed for both peers: the first 16 bytes of SHA-1 (salt, cipher key), used
// whole as the RC4 key. The MAC is the first 8 bytes of HMAC-SHA1 under the 8-byte MAC key.
namespace {

constexpr int kCipherKeyBytes = 16;
constexpr int kMacKeyBytes = 8;
constexpr int kPacketKeyBytes = 16;

struct CryptoContext {
    bool started = false;
    uint8_t cipherKey[kCipherKeyBytes] = {};
    uint8_t macKey[kMacKeyBytes] = {};
};

CryptoContext s_crypto;

void DerivePacketKey(const uint8_t salt[kSaltBytes], uint8_t key[kPacketKeyBytes])
{
    uint8_t material[kSaltBytes + kCipherKeyBytes];
    std::memcpy(material, salt, kSaltBytes);
    std::memcpy(material + kSaltBytes, s_crypto.cipherKey, kCipherKeyBytes);
    uint8_t digest[host::kSha1Bytes];
    host::Sha1(material, sizeof(material), digest);
    std::memcpy(key, digest, kPacketKeyBytes);
    std::memset(material, 0, sizeof(material));
    std::memset(digest, 0, sizeof(digest));
}

} // namespace

bool PacketCryptoStart()
{
    s_crypto = CryptoContext();
    s_crypto.started = true;
    return true;
}

void PacketCryptoStop()
{
    s_crypto = CryptoContext();
}

bool FillSalt(uint8_t salt[kSaltBytes])
{
    return host::FillSystemRandom(salt, kSaltBytes);
}

bool EncryptPacketBody(const uint8_t salt[kSaltBytes], uint8_t* data, size_t length)
{
    uint8_t key[kPacketKeyBytes];
    DerivePacketKey(salt, key);
    bool ok = host::Rc4InPlace(key, sizeof(key), data, length);
    std::memset(key, 0, sizeof(key));
    return ok;
}

bool DecryptPacketBody(const uint8_t salt[kSaltBytes], uint8_t* data, size_t length)
{
    return EncryptPacketBody(salt, data, length);
}

bool ComputePacketMac(uint8_t out[kMacBytes], const uint8_t* data, size_t length)
{
    uint8_t digest[host::kSha1Bytes];
    if (!host::HmacSha1(s_crypto.macKey, kMacKeyBytes, data, length, digest)) {
        ovolSetError(kOvolErrNetMac);
        return false;
    }
    std::memcpy(out, digest, kMacBytes);
    return true;
}

bool VerifyPacketMac(const uint8_t expected[kMacBytes], const uint8_t* data, size_t length)
{
    uint8_t mac[kMacBytes];
    return ComputePacketMac(mac, data, length) && host::EqualSecret(mac, expected, kMacBytes);
}

uint32_t ovolNetGenerateKeys(uint8_t macKey[8], uint8_t cipherKey[16])
{
    if (!SocketIsStarted() || macKey == nullptr || cipherKey == nullptr) {
        return kOvolErrNetInvalidParam;
    }
    if (!host::FillSystemRandom(macKey, kMacKeyBytes) || !host::FillSystemRandom(cipherKey, kCipherKeyBytes)) {
        return kOvolErrNetInternal;
    }
    return 0;
}

uint32_t ovolNetSetKeys(const uint8_t macKey[8], const uint8_t cipherKey[16])
{
    if (macKey == nullptr || cipherKey == nullptr) {
        return kOvolErrNetInvalidParam;
    }
    std::memcpy(s_crypto.macKey, macKey, kMacKeyBytes);
    std::memcpy(s_crypto.cipherKey, cipherKey, kCipherKeyBytes);
    return 0;
}

bool ovolNetHasKeys()
{
    uint8_t any = 0;
    for (int i = 0; i < kCipherKeyBytes; ++i) {
        any |= s_crypto.cipherKey[i];
    }
    return any != 0;
}

uint32_t ovolNetClearKeys()
{
    std::memset(s_crypto.macKey, 0, kMacKeyBytes);
    std::memset(s_crypto.cipherKey, 0, kCipherKeyBytes);
    return 0;
}
