/*
 * Covers the cash arithmetic of a shift, its JSON form and its equality. Expected cash is built
 * from the opening amount, cash sales and the moves, and the difference compares it with the
 * counted cash. The fixture supplies a fixed clock for the reads and a helper that completes a
 * minimal shift, so a reading test states only the fields it is about.
 */
#include "domain/models/shift/cash_shift.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// The time is set explicitly so that a move survives a JSON round trip unchanged; without a stored
// time the clock would fill it in.
CashMove move(double amount, CashMoveKind kind) {
  return CashMove{.id = "m", .at = DateTime::utc(2026, 3, 5, 3), .amount = amount, .kind = kind};
}

class CashShiftTest : public ::testing::Test {
 protected:
  FixedClock clock{DateTime::local(2026, 3, 5, 18)};
  // The raw text leaves the object open after openedAt, so fields must start with a comma; an
  // empty string would also give a valid object.
  CashShift read(const std::string& fields) const {
    return CashShift::fromJson(Json::parse(R"({"id":"sh","openedAt":"2026-03-05T08:00:00.000")" + fields + "}"), clock);
  }
};

TEST_F(CashShiftTest, ExpectedCashAndDifference) {
  struct Case {
    double opening, cashSales;
    std::vector<CashMove> moves;
    std::optional<double> counted;
    double in, out, expected;
    std::optional<double> difference;
  };
  using K = CashMoveKind;
  // First row: 1000 + 2500 + 350 in - 200 out = 3650 expected, and 3600 counted gives -50, a
  // shortage. An uncounted shift has no difference at all, while the last row counts 0 against an
  // expected 0 and must give 0, not empty.
  const Case cases[] = {
      {1000, 2500, {move(300, K::cashIn), move(200, K::cashOut), move(50, K::cashIn)}, 3600, 350, 200, 3650, -50},
      {1000,
       2500,
       {move(300, K::cashIn), move(200, K::cashOut), move(50, K::cashIn)},
       std::nullopt,
       350,
       200,
       3650,
       std::nullopt},
      {500, 0, {}, 520, 0, 0, 500, 20},
      {0, 100, {move(100, K::cashOut)}, 0, 0, 100, 0, 0},
  };
  for (const auto& c : cases) {
    const CashShift shift{.id = "sh",
                          .openingCash = c.opening,
                          .closingCashCounted = c.counted,
                          .cashSales = c.cashSales,
                          .cashMoves = c.moves};
    EXPECT_EQ(shift.cashInTotal(), c.in);
    EXPECT_EQ(shift.cashOutTotal(), c.out);
    EXPECT_EQ(shift.expectedCash(), c.expected);
    EXPECT_EQ(shift.cashDifference(), c.difference);
    // The live figure replaces the stored cashSales rather than adding to it, so 10 more in sales
    // raises the result by exactly 10.
    EXPECT_EQ(shift.expectedCashWithLiveSales(c.cashSales + 10), c.expected + 10);
  }
}

TEST_F(CashShiftTest, OpenShiftWritesNullsAndRoundTrips) {
  const CashShift open{.id = "sh",
                       .storeId = "s",
                       .openedById = "st",
                       .openedByName = "ก",
                       .openedAt = DateTime::local(2026, 3, 5, 8),
                       .openingCash = 1000,
                       .cashMoves = {move(300, CashMoveKind::cashIn)},
                       .deviceId = "dev_a"};
  const auto json = open.toJson();
  // All 20 keys are present even for an open shift; the closing fields are null instead of
  // missing, and deviceId comes last.
  EXPECT_EQ(json.size(), 20u);
  EXPECT_EQ(json.back(), "dev_a");
  EXPECT_EQ(CashShift::fromJson(json, clock).deviceId, "dev_a");
  for (const char* key : {"closedAt", "closedById", "closedByName", "closingCashCounted"}) {
    EXPECT_TRUE(json[key].is_null()) << key;
  }
  EXPECT_EQ(json["salesCount"].dump(), "0");
  EXPECT_EQ(json["openingCash"].dump(), "1000.0");
  EXPECT_EQ(CashShift::fromJson(json, clock), open);

  const auto closed = open.copyWith({.closedAt = DateTime::local(2026, 3, 5, 17),
                                     .closedById = "st",
                                     .closedByName = "ก",
                                     .closingCashCounted = 1290.5,
                                     .salesCount = 3});
  const auto back = CashShift::fromJson(closed.toJson(), clock);
  EXPECT_EQ(back, closed);
  EXPECT_EQ(back.toJson(), closed.toJson());
  // Passing an empty closedAt means "keep", so a closed shift can't be reopened through copyWith.
  EXPECT_EQ(closed.copyWith({.closedAt = std::nullopt}).closedAt, closed.closedAt);
}

