/*
 * Prices carts with PromoEngine::evaluate and checks the total discount together with the gift
 * notes. Small builders make cart lines and one rule of each kind, and three tables run them
 * through a single parameterised test whose clock stands at noon. The tables cover each kind
 * alone, rules that add up and are capped, and carts with service lines. The plain tests at the
 * end move the clock to check the daily time windows.
 */
#include "services/promo/promo_engine.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// The discount is in baht for the whole line, not per unit: two at 100 with a discount of 10 are
// worth 190. The line id is derived from the product, so two lines of one product in a cart would
// share it.
CartLine line(std::string productId, double unitPrice, double qty, double discount = 0,
              std::optional<std::string> categoryId = std::nullopt) {
  return CartLine{.lineId = "l_" + productId,
                  .productId = productId,
                  .name = productId,
                  .unitPrice = unitPrice,
                  .qty = qty,
                  .categoryId = std::move(categoryId),
                  .discount = discount};
}

// Empty lists put no limit on the lines. When both are filled, a line has to match the product and
// the category.
Promotion percent(double pct, std::vector<std::string> productIds = {}, std::vector<std::string> categoryIds = {}) {
  return Promotion{.id = "r_pct",
                   .type = PromoType::percentOff,
                   .name = "ลด %",
                   .productIds = std::move(productIds),
                   .categoryIds = std::move(categoryIds),
                   .percentOff = pct};
}

Promotion amount(double baht, std::vector<std::string> productIds = {}) {
  return Promotion{.id = "r_amt",
                   .type = PromoType::amountOff,
                   .name = "ลดบาท",
                   .productIds = std::move(productIds),
                   .amountOff = baht};
}

// Full sets of buyQty are counted over the matching lines together, and each set earns giftQty.
// Gifts appear as a note and take nothing off the bill.
Promotion freeGift(double buyQty, double giftQty, std::vector<std::string> productIds = {}) {
  return Promotion{.id = "r_gift",
                   .type = PromoType::freeGift,
                   .name = "ซื้อครบแถม",
                   .productIds = std::move(productIds),
                   .buyQty = buyQty,
                   .giftQty = giftQty};
}

Promotion billGift(double minBill, double giftQty = 1) {
  return Promotion{.id = "r_bill",
                   .type = PromoType::billSpendGift,
                   .name = "ครบบิลแถม",
                   .giftQty = giftQty,
                   .minBillAmount = minBill};
}

// Start and end are minutes since midnight, so 600 to 840 is 10:00 to 14:00, and the fixture's
// noon is 720.
Promotion timeCategory(double pct, std::string categoryId, int64_t start, int64_t end) {
  return Promotion{.id = "r_time",
                   .type = PromoType::timeCategory,
                   .name = "ช่วงเวลา",
                   .categoryIds = {categoryId},
                   .percentOff = pct,
                   .startTimeMinutes = start,
                   .endTimeMinutes = end};
}

// The price is for one full set of bundleQty units; units left over keep their own price.
Promotion bundle(double qty, double price, std::vector<std::string> productIds = {}) {
  return Promotion{.id = "r_set",
                   .type = PromoType::bundleSet,
                   .name = "ชุด",
                   .productIds = std::move(productIds),
                   .bundleQty = qty,
                   .bundlePrice = price};
}

// A step reads as units, percent, baht: {5, 10, 0} gives 10 percent from 5 units on. Lines with a
// unit price below minUnitPrice are left out of both the count and the discount.
Promotion ladder(std::vector<PromoLadderStep> steps, double minUnitPrice = 0,
                 std::vector<std::string> productIds = {}) {
  return Promotion{.id = "r_lad",
                   .type = PromoType::qtyLadderBill,
                   .name = "ขั้นบันได",
                   .productIds = std::move(productIds),
                   .minUnitPrice = minUnitPrice,
                   .ladder = std::move(steps)};
}

// Works on a changed copy, so any of the builders above can be wrapped in it.
Promotion disabled(Promotion rule) { return rule.copyWith({.enabled = false}); }

struct EvalCase {
  const char* what;
  std::vector<CartLine> lines;
  std::vector<Promotion> rules;
  double discount;
  std::vector<std::string> notes;
};

class PromoEngineTest : public testing::TestWithParam<EvalCase> {
 protected:
  // The clock is declared before the engine because members are built in that order and the engine
  // is constructed from it.
  FixedClock noon_{DateTime::local(2026, 3, 5, 12, 0)};
  PromoEngine engine_{noon_};
};

