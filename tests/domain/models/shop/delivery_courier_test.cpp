/*
 * Exercises a delivery courier record: JSON reading with defaults and trimmed texts, the
 * commission earned on a delivery fee, its label, and equality. Reading is lenient about unknown
 * content but strict about JSON types.
 */
#include "domain/models/shop/delivery_courier.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Kind = CourierCommissionKind;

DeliveryCourier courier(Kind kind, double value) {
  return DeliveryCourier{}.copyWith({.commissionKind = kind, .commissionValue = value});
}

TEST(DeliveryCourier, RoundTrip) {
  const DeliveryCourier c{"c1", "s", "สมศักดิ์", "0812345678", Kind::fixed, 40, false, DateTime::utc(2026, 1, 2)};
  const Json json = c.toJson();
  EXPECT_EQ(json.dump(), R"({"id":"c1","storeId":"s","name":"สมศักดิ์","phone":"0812345678","commissionKind":"fixed",)"
                         R"("commissionValue":40.0,"active":false,"createdAt":"2026-01-02T00:00:00.000Z"})");
  const auto back = DeliveryCourier::fromJson(json);
  EXPECT_EQ(back, c);
  // Checked separately because equality ignores createdAt.
  EXPECT_EQ(back.createdAt, c.createdAt);
}

TEST(DeliveryCourier, ReadsDefaultsAndCleansTexts) {
  const auto c = DeliveryCourier::fromJson({{"name", "  สมศักดิ์ "}, {"phone", " 081 "}, {"commissionKind", "Fixed"}});
  EXPECT_EQ(c.id, "");
  EXPECT_EQ(c.name, "สมศักดิ์");
  EXPECT_EQ(c.phone, "081");
  // Kind names match exactly, so "Fixed" falls back to percent with the default value of 30.
  EXPECT_EQ(c.commissionKind, Kind::percent);
  EXPECT_EQ(c.commissionValue, 30);
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.createdAt, DateTime::fromMicrosecondsSinceEpoch(0));
  EXPECT_EQ(DeliveryCourier::fromJson({{"createdAt", "bad"}}).createdAt, DateTime::fromMicrosecondsSinceEpoch(0));
  EXPECT_EQ(DeliveryCourier::fromJson({{"commissionKind", "fixed"}}).commissionKind, Kind::fixed);
  // An unreadable date text gives the epoch, but a number in its place throws.
  for (const Json& bad : {Json{{"commissionValue", "30"}}, Json{{"active", 1}}, Json{{"name", 5}},
                          Json{{"commissionKind", 1}}, Json{{"createdAt", 0}}}) {
    EXPECT_THROW(DeliveryCourier::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

TEST(DeliveryCourier, CommissionForFee) {
  struct Case {
    Kind kind;
    double value, fee, commission;
  };
  // Results round to whole units, halves up: 25% of 50 is 12.5, so 13. The percentage is held
  // between 0 and 100, yet rounding can still exceed the fee, as 45.5 becomes 46. A fixed amount
  // isn't limited by the fee, 40 on a fee of 1, but stops at 1e9. A fee of 0, a negative value or
  // NaN earns 0.
  const Case cases[] = {
      {Kind::percent, 25, 55, 14}, {Kind::percent, 25, 50, 13},    {Kind::percent, 150, 50, 50},
      {Kind::percent, -5, 80, 0},  {Kind::percent, 100, 45.5, 46}, {Kind::percent, 30, 0, 0},
      {Kind::fixed, 40, 1, 40},    {Kind::fixed, 40, 0, 0},        {Kind::fixed, -3, 50, 0},
      {Kind::fixed, 2e9, 50, 1e9}, {Kind::fixed, 12.5, 50, 13},    {Kind::percent, NAN, 50, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(courier(c.kind, c.value).commissionForFee(c.fee), c.commission)
        << toName(c.kind) << " " << c.value << " fee " << c.fee;
  }
}

TEST(DeliveryCourier, CommissionLabel) {
  EXPECT_EQ(courier(Kind::percent, 30).commissionLabel(), "30%");
  EXPECT_EQ(courier(Kind::percent, 12.4).commissionLabel(), "12.4%");
  // 12.45 has no exact binary form and is stored slightly below that value, so one decimal gives
  // 12.4, not 12.5.
  EXPECT_EQ(courier(Kind::percent, 12.45).commissionLabel(), "12.4%");
  EXPECT_EQ(courier(Kind::fixed, 40).commissionLabel(), "40 บาท/เที่ยว");
  EXPECT_STREQ(thaiLabel(Kind::percent), "% ของค่าส่ง");
}

TEST(DeliveryCourier, EqualityIgnoresCreatedAtAndCopyKeepsIdentity) {
  auto a = DeliveryCourier::fromJson({{"id", "c1"}, {"storeId", "s"}});
  auto b = a;
  b.createdAt = DateTime::utc(2026);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  const auto off = a.copyWith({.active = false});
  EXPECT_EQ(off.id, "c1");
  EXPECT_EQ(off.createdAt, a.createdAt);
  EXPECT_NE(off, a);
}

}  // namespace
}  // namespace tamberlo
