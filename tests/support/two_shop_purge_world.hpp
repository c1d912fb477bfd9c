/*
 * Builds one table of preference values with the expected result beside each, and the helpers that
 * write it to a SQLite file and read it back. The list from twoShopPurgeSeed() feeds
 * seedPurgePreferences(), textsBefore() and textsAfter(). storedTexts() returns the same kind of
 * map from the file, so a test can compare the two directly. The comparison is by exact text, so
 * key order and spacing inside the JSON count.
 */
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"

// A device holding two shops, A to be purged and B to stay, with every kind
// of value the purge must judge, and what each must be once A is purged.
namespace tamberlo::testing {

inline constexpr const char* kPurgedShop = "0812223333";
inline constexpr const char* kKeptShop = "0898887777";

// Where `after` equals `before`, the purge must leave the value alone.
struct PurgeSeedValue {
  std::string key;
  std::string before;
  std::optional<std::string> after;  // nullopt: removed by the purge
};

using PreferenceTexts = std::map<std::string, std::string>;

// ordered_json keeps the fields in the order given here, so the text is the same each time.
inline std::string purgeRow(const char* shop, const std::string& id) {
  return nlohmann::ordered_json{{"id", id}, {"storeId", shop}, {"note", "สินค้า " + id}}.dump();
}

// `rowsPerShop` sale and member rows for each shop.
inline std::vector<PurgeSeedValue> twoShopPurgeSeed(int rowsPerShop) {
  const std::string a = kPurgedShop;
  const std::string b = kKeptShop;
  const std::string aRow = R"({"id":"x","storeId":")" + a + R"("})";
  const std::string bRow = R"({"id":"y","storeId":")" + b + R"("})";
  const std::string noOwner = R"({"id":"z"})";
  // The less obvious cases: a key ending in the purged number plus "1" belongs to another shop and
  // stays. Shared lists lose only the purged shop's rows; a row without storeId stays, and a list
  // that loses its last row remains as "[]". In the pending staff value the shop is a key in one
  // part, a list element in the next and a value in the third. The deletion receipt and the local
  // deletion marker name the purged shop and still must survive unchanged.
  std::vector<PurgeSeedValue> seed = {
      {"tamberlo_shop_profile_v1_" + a, "{}", std::nullopt},
      {"tamberlo_shop_profile_v1_" + b, "{}", "{}"},
      {"tamberlo_support_v1_" + a, "[]", std::nullopt},
      {"tamberlo_support_v1_" + a + "1", "[1]", "[1]"},
      {"tamberlo_product_patches_v1_" + a, "{}", std::nullopt},
      {"tamberlo_product_patches_v1_" + a + "_deleted_p_1", "1", std::nullopt},
      {"tamberlo_purchaseTaxes_v1_" + a, "[]", std::nullopt},
      {"tamberlo_purchaseTaxes_v1_" + b, "[2]", "[2]"},
      {"tamberlo_receipt_seq_v1_" + a + "_1", "7", std::nullopt},
      {"marquel_support_v1_" + a, "[]", std::nullopt},
      {"marquel_support_v1_" + b, "[3]", "[3]"},
      {"marquel_product_patches_v1_" + a, "{}", std::nullopt},
      {std::string(pref_keys::kShopAuth), "[" + aRow + "," + bRow + "]", "[" + bRow + "]"},
      {std::string(pref_keys::kMembers), "[" + aRow + "," + noOwner + "," + bRow + "]",
       "[" + noOwner + "," + bRow + "]"},
      {"marquel_members_v1", "[" + aRow + "]", "[]"},
      {std::string(pref_keys::kExpenses), "[" + bRow + "]", "[" + bRow + "]"},
      {std::string(pref_keys::kMemberDeletions), R"({")" + a + R"(":["m_1"],")" + b + R"(":["m_2"]})",
       R"({")" + b + R"(":["m_2"]})"},
      {std::string(pref_keys::kStaffPending),
       R"({"dirtyByStore":{")" + a + R"(":1,")" + b + R"(":2},"knownStores":[")" + a + R"(",")" + b +
           R"("],"deleted":{"s1":")" + a + R"(","s2":")" + b + R"("}})",
       R"({"dirtyByStore":{")" + b + R"(":2},"knownStores":[")" + b + R"("],"deleted":{"s2":")" + b + R"("}})"},
      {std::string(pref_keys::kShopSession), aRow, std::nullopt},
      {std::string(pref_keys::kTillClaimedStore), a, std::nullopt},
      {std::string(pref_keys::kAccountDeletionReceipt), R"({"version":2,"storeIds":[")" + a + R"("]})",
       R"({"version":2,"storeIds":[")" + a + R"("]})"},
      {"tamberlo_local_account_deletion_v2_" + a, R"({"storeId":")" + a + R"("})", R"({"storeId":")" + a + R"("})"},
  };
  // Each round adds four values, a sale and a member for each shop; 0 adds none. Both shops use
  // the same row ids, such as "s0", so a purge that judged by id alone would also hit the kept
  // shop.
  for (int i = 0; i < rowsPerShop; ++i) {
    const std::string n = std::to_string(i);
    seed.push_back(
        {std::string(pref_keys::kSaleRowPrefix) + a + "_r" + n, purgeRow(kPurgedShop, "s" + n), std::nullopt});
    const std::string kept = purgeRow(kKeptShop, "s" + n);
    seed.push_back({std::string(pref_keys::kSaleRowPrefix) + b + "_r" + n, kept, kept});
    seed.push_back(
        {std::string(pref_keys::kMemberRowPrefix) + a + "_m" + n, purgeRow(kPurgedShop, "m" + n), std::nullopt});
    const std::string member = purgeRow(kKeptShop, "m" + n);
    seed.push_back({std::string(pref_keys::kMemberRowPrefix) + b + "_m" + n, member, member});
  }
  return seed;
}