TEST_P(PromoEngineTest, PricesTheCart) {
  const auto& c = GetParam();
  const PromoEvalResult result = engine_.evaluate(c.lines, c.rules);
  // Amounts are doubles, so they are compared within a tiny margin. The notes must match exactly,
  // in text and in order.
  EXPECT_NEAR(result.discount, c.discount, 1e-9);
  EXPECT_EQ(result.notes, c.notes);
}

// By default 2 × 100 = 200 baht in the drinks category. The bread below is 50 baht and has no
// category, so a category rule passes it by.
const auto cola = [](double qty = 2, double discount = 0) { return line("p_cola", 100, qty, discount, "c_drinks"); };
const auto bread = [](double qty = 1, double discount = 0) { return line("p_bread", 50, qty, discount); };
// These two stand for services. Nothing but the product id sets them apart from goods, and the
// engine keeps them out of counts, thresholds and discounts.
const auto topUp = [] { return line("svc_topup", 300, 1); };
const auto topUpFee = [] { return line("svc_fee_topup", 15, 1); };

// Becomes part of the test's name, where gtest accepts only letters, digits and underscores and
// wants no duplicates within a suite. New cases need names in the same style.
std::string name(const testing::TestParamInfo<EvalCase>& info) { return info.param.what; }

// Gift sets count across lines: 4 + 3 = 7 units hold two sets of 3. A gift of 1.25 for each of 2
// sets is 2.5 and rounds to 3. The amount rule gives 5 × 3 = 15 on a 6-baht line while bread
// leaves room on the bill, but 6 when the gum is alone. The capped ladder counts only the bread:
// 100 percent of 50 plus 30 is cut back to 50. Step values of 150 percent and -5 baht are taken as
// 100 and 0, which gives 40.
INSTANTIATE_TEST_SUITE_P(
    EachKindAlone, PromoEngineTest,
    testing::Values(
        EvalCase{"empty_cart", {}, {percent(10)}, 0, {}}, EvalCase{"no_rules", {cola()}, {}, 0, {}},
        EvalCase{"disabled_rule", {cola()}, {disabled(percent(10))}, 0, {}},
        // 200 + (50 − 10) = 240
        EvalCase{"percent_of_net_amounts", {cola(), bread(1, 10)}, {percent(10)}, 24, {}},
        EvalCase{"percent_by_product", {cola(), bread()}, {percent(10, {"p_cola"})}, 20, {}},
        EvalCase{"percent_by_category", {cola(), bread()}, {percent(10, {}, {"c_drinks"})}, 20, {}},
        EvalCase{
            "product_and_category_both_required", {cola(), bread()}, {percent(10, {"p_bread"}, {"c_drinks"})}, 0, {}},
        EvalCase{"zero_percent", {cola()}, {percent(0)}, 0, {}},
        EvalCase{"percent_of_non_positive_net", {cola(1, 100)}, {percent(10)}, 0, {}},
        // 5 baht per unit on 3 units of a 2-baht line: not capped per line.
        EvalCase{"amount_per_unit", {line("p_gum", 2, 3), bread(2)}, {amount(5, {"p_gum"})}, 15, {}},
        EvalCase{"amount_capped_by_goods_subtotal", {line("p_gum", 2, 3)}, {amount(5)}, 6, {}},
        EvalCase{"gift_per_full_set", {cola(4), line("p_cola2", 10, 3)}, {freeGift(3, 1)}, 0, {"ซื้อครบแถม: ของแถม × 2"}},
        EvalCase{"gift_needs_buy_qty", {cola(2)}, {freeGift(3, 1)}, 0, {}},
        EvalCase{"gift_qty_multiplies", {cola(5)}, {freeGift(2, 2)}, 0, {"ซื้อครบแถม: ของแถม × 4"}},
        EvalCase{"gift_qty_rounded_half_up", {cola(2)}, {freeGift(1, 1.25)}, 0, {"ซื้อครบแถม: ของแถม × 3"}},
        EvalCase{"gift_needs_positive_buy_qty", {cola(2)}, {freeGift(0, 1)}, 0, {}},
        EvalCase{
            "bill_gift_at_threshold", {line("p_rice", 250, 2)}, {billGift(500)}, 0, {"ครบบิลแถม: ครบ 500 ได้ของแถม × 1"}},
        EvalCase{"bill_gift_below_threshold", {line("p_rice", 499.99, 1)}, {billGift(500)}, 0, {}},
        EvalCase{"bill_gift_threshold_printed_whole",
                 {line("p_rice", 600, 1)},
                 {billGift(499.5, 2)},
                 0,
                 {"ครบบิลแถม: ครบ 500 ได้ของแถม × 2"}},
        EvalCase{"time_category_in_window", {cola(), bread()}, {timeCategory(15, "c_drinks", 600, 840)}, 30, {}},
        EvalCase{"time_category_out_of_window", {cola()}, {timeCategory(15, "c_drinks", 840, 900)}, 0, {}},
        // B = 2 bundles: 30 × 2 × 2 − 50 × 2 = 20.
        EvalCase{"bundle_cheaper_than_units", {line("p_soap", 30, 5)}, {bundle(2, 50)}, 20, {}},
        EvalCase{"bundle_dearer_than_units", {line("p_soap", 30, 5)}, {bundle(2, 70)}, 0, {}},
        // Net 140 over 5 units: 28 × 2 × 2 − 50 × 2 = 12.
        EvalCase{"bundle_uses_net_average", {line("p_soap", 30, 5, 10)}, {bundle(2, 50)}, 12, {}},
        EvalCase{"bundle_not_reached", {line("p_soap", 30, 1)}, {bundle(2, 10)}, 0, {}},
        // Steps out of order; Q = 7 picks the step of 5 (10 %) of 70.
        EvalCase{"ladder_picks_highest_reached_step",
                 {line("p_egg", 10, 7)},
                 {ladder({{10, 20, 0}, {3, 5, 0}, {5, 10, 0}})},
                 7,
                 {}},
        // The 2-baht line is neither counted (Q stays 7) nor discounted.
        EvalCase{"ladder_skips_cheap_lines",
                 {line("p_egg", 10, 7), line("p_candy", 2, 10)},
                 {ladder({{10, 20, 0}, {5, 10, 0}}, 5)},
                 7,
                 {}},
        EvalCase{"ladder_amount_once_per_bill", {line("p_egg", 10, 4)}, {ladder({{2, 0, 15}})}, 15, {}},
        EvalCase{"ladder_at_most_counted_net", {line("p_egg", 10, 4), bread()}, {ladder({{1, 100, 30}}, 20)}, 50, {}},
        EvalCase{"ladder_clamps_step_values", {line("p_egg", 10, 4)}, {ladder({{1, 150, -5}})}, 40, {}},
        EvalCase{"ladder_no_step_reached", {line("p_egg", 10, 2)}, {ladder({{3, 50, 0}})}, 0, {}}),
    name);

