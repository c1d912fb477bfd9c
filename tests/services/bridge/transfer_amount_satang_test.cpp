/*
 * Checks that typed amounts become whole satang and that texts not written as a plain positive
 * amount are refused.
 */
#include "services/bridge/transfer_amount_satang.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(TransferAmountSatangTest, AcceptsOnlyPlainPositiveAmounts) {
  const struct {
    const char* text;
    // Empty means refused. A single decimal counts as tens, so "12.5" gives 1250, while a third
    // one refuses "1.234" instead of rounding it.
    std::optional<int64_t> satang;
  } cases[] = {
      {"1500", 150000},
      {"12.5", 1250},
      {"0.05", 5},
      {"999999999.99", 99999999999},
      {"0", std::nullopt},
      {"0.00", std::nullopt},
      {"1,500", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1.234", std::nullopt},
      {"1234567890", std::nullopt},
      {"12.", std::nullopt},
      {".5", std::nullopt},
      {" 12", std::nullopt},
      {"", std::nullopt},
      {"๑๒", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(transferAmountSatang(c.text), c.satang) << c.text;
}

}  // namespace
}  // namespace tamberlo
