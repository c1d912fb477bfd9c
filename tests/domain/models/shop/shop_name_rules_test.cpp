/*
 * Pins down when a shop name counts as a bootstrap placeholder, which of two names is preferred,
 * and what customers see when no real name is available.
 */
#include "domain/models/shop/shop_name_rules.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

const std::string kReal = "ร้านป้าแดง";

TEST(ShopNameRules, PlaceholderNames) {
  // Case, blanks and inner spaces don't matter, so "tamber lo" still matches, and the Thai
  // spellings match too. An extra word such as " Shop" makes the name real.
  const std::pair<const char*, bool> cases[] = {
      {"", true},           {"   ", true},         {"Tamberlo", true},       {" TAMBERLO ", true},
      {"tamber lo", true},  {"Marquel POS", true}, {"ร้านTamberlo", true},    {"แทมเบอร์โล", true},
      {"ร้านมาร์เควล", true}, {"ร้านป้าแดง", false},   {"Tamberlo Shop", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(isBootstrapShopName(name), expected) << name;
}

TEST(ShopNameRules, PreferRealShopName) {
  const std::string placeholder = "TAMBERLO", empty, blanks = "   ";
  EXPECT_EQ(preferRealShopName(placeholder, kReal), kReal);
  EXPECT_EQ(preferRealShopName(kReal, placeholder), kReal);
  EXPECT_EQ(preferRealShopName(empty, kReal), kReal);
  // With no real name on either side, the first argument comes back untouched, blanks included.
  EXPECT_EQ(preferRealShopName(blanks, empty), blanks);
  EXPECT_EQ(preferRealShopName(placeholder, empty), placeholder);
}

TEST(ShopNameRules, CustomerDisplayName) {
  EXPECT_EQ(resolveCustomerDisplayShopName(std::nullopt, "TAMBERLO"), "ร้านค้า");
  EXPECT_EQ(resolveCustomerDisplayShopName(std::nullopt, "  " + kReal + " "), kReal);
  EXPECT_EQ(resolveCustomerDisplayShopName(kReal, "TAMBERLO"), kReal);
  EXPECT_EQ(resolveCustomerDisplayShopName(std::string(" "), ""), "ร้านค้า");
}

}  // namespace
}  // namespace tamberlo
