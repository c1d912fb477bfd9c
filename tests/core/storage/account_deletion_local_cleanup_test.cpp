/*
 * Checks the plan that removes deleted shops' data from stored preferences. plan() takes a
 * snapshot of keys and texts, the shop codes in scope and the acting user, and lists the keys to
 * change: an entry without new text means removal, one with text means rewriting. The helpers
 * reduce a plan or a failure to a short string that a table row can compare. Nothing is stored
 * here; the tests look at the plan alone.
 */
#include "core/storage/account_deletion_local_cleanup.hpp"

#include <gtest/gtest.h>

#include "core/storage/account_deletion_exception.hpp"

namespace tamberlo {
namespace {

constexpr const char* kShop = "0891234567";
constexpr const char* kOther = "0612345678";
// The scope holds one shop; kOther stands for data that must survive.
const std::set<std::string> kScope = {kShop};

// The outcome for one key: "keep" when the plan does not list it, "remove",
// or the new text.
std::string outcome(const CleanupPlan& plan, const std::string& key) {
  const CleanupPlan::Entry* entry = plan.find(key);
  if (entry == nullptr) return "keep";
  return entry->newText ? *entry->newText : "remove";
}

// Plans with a single key, so the result cannot depend on other keys in the snapshot.
std::string planOne(const std::string& key, const std::string& value) {
  return outcome(AccountDeletionLocalCleanup::plan({{key, value}}, kScope, "owner-uid"), key);
}

// Only an AccountDeletionException is turned into text; another exception escapes and fails the
// test.
std::string codeOf(const PreferenceSnapshot& values, const std::set<std::string>& scope, const char* actor) {
  try {
    AccountDeletionLocalCleanup::plan(values, scope, actor);
  } catch (const AccountDeletionException& e) {
    return e.code();
  }
  return "no failure";
}

TEST(AccountDeletionLocalCleanup, PlansEachKeyFamily) {
  const std::string shop = kShop;
  struct Case {
    std::string key;
    std::string value;
    std::string expected;
  };
  // A row's owner is read from storeId, and from shopId when storeId is null or absent; a row with
  // no owner, or with a number as storeId, stays. In the pending-changes row, shop 0891234567
  // leaves all four parts, and deletedByStore remains as an empty object. A list that loses no row
  // is reported as keep, so its text is not rewritten.
  const Case cases[] = {
      // per-shop keys: the code exactly, nothing more
      {"tamberlo_support_v1_" + shop, "[]", "remove"},
      {"tamberlo_support_v1_" + shop + "1", "[]", "keep"},
      {"tamberlo_support_v1_" + std::string(kOther), "[]", "keep"},
      {"tamberlo_promotions_v1_" + shop + "_x", "[]", "keep"},
      {"tamberlo_device_merchant_qr_v1_shop_" + shop, "x", "remove"},
      {"tamberlo_product_patches_v1_" + shop + "_deleted_p_1", "x", "remove"},
      {"tamberlo_product_patches_v1_" + shop + "_other", "x", "keep"},
      // receipt sequences need "_" after the code
      {"tamberlo_receipt_seq_v1_" + shop + "_2", "5", "remove"},
      {"tamberlo_receipt_seq_v1_" + shop, "5", "keep"},
      // legacy keys are judged as their current twin
      {"marquel_support_v1_" + shop, "[]", "remove"},
      // shared lists drop the scope's rows, written compactly
      {"tamberlo_members_v1", R"([{"id":"m_1","storeId":"0891234567"}, {"id":"m_2","storeId":"0612345678"}])",
       R"([{"id":"m_2","storeId":"0612345678"}])"},
      {"tamberlo_members_v1", R"([{"id":"m_2","storeId":"0612345678"}])", "keep"},
      {"tamberlo_members_v1", R"([{"id":"m_1"},{"id":"m_2","storeId":123}])", "keep"},
      {"tamberlo_staff_v1", R"([{"storeId":null,"shopId":"0891234567"},{"shopId":"0612345678"}])",
       R"([{"shopId":"0612345678"}])"},
      // member deletions are keyed by shop
      {"tamberlo_member_deletions_v1", R"({"0891234567":["m_1"],"0612345678":["m_2"]})", R"({"0612345678":["m_2"]})"},
      {"tamberlo_member_deletions_v1", R"({"0612345678":["m_2"]})", "keep"},
      // staff pending changes
      {"tamberlo_staff_pending_v1",
       R"({"dirtyByStore":{"0891234567":[1],"0612345678":[2]},"deletedByStore":{"0891234567":[3]},)"
       R"("knownStores":["0891234567","0612345678"],"deleted":{"st_1":"0891234567","st_2":"0612345678"}})",
       R"({"dirtyByStore":{"0612345678":[2]},"deletedByStore":{},"knownStores":["0612345678"],)"
       R"("deleted":{"st_2":"0612345678"}})"},
      {"tamberlo_staff_pending_v1", R"({"knownStores":["0612345678"]})", "keep"},
      // single records of one shop
      {"tamberlo_shop_session_v1", R"({"storeId":"0891234567"})", "remove"},
      {"tamberlo_shop_session_v1", R"({"storeId":"0612345678"})", "keep"},
      {"tamberlo_sale_journal_v2_x", R"({"shopId":"0891234567"})", "remove"},
      {"tamberlo_sale_row_v1_x", R"({"id":"s1","storeId":"0891234567"})", "remove"},
      {"tamberlo_sale_row_v1_y", R"({"id":"s1","storeId":"0612345678"})", "keep"},
      {"tamberlo_member_row_v1_0891234567_m_1", R"({"id":"m_1","storeId":"0891234567"})", "remove"},
      {"tamberlo_member_points_row_v1_0891234567_pe_1", R"({"id":"pe_1","storeId":"0891234567"})", "remove"},
      {"tamberlo_member_credit_row_v1_0612345678_ce_1", R"({"id":"ce_1","storeId":"0612345678"})", "keep"},
      // everything else stays
      {"tamberlo_device_printer_v1", "x", "keep"},
      {"tamberlo_account_deletion_receipt_v2", R"({"storeId":"0891234567"})", "keep"},
  };
  for (const Case& c : cases) EXPECT_EQ(planOne(c.key, c.value), c.expected) << c.key << " = " << c.value;
}

TEST(AccountDeletionLocalCleanup, RemovesDeviceBindingsToTheShop) {
  // Here the whole value is the shop code, without JSON around it.
  const PreferenceSnapshot values = {
      {"tamberlo_till_claimed_store_v1", kShop},
      {"tamberlo_delivery_map_owner_v1", kShop},
      {"marquel_till_claimed_store_v1", kShop},
  };
  const CleanupPlan plan = AccountDeletionLocalCleanup::plan(values, kScope, "owner-uid");
  EXPECT_EQ(outcome(plan, "tamberlo_till_claimed_store_v1"), "remove");
  EXPECT_EQ(outcome(plan, "tamberlo_delivery_map_owner_v1"), "remove");
  // This key is not in the snapshot. It is planned because the map's owner key names the deleted
  // shop, so the map goes with its owner.
  EXPECT_EQ(outcome(plan, "tamberlo_delivery_map_v1"), "remove");
  EXPECT_EQ(outcome(plan, "marquel_till_claimed_store_v1"), "remove");

  const CleanupPlan other =
      AccountDeletionLocalCleanup::plan({{"tamberlo_till_claimed_store_v1", kOther}}, kScope, "owner-uid");
  EXPECT_TRUE(other.empty());
}

TEST(AccountDeletionLocalCleanup, RefusesBadScopesAndUnreadableValues) {
  // Nine digits are no shop code, so the scope is refused even with nothing to clean.
  EXPECT_EQ(codeOf({}, {"089123456"}, "owner-uid"), "invalid_local_cleanup_scope");
  EXPECT_EQ(codeOf({}, kScope, ""), "invalid_local_cleanup_scope");
  // An empty scope is allowed, unlike an empty actor.
  EXPECT_EQ(codeOf({}, {}, "owner-uid"), "no failure");
  EXPECT_EQ(codeOf({{"tamberlo_shop_session_v1", "not json"}}, kScope, "x"), "local_cleanup_data_unreadable");
  // Valid JSON of the wrong shape counts as unreadable too: an object where a list belongs, and
  // below a list where an object belongs.
  EXPECT_EQ(codeOf({{"tamberlo_members_v1", R"({"storeId":"0891234567"})"}}, kScope, "x"),
            "local_cleanup_data_unreadable");
  EXPECT_EQ(codeOf({{"tamberlo_member_deletions_v1", "[]"}}, kScope, "x"), "local_cleanup_data_unreadable");
  // A listed key without text is a failure and is not treated as a missing key.
  EXPECT_EQ(codeOf({{"tamberlo_members_v1", std::nullopt}}, kScope, "x"), "local_cleanup_data_unreadable");
}

}  // namespace
}  // namespace tamberlo
