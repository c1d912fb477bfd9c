#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// How a preference key (under the current prefix) and its rows name the
// shops they belong to; shared by the write fence and the clean-up plan.
namespace tamberlo::shop_keys {

// The shop code a per-shop, product-patch deletion, receipt-sequence or
// point-card key names, or nullopt for any other key.
std::optional<std::string> shopCodeNamedByKey(std::string_view key);

bool isSharedListKey(std::string_view key);
// One JSON object of one shop: the session, the last device profile, a sale
// journal entry, a sale history row, a member, a member's balance event or
// a product's stored stock level.
bool isSingleRecordKey(std::string_view key);
// Shared list, member deletions, staff pending changes or single record:
// the keys whose JSON value names its shops.
bool holdsShopRows(std::string_view key);

// A row's shop: its "storeId", or its "shopId" when "storeId" is absent or
// null, provided the row is an object and the value is a shop code text.
std::optional<std::string> rowOwner(const nlohmann::ordered_json& row);

}  // namespace tamberlo::shop_keys
