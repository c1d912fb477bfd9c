#include "platform/crypto/pbkdf2.hpp"

#include <gtest/gtest.h>

#include "platform/codec/hex.hpp"

namespace tamberlo {
namespace {

// RFC 7914 §11, the two PBKDF2-HMAC-SHA256 vectors.
TEST(Pbkdf2, Rfc7914Vectors) {
  struct Vector {
    const char* password;
    const char* salt;
    uint32_t iterations;
    const char* key;
  };
  const Vector vectors[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(hexEncode(pbkdf2HmacSha256(v.password, v.salt, v.iterations, 64)), v.key) << v.password;
  }
  EXPECT_THROW(pbkdf2HmacSha256("p", "s", 0, 32), std::invalid_argument);
}

}  // namespace
}  // namespace tamberlo
