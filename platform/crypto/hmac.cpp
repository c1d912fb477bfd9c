/*
 * Computes HMACs over SHA-1 and SHA-256 through one OpenSSL helper, with the hex forms built on
 * the raw ones, and compares finished MACs.
 */
#include "platform/crypto/hmac.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>
#include <stdexcept>

#include "platform/codec/hex.hpp"

namespace tamberlo {
namespace {

Bytes hmac(const EVP_MD* md, ByteView key, ByteView message) {
  // OpenSSL takes the key length as an int, so a longer key would not survive the cast below.
  if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw std::invalid_argument("HMAC key too long");
  }
  // Room for the largest digest, cut afterwards to the 20 or 32 bytes written.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  // A null key pointer is refused even for an empty key.
  static const uint8_t kEmpty = 0;
  const uint8_t* keyData = key.size() == 0 ? &kEmpty : key.data();
  if (HMAC(md, keyData, static_cast<int>(key.size()), message.data(), message.size(), out.data(), &size) == nullptr) {
    throw std::runtime_error("HMAC failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

Bytes hmacSha1(ByteView key, ByteView message) { return hmac(EVP_sha1(), key, message); }
Bytes hmacSha256(ByteView key, ByteView message) { return hmac(EVP_sha256(), key, message); }
std::string hmacSha1Hex(ByteView key, ByteView message) { return hexEncode(hmacSha1(key, message)); }
std::string hmacSha256Hex(ByteView key, ByteView message) { return hexEncode(hmacSha256(key, message)); }

bool constantTimeEquals(ByteView a, ByteView b) {
  // The sizes go first because CRYPTO_memcmp reads a.size() bytes from both sides. Different
  // lengths therefore answer at once.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tamberlo
