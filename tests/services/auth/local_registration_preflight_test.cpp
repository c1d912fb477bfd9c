/*
 * Checks the test a shop code must pass before it is registered on a device: nothing stored there
 * may already belong to that code. The outcome helper turns the throwing check into a text, either
 * kPasses or the message of the exception, so that whole tables of stored entries can be compared
 * with one expected word. The inputs are a snapshot of the preferences and a map of durable texts,
 * which the tests vary separately.
 */
#include "services/auth/local_registration_preflight.hpp"

#include <gtest/gtest.h>

#include "platform/storage/memory_preferences.hpp"

namespace tamberlo {
namespace {

constexpr const char* kCode = "0891112222";
constexpr const char* kUnreadable = LocalRegistrationPreflight::kUnreadable;
constexpr const char* kCollision = LocalRegistrationPreflight::kCollision;
constexpr const char* kPasses = "passes";

// Lists each durable key of the code with no value, which means the key was read and nothing was
// there. A key missing from the map means something else: it was not read.
std::map<std::string, std::optional<std::string>> noDurableTexts(const std::string& code = kCode) {
  std::map<std::string, std::optional<std::string>> texts;
  for (const std::string& key : LocalRegistrationPreflight::durableKeysFor(code)) texts[key] = std::nullopt;
  return texts;
}

// A normal return of assertEmpty counts as a pass. Exceptions of other types are not caught, so
// they fail the test instead of looking like a refusal.
std::string outcome(const PreferencesSnapshot& snapshot,
                    const std::map<std::string, std::optional<std::string>>& texts = noDurableTexts(),
                    const std::string& code = kCode) {
  try {
    LocalRegistrationPreflight::assertEmpty(texts, code, snapshot);
    return kPasses;
  } catch (const LocalRegistrationPreflightException& e) {
    return e.what();
  }
}

// There are two kinds of text, each under the current and the former prefix, and the order is
// compared too. The refused code has ten digits but begins with 02, and it raises an exception
// instead of giving an empty list.
TEST(LocalRegistrationPreflight, DurableKeysOfACode) {
  EXPECT_EQ(LocalRegistrationPreflight::durableKeysFor(kCode),
            (std::vector<std::string>{"tamberlo_product_patches_v1_0891112222", "marquel_product_patches_v1_0891112222",
                                      "tamberlo_purchaseTaxes_v1_0891112222", "marquel_purchaseTaxes_v1_0891112222"}));
  EXPECT_THROW(LocalRegistrationPreflight::durableKeysFor("0212345678"), LocalRegistrationPreflightException);
}

// Each case is a device with a single stored entry. An entry that names the code collides, one
// that clearly belongs to another shop passes, and a watched entry whose shop cannot be told is
// unreadable, so doubt blocks the registration.
TEST(LocalRegistrationPreflight, EntriesOfTheDevice) {
  struct Case {
    const char* label;
    std::string key;
    PreferenceValue value;
    const char* expected;
  };
  const std::string row = R"([{"storeId":"0891112222"}])";
  // Some entries are judged by key alone: the point card holds just "1" and the receipt sequence
  // holds 7, yet both collide because the code is in the key. What counts as a shop id depends on
  // the list: an id is enough in a platform shop row but not in a branch row. A dirty list with
  // only st_1 is unreadable, while the same list passes once dirtyByStore places st_1 under
  // 0655554444.
  const Case cases[] = {
      {"another shop's rows", "tamberlo_members_v1", std::string(R"([{"storeId":"0655554444"}])"), kPasses},
      {"a per-shop key of another shop", "tamberlo_promotions_v1_0655554444", std::string("[]"), kPasses},
      {"keys nobody looks at", "tamberlo_theme_v1", int64_t{3}, kPasses},
      {"stored session", "tamberlo_shop_session_v1", std::string(R"({"storeId":"0891112222"})"), kCollision},
      {"sale journal", "tamberlo_sale_journal_v2_x", std::string(R"({"shopId":"0891112222"})"), kCollision},
      {"sale history row", "tamberlo_sale_row_v1_x", std::string(R"({"storeId":"0891112222"})"), kCollision},
      {"another shop's sale row", "tamberlo_sale_row_v1_y", std::string(R"({"storeId":"0655554444"})"), kPasses},
      {"sale row without a shop id", "tamberlo_sale_row_v1_z", std::string(R"({"id":"s1"})"), kUnreadable},
      {"member row", "tamberlo_member_row_v1_0891112222_m_1", std::string(R"({"storeId":"0891112222"})"), kCollision},
      {"another shop's points event", "tamberlo_member_points_row_v1_0655554444_pe_1",
       std::string(R"({"storeId":"0655554444"})"), kPasses},
      {"member point card", "member_point_card_v1:0891112222:abc", std::string("1"), kCollision},
      {"product-patch archive", "tamberlo_product_patches_v1_0891112222_deleted_2026", std::string("{}"), kCollision},
      {"per-shop key under the former prefix", "marquel_shelf_order_v1_0891112222", std::string("[]"), kCollision},
      {"receipt sequence", "tamberlo_receipt_seq_v1_0891112222_01", int64_t{7}, kCollision},
      {"shared list row", "tamberlo_sale_queue_v1", row, kCollision},
      {"shared list row under the former prefix", "marquel_expenses_v1", row, kCollision},
      {"platform shop by id", "tamberlo_platform_shops_v1", std::string(R"([{"id":"0891112222"}])"), kCollision},
      {"row without a shop id", "tamberlo_members_v1", std::string(R"([{"name":"x"}])"), kUnreadable},
      {"branch row with only an id", "tamberlo_platform_branches_v1", std::string(R"([{"id":"b1"}])"), kUnreadable},
      {"shop ids that disagree", "tamberlo_members_v1",
       std::string(R"([{"storeId":"0655554444","shopId":"0611112222"}])"), kUnreadable},
      {"shared list holding null", "tamberlo_staff_v1", std::string("null"), kUnreadable},
      {"shared list not JSON", "tamberlo_staff_v1", std::string("[{"), kUnreadable},
      {"shared list not a text", "tamberlo_staff_v1", std::vector<std::string>{"x"}, kUnreadable},
      {"member deletion of the code", "tamberlo_member_deletions_v1", std::string(R"({"0891112222":[]})"), kCollision},
      {"staff pending known store", "tamberlo_staff_pending_v1", std::string(R"({"knownStores":["0891112222"]})"),
       kCollision},
      {"staff pending deleted row", "tamberlo_staff_pending_v1", std::string(R"({"deleted":{"st_1":"0891112222"}})"),
       kCollision},
      {"legacy dirty list without its shops", "tamberlo_staff_pending_v1", std::string(R"({"dirty":["st_1"]})"),
       kUnreadable},
      {"dirty list with its shops", "tamberlo_staff_pending_v1",
       std::string(R"({"dirty":["st_1"],"dirtyByStore":{"0655554444":["st_1"]}})"), kPasses},
      {"till claimed by the code", "tamberlo_till_claimed_store_v1", std::string(kCode), kCollision},
      {"till claim not a text", "tamberlo_till_claimed_store_v1", true, kUnreadable},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome({{c.key, c.value}}), c.expected) << c.label;
}

TEST(LocalRegistrationPreflight, CodeAndDurableTexts) {
  EXPECT_EQ(outcome({}, noDurableTexts(), "0812345678"), kUnreadable) << "the demo shop";
  EXPECT_EQ(outcome({}, noDurableTexts(), "021234567"), kUnreadable);
  auto texts = noDurableTexts();
  // The text is an empty list and still collides, so a stored durable text counts by being there,
  // not by what it holds.
  texts["marquel_purchaseTaxes_v1_0891112222"] = "[]";
  EXPECT_EQ(outcome({}, texts), kCollision);
  texts = noDurableTexts();
  // Erasing the key differs from leaving it without a value: the first is refused, the second
  // passes.
  texts.erase("tamberlo_purchaseTaxes_v1_0891112222");
  EXPECT_EQ(outcome({}, texts), kUnreadable) << "a durable text that was not read";
}

TEST(LocalRegistrationPreflight, SnapshotKeepsEveryTypedValueInOrder) {
  MemoryPreferences preferences;
  preferences.setString("b", "text");
  preferences.setInt("a", 4);
  preferences.setStringList("c", {"x"});
  const PreferencesSnapshot snapshot = snapshotOf(preferences);
  ASSERT_EQ(snapshot.size(), 3u);
  // The keys were set as b, a, c, so finding b first shows insertion order and not sorted order.
  EXPECT_EQ(snapshot[0].first, "b");
  // std::get throws when the variant holds another type, so these lines check the type as well as
  // the value.
  EXPECT_EQ(std::get<int64_t>(snapshot[1].second), 4);
  EXPECT_EQ(std::get<std::vector<std::string>>(snapshot[2].second), std::vector<std::string>{"x"});
  // Round brackets pick the constructor that repeats one entry 50001 times. The entry is harmless
  // in itself, so the refusal comes from the size of the snapshot.
  PreferencesSnapshot big(50001, {"k", int64_t{1}});
  EXPECT_EQ(outcome(big), kUnreadable);
}

}  // namespace
}  // namespace tamberlo
