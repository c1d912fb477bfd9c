#include "platform/crypto/digest.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

struct Vector {
  std::string message;
  const char* sha1;
  const char* sha256;
};

// FIPS 180 examples.
TEST(Digest, KnownVectors) {
  const Vector vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(sha1Hex(v.message), v.sha1) << v.message.substr(0, 10);
    EXPECT_EQ(sha256Hex(v.message), v.sha256) << v.message.substr(0, 10);
  }
  EXPECT_EQ(sha1(bytesOf("abc")).size(), 20u);
  EXPECT_EQ(sha256(bytesOf("abc")).size(), 32u);
}

}  // namespace
}  // namespace tamberlo
