/*
 * Pins how a member record is stored and read back. The barcode is not independent data: reading
 * and writing both derive it from the phone, so a stored or copied value cannot outlive a phone
 * change. Dates and card hashes are read leniently and bad ones dropped, whereas wrongly typed
 * identifiers, texts, numbers and flags throw.
 */
#include "domain/models/members/member.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// 64 lower-case hexadecimal characters, the shape that a point card hash needs to survive a read.
const std::string kHash(64, 'a');

TEST(Member, RoundTripsEveryField) {
  const Member m{.id = "m_1",
                 .storeId = "0891112222",
                 .phone = "081-111-2222",
                 .name = "สมศรี",
                 .barcode = "0811112222",
                 .pointCardHashes = {kHash},
                 .points = 12,
                 .creditBalance = 50.5,
                 .cloudSynced = false,
                 .firstTxnAt = DateTime::utc(2026, 1, 1),
                 .createdAt = DateTime::local(2026, 1, 2),
                 .updatedAt = DateTime::local(2026, 1, 3, 4, 5)};
  EXPECT_EQ(Member::fromJson(m.toJson()), m);
  EXPECT_EQ(m.toJson().dump(),
            R"({"id":"m_1","storeId":"0891112222","phone":"081-111-2222","name":"สมศรี","barcode":"0811112222",)"
            R"("pointCardHashes":[")" +
                kHash +
                R"("],"points":12,"creditBalance":50.5,"cloudSynced":false,)"
                R"("firstTxnAt":"2026-01-01T00:00:00.000Z","createdAt":"2026-01-02T00:00:00.000",)"
                R"("updatedAt":"2026-01-03T04:05:00.000"})");
}

TEST(Member, BarcodeIsAlwaysThePhoneCode) {
  const auto m = Member::fromJson(Json::parse(R"({"id":"m","storeId":"s","phone":"0812345678","barcode":"MBR1"})"));
  EXPECT_EQ(m.barcode, "0812345678");
  // Without a phone there is no code, so the stored "MBR1" is discarded rather than kept.
  const auto none = Member::fromJson(Json::parse(R"({"id":"m","storeId":"s","barcode":"MBR1"})"));
  EXPECT_EQ(none.phone, "");
  EXPECT_EQ(none.barcode, "");
  // copyWith stores the barcode as given, so a stale one can live in memory. toJson writes the
  // derived code anyway, and withBarcode repairs the object itself.
  const auto stale = m.copyWith({.barcode = "old"});
  EXPECT_EQ(stale.toJson()["barcode"], "0812345678");
  EXPECT_EQ(stale.withBarcode().barcode, "0812345678");
  EXPECT_EQ(m.withBarcode(), m);
}

TEST(Member, KeepsOnlyWellFormedPointCardHashes) {
  Json json = Json::parse(R"({"id":"m","storeId":"s"})");
  // Upper-case letters, a length of 63 and a number are each dropped without an error; the two
  // valid hashes keep their order.
  json["pointCardHashes"] = {kHash, std::string(64, 'A'), std::string(63, 'a'), 5, std::string(64, 'f')};
  EXPECT_EQ(Member::fromJson(json).pointCardHashes, (std::vector<std::string>{kHash, std::string(64, 'f')}));

  const Member empty{.id = "m", .storeId = "s"};
  // An empty list is left out of the JSON, and the absent key reads back as an empty list.
  EXPECT_FALSE(empty.toJson().contains("pointCardHashes"));
  EXPECT_TRUE(Member::fromJson(empty.toJson()).pointCardHashes.empty());
}

TEST(Member, DefaultsAndLenientDates) {
  // Points are cut from 7.9 to 7. The text "nope" and the boolean give no date, but the number
  // 20260105 is read as the digits of a date and becomes local midnight on 5 January 2026.
  const auto m = Member::fromJson(Json::parse(R"({"id":"m","storeId":"s","points":7.9,"createdAt":"nope",
      "updatedAt":20260105,"firstTxnAt":true})"));
  EXPECT_TRUE(m.cloudSynced);
  EXPECT_EQ(m.points, 7);
  EXPECT_EQ(m.creditBalance, 0);
  EXPECT_EQ(m.name, std::nullopt);
  EXPECT_EQ(m.createdAt, std::nullopt);
  EXPECT_EQ(m.firstTxnAt, std::nullopt);
  EXPECT_EQ(m.updatedAt, DateTime::local(2026, 1, 5));
}

TEST(Member, WrongTypeFailsTheRead) {
  // The first two texts lack a required identifier; each of the rest has one wrongly typed value,
  // which is not converted even where it looks numeric.
  for (const char* text :
       {R"({"storeId":"s"})", R"({"id":"m"})", R"({"id":1,"storeId":"s"})",
        R"({"id":"m","storeId":"s","phone":812345678})", R"({"id":"m","storeId":"s","points":"1"})",
        R"({"id":"m","storeId":"s","creditBalance":"1"})", R"({"id":"m","storeId":"s","pointCardHashes":"x"})",
        R"({"id":"m","storeId":"s","cloudSynced":1})", R"({"id":"m","storeId":"s","name":1})"}) {
    EXPECT_THROW(Member::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

TEST(Member, CopyWithCannotClearFields) {
  const Member m{.id = "m", .storeId = "s", .name = "a", .points = 3};
  const auto next = m.copyWith({.points = 10, .creditBalance = 2.5});
  EXPECT_EQ(next.points, 10);
  EXPECT_EQ(next.creditBalance, 2.5);
  EXPECT_EQ(next.name, "a");
  // An empty optional in the patch means "leave unchanged", so a name once set cannot be removed
  // this way.
  EXPECT_EQ(m.copyWith({.name = std::nullopt}).name, "a");
}

}  // namespace
}  // namespace tamberlo
