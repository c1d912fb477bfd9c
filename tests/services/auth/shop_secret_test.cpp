/*
 * Pins the stored form of a shop secret and the forms that verification accepts. New hashes carry
 * a sha256: prefix, while the older form is padded base64 of a salted text. The account store's
 * own functions are run beside the free ones and must agree with them.
 */
#include "services/auth/shop_secret.hpp"

#include <gtest/gtest.h>

#include "platform/codec/base64.hpp"
#include "services/auth/shop_auth_store.hpp"

namespace tamberlo {
namespace {

// The legacy form as older devices wrote it.
std::string legacyForm(const std::string& secret) { return base64UrlEncode("lumfane\u00b7q4\u00b7" + secret, true); }

TEST(ShopSecret, CurrentFormIsSaltedSha256Hex) {
  // SHA-256 of the UTF-8 bytes of "lumfane·q5·1234", worked out apart from
  // this code: other devices and the cloud read exactly this text.
  const std::string hash = hashShopSecret("1234");
  EXPECT_EQ(hash, "sha256:c13e0e2f70df8c02ac62b29736cc40e5615a900a387a628805f7dc234cdff5de");
  EXPECT_NE(hashShopSecret("1234"), hashShopSecret(" 1234")) << "the secret is hashed as given";
  // The store must produce the same text, or a password saved through it could not be verified
  // elsewhere.
  EXPECT_EQ(ShopAuthStore::hashPassword("1234"), hash);
}

TEST(ShopSecret, VerifiesCurrentAndLegacyFormsOnly) {
  struct Case {
    const char* label;
    std::string typed;
    std::string stored;
    bool matches;
  };
  // The salt text before a legacy secret is 13 bytes, as each middle dot takes two. With pass1
  // that makes 18, a multiple of three, so no padding appears; pass12 makes 19 and needs two
  // signs. Dropping them must fail, as must cutting the seven characters of the sha256: prefix.
  const Case cases[] = {
      {"current form, right secret", "7052", hashShopSecret("7052"), true},
      {"current form, wrong secret", "7053", hashShopSecret("7052"), false},
      {"current form, Thai secret", "รหัสลับ", hashShopSecret("รหัสลับ"), true},
      {"legacy form, right secret", "pass1", "bHRmRuPoUqC5dXJLr5Xxq2Sp", true},
      {"legacy form with padding", "pass12", "bHRmRuPoUqC5dXJLr5Xxq2SpMg==", true},
      {"legacy form, wrong secret", "pass2", legacyForm("pass1"), false},
      {"legacy form without its padding", "pass12", base64UrlEncode("lumfane\u00b7q4\u00b7pass12", false), false},
      {"current hash stored without prefix", "7052", hashShopSecret("7052").substr(7), false},
      {"empty stored value, empty secret", "", "", false},
      {"empty stored value", "7052", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verifyShopSecret(c.typed, c.stored), c.matches) << c.label;
    EXPECT_EQ(ShopAuthStore::verifySecret(c.typed, c.stored), c.matches) << c.label;
  }
}

}  // namespace
}  // namespace tamberlo
