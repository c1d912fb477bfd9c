#include "services/auth/remove_expired_demo_cache.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "services/sync/sale_key.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

const std::string kDemoPrinterPrefix = std::string(pref_keys::kDevicePrinterSettings) + "_demo_";

// Per-shop keys a demo shop leaves, in the order they are tested.
const std::array<std::string_view, 17> kPerShopPrefixes = {
    pref_keys::kShopProfilePrefix,
    pref_keys::kProductPatchesPrefix,
    pref_keys::kShelfOrderPrefix,
    pref_keys::kCategoryOrderPrefix,
    pref_keys::kStockCountDraftPrefix,
    pref_keys::kStockEditMarksPrefix,
    pref_keys::kPromotionsPrefix,
    pref_keys::kPurchaseTaxesPrefix,
    pref_keys::kDeliveryMapPrefix,
    pref_keys::kReceiptCouponSettingsPrefix,
    pref_keys::kReceiptCouponsPrefix,
    pref_keys::kDeliveryCouriersPrefix,
    pref_keys::kProductImagesPrefix,
    pref_keys::kCentralImageOriginPrefix,
    pref_keys::kDeviceShelfSizePrefix,
    pref_keys::kDemoTillCodePrefix,
    kDemoPrinterPrefix,
};

// Keys whose JSON holds rows of many shops.
const std::array<std::string_view, 14> kSharedKeys = {
    pref_keys::kSaleQueue,
    pref_keys::kMembers,
    pref_keys::kMemberPointsHistory,
    pref_keys::kMemberCreditHistory,
    pref_keys::kMemberDeletions,
    pref_keys::kExpenses,
    pref_keys::kStockWithdraw,
    pref_keys::kServiceContacts,
    pref_keys::kNotifications,
    pref_keys::kAfterSales,
    pref_keys::kTaxBuyers,
    pref_keys::kCashShifts,
    pref_keys::kStaff,
    pref_keys::kShopProfileDeviceLast,
};

bool holdsRows(std::string_view key) {
  // The sale history keeps one row per key; each is pruned like a list.
  return std::find(kSharedKeys.begin(), kSharedKeys.end(), key) != kSharedKeys.end() ||
         key.starts_with(pref_keys::kSaleJournalV1Prefix) || key.starts_with(pref_keys::kSaleRowPrefix) ||
         key.starts_with(pref_keys::kMemberRowPrefix) || key.starts_with(pref_keys::kMemberPointsRowPrefix) ||
         key.starts_with(pref_keys::kMemberCreditRowPrefix) || key.starts_with(pref_keys::kStockLevelRowPrefix);
}

constexpr std::string_view kStoreScope = "store:";

// The shop a per-row key names, read from the key alone so that a long
// history is not read row by row: a sale row's suffix is its sale key, a
// member row's and a stock level row's start with the shop code and "_". None when the key does
// not tell.
std::optional<std::string> rowKeyShop(std::string_view key) {
  if (key.starts_with(pref_keys::kSaleRowPrefix)) {
    const auto sale = SaleKey::fromStorageSuffix(key.substr(pref_keys::kSaleRowPrefix.size()));
    if (!sale || !sale->scope.starts_with(kStoreScope)) return std::nullopt;
    return sale->scope.substr(kStoreScope.size());
  }
  for (std::string_view prefix : {pref_keys::kMemberRowPrefix, pref_keys::kMemberPointsRowPrefix,
                                  pref_keys::kMemberCreditRowPrefix, pref_keys::kStockLevelRowPrefix}) {
    if (!key.starts_with(prefix)) continue;
    const std::string_view rest = key.substr(prefix.size());
    const size_t end = rest.find('_');
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, end));
  }
  return std::nullopt;
}

// The row's "storeId", or "shopId" when that is missing or null; nothing
// when the chosen value is not a text.
const std::string* rowShop(const Json& row) {
  auto id = row.find("storeId");
  if (id == row.end() || id->is_null()) id = row.find("shopId");
  if (id == row.end() || !id->is_string()) return nullptr;
  return &id->get_ref<const std::string&>();
}

class Pruner {
 public:
  explicit Pruner(std::string_view current) : current_(current) {}

  bool expiredRow(const Json& value) const {
    if (!value.is_object()) return false;
    const std::string* shop = rowShop(value);
    return shop && isExpiredDemoId(*shop, current_);
  }

  Json prune(const Json& value) const {
    if (value.is_array()) {
      Json kept = Json::array();
      for (const Json& element : value) {
        if (!expiredRow(element)) kept.push_back(prune(element));
      }
      return kept;
    }
    if (!value.is_object()) return value;
    if (const std::string* shop = rowShop(value); shop && !isExpiredDemoId(*shop, current_)) return value;
    Json rebuilt = Json::object();
    for (const auto& [key, entry] : value.items()) {
      if (!isExpiredDemoId(key, current_)) rebuilt[key] = prune(entry);
    }
    return rebuilt;
  }

 private:
  std::string_view current_;
};

void cleanKey(Preferences& preferences, const std::string& key, std::string_view current, const Pruner& pruner) {
  for (std::string_view prefix : kPerShopPrefixes) {
    if (key.starts_with(prefix) && isExpiredDemoId(std::string_view(key).substr(prefix.size()), current)) {
      preferences.remove(key);
      return;
    }
  }
  if (const auto shop = rowKeyShop(key)) {
    if (isExpiredDemoId(*shop, current)) preferences.remove(key);
    return;
  }
  if (!holdsRows(key)) return;
  const std::optional<std::string> text = preferences.getString(key);
  if (!text) return;
  const Json value = Json::parse(*text, nullptr, false);
  if (value.is_discarded()) return;
  if (pruner.expiredRow(value)) {
    preferences.remove(key);
    return;
  }
  const Json pruned = pruner.prune(value);
  if (pruned.dump() != value.dump()) preferences.setString(key, pruned.dump());
}

}  // namespace

bool isExpiredDemoId(std::string_view id, std::string_view currentDemoId) {
  return DemoShop::isDemo(id) && id != currentDemoId && !DemoShop::sameDay(id, currentDemoId);
}

void removeExpiredDemoCache(Preferences& preferences, std::string_view currentDemoId) {
  if (!DemoShop::isDemo(currentDemoId)) return;
  try {
    preferences.reload();
  } catch (...) {
    // An older view of the store is still worth cleaning.
  }
  std::vector<std::string> keys;
  try {
    keys = preferences.keys();
  } catch (...) {
    return;
  }
  const Pruner pruner(currentDemoId);
  for (const std::string& key : keys) {
    try {
      cleanKey(preferences, key, currentDemoId, pruner);
    } catch (...) {
      // One key's failure never stops the others.
    }
  }
}

}  // namespace tamberlo
