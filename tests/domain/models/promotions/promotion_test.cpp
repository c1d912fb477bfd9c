/*
 * Checks promotion rules: when a rule is active, which products it covers, and how it is stored.
 * Activity depends on the enabled flag and on an optional daily window given in minutes since
 * local midnight. Scope depends on the product and category lists, with service lines kept out.
 * The JSON tests fix which bad input falls back to a default and which makes the read fail.
 */
#include "domain/models/promotions/promotion.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Builds a rule with nothing but a window and a flag, so the isActiveAt tests depend on no other
// field.
Promotion withWindow(std::optional<int64_t> start, std::optional<int64_t> end, bool enabled = true) {
  return Promotion{.id = "p", .enabled = enabled, .startTimeMinutes = start, .endTimeMinutes = end};
}

struct WindowCase {
  std::optional<int64_t> start;
  std::optional<int64_t> end;
  int hour;
  int minute;
  bool active;
};

class PromotionWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PromotionWindow, IsActiveAtLocalTime) {
  const auto& c = GetParam();
  // The 59 seconds show that time is compared by whole minutes: 12:59:59 is still inside a window
  // that ends at 13:00.
  const DateTime at = DateTime::local(2026, 3, 5, c.hour, c.minute, 59);
  EXPECT_EQ(withWindow(c.start, c.end).isActiveAt(at), c.active)
      << c.start.value_or(-1) << "-" << c.end.value_or(-1) << " at " << c.hour << ":" << c.minute;
}

// The start is included and the end is not: 600 to 780 runs from 10:00 up to but not including
// 13:00. When the start is later than the end the window crosses midnight, so 1320 to 120 covers
// 23:30 (1410) and 01:59 (119) but not 02:00. Equal ends make an empty window, not a full day.
// With no end the start is ignored too, so 03:00 is active for a start of 10:00.
INSTANTIATE_TEST_SUITE_P(Windows, PromotionWindow,
                         ::testing::Values(WindowCase{600, 780, 10, 0, true}, WindowCase{600, 780, 12, 59, true},
                                           WindowCase{600, 780, 9, 59, false}, WindowCase{600, 780, 13, 0, false},
                                           WindowCase{1320, 120, 23, 30, true}, WindowCase{1320, 120, 1, 59, true},
                                           WindowCase{1320, 120, 0, 0, true}, WindowCase{1320, 120, 22, 0, true},
                                           WindowCase{1320, 120, 2, 0, false}, WindowCase{1320, 120, 21, 59, false},
                                           WindowCase{600, 600, 10, 0, false}, WindowCase{600, 600, 3, 0, false},
                                           WindowCase{600, std::nullopt, 3, 0, true},
                                           WindowCase{std::nullopt, std::nullopt, 3, 0, true}));

// Noon is minute 720, inside 0 to 1439, so the window alone would allow it. The copy with enabled
// turned on proves that the flag was what blocked the rule.
TEST(Promotion, DisabledRuleIsNeverActive) {
  EXPECT_FALSE(withWindow(std::nullopt, std::nullopt, false).isActiveAt(DateTime::local(2026, 3, 5, 12)));
  EXPECT_FALSE(withWindow(0, 1439, false).isActiveAt(DateTime::local(2026, 3, 5, 12)));
  EXPECT_TRUE(withWindow(0, 1439, false).copyWith({.enabled = true}).isActiveAt(DateTime::local(2026, 3, 5, 12)));
}

// id is the one required key. The default name is the label of the default type, not an empty
// string.
TEST(Promotion, OnlyIdReadsDefaults) {
  const auto p = Promotion::fromJson(Json::parse(R"({"id":"x"})"));
  EXPECT_EQ(p.type, PromoType::percentOff);
  EXPECT_EQ(p.name, "ส่วนลดเปอร์เซ็นต์ (%)");
  EXPECT_TRUE(p.enabled);
  EXPECT_EQ(p.storeId, "");
  EXPECT_TRUE(p.productIds.empty());
  EXPECT_EQ(p.buyQty, 1);
  EXPECT_EQ(p.giftQty, 1);
  EXPECT_EQ(p.bundleQty, 2);
  EXPECT_EQ(p.percentOff + p.amountOff + p.minBillAmount + p.minUnitPrice + p.bundlePrice, 0);
  EXPECT_EQ(p.startTimeMinutes, std::nullopt);
  EXPECT_TRUE(p.ladder.empty());
  EXPECT_EQ(p.note, "");
  EXPECT_EQ(p.createdAt, std::nullopt);
}

TEST(Promotion, TypeNamesAndDefaultNames) {
  // The type is resolved first and then supplies the name if none is stored. A misspelt type
  // therefore gets both percentOff and its label, while a stored name is kept as it is.
  const std::tuple<const char*, PromoType, const char*> cases[] = {
      {R"({"id":"x","type":"bundleSet"})", PromoType::bundleSet, "ซื้อเป็นชุดราคาถูกกว่า"},
      {R"({"id":"x","type":"BundleSet"})", PromoType::percentOff, "ส่วนลดเปอร์เซ็นต์ (%)"},
      {R"({"id":"x","type":"nothing"})", PromoType::percentOff, "ส่วนลดเปอร์เซ็นต์ (%)"},
      {R"({"id":"x","type":"qtyLadderBill","name":"ขั้นบันได"})", PromoType::qtyLadderBill, "ขั้นบันได"},
  };
  for (const auto& [text, type, name] : cases) {
    const auto p = Promotion::fromJson(Json::parse(text));
    EXPECT_EQ(p.type, type) << text;
    EXPECT_EQ(p.name, name) << text;
  }
}

