/*
 * Checks how after-sales tickets are read from and written to JSON, and the Thai labels of their
 * types and statuses. The fixture hands fromJson a fixed clock, so a time that has to be filled in
 * can be compared exactly. Reading is lenient about absent or unrecognised values and strict about
 * text fields that hold another JSON type.
 */
#include "domain/models/sale/after_sales_ticket.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

const DateTime kTicketNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

class AfterSalesTicketTest : public testing::Test {
 protected:
  FixedClock clock{kTicketNow};
};

TEST_F(AfterSalesTicketTest, RoundTrip) {
  // Each field is given its own value, so two fields swapped in toJson or fromJson would break the
  // equality at the end.
  const AfterSalesTicket t{"a1",
                           "s",
                           DateTime::utc(2026, 3, 1),
                           DateTime::utc(2026, 3, 2, 8, 30),
                           "สมชาย",
                           "0812345678",
                           "พัดลม",
                           "260301010007",
                           "ไม่หมุน",
                           "รออะไหล่",
                           "owner",
                           AfterSalesType::repair,
                           AfterSalesStatus::inProgress};
  const Json json = t.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Json is ordered_json, which keeps insertion order, so this pins the order of the keys as well
  // as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "storeId", "createdAt", "updatedAt", "customerName", "customerPhone",
                                            "productName", "receiptNo", "detail", "note", "actor", "type", "status"}));
  EXPECT_EQ(json["type"], "repair");
  EXPECT_EQ(json["status"], "inProgress");
  EXPECT_EQ(AfterSalesTicket::fromJson(json, clock), t);
}

TEST_F(AfterSalesTicketTest, MissingAndUnknownValuesTakeDefaults) {
  // "closed" matches no status and "Repair" differs from "repair" only in case, so both fall back.
  // The number 0 is not read as a time either: createdAt becomes the clock's now.
  const auto t = AfterSalesTicket::fromJson({{"status", "closed"}, {"type", "Repair"}, {"createdAt", 0}}, clock);
  // The id is generated when absent; 36 characters is the length of a UUID in text form.
  EXPECT_EQ(t.id.size(), 36u);
  EXPECT_EQ(t.status, AfterSalesStatus::open);
  EXPECT_EQ(t.type, AfterSalesType::inquiry);
  EXPECT_EQ(t.createdAt, kTicketNow);
  EXPECT_EQ(t.updatedAt, kTicketNow);
  EXPECT_EQ(t.customerName, "");
}

TEST_F(AfterSalesTicketTest, WrongTextTypesFail) {
  // An unknown type name gives a default, but a type that is a number throws, as does a numeric
  // id.
  for (const Json& bad :
       {Json{{"customerPhone", 812345678}}, Json{{"detail", Json::array()}}, Json{{"type", 1}}, Json{{"id", 5}}}) {
    EXPECT_THROW(AfterSalesTicket::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST(AfterSalesLabels, Thai) {
  EXPECT_STREQ(thaiLabel(AfterSalesType::returnExchange), "คืน / แลกสินค้า");
  EXPECT_STREQ(thaiLabel(AfterSalesType::warranty), "เคลมประกัน");
  EXPECT_STREQ(thaiLabel(AfterSalesStatus::done), "เสร็จแล้ว");
  EXPECT_STREQ(thaiLabel(AfterSalesStatus::cancelled), "ยกเลิก");
}

}  // namespace
}  // namespace tamberlo