// Rules are worked out on the same net amounts and then added, so two rules of 10 percent on 200
// give 40, not 38. The mixed case is 35 + 4 + 30 + 10 + 7 = 86. The capped case would reach 120 +
// 120 + 20 = 260 and stops at the 200 of the goods. In the first negative case the goods come to
// -100 + 50 = -50, so nothing is given. In the second the ladder sees -30 and gives 0, while the
// bread still gets its 5.
INSTANTIATE_TEST_SUITE_P(
    Stacked, PromoEngineTest,
    testing::Values(EvalCase{"two_percent_rules_add_up", {cola()}, {percent(10), percent(10, {"p_cola"})}, 40, {}},
                    EvalCase{"every_kind_together",
                             {cola(2), bread(3)},
                             {percent(10), amount(2, {"p_cola"}), freeGift(2, 1, {"p_cola"}), billGift(300),
                              bundle(3, 120, {"p_bread"}), timeCategory(5, "c_drinks", 660, 780), ladder({{5, 0, 7}})},
                             // 10 % of 350, 2 × 2 off the cola, 3 breads for 120 instead of 150,
                             // 5 % of the drinks at noon, 7 off the bill from 5 units.
                             86,
                             {"ซื้อครบแถม: ของแถม × 1", "ครบบิลแถม: ครบ 300 ได้ของแถม × 1"}},
                    EvalCase{"sum_capped_by_goods_subtotal", {cola()}, {percent(60), percent(60), amount(10)}, 200, {}},
                    EvalCase{"notes_in_rule_order",
                             {cola(4)},
                             {billGift(100), freeGift(2, 1)},
                             0,
                             {"ครบบิลแถม: ครบ 100 ได้ของแถม × 1", "ซื้อครบแถม: ของแถม × 2"}},
                    // A line discounted below nothing must not raise the bill, nor
                    // take away what other rules give.
                    EvalCase{"negative_goods_subtotal_gives_nothing", {cola(1, 200), bread()}, {amount(1)}, 0, {}},
                    EvalCase{"negative_ladder_net_gives_nothing",
                             {cola(1, 130), bread()},
                             {ladder({{0, 0, 5}}, 0, {"p_cola"}), percent(10, {"p_bread"})},
                             5,
                             {}}),
    name);

