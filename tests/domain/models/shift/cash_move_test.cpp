/*
 * Checks how a cash movement is read from and written to JSON, including the kind text and the
 * defaults for absent fields. A fixed clock is passed to each read, so the fallback time can be
 * compared exactly.
 */
#include "domain/models/shift/cash_move.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Case and surrounding blanks don't matter for the outgoing kind. Any other text here, even
// "withdraw", reads as cash in, as do empty and absent values.
TEST(CashMove, KindFromWire) {
  const std::pair<std::optional<std::string>, CashMoveKind> cases[] = {
      {"out", CashMoveKind::cashOut},       {" CASH_OUT ", CashMoveKind::cashOut}, {"CashOut", CashMoveKind::cashOut},
      {"in", CashMoveKind::cashIn},         {"withdraw", CashMoveKind::cashIn},    {"", CashMoveKind::cashIn},
      {std::nullopt, CashMoveKind::cashIn},
  };
  for (const auto& [wire, kind] : cases) EXPECT_EQ(cashMoveKindFromWire(wire), kind) << wire.value_or("<none>");
}

TEST(CashMove, RoundTripsAndWritesWireKind) {
  FixedClock clock{DateTime::local(2026, 3, 5, 10)};
  const CashMove move{.id = "mv",
                      .at = DateTime::local(2026, 3, 5, 9, 30),
                      .amount = 200,
                      .kind = CashMoveKind::cashOut,
                      .note = "ทอน",
                      .staffId = "st",
                      .staffName = "ก"};
  EXPECT_EQ(move.toJson().dump(),
            R"({"id":"mv","at":"2026-03-05T09:30:00.000","amount":200.0,"kind":"out","note":"ทอน","staffId":"st",)"
            R"("staffName":"ก"})");
  EXPECT_EQ(CashMove::fromJson(move.toJson(), clock), move);

  // An empty object is accepted: the time comes from the clock and the kind is cash in.
  const auto bare = CashMove::fromJson(Json::object(), clock);
  EXPECT_EQ(bare.at, clock.now());
  EXPECT_EQ(bare.kind, CashMoveKind::cashIn);
  EXPECT_EQ(bare.toJson()["kind"], "in");
  // A number in "at" also falls back to the clock, whereas a wrong type in the fields below
  // throws.
  EXPECT_EQ(CashMove::fromJson(Json::parse(R"({"at":12})"), clock).at, clock.now());
}

TEST(CashMove, WrongTypeFailsTheRead) {
  FixedClock clock{DateTime::local(2026, 3, 5, 10)};
  for (const char* text : {R"({"id":1})", R"({"amount":"5"})", R"({"kind":1})", R"({"note":[]})", R"({"staffId":1})",
                           R"({"staffName":true})"}) {
    EXPECT_THROW(CashMove::fromJson(Json::parse(text), clock), JsonTypeError) << text;
  }
}

}  // namespace
}  // namespace tamberlo
