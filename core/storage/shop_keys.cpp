/*
 * Reads shop codes out of preference keys and JSON rows, and sorts keys by whether their value
 * holds rows of shops. A key names a shop either as prefix plus code, or as prefix, code and a
 * continuation; shopCodeNamedByKey tries the two forms in that order. What isShopCode rejects is
 * never returned as a code.
 */
#include "core/storage/shop_keys.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"

namespace tamberlo::shop_keys {

namespace {

constexpr size_t kCodeLength = 10;

std::optional<std::string> codeAt(std::string_view text) {
  if (text.size() < kCodeLength || !isShopCode(text.substr(0, kCodeLength))) return std::nullopt;
  return std::string(text.substr(0, kCodeLength));
}

std::optional<std::string> perShopCode(std::string_view key) {
  for (std::string_view prefix : pref_keys::kPerShopPrefixes) {
    if (!key.starts_with(prefix)) continue;
    const std::string_view rest = key.substr(prefix.size());
    // The whole remainder must be a code here. When it is not, the loop goes on, since a longer
    // prefix further down may still match the same key.
    if (isShopCode(rest)) return std::string(rest);
    // A product-patch key may also carry the deleted infix right after the ten characters of the
    // code, with anything behind it.
    if (prefix == pref_keys::kProductPatchesPrefix && rest.size() > kCodeLength &&
        rest.substr(kCodeLength).starts_with(pref_keys::kProductPatchesDeletedInfix)) {
      if (auto code = codeAt(rest)) return code;
    }
  }
  return std::nullopt;
}

std::optional<std::string> continuedCode(std::string_view key) {
  for (const auto& [prefix, separator] : pref_keys::kPerShopContinuedPrefixes) {
    if (!key.starts_with(prefix)) continue;
    const std::string_view rest = key.substr(prefix.size());
    // The length test comes first so that index 10 exists: a remainder of exactly ten characters
    // has no separator and is passed over.
    if (rest.size() <= kCodeLength || rest[kCodeLength] != separator) continue;
    if (auto code = codeAt(rest)) return code;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> shopCodeNamedByKey(std::string_view key) {
  if (auto code = perShopCode(key)) return code;
  return continuedCode(key);
}

bool isSharedListKey(std::string_view key) {
  const auto& keys = pref_keys::kSharedListKeys;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool isSingleRecordKey(std::string_view key) {
  return key == pref_keys::kShopSession || key == pref_keys::kShopProfileDeviceLast ||
         key.starts_with(pref_keys::kSaleJournalV1Prefix) || key.starts_with(pref_keys::kSaleJournalV2Prefix) ||
         key.starts_with(pref_keys::kSaleRowPrefix) || key.starts_with(pref_keys::kMemberRowPrefix) ||
         key.starts_with(pref_keys::kMemberPointsRowPrefix) || key.starts_with(pref_keys::kMemberCreditRowPrefix) ||
         key.starts_with(pref_keys::kStockLevelRowPrefix);
}

bool holdsShopRows(std::string_view key) {
  return isSharedListKey(key) || key == pref_keys::kMemberDeletions || key == pref_keys::kStaffPending ||
         isSingleRecordKey(key);
}

std::optional<std::string> rowOwner(const nlohmann::ordered_json& row) {
  if (!row.is_object()) return std::nullopt;
  auto owner = row.find("storeId");
  if (owner == row.end() || owner->is_null()) owner = row.find("shopId");
  // Only an absent or null "storeId" gives way to "shopId"; a row with a numeric "storeId" has no
  // owner, even beside a valid "shopId".
  if (owner == row.end() || !owner->is_string()) return std::nullopt;
  const auto& text = owner->get_ref<const std::string&>();
  if (!isShopCode(text)) return std::nullopt;
  return text;
}

}  // namespace tamberlo::shop_keys
