/*
 * Thin wrappers over libcrypto and getrandom, independent of one another and without shared state.
 */
#include "host/packet_crypto.h"

#include <cerrno>

#include <sys/random.h>

// RC4 is gone from OpenSSL's default provider; the cipher's own functions remain.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>

namespace host {

bool FillSystemRandom(void* buffer, size_t length)
{
    auto* p = static_cast<uint8_t*>(buffer);
    // getrandom may give fewer bytes than asked, so the loop goes on behind what has arrived; a
    // signal just repeats the call.
    while (length > 0) {
        ssize_t got = getrandom(p, length, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += got;
        length -= size_t(got);
    }
    return true;
}

void Sha1(const void* data, size_t length, uint8_t out[kSha1Bytes])
{
    SHA1(static_cast<const unsigned char*>(data), length, out);
}

bool HmacSha1(const void* key, size_t keyLength, const void* data, size_t length, uint8_t out[kSha1Bytes])
{
    unsigned int outLength = 0;
    // The written length is checked as well, so true means that all 20 bytes of out are filled.
    return HMAC(EVP_sha1(), key, int(keyLength), static_cast<const unsigned char*>(data), length, out, &outLength) !=
               nullptr &&
           outLength == kSha1Bytes;
}

bool Rc4InPlace(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length)
{
    if (key == nullptr || keyLength == 0 || (data == nullptr && length != 0)) {
        return false;
    }
    // The key schedule is built anew in each call, so the keystream starts over: equal keys give
    // equal keystreams. It is wiped afterwards because it would reveal the key.
    RC4_KEY state;
    RC4_set_key(&state, int(keyLength), key);
    RC4(&state, length, data, data);
    OPENSSL_cleanse(&state, sizeof(state));
    return true;
}

bool EqualSecret(const void* a, const void* b, size_t length)
{
    return CRYPTO_memcmp(a, b, length) == 0;
}

} // namespace host
