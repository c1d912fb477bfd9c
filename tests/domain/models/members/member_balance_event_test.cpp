/*
 * Covers the two member balance records, points and credit, which share a JSON shape but differ in
 * number type: points are whole numbers, credit is fractional. Reading takes a clock because a
 * missing or unreadable creation time is replaced by the current time. Identifiers are required
 * and wrongly typed fields throw, while absent optional fields get defaults.
 */
#include "domain/models/members/member_balance_event.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

class MemberBalanceEventTest : public ::testing::Test {
 protected:
  // Time moves only when a test advances it, so the fallback creation time can be compared
  // exactly.
  FixedClock clock{DateTime::local(2026, 3, 5, 10)};
};

TEST_F(MemberBalanceEventTest, PointsRoundTripAsIntegers) {
  const MemberPointsEvent e{.id = "pe_1",
                            .memberId = "m",
                            .storeId = "s",
                            .before = 10,
                            .after = 25,
                            .createdAt = DateTime::local(2026, 3, 1, 9),
                            .reason = "ขาย",
                            .staffId = "st",
                            .staffName = "ก",
                            .source = "sale"};
  // A local time is written without a zone suffix, so reading it back gives a local time again and
  // the round trip below holds.
  EXPECT_EQ(e.toJson().dump(),
            R"({"id":"pe_1","memberId":"m","storeId":"s","before":10,"after":25,"createdAt":"2026-03-01T09:00:00.000",)"
            R"("reason":"ขาย","staffId":"st","staffName":"ก","source":"sale"})");
  EXPECT_EQ(MemberPointsEvent::fromJson(e.toJson(), clock), e);
  // A fractional balance is cut, not rounded: 9.8 becomes 9. The absent "before" and "createdAt"
  // do not stop the read.
  EXPECT_EQ(
      MemberPointsEvent::fromJson(Json::parse(R"({"id":"p","memberId":"m","storeId":"s","after":9.8})"), clock).after,
      9);
}

TEST_F(MemberBalanceEventTest, CreditKeepsBaht) {
  const MemberCreditEvent e{.id = "ce_1",
                            .memberId = "m",
                            .storeId = "s",
                            .before = 0,
                            .after = 12.5,
                            .createdAt = DateTime::utc(2026, 3, 1)};
  // Credit is a double, so a zero balance is written as 0.0 rather than 0.
  EXPECT_EQ(e.toJson()["before"].dump(), "0.0");
  EXPECT_EQ(MemberCreditEvent::fromJson(e.toJson(), clock), e);
}

TEST_F(MemberBalanceEventTest, DefaultsOfAReadWithoutTimeOrSource) {
  const auto stored = Json::parse(R"({"id":"p","memberId":"m","storeId":"s","createdAt":"bad"})");
  const auto first = MemberPointsEvent::fromJson(stored, clock);
  EXPECT_EQ(first.createdAt, clock.now());
  EXPECT_EQ(first.source, "manual");
  EXPECT_EQ(first.reason, std::nullopt);
  // The same stored text read one second later takes a later fallback time. The events then
  // differ, which shows that equality includes createdAt and that such a read is not repeatable.
  clock.advance(std::chrono::seconds(1));
  EXPECT_NE(MemberPointsEvent::fromJson(stored, clock), first);
}

TEST_F(MemberBalanceEventTest, EqualityLeavesOutStaff) {
  const MemberPointsEvent a{.id = "p", .staffId = "1", .staffName = "a"};
  // Two events that differ only in staff id and staff name are equal, but a different source makes
  // them unequal.
  EXPECT_EQ(a, (MemberPointsEvent{.id = "p", .staffId = "2", .staffName = "b"}));
  EXPECT_NE(a, (MemberPointsEvent{.id = "p", .source = "sale"}));
}

TEST_F(MemberBalanceEventTest, WrongTypeFailsTheRead) {
  // The first two texts lack "id" and "memberId"; the others hold one field of the wrong type.
  // Both event types must reject each of them.
  for (const char* text : {R"({"memberId":"m","storeId":"s"})", R"({"id":"p","storeId":"s"})",
                           R"({"id":"p","memberId":"m","storeId":"s","before":"1"})",
                           R"({"id":"p","memberId":"m","storeId":"s","reason":1})",
                           R"({"id":"p","memberId":"m","storeId":"s","source":false})"}) {
    EXPECT_THROW(MemberPointsEvent::fromJson(Json::parse(text), clock), JsonTypeError) << text;
    EXPECT_THROW(MemberCreditEvent::fromJson(Json::parse(text), clock), JsonTypeError) << text;
  }
}

}  // namespace
}  // namespace tamberlo
