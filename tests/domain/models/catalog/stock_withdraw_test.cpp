/*
 * Checks stock withdrawals: a header with an ordered list of lines, read and written as one JSON
 * object, plus totals computed from the lines. A clock supplies createdAt when it is missing, and
 * a missing id is generated. Lines are read strictly, so one bad line fails the whole withdrawal.
 */
#include "domain/models/catalog/stock_withdraw.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

const DateTime kWithdrawNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

class StockWithdrawTest : public testing::Test {
 protected:
  FixedClock clock{kWithdrawNow};
};

TEST_F(StockWithdrawTest, RoundTripKeepsLineOrder) {
  const StockWithdraw w{"w1",
                        "0812345678",
                        DateTime::utc(2026, 3, 4, 10),
                        {{"p1", "น้ำดื่ม", 2, "ขวด", 10.5}, {"p2", "ขนม", 3, "ชิ้น", 4}},
                        StockWithdrawReason::damage,
                        "แตก",
                        "staff1"};
  const Json json = w.toJson();
  EXPECT_EQ(json.dump(), R"({"id":"w1","storeId":"0812345678","createdAt":"2026-03-04T10:00:00.000Z","lines":[)"
                         R"({"productId":"p1","productName":"น้ำดื่ม","qty":2.0,"unit":"ขวด","unitCost":10.5},)"
                         R"({"productId":"p2","productName":"ขนม","qty":3.0,"unit":"ชิ้น","unitCost":4.0}],)"
                         R"("reason":"damage","note":"แตก","actor":"staff1"})");
  // The comparison includes the lines, which must come back in the order they were given.
  EXPECT_EQ(StockWithdraw::fromJson(json, clock), w);
  EXPECT_DOUBLE_EQ(w.totalQty(), 5);
  // Each line counts quantity times unit cost: 2 * 10.5 + 3 * 4 = 33.
  EXPECT_DOUBLE_EQ(w.totalCost(), 33);
}

TEST_F(StockWithdrawTest, MissingValuesTakeDefaults) {
  // An unknown reason name becomes storeUse instead of failing, and null for createdAt takes the
  // clock's time.
  const auto w = StockWithdraw::fromJson({{"createdAt", nullptr}, {"reason", "lost"}}, clock);
  EXPECT_EQ(w.id.size(), 36u);
  EXPECT_EQ(w.createdAt, kWithdrawNow);
  EXPECT_TRUE(w.lines.empty());
  EXPECT_EQ(w.reason, StockWithdrawReason::storeUse);
  // Without lines both totals are 0.
  EXPECT_EQ(w.totalQty(), 0);
  EXPECT_EQ(w.totalCost(), 0);

  const auto line = StockWithdrawLine::fromJson(Json::object());
  EXPECT_EQ(line.unit, "ชิ้น");
  EXPECT_EQ(line.qty, 0);
  EXPECT_EQ(line.unitCost, 0);
}

TEST_F(StockWithdrawTest, WrongTypesFail) {
  // The nested braces build a list holding one object with a wrongly typed value. A line that is
  // no object, such as 1, also throws, where a product's tier list would skip it.
  for (const Json& bad : {Json{{"lines", "x"}}, Json{{"lines", {1}}}, Json{{"lines", {{{"qty", "2"}}}}},
                          Json{{"lines", {{{"unit", 1}}}}}, Json{{"reason", 1}}, Json{{"actor", false}}}) {
    EXPECT_THROW(StockWithdraw::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST(StockWithdrawReasonLabels, Thai) {
  EXPECT_STREQ(thaiLabel(StockWithdrawReason::sample), "ทดลอง / ชิม");
  EXPECT_STREQ(thaiLabel(StockWithdrawReason::giveaway), "ของแถมลูกค้า");
  EXPECT_STREQ(toName(StockWithdrawReason::storeUse), "storeUse");
}

}  // namespace
}  // namespace tamberlo
