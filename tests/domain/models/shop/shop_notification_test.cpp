/*
 * Covers how a shop notification is read from JSON, copied and written back. Reading takes a clock
 * because a missing createdAt becomes the current time. A missing type or title has its own
 * fallback, while a value of the wrong JSON type throws. The fixture supplies a fixed clock, so
 * the fallback time can be compared exactly.
 */
#include "domain/models/shop/shop_notification.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using T = ShopNotificationType;

const DateTime kNotificationNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

class ShopNotificationTest : public testing::Test {
 protected:
  FixedClock clock{kNotificationNow};
};

TEST_F(ShopNotificationTest, RoundTrip) {
  const ShopNotification n{"n1",         "s", T::creditPay, "ชำระเงินเซนต์",  DateTime::utc(2026, 3, 5),
                           "สมาชิก 0812", 120, "cashier",    "260305010001", false};
  const Json json = n.toJson();
  // Comparing the dumped text checks key order as well as values, since ordered_json keeps
  // insertion order. The amount 120 prints as 120.0 because it is held as a double.
  EXPECT_EQ(json.dump(),
            R"({"id":"n1","storeId":"s","type":"creditPay","title":"ชำระเงินเซนต์",)"
            R"("createdAt":"2026-03-05T00:00:00.000Z","body":"สมาชิก 0812","amount":120.0,"actor":"cashier",)"
            R"("receiptNo":"260305010001","read":false})");
  EXPECT_EQ(ShopNotification::fromJson(json, clock), n);
}

TEST_F(ShopNotificationTest, TitleFallsBackToTheTypesTitle) {
  struct Case {
    Json map;
    T type;
    const char* title;
  };
  // An absent or null title takes the type's own text, but an empty string counts as given and
  // stays empty. An unknown or absent type reads as voidReceipt, and the title then follows that
  // type.
  const Case cases[] = {
      {{{"type", "lowStock"}}, T::lowStock, "สินค้าใกล้หมดสต็อก"},
      {{{"type", "lowStock"}, {"title", ""}}, T::lowStock, ""},
      {{{"type", "somethingElse"}}, T::voidReceipt, "ยกเลิกใบเสร็จ"},
      {{{"type", "newProduct"}, {"title", nullptr}}, T::newProduct, "เพิ่มสินค้าใหม่"},
      {Json::object(), T::voidReceipt, "ยกเลิกใบเสร็จ"},
  };
  for (const auto& c : cases) {
    const auto n = ShopNotification::fromJson(c.map, clock);
    EXPECT_EQ(n.type, c.type) << c.map.dump();
    EXPECT_EQ(n.title, c.title) << c.map.dump();
  }
}

TEST_F(ShopNotificationTest, AmountStaysAbsentAndIsWrittenAsNull) {
  const auto n = ShopNotification::fromJson({{"id", "n1"}}, clock);
  EXPECT_FALSE(n.amount.has_value());
  EXPECT_FALSE(n.read);
  EXPECT_EQ(n.createdAt, kNotificationNow);
  const Json json = n.toJson();
  ASSERT_TRUE(json.contains("amount"));
  EXPECT_TRUE(json["amount"].is_null());
  EXPECT_EQ(ShopNotification::fromJson({{"amount", 0}}, clock).amount, 0.0);

  // A json value built from NaN stays a number and turns to null only in dump(), so is_null()
  // shows that toJson() writes the null itself.
  auto nan = n;
  nan.amount = NAN;
  EXPECT_TRUE(nan.toJson()["amount"].is_null());
}

TEST_F(ShopNotificationTest, WrongTypesFail) {
  for (const Json& bad : {Json{{"read", "true"}}, Json{{"amount", "5"}}, Json{{"title", 1}}, Json{{"type", 3}},
                          Json{{"receiptNo", 260305}}}) {
    EXPECT_THROW(ShopNotification::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST_F(ShopNotificationTest, MarkedRead) {
  const auto n = ShopNotification::fromJson({{"id", "n1"}, {"title", "t"}}, clock);
  const auto read = n.copyWith({.read = true});
  EXPECT_TRUE(read.read);
  EXPECT_EQ(read.id, "n1");
  EXPECT_EQ(read.title, "t");
  EXPECT_NE(read, n);
}

}  // namespace
}  // namespace tamberlo
