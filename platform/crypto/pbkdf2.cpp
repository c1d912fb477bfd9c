/*
 * Derives key bytes from a password and a salt with PBKDF2 over HMAC-SHA-256, computed by OpenSSL.
 */
#include "platform/crypto/pbkdf2.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace tamberlo {

Bytes pbkdf2HmacSha256(ByteView password, ByteView salt, uint32_t iterations, size_t length) {
  if (iterations == 0) throw std::invalid_argument("pbkdf2: at least one iteration");
  // Sized before the call, since OpenSSL writes exactly `length` bytes into it and does not
  // allocate.
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(length), out.data()) != 1) {
    throw std::runtime_error("pbkdf2: derivation failed");
  }
  return out;
}

}  // namespace tamberlo
