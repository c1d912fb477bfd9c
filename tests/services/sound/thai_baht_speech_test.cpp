/*
 * Checks how amounts and whole numbers are turned into Thai words for speech, and which amounts
 * are refused because they cannot be counted in satang.
 */
#include "services/sound/thai_baht_speech.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

TEST(ThaiBahtSpeechTest, SpeaksAmountsInThaiWords) {
  const struct {
    double amount;
    const char* words;
  } cases[] = {
      {0, "ศูนย์บาท"},
      {0.004, "ศูนย์บาท"},
      {0.005, "ศูนย์บาทหนึ่งสตางค์"},
      {0.5, "ศูนย์บาทห้าสิบสตางค์"},
      {1, "หนึ่งบาท"},
      {10, "สิบบาท"},
      {11, "สิบเอ็ดบาท"},
      {20, "ยี่สิบบาท"},
      {21, "ยี่สิบเอ็ดบาท"},
      {101, "หนึ่งร้อยเอ็ดบาท"},
      {110, "หนึ่งร้อยสิบบาท"},
      {100.01, "หนึ่งร้อยบาทหนึ่งสตางค์"},
      {1250.75, "หนึ่งพันสองร้อยห้าสิบบาทเจ็ดสิบห้าสตางค์"},
      {2500000, "สองล้านห้าแสนบาท"},
      {21000000, "ยี่สิบเอ็ดล้านบาท"},
      {1000001, "หนึ่งล้านหนึ่งบาท"},
      {-35, "สามสิบห้าบาท"},
      {999999.99, "เก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าบาทเก้าสิบเก้าสตางค์"},
      {1e12, "หนึ่งล้านล้านบาท"},
  };
  for (const auto& c : cases) EXPECT_EQ(thaiBahtSpeech(c.amount), c.words) << c.amount;
}

TEST(ThaiBahtSpeechTest, PhrasesPutTheirPrefixBeforeTheAmount) {
  EXPECT_EQ(amountDueSpeech(20), "ยอดที่ต้องชำระ ยี่สิบบาท");
  EXPECT_EQ(changeSpeech(20), "เงินทอน ยี่สิบบาท");
}

TEST(ThaiBahtSpeechTest, WholeNumbersReadTheirOwnWay) {
  EXPECT_EQ(thaiInteger(0), "ศูนย์");
  EXPECT_EQ(thaiInteger(-11), "สิบเอ็ด");
  EXPECT_EQ(thaiInteger(1000000), "หนึ่งล้าน");
  // Negating this value overflows int64_t, so its magnitude needs an unsigned type. The text
  // checked covers the last six digits, 775808.
  EXPECT_TRUE(thaiInteger(std::numeric_limits<int64_t>::min()).ends_with("เจ็ดแสนเจ็ดหมื่นห้าพันแปดร้อยแปด"))
      << "the lowest int64 has a magnitude too";
}

TEST(ThaiBahtSpeechTest, RefusesAmountsWithoutAWholeSatangCount) {
  // 1e17 baht would be 1e19 satang, above the int64_t limit of about 9.22e18.
  const double cases[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e17, -1e300};
  for (double amount : cases) EXPECT_THROW(thaiBahtSpeech(amount), InvalidArgumentError) << amount;
  EXPECT_NO_THROW(thaiBahtSpeech(9e16)) << "9e18 satang still fit";
}

}  // namespace
}  // namespace tamberlo