// Each cart would give another result if services counted. Rice and top-up come to 700, above the
// threshold of 500, but the goods alone are 400. The 1000-baht rule stops at the 50 of the bread,
// not at the 350 of the cart. In the ladder case four units would reach the step of 3 and its 50
// percent; the two breads reach only the step of 2, which gives 10 percent of 100.
INSTANTIATE_TEST_SUITE_P(
    ServiceLines, PromoEngineTest,
    testing::Values(EvalCase{"service_only_cart_matches_nothing",
                             {topUp(), topUpFee()},
                             {percent(10), amount(5), freeGift(1, 1), billGift(1), bundle(1, 0), ladder({{0, 50, 10}})},
                             0,
                             {}},
                    EvalCase{"services_not_discounted", {cola(), topUp(), topUpFee()}, {percent(10)}, 20, {}},
                    EvalCase{
                        "services_not_in_bill_threshold", {line("p_rice", 400, 1), topUp()}, {billGift(500)}, 0, {}},
                    EvalCase{"cap_is_goods_subtotal_not_cart", {bread(), topUp()}, {amount(1000)}, 50, {}},
                    EvalCase{"ladder_whole_bill_counts_goods_only",
                             {bread(2), topUp(), topUpFee()},
                             {ladder({{3, 50, 0}, {2, 10, 0}})},
                             10,
                             {}}),
    name);

// The window is in minutes since midnight, the time of day in hours and minutes; active tells
// whether the rule should apply then.
struct WindowCase {
  int64_t start;
  int64_t end;
  int hour;
  int minute;
  bool active;
};

// A start later than the end runs over midnight: 1320 to 120 is 22:00 to 02:00, so 23:30 (1410)
// and 01:00 (60) are inside and 12:00 is not. The start belongs to the window and the end does
// not: 10:00 is in and 14:00 is out for 600 to 840. Equal start and end leave the rule off even at
// that minute.
TEST(PromoEngineWindow, RulesApplyOnlyInsideTheirDailyWindow) {
  const std::vector<CartLine> lines{line("p_cola", 100, 1, 0, "c_drinks")};
  for (const auto& c :
       {WindowCase{1320, 120, 23, 30, true}, WindowCase{1320, 120, 1, 0, true}, WindowCase{1320, 120, 22, 0, true},
        WindowCase{1320, 120, 2, 0, false}, WindowCase{1320, 120, 12, 0, false}, WindowCase{1320, 120, 21, 59, false},
        WindowCase{600, 840, 9, 59, false}, WindowCase{600, 840, 10, 0, true}, WindowCase{600, 840, 14, 0, false},
        WindowCase{600, 600, 10, 0, false}}) {
    FixedClock clock(DateTime::local(2026, 3, 5, c.hour, c.minute));
    const PromoEngine engine(clock);
    const auto result = engine.evaluate(lines, std::vector{timeCategory(10, "c_drinks", c.start, c.end)});
    // Ten percent of the single 100-baht line is 10 inside the window and nothing outside it.
    EXPECT_NEAR(result.discount, c.active ? 10 : 0, 1e-9)
        << c.start << "–" << c.end << " at " << c.hour << ":" << c.minute;
  }
}

// The time of day limits other kinds of rule too, not just timeCategory. At 01:00, minute 60, the
// gift rule from 22:00 to 02:00 applies, while the percent rule from 18:00 to 22:00 does not.
TEST(PromoEngineWindow, WindowAppliesToEveryKind) {
  FixedClock clock(DateTime::local(2026, 3, 5, 1, 0));
  const PromoEngine engine(clock);
  Promotion night = billGift(100);
  night.startTimeMinutes = 1320;
  night.endTimeMinutes = 120;
  Promotion evening = percent(10);
  evening.startTimeMinutes = 1080;
  evening.endTimeMinutes = 1320;
  const auto result = engine.evaluate(std::vector{line("p_rice", 200, 1)}, std::vector{night, evening});
  EXPECT_EQ(result.notes, std::vector<std::string>{"ครบบิลแถม: ครบ 100 ได้ของแถม × 1"});
  // Had the evening rule applied, 10 percent of 200 would show up here as 20.
  EXPECT_EQ(result.discount, 0);
}

}  // namespace
}  // namespace tamberlo
