/*
 * Covers shop expenses from JSON to memory and back, together with the enums they use. Reads take
 * a FixedClock because missing or unusable times, unlike wrong types elsewhere, fall back to the
 * current time. Equality leaves createdAt out, so tests that care about it compare it on its own.
 * The last group checks enum labels and the lookup of enum values by name.
 */
#include "domain/models/accounting/shop_expense.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Shared by the clock and the expectations, so a time that fell back can be compared exactly.
const DateTime kExpenseNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

class ShopExpenseTest : public testing::Test {
 protected:
  FixedClock clock{kExpenseNow};
};

TEST_F(ShopExpenseTest, RoundTrip) {
  // One time is UTC and the other local on purpose: the UTC one is written with a Z, the local one
  // in the form toIso8601String gives it.
  const ShopExpense e{"e1",
                      "0812345678",
                      "ค่าไฟ",
                      1250.5,
                      DateTime::utc(2026, 3, 1, 2),
                      DateTime::local(2026, 3, 1, 9),
                      ExpenseCategory::utilities,
                      ExpensePayMethod::transfer,
                      "มีนาคม",
                      "owner"};
  const Json json = e.toJson();
  EXPECT_EQ(json.dump(), R"({"id":"e1","storeId":"0812345678","title":"ค่าไฟ","amount":1250.5,)"
                         R"("spentAt":"2026-03-01T02:00:00.000Z","createdAt":")" +
                             DateTime::local(2026, 3, 1, 9).toIso8601String() +
                             R"(","category":"utilities","payMethod":"transfer","note":"มีนาคม","actor":"owner"})");
  const auto back = ShopExpense::fromJson(json, clock);
  EXPECT_EQ(back, e);
  // Needs its own check, as == would not notice a changed createdAt.
  EXPECT_EQ(back.createdAt, e.createdAt);
}

TEST_F(ShopExpenseTest, MissingValuesTakeDefaults) {
  const auto e = ShopExpense::fromJson(Json::object(), clock);
  // A missing id is generated rather than left empty; 36 characters is the length of a hyphenated
  // UUID.
  EXPECT_EQ(e.id.size(), 36u);
  EXPECT_EQ(e.storeId, "");
  EXPECT_EQ(e.amount, 0);
  EXPECT_EQ(e.spentAt, kExpenseNow);
  EXPECT_EQ(e.createdAt, kExpenseNow);
  EXPECT_EQ(e.category, ExpenseCategory::other);
  EXPECT_EQ(e.payMethod, ExpensePayMethod::cash);
  EXPECT_NE(ShopExpense::fromJson(Json::object(), clock), e);  // a fresh id each time
}

TEST_F(ShopExpenseTest, LenientDatesAndStrictTexts) {
  // Even a number for spentAt falls back to the clock here. An unknown category name becomes
  // other, and the integer 12 is accepted as an amount.
  const auto e =
      ShopExpense::fromJson({{"spentAt", 5}, {"createdAt", "not a date"}, {"category", "food"}, {"amount", 12}}, clock);
  EXPECT_EQ(e.spentAt, kExpenseNow);
  EXPECT_EQ(e.createdAt, kExpenseNow);
  EXPECT_EQ(e.category, ExpenseCategory::other);
  EXPECT_EQ(e.amount, 12.0);
  EXPECT_EQ(ShopExpense::fromJson({{"spentAt", "2026-02-01"}}, clock).spentAt, DateTime::local(2026, 2, 1));
  // The leniency ends with dates and unknown names: a category must still be text, and "12" is not
  // converted to a number.
  for (const Json& bad : {Json{{"title", 5}}, Json{{"amount", "12"}}, Json{{"id", 1}}, Json{{"category", 2}},
                          Json{{"note", Json::array()}}}) {
    EXPECT_THROW(ShopExpense::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST_F(ShopExpenseTest, EqualityIgnoresCreatedAtAndCopyKeepsIdentity) {
  // createdAt is set to a time other than the clock's, so the assignment below really changes it.
  const auto e =
      ShopExpense::fromJson({{"id", "e1"}, {"storeId", "s"}, {"createdAt", "2026-01-01T00:00:00.000"}}, clock);
  auto later = e;
  later.createdAt = kExpenseNow;
  EXPECT_EQ(later, e);
  EXPECT_EQ(later.hash(), e.hash());

  // The copy keeps id, storeId and createdAt; the changed values are what make it unequal.
  const auto edited = e.copyWith({.title = "ค่าเช่า", .amount = 5000, .category = ExpenseCategory::rent});
  EXPECT_EQ(edited.id, "e1");
  EXPECT_EQ(edited.storeId, "s");
  EXPECT_EQ(edited.createdAt, e.createdAt);
  EXPECT_EQ(edited.amount, 5000);
  EXPECT_NE(edited, e);
}

TEST_F(ShopExpenseTest, NonFiniteAmountIsWrittenAsMissing) {
  // NaN is not valid JSON, so the key is left out and the next read yields 0. The NaN itself does
  // not survive the trip.
  auto e = ShopExpense::fromJson({{"id", "e1"}}, clock).copyWith({.amount = NAN});
  const Json json = e.toJson();
  EXPECT_FALSE(json.contains("amount"));
  EXPECT_EQ(ShopExpense::fromJson(json, clock).amount, 0);
}

TEST(ExpenseEnums, LabelsAndNames) {
  EXPECT_STREQ(thaiLabel(ExpenseCategory::utilities), "ค่าน้ำ · ค่าไฟ");
  EXPECT_STREQ(thaiLabel(ExpenseCategory::other), "อื่นๆ");
  EXPECT_STREQ(thaiLabel(ExpensePayMethod::transfer), "โอน");
  EXPECT_EQ(expenseCategoryFromName("marketing", ExpenseCategory::other), ExpenseCategory::marketing);
  // A name that matches no value returns the fallback passed by the caller, here cash.
  EXPECT_EQ(expensePayMethodFromName("Card", ExpensePayMethod::cash), ExpensePayMethod::cash);
}

}  // namespace
}  // namespace tamberlo
