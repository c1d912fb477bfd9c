/*
 * Checks one-time codes from the raw counter function up to what a user types or scans. hotp()
 * turns a key and a counter into six digits. verify() decodes the Base32 secret, derives the
 * counter from the time in 30-second steps and accepts a neighbouring step as well. The remaining
 * tests cover the Base32 text, fresh secrets, the otpauth URI and the grouped display form. The
 * published RFC key is shared by most of the code checks, in raw form for hotp() and in Base32 for
 * verify().
 */
#include "services/auth/totp.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

// The RFC 4226 / RFC 6238 SHA-1 key "12345678901234567890".
constexpr const char* kRfcKey = "12345678901234567890";
// The Base32 spelling of kRfcKey: 20 bytes are 160 bits, which make 32 characters of 5 bits with
// no padding.
constexpr const char* kRfcSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

// Takes 64-bit seconds because the largest vector, 20000000000, becomes 2e16 microseconds.
DateTime atUnixSeconds(int64_t seconds) { return DateTime::fromMicrosecondsSinceEpoch(seconds * 1000000, true); }

TEST(Totp, HotpMatchesRfc4226AppendixD) {
  const char* expected[] = {"755224", "287082", "359152", "969429", "338314",
                            "254676", "287922", "162583", "399871", "520489"};
  for (uint64_t counter = 0; counter < 10; ++counter) {
    EXPECT_EQ(Totp::hotp(kRfcKey, counter), expected[counter]) << counter;
  }
}

TEST(Totp, VerifiesRfc6238Sha1VectorsAtSixDigits) {
  // The last six digits of the eight-digit SHA-1 values of RFC 6238.
  struct Case {
    int64_t unixSeconds;
    const char* code;
  };
  const Case cases[] = {
      {59, "287082"},         {1111111109, "081804"}, {1111111111, "050471"},
      {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"},
  };
  // Stops the test if the two constants no longer match, since the vectors hold just for this key.
  ASSERT_EQ(Totp::base32Encode(std::string(kRfcKey)), kRfcSecret);
  for (const Case& c : cases) {
    // For 59 seconds the counter is 59 / 30 = 1, and "287082" is also the code for counter 1 in
    // the HOTP test.
    EXPECT_TRUE(Totp::verify(kRfcSecret, c.code, atUnixSeconds(c.unixSeconds))) << c.unixSeconds;
  }
}

TEST(Totp, AcceptsOneStepEitherSideAndNoMore) {
  // The division is exact, 41152263 * 30 = 1234567890, so now is the first second of its step.
  const int64_t step = 1234567890 / 30;
  const DateTime now = atUnixSeconds(1234567890);
  struct Case {
    int64_t offset;
    bool accepted;
  };
  const Case cases[] = {{-2, false}, {-1, true}, {0, true}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    const std::string code = Totp::hotp(kRfcKey, static_cast<uint64_t>(step + c.offset));
    EXPECT_EQ(Totp::verify(kRfcSecret, code, now), c.accepted) << c.offset;
  }
  // The first and last second of a step belong to it.
  const std::string code = Totp::hotp(kRfcKey, static_cast<uint64_t>(step + 2));
  // The code lies two steps ahead here and is refused. 30 seconds later it lies one step ahead and
  // is accepted.
  EXPECT_FALSE(Totp::verify(kRfcSecret, code, atUnixSeconds(step * 30)));
  EXPECT_TRUE(Totp::verify(kRfcSecret, code, atUnixSeconds((step + 1) * 30)));
}

TEST(Totp, TypedCodeShapes) {
  const DateTime now = atUnixSeconds(59);
  struct Case {
    const char* typed;
    bool accepted;
  };
  // Blanks, hyphens and a trailing newline are dropped before the digits are counted, so pasted
  // codes work, while five or seven digits fail without an exception.
  const Case cases[] = {
      {"287082", true}, {"287 082", true}, {"287-082\n", true}, {"28708", false}, {"2870821", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Totp::verify(kRfcSecret, c.typed, now), c.accepted) << c.typed;
  // A bad secret is only looked at once the code has six digits.
  EXPECT_FALSE(Totp::verify("not base32!", "12345", now));
  EXPECT_THROW(Totp::verify("not base32!", "123456", now), FormatError);
}

TEST(Totp, Base32EncodingAndDecoding) {
  // One byte has 8 bits, so it needs two characters, the second filled up with zero bits.
  EXPECT_EQ(Totp::base32Encode(Bytes{0}), "AA");
  EXPECT_EQ(Totp::base32Encode(Bytes{1, 2, 3, 4, 5}).size(), 8u);
  EXPECT_EQ(Totp::base32Encode(std::string("foobar")), "MZXW6YTBOI");  // RFC 4648 §10 without padding
  const Bytes clean = Totp::base32Decode(kRfcSecret);
  EXPECT_EQ(textOf(clean), kRfcKey);
  // Decoding ignores case, blanks, hyphens and the padding sign, so a secret copied from its
  // grouped display gives the same key.
  EXPECT_EQ(Totp::base32Decode("gezd gnbv-gy3t qojq gezd gnbv gy3t qojq=="), clean);
  try {
    // Nothing is left once the separators and padding are dropped, and an empty key is an error,
    // not an empty result.
    Totp::base32Decode(" = -");
    FAIL() << "an empty secret must fail";
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "FormatException: empty TOTP secret");
  }
  try {
    Totp::base32Decode("ABC1");
    FAIL() << "1 is not in the alphabet";
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "FormatException: invalid Base32 char: 1");
  }
}

TEST(Totp, GeneratedSecretsAreFreshAndInTheAlphabet) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string secret = Totp::generateSecret();
    ASSERT_EQ(secret.size(), 32u);
    EXPECT_EQ(secret.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"), std::string::npos) << secret;
    // 32 characters of 5 bits give back 160 bits, the 20 bytes of key.
    EXPECT_EQ(Totp::base32Decode(secret).size(), 20u);
    seen.insert(secret);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(Totp, ProvisioningUriText) {
  // The secret loses its blanks and turns upper case, and the colon between issuer and account is
  // encoded as %3A.
  EXPECT_EQ(Totp::otpauthUri("0812345678", "jbsw y3dp ehpk 3pxp"),
            "otpauth://totp/TAMBERLO%3A0812345678?secret=JBFHX9CSUMMI2IFV&issuer=TAMBERLO&algorithm=SHA1&digits=6"
            "&period=30");
  // Every byte outside the kept set is encoded, Thai letters by their UTF-8 bytes.
  EXPECT_EQ(Totp::otpauthUri("ร้าน a@b", "AB"),
            "otpauth://totp/TAMBERLO%3A%E0%B8%A3%E0%B9%89%E0%B8%B2%E0%B8%99%20a%40b?secret=AB&issuer=TAMBERLO"
            "&algorithm=SHA1&digits=6&period=30");
  // The fixed prefix takes 26 characters, so the 30-character slice shows the first four marks of
  // the account unencoded.
  EXPECT_EQ(Totp::otpauthUri("-_.!~*'()", "AB").substr(0, 30), "otpauth://totp/TAMBERLO%3A-_.!");
}

TEST(Totp, FormatSecretInGroupsOfFour) {
  EXPECT_EQ(Totp::formatSecret(kRfcSecret), "GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJQ");
  // Old spacing is removed before regrouping, and the last group may be shorter than four.
  EXPECT_EQ(Totp::formatSecret("abc def"), "ABCD EF");
  EXPECT_EQ(Totp::formatSecret(""), "");
}

}  // namespace
}  // namespace tamberlo