TEST(Promotion, IdListsKeepEveryElementAsText) {
  // The number 5 becomes the text "5" instead of failing the read, unlike a numeric id for the
  // promotion itself.
  const auto p = Promotion::fromJson(Json::parse(R"({"id":"x","productIds":[5,"p_a"],"categoryIds":["c_1"]})"));
  EXPECT_EQ(p.productIds, (std::vector<std::string>{"5", "p_a"}));
  EXPECT_EQ(p.categoryIds, (std::vector<std::string>{"c_1"}));
}

TEST(Promotion, RoundTripsEveryField) {
  const Promotion p{
      .id = "u",
      .storeId = "s",
      .type = PromoType::qtyLadderBill,
      .name = "n",
      .enabled = false,
      .productIds = {"p_1"},
      .categoryIds = {"c_1"},
      .percentOff = 5,
      .amountOff = 1.5,
      .buyQty = 3,
      .giftProductId = "p_g",
      .giftQty = 2,
      .minBillAmount = 100,
      .minUnitPrice = 20,
      .startTimeMinutes = 1320,
      .endTimeMinutes = 120,
      .bundleQty = 4,
      .bundlePrice = 99,
      .ladder = {{.minQty = 3, .percentOff = 5, .amountOff = 0}, {.minQty = 6, .percentOff = 10, .amountOff = 5}},
      .note = "x",
      .createdAt = DateTime::utc(2026, 1, 1)};
  const auto json = p.toJson();
  // One key for each of the 21 fields, so a new field that is stored changes this count.
  EXPECT_EQ(json.size(), 21u);
  // Window minutes are written as integers and percentages as floating point. The difference
  // matters on reading, where a window value of 600.0 is rejected.
  EXPECT_EQ(json["startTimeMinutes"].dump(), "1320");
  EXPECT_EQ(json["percentOff"].dump(), "5.0");
  const auto back = Promotion::fromJson(json);
  EXPECT_EQ(back, p);
  // operator== does not look at bundlePrice, note or createdAt, so the JSON comparison is what
  // covers those.
  EXPECT_EQ(back.toJson(), json);
  EXPECT_EQ(back.ladder, p.ladder);
}

// Apart from the empty object and the numeric id, these texts have a valid id, so the other key
// causes the failure. Nested values are checked as well, down to a text minQty inside a ladder
// step.
TEST(Promotion, WrongTypeFailsTheRead) {
  for (const char* text : {R"({})", R"({"id":1})", R"({"id":"x","name":1})", R"({"id":"x","percentOff":"5"})",
                           R"({"id":"x","startTimeMinutes":600.0})", R"({"id":"x","endTimeMinutes":"600"})",
                           R"({"id":"x","productIds":"p"})", R"({"id":"x","ladder":{}})", R"({"id":"x","ladder":[1]})",
                           R"({"id":"x","ladder":[{"minQty":"3"}]})", R"({"id":"x","createdAt":1})",
                           R"({"id":"x","enabled":1})", R"({"id":"x","type":3})"}) {
    EXPECT_THROW(Promotion::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
  // Text that is not a valid date, here with month 13, reads as no date; a number in the same
  // place throws.
  EXPECT_EQ(Promotion::fromJson(Json::parse(R"({"id":"x","createdAt":"2026-13-01"})")).createdAt, std::nullopt);
}

TEST(Promotion, ScopeLeavesOutServiceLines) {
  // Empty lists mean no restriction, so ordinary products are covered. The service line svc_topup
  // stays out even then.
  const Promotion all{.id = "a"};
  EXPECT_TRUE(all.inScope("p_1", std::nullopt));
  EXPECT_FALSE(all.inScope("svc_topup", std::nullopt));
  const Promotion category{.id = "c", .categoryIds = {"c_drink"}};
  EXPECT_TRUE(category.inScope("p_1", std::string("c_drink")));
  // A product without a category cannot match a category list, so it falls outside the rule.
  EXPECT_FALSE(category.inScope("p_1", std::nullopt));
  EXPECT_FALSE(category.inScope("p_1", std::string("c_snack")));
  const Promotion product{.id = "p", .productIds = {"p_1"}};
  // A product list matches on the product id whatever category is passed.
  EXPECT_TRUE(product.inScope("p_1", std::string("c_any")));
  EXPECT_FALSE(product.inScope("p_2", std::nullopt));
}

// Rules that differ in bundlePrice, note or createdAt still compare equal, so equality cannot be
// used to detect an edit to those. minUnitPrice does count.
TEST(Promotion, EqualityOverItsFieldList) {
  const Promotion a{.id = "x", .note = "one", .createdAt = DateTime::utc(2026, 1, 1)};
  EXPECT_EQ(a, (Promotion{.id = "x", .bundlePrice = 9, .note = "two"}));
  EXPECT_NE(a, (Promotion{.id = "x", .minUnitPrice = 1}));
}

}  // namespace
}  // namespace tamberlo
