/*
 * Checks that service kinds convert to and from their stored names, and to Thai display names.
 */
#include "domain/models/counter_services/shop_service_kind.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

using Kind = ShopServiceKind;

TEST(ShopServiceKind, NamesAndThaiNames) {
  EXPECT_STREQ(toName(Kind::billPay), "billPay");
  EXPECT_EQ(shopServiceKindFromName("topup", Kind::billPay), Kind::topup);
  // The match is case-sensitive, so "Topup" gives the fallback passed in, not topup.
  EXPECT_EQ(shopServiceKindFromName("Topup", Kind::billPay), Kind::billPay);
  EXPECT_STREQ(thaiName(Kind::transfer), "โอนเงิน");
  EXPECT_STREQ(thaiName(Kind::topup), "เติมเงินมือถือ");
  EXPECT_STREQ(thaiName(Kind::billPay), "ชำระบิล");
}

}  // namespace
}  // namespace tamberlo
