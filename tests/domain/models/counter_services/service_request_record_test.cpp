/*
 * Checks the life of personal data in a counter-service request, together with its equality and
 * stored form. One helper supplies a fully filled transfer whose creation time the caller picks.
 * The expiry tests move that time against a fixed clock, and the clearing tests compare what is
 * blanked with what stays.
 */
#include "domain/models/counter_services/service_request_record.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

const DateTime kRequestNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();
// An exact span in microseconds, not two calendar years, so leap days do not move the limit.
constexpr std::chrono::microseconds k730Days = std::chrono::hours(24 * 730);

// The values are matched to the fields by position, so a change in the field order of the record
// must be repeated here.
ServiceRequestRecord transferRequest(DateTime createdAt) {
  return ServiceRequestRecord{"r1",
                              "s",
                              ShopServiceKind::transfer,
                              createdAt,
                              1500,
                              20,
                              "สมชาย",
                              "1234567890123",
                              "0812345678",
                              "กสิกร",
                              "123-4",
                              "สมชาย ใจดี",
                              "",
                              "ด่วน",
                              false};
}

TEST(ServiceRequestRecord, PersonalDataExpiresAfterExactly730Days) {
  FixedClock clock(kRequestNow);
  // The limit is inclusive: a record aged exactly 730 days has expired, and one a microsecond
  // younger has not.
  EXPECT_TRUE(transferRequest(kRequestNow.subtract(k730Days)).piiExpired(clock));
  EXPECT_FALSE(transferRequest(kRequestNow.subtract(k730Days - 1us)).piiExpired(clock));
  // A cleared record never counts as expired, here even at 1460 days, so a cleanup based on this
  // check does not pick it again.
  EXPECT_FALSE(transferRequest(kRequestNow.subtract(k730Days * 2)).clearedPii().piiExpired(clock));
}

TEST(ServiceRequestRecord, ClearedPiiKeepsTransferAndBillData) {
  const auto cleared = transferRequest(kRequestNow).copyWith({.customerName = "x"}).clearedPii();
  EXPECT_EQ(cleared.customerName, "");
  EXPECT_EQ(cleared.nationalId, "");
  EXPECT_EQ(cleared.phone, "");
  EXPECT_TRUE(cleared.piiCleared);
  // Clearing blanks only the name, national id and phone. Bank, account and note stay, including
  // an account name that may hold a person's name.
  EXPECT_EQ(cleared.bankName, "กสิกร");
  EXPECT_EQ(cleared.accountNo, "123-4");
  EXPECT_EQ(cleared.accountName, "สมชาย ใจดี");
  EXPECT_EQ(cleared.note, "ด่วน");
  EXPECT_EQ(cleared.amount, 1500);
}

TEST(ServiceRequestRecord, EqualityIgnoresCustomerDetails) {
  const auto a = transferRequest(kRequestNow);
  const auto b = a.copyWith({.customerName = "คนอื่น", .phone = "0"});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  // The cleared copy must still differ from its source, or a comparison would take the clearing
  // for no change.
  EXPECT_NE(a, a.clearedPii());
}

TEST(ServiceRequestRecord, WritesEveryKeyInOrder) {
  const auto json = transferRequest(DateTime::utc(2026, 3, 5, 3, 15)).toJson();
  // Comparing the whole text fixes the key order and the number form: the amount 1500 is stored as
  // 1500.0.
  EXPECT_EQ(json.dump(),
            R"({"id":"r1","storeId":"s","kind":"transfer","createdAt":"2026-03-05T03:15:00.000Z","amount":1500.0,)"
            R"("fee":20.0,"customerName":"สมชาย","nationalId":"1234567890123","phone":"0812345678",)"
            R"("bankName":"กสิกร","accountNo":"123-4","accountName":"สมชาย ใจดี","billRef":"","note":"ด่วน",)"
            R"("piiCleared":false})");
  auto nan = transferRequest(kRequestNow);
  // A fee that is no number keeps its key and is written as null, since JSON has no NaN.
  nan.fee = NAN;
  EXPECT_TRUE(nan.toJson()["fee"].is_null());
}

}  // namespace
}  // namespace tamberlo
