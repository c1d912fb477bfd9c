#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/models/staff/shop_staff.hpp"

namespace tamberlo {

struct CloudRosterMerge {
  std::vector<nlohmann::ordered_json> rows;
  // Cloud elements that are not an object with a non-empty text id, as found.
  std::vector<nlohmann::ordered_json> unreadable;
};

// Tombstones win over everything; a row edited here (its id in `dirtyIds`,
// or every local row when there is no dirty set) wins over the cloud's; the
// cloud's row stays for every other id. A replaced id keeps its place.
// Throws StateError when a row names another shop.
CloudRosterMerge mergeCloudRoster(const std::optional<std::set<std::string>>& dirtyIds,
                                  const nlohmann::ordered_json& cloudRows, const std::set<std::string>& tombstones,
                                  const std::vector<ShopStaff>& localRows, const std::string& shop);

// Every "storeId" anywhere in the value is a non-blank text of the shop.
bool staffPayloadOfShop(const nlohmann::ordered_json& value, const std::string& shop);

}  // namespace tamberlo
