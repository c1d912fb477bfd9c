/*
 * Pins how an accounting share moves between JSON and memory and how its state follows from the
 * clock. Each read goes through fromJson with a FixedClock, because missing dates are filled from
 * it, and toJson output is checked down to key order before being read back. The status tests
 * build shares through one fixture helper and put every question to the same clock. A separate
 * group at the end covers the sealing block and the version number that depends on it.
 */
#include "domain/models/accounting/accounting_share.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// The clock and the expected values share this instant, so defaulted dates can be compared exactly
// instead of within a margin.
const DateTime kNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

class AccountingShareTest : public testing::Test {
 protected:
  FixedClock clock{kNow};

  // Reads a share that has only a token, so the other fields hold their defaults, then overwrites
  // the two times. createdAt stays at kNow.
  AccountingShare share(DateTime sendAt, DateTime expiresAt) {
    AccountingShare s = AccountingShare::fromJson({{"token", "t"}}, clock);
    s.sendAt = sendAt;
    s.expiresAt = expiresAt;
    return s;
  }
};

TEST_F(AccountingShareTest, MissingDatesDefaultFromNow) {
  // An absent key, empty text, unparseable text and null all have to end in the same fallback. The
  // dumped map tells which input failed.
  for (const Json& map : {Json::object(), Json{{"expiresAt", ""}, {"sendAt", "soon"}, {"createdAt", nullptr}}}) {
    const auto s = AccountingShare::fromJson(map, clock);
    EXPECT_EQ(s.createdAt, kNow) << map.dump();
    EXPECT_EQ(s.sendAt, kNow) << map.dump();
    // 2592000 seconds is 30 days of 86400 seconds, counted here from kNow.
    EXPECT_EQ(s.expiresAt, kNow.add(std::chrono::seconds(2592000))) << map.dump();
  }
  // Empty text is treated differently per field: revokedAt becomes unset, while supplementOf holds
  // a present but empty string, distinct from the absent key checked at the end.
  const auto s = AccountingShare::fromJson({{"revokedAt", ""}, {"supplementOf", ""}}, clock);
  EXPECT_FALSE(s.revokedAt);
  EXPECT_EQ(s.supplementOf, "");
  EXPECT_TRUE(s.includeSalesTax);
  EXPECT_TRUE(s.includePurchaseTax);
  EXPECT_FALSE(s.cloudPublished);
  EXPECT_FALSE(AccountingShare::fromJson(Json::object(), clock).supplementOf);
}