// One unreadable move must not lose the whole shift: the text entry and the move with a string
// amount are skipped, and the good one stays. A cashMoves that isn't an array gives no moves.
TEST_F(CashShiftTest, BadMovesArePassedOver) {
  const auto shift = read(R"(,"cashMoves":[{"id":"ok","amount":300,"kind":"in"},"text",{"id":"bad","amount":"3"}])");
  ASSERT_EQ(shift.cashMoves.size(), 1u);
  EXPECT_EQ(shift.cashMoves[0].id, "ok");
  EXPECT_TRUE(read(R"(,"cashMoves":{"id":"x"})").cashMoves.empty());
}

// closedAt is optional, so unreadable text becomes empty, but openedAt is required and the same
// text throws. Counts must be JSON integers: even 3.0 is refused, because it is stored as a
// floating-point number.
TEST_F(CashShiftTest, DatesAndCounts) {
  EXPECT_EQ(read(R"(,"closedAt":"not a date")").closedAt, std::nullopt);
  EXPECT_EQ(read(R"(,"salesCount":3)").salesCount, 3);
  EXPECT_THROW(read(R"(,"salesCount":3.5)"), JsonTypeError);
  EXPECT_THROW(read(R"(,"voidedCount":3.0)"), JsonTypeError);
  EXPECT_THROW(CashShift::fromJson(Json::parse(R"({"id":"sh","openedAt":"not a date"})"), clock), FormatError);
  EXPECT_THROW(CashShift::fromJson(Json::parse(R"({"id":"sh"})"), clock), JsonTypeError);
  EXPECT_THROW(CashShift::fromJson(Json::parse(R"({"openedAt":"2026-03-05"})"), clock), JsonTypeError);
}

TEST_F(CashShiftTest, WrongTypeFailsTheRead) {
  for (const char* fields : {R"(,"closedAt":5)", R"(,"closedById":1)", R"(,"closingCashCounted":"1")",
                             R"(,"openingCash":"1")", R"(,"note":1)", R"(,"storeId":1)"}) {
    EXPECT_THROW(read(fields), JsonTypeError) << fields;
  }
  EXPECT_THROW(CashShift::fromJson(Json::parse(R"({"id":"sh","openedAt":5})"), clock), JsonTypeError);
}

// note and salesTotal differ here without affecting equality; cashMoves and closedAt do affect it.
TEST_F(CashShiftTest, EqualityOverItsFieldList) {
  const CashShift a{.id = "sh", .openedAt = DateTime::utc(2026, 1, 1), .note = "x", .salesTotal = 10};
  EXPECT_EQ(a, (CashShift{.id = "sh", .openedAt = DateTime::utc(2026, 1, 1), .note = "y"}));
  EXPECT_NE(a, a.copyWith({.cashMoves = std::vector<CashMove>{move(1, CashMoveKind::cashIn)}}));
  EXPECT_NE(a, a.copyWith({.closedAt = DateTime::utc(2026, 1, 2)}));
}

}  // namespace
}  // namespace tamberlo