inline PreferenceTexts textsBefore(const std::vector<PurgeSeedValue>& seed) {
  PreferenceTexts texts;
  for (const auto& value : seed) texts[value.key] = value.before;
  return texts;
}

inline PreferenceTexts textsAfter(const std::vector<PurgeSeedValue>& seed) {
  PreferenceTexts texts;
  for (const auto& value : seed) {
    // A removed value is left out instead of being stored as empty, so a key that wrongly survives
    // shows up as a difference.
    if (value.after) texts[value.key] = *value.after;
  }
  return texts;
}

inline std::filesystem::path purgeDatabaseIn(const std::filesystem::path& folder) { return folder / "prefs.sqlite"; }

// The preferences file as the application opens it: the row collections
// are read by their own scans, not copied.
inline std::unique_ptr<SqlitePreferences> openPurgePreferences(const std::filesystem::path& folder, Logger& logger) {
  // The row prefixes must be the same at every opening, which is why seeding and reading back can
  // share this function.
  return std::make_unique<SqlitePreferences>(
      purgeDatabaseIn(folder).string(), logger, std::chrono::seconds(5),
      std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix), std::string(pref_keys::kMemberRowPrefix)});
}

inline PreferenceTexts storedTexts(const std::filesystem::path& folder) {
  // Declared before the preferences, which take it by reference, so that it is destroyed after
  // them.
  MemoryLogger logger;
  auto prefs = openPurgePreferences(folder, logger);
  PreferenceTexts texts;
  // A value that is not text gets a marker instead of being skipped, so that it shows in a
  // comparison.
  for (const std::string& key : prefs->keys()) texts[key] = prefs->getString(key).value_or("<not text>");
  return texts;
}

inline bool seedPurgePreferences(Preferences& prefs, const std::vector<PurgeSeedValue>& seed) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& value : seed) entries.emplace_back(value.key, value.before);
  // All values go in with one call, and its result is passed on: the caller has to check it before
  // relying on the seed.
  return prefs.setStrings(entries);
}

}  // namespace tamberlo::testing
