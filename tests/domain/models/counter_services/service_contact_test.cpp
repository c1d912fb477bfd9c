/*
 * Checks how a saved counter-service contact is read, written, labelled and compared. Reading
 * normalizes the texts and fills gaps from an injected clock, so the tests use a fixed time and
 * can compare dates exactly. The label and equality tests skip JSON and build contacts directly,
 * which lets them hold blank or repeated values.
 */
#include "domain/models/counter_services/service_contact.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Kind = ShopServiceKind;

// The fixed instant is in local form, the value expected wherever a stored date is missing or
// unreadable.
const DateTime kContactNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

// Builds a contact without any cleaning, so blank names stay blank. The arguments after the kind
// are all texts in a fixed order, and a swapped pair would still compile.
ServiceContact contact(Kind kind, std::string name, std::string phone = "", std::string bank = "",
                       std::string accountNo = "", std::string accountName = "", std::string billRef = "") {
  ServiceContact c;
  c.kind = kind;
  c.customerName = std::move(name);
  c.phone = std::move(phone);
  c.bankName = std::move(bank);
  c.accountNo = std::move(accountNo);
  c.accountName = std::move(accountName);
  c.billRef = std::move(billRef);
  return c;
}

class ServiceContactTest : public testing::Test {
 protected:
  FixedClock clock{kContactNow};
};

TEST_F(ServiceContactTest, ReadingCleansTheValues) {
  const auto c = ServiceContact::fromJson({{"id", " c1 "},
                                           {"kind", "transfer"},
                                           {"customerName", "  สมชาย ใจดี \u3000"},
                                           {"phone", "+66 81-234-5678"},
                                           {"nationalId", "1-2345-67890-12-๓"},
                                           {"bankName", " กสิกร "},
                                           {"accountNo", " 123-4 "},
                                           {"updatedAt", "2026-03-01T08:00:00.000Z"}},
                                          clock);
  // The id is a key and keeps its spaces, while the name, bank and account number are trimmed.
  EXPECT_EQ(c.id, " c1 ");
  EXPECT_EQ(c.customerName, "สมชาย ใจดี");
  EXPECT_EQ(c.phone, "66812345678");
  // The hyphens and the Thai digit are dropped, leaving 12 digits. The short result is kept as it
  // is, with no error.
  EXPECT_EQ(c.nationalId, "123456789012");
  EXPECT_EQ(c.bankName, "กสิกร");
  EXPECT_EQ(c.accountNo, "123-4");
  EXPECT_EQ(c.updatedAt, DateTime::utc(2026, 3, 1, 8));
  const Json json = c.toJson();
  EXPECT_EQ(json["phone"], "66812345678");
  EXPECT_EQ(json["customerName"], "สมชาย ใจดี");
  // Cleaning must be stable: reading a contact that was already cleaned and writing it again gives
  // the same text.
  EXPECT_EQ(json.dump(), ServiceContact::fromJson(json, clock).toJson().dump());
}

TEST_F(ServiceContactTest, DefaultsAndStrictTexts) {
  // Kind names are matched by exact case, so "TopUp" falls back to billPay. Date text that cannot
  // be parsed gives the clock's time instead of an error.
  const auto c = ServiceContact::fromJson({{"kind", "TopUp"}, {"updatedAt", "yesterday"}}, clock);
  EXPECT_EQ(c.id, "");
  EXPECT_EQ(c.kind, Kind::billPay);
  EXPECT_EQ(c.updatedAt, kContactNow);
  EXPECT_EQ(ServiceContact::fromJson(Json::object(), clock).updatedAt, kContactNow);
  // Tolerance ends at the type: a number or a boolean where text belongs throws, even for keys
  // that may be left out.
  for (const Json& bad :
       {Json{{"updatedAt", 0}}, Json{{"phone", 812345678}}, Json{{"kind", 1}}, Json{{"billRef", true}}}) {
    EXPECT_THROW(ServiceContact::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST(ServiceContact, TitleAndSubtitle) {
  struct Case {
    ServiceContact contact;
    const char* title;
    const char* subtitle;
  };
  // A blank name gives way to the bill reference, account name or phone, and with none of them to
  // the kind's Thai name. The subtitle leaves out an account name equal to the customer name, and
  // shows a phone equal to the account number once. The name comparison is exact, so "a" and "A"
  // both appear in the last row.
  const Case cases[] = {
      {contact(Kind::billPay, "", "", "", "", "", "INV-9"), "INV-9", "ชำระบิล · บิล INV-9"},
      {contact(Kind::transfer, "   ", "", "", "", "นาย ก"), "นาย ก", "โอนเงิน · นาย ก"},
      {contact(Kind::topup, ""), "เติมเงินมือถือ", "เติมเงินมือถือ"},
      {contact(Kind::transfer, "สมชาย", "", "กสิกร", "123-4", "สมชาย"), "สมชาย", "โอนเงิน · กสิกร · 123-4"},
      {contact(Kind::topup, "", "0812345678", "", "0812345678"), "0812345678", "เติมเงินมือถือ · 0812345678"},
      {contact(Kind::transfer, "a", "0812345678", "SCB", "999", "A", "x"), "a",
       "โอนเงิน · SCB · A · บิล x · 0812345678 · 999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.contact.title(), c.title);
    EXPECT_EQ(c.contact.subtitle(), c.subtitle);
  }
}

TEST(ServiceContact, EqualityOverItsSixFields) {
  const auto a = contact(Kind::transfer, "สมชาย", "0812345678", "กสิกร", "1", "", "");
  auto b = a;
  // The bank, national id and update time are outside equality, so the hash must ignore them too;
  // otherwise equal contacts would land in different buckets of a hashed container.
  b.bankName = "SCB";
  b.nationalId = "1234";
  b.updatedAt = DateTime::utc(2020);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.phone = "0899999999";
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tamberlo
