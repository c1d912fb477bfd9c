#include "platform/crypto/aes_gcm.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

const Bytes kGcmKey(32, 7);

TEST(AesGcm, OpensOnlyWithItsKeyAndAssociatedData) {
  const Bytes sealed = aesGcmSeal(kGcmKey, "ภาษีซื้อ,1070", "token|field");
  EXPECT_EQ(sealed.size(), kAesGcmNonceBytes + std::string("ภาษีซื้อ,1070").size() + kAesGcmTagBytes);
  ASSERT_TRUE(aesGcmOpen(kGcmKey, sealed, "token|field"));
  EXPECT_EQ(textOf(*aesGcmOpen(kGcmKey, sealed, "token|field")), "ภาษีซื้อ,1070");

  EXPECT_NE(aesGcmSeal(kGcmKey, "same", "ad"), aesGcmSeal(kGcmKey, "same", "ad")) << "a fresh nonce each time";
  EXPECT_FALSE(aesGcmOpen(Bytes(32, 8), sealed, "token|field")) << "another key";
  EXPECT_FALSE(aesGcmOpen(kGcmKey, sealed, "token|other")) << "other associated data";
  for (size_t at : {size_t(0), kAesGcmNonceBytes, sealed.size() - 1}) {
    Bytes flipped = sealed;
    flipped[at] ^= 1;
    EXPECT_FALSE(aesGcmOpen(kGcmKey, flipped, "token|field")) << "byte " << at;
  }
  EXPECT_FALSE(aesGcmOpen(kGcmKey, Bytes(kAesGcmNonceBytes + kAesGcmTagBytes - 1), "token|field")) << "too short";
  const Bytes empty = aesGcmSeal(kGcmKey, "", "ad");
  ASSERT_TRUE(aesGcmOpen(kGcmKey, empty, "ad")) << "an empty text seals and opens too";
  EXPECT_TRUE(aesGcmOpen(kGcmKey, empty, "ad")->empty());
  EXPECT_THROW(aesGcmSeal(Bytes(16, 1), "x", "ad"), std::invalid_argument);
}

}  // namespace
}  // namespace tamberlo
