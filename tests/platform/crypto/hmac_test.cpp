#include "platform/crypto/hmac.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

Bytes repeat(uint8_t byte, size_t n) { return Bytes(n, byte); }

struct HmacVector {
  Bytes key;
  Bytes message;
  const char* mac;
};

// RFC 4231 cases 1, 2, 3, 4, 6 and 7.
TEST(Hmac, Sha256RfcVectors) {
  Bytes counting;
  for (uint8_t b = 1; b <= 25; ++b) counting.push_back(b);
  const HmacVector vectors[] = {
      {repeat(0x0b, 20), bytesOf("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {bytesOf("Jefe"), bytesOf("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {repeat(0xaa, 20), repeat(0xdd, 50), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {counting, repeat(0xcd, 50), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {repeat(0xaa, 131), bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {repeat(0xaa, 131),
       bytesOf("This is a test using a larger than block-size key and a larger than block-size "
               "data. The key needs to be hashed before being used by the HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const HmacVector& v : vectors) EXPECT_EQ(hmacSha256Hex(v.key, v.message), v.mac);
}

// RFC 2202 cases 1, 2, 3 and 6.
TEST(Hmac, Sha1RfcVectors) {
  const HmacVector vectors[] = {
      {repeat(0x0b, 20), bytesOf("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {bytesOf("Jefe"), bytesOf("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {repeat(0xaa, 20), repeat(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {repeat(0xaa, 80), bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const HmacVector& v : vectors) EXPECT_EQ(hmacSha1Hex(v.key, v.message), v.mac);
}

TEST(Hmac, EmptyKeyAndComparison) {
  // An empty key is legal (padded with zeros) and must not fail.
  EXPECT_EQ(hmacSha256Hex("", ""), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
  Bytes mac = hmacSha256("k", "m");
  Bytes other = mac;
  other.back() ^= 1;
  EXPECT_TRUE(constantTimeEquals(mac, hmacSha256("k", "m")));
  EXPECT_FALSE(constantTimeEquals(mac, other));
  EXPECT_FALSE(constantTimeEquals(mac, Bytes(mac.begin(), mac.end() - 1)));
}

}  // namespace
}  // namespace tamberlo
