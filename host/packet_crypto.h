#pragma once

#include <cstddef>
#include <cstdint>

// Hashes, the packet cipher and the random source of the peer-to-peer layer (libcrypto).
namespace host {

constexpr size_t kSha1Bytes = 20;

// Fills the buffer from the operating system's random source; false when it cannot.
bool FillSystemRandom(void* buffer, size_t length);
void Sha1(const void* data, size_t length, uint8_t out[kSha1Bytes]);
// HMAC-SHA1 (64-byte block); false when libcrypto fails.
bool HmacSha1(const void* key, size_t keyLength, const void* data, size_t length, uint8_t out[kSha1Bytes]);
// RC4 over the data in place; the same call decrypts.
bool Rc4InPlace(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length);
// Constant-time comparison of two byte strings of one length.
bool EqualSecret(const void* a, const void* b, size_t length);

} // namespace host