TEST_F(AccountingShareTest, StatusByTime) {
  struct Case {
    const char* name;
    DateTime sendAt, expiresAt;
    bool revoked, beforeSend, expired, accessible;
    const char* label;
  };
  // The window includes sendAt and excludes expiresAt: at_send is accessible, at_expiry is already
  // expired, and one microsecond before sendAt is still waiting. Where states overlap, the label
  // prefers revoked, then expired, then waiting, so expired_before_send shows the expiry label
  // although isBeforeSend is true as well.
  const Case cases[] = {
      {"live", kNow.subtract(1h), kNow.add(1h), false, false, false, true, "ใช้งานได้"},
      {"at_send", kNow, kNow.add(1h), false, false, false, true, "ใช้งานได้"},
      {"waiting", kNow.add(1us), kNow.add(1h), false, true, false, false, "รอถึงวันส่งข้อมูล"},
      {"at_expiry", kNow.subtract(1h), kNow, false, false, true, false, "หมดอายุ"},
      {"expired_before_send", kNow.add(1h), kNow.subtract(1h), false, true, true, false, "หมดอายุ"},
      {"revoked_and_expired", kNow.subtract(2h), kNow.subtract(1h), true, false, true, false, "ลบลิงก์แล้ว"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = share(c.sendAt, c.expiresAt);
    // The first argument is cloudPublished, the second revokedAt. Revoking does not change
    // isExpired, which is still expected to be true for revoked_and_expired.
    if (c.revoked) s = s.copyWith(false, kNow);
    EXPECT_EQ(s.isBeforeSend(clock), c.beforeSend);
    EXPECT_EQ(s.isExpired(clock), c.expired);
    EXPECT_EQ(s.isAccessible(clock), c.accessible);
    EXPECT_EQ(s.statusLabel(clock), c.label);
  }
}

TEST_F(AccountingShareTest, WritesOptionalKeysOnlyWhenSetAndEndsWithVersion) {
  auto s = AccountingShare::fromJson({{"token", "abc"}, {"purchaseIds", {"p1"}}}, clock);
  Json json = s.toJson();
  for (const char* key : {"revokedAt", "periodFrom", "periodTo", "supplementOf"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  // ordered_json keeps insertion order, so back() is the value written last. Without sealing the
  // version is 1.
  EXPECT_EQ(json.back(), 1);
  EXPECT_EQ(std::prev(json.end()).key(), "v");

  s.periodFrom = DateTime::local(2026, 2, 1);
  s.periodTo = DateTime::local(2026, 2, 28);
  s.supplementOf = "older";
  s = s.copyWith(true, kNow);
  json = s.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Comparing vectors makes the order part of the expectation: an optional key that is set appears
  // at its fixed place among the others, not appended at the end.
  EXPECT_EQ(keys, (std::vector<std::string>{"token",
                                            "storeId",
                                            "shopName",
                                            "taxId",
                                            "passwordHash",
                                            "passwordSalt",
                                            "createdAt",
                                            "sendAt",
                                            "expiresAt",
                                            "revokedAt",
                                            "includeSalesTax",
                                            "includePurchaseTax",
                                            "periodFrom",
                                            "periodTo",
                                            "salesReceiptsCsv",
                                            "salesLinesCsv",
                                            "purchaseTaxCsv",
                                            "note",
                                            "purchaseIds",
                                            "supplementOf",
                                            "cloudPublished",
                                            "v"}));
  const auto back = AccountingShare::fromJson(json, clock);
  // Equality ignores some fields, cloudPublished among them, so a value lost on the way could pass
  // here. The checks after it compare such fields directly.
  EXPECT_EQ(back, s);
  EXPECT_EQ(back.periodTo, s.periodTo);
  EXPECT_EQ(back.supplementOf, "older");
  EXPECT_TRUE(back.cloudPublished);
  EXPECT_EQ(back.purchaseIds, (std::vector<std::string>{"p1"}));
}

TEST_F(AccountingShareTest, PurchaseIdsTakeTheTextFormOfEachElement) {
  // Numbers inside the list are turned into text, so 1 becomes "1", whereas a number for token is
  // refused.
  EXPECT_EQ(AccountingShare::fromJson({{"purchaseIds", {1, 2, "x"}}}, clock).purchaseIds,
            (std::vector<std::string>{"1", "2", "x"}));
  // Comma-separated text is not split; the value has to be an array.
  EXPECT_THROW(AccountingShare::fromJson({{"purchaseIds", "1,2"}}, clock), JsonTypeError);
}

TEST_F(AccountingShareTest, WrongTypesFail) {
  // Nothing is coerced: 1 and "true" are not booleans. For sendAt a number throws, while text that
  // is no date falls back to the clock.
  for (const Json& bad : {Json{{"sendAt", 5}}, Json{{"token", 1}}, Json{{"includeSalesTax", "true"}},
                          Json{{"supplementOf", 3}}, Json{{"cloudPublished", 1}}, Json{{"note", false}}}) {
    EXPECT_THROW(AccountingShare::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST_F(AccountingShareTest, EqualityOverTokenShopAndTimes) {
  const auto a = share(kNow, kNow.add(1h));
  auto b = a;
  // These three changes must stay invisible to both == and hash(), since equal values have to hash
  // alike to work as keys in hashed containers.
  b.note = "อื่น";
  b.salesLinesCsv = "x";
  b.cloudPublished = true;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, a.copyWith(false, kNow));
  const auto revoked = a.copyWith(false, kNow);
  EXPECT_EQ(revoked.copyWith(true).revokedAt, kNow);  // revokedAt kept when not given
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

TEST(AccountingShareSealingTest, WrittenBeforeTheVersionWhichBecomesTwo) {
  FixedClock clock{DateTime::utc(2026, 3, 5, 3, 15)};
  auto s = AccountingShare::fromJson({{"token", "abc"}}, clock);
  // Filling this member is what raises the written version from 1 to 2.
  s.sealing = AccountingShareSealing{.kdf = "PBKDF2-HMAC-SHA256", .iterations = 600000, .cipher = "AES-256-GCM"};
  const auto json = s.toJson();
  EXPECT_EQ(json["v"], 2);
  // Two steps back from end() is the last key but one, directly before "v".
  EXPECT_EQ(std::prev(json.end(), 2).key(), "sealing");
  EXPECT_EQ(json["sealing"].dump(), R"({"kdf":"PBKDF2-HMAC-SHA256","iterations":600000,"cipher":"AES-256-GCM"})");
  EXPECT_EQ(AccountingShare::fromJson(json, clock).sealing, s.sealing);
  // The block is read strictly: it has to be an object, and iterations given as -1 or as text is
  // refused.
  for (const nlohmann::ordered_json& bad :
       {nlohmann::ordered_json{{"sealing", "x"}}, nlohmann::ordered_json{{"sealing", {{"iterations", -1}}}},
        nlohmann::ordered_json{{"sealing", {{"iterations", "6"}}}}}) {
    EXPECT_THROW(AccountingShare::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

}  // namespace
}  // namespace tamberlo
