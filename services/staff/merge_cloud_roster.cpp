/*
 * Merges a shop's cloud roster with the rows on this device into one ordered list.
 * mergeCloudRoster first lays down the cloud rows, then puts the chosen local rows over them, both
 * through the same put helper. staffPayloadOfShop checks both sides, and one row of another shop
 * ends the merge with a throw. The shop argument must already be in normalizePhone form, since
 * normalized ids are compared with it as is.
 */
#include "services/staff/merge_cloud_roster.hpp"

#include <map>

#include "core/shell_errors.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

bool staffPayloadOfShop(const Json& value, const std::string& shop) {
  if (value.is_array()) {
    for (const auto& element : value) {
      if (!staffPayloadOfShop(element, shop)) return false;
    }
    return true;
  }
  if (!value.is_object()) return true;
  for (const auto& [key, child] : value.items()) {
    if (key == "storeId" && (!child.is_string() || normalizePhone(child.get<std::string>()) != shop)) return false;
    if (!staffPayloadOfShop(child, shop)) return false;
  }
  return true;
}

CloudRosterMerge mergeCloudRoster(const std::optional<std::set<std::string>>& dirtyIds, const Json& cloudRows,
                                  const std::set<std::string>& tombstones, const std::vector<ShopStaff>& localRows,
                                  const std::string& shop) {
  constexpr const char* kOtherShop = "ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์";
  CloudRosterMerge result;
  std::vector<std::string> order;
  std::map<std::string, Json> byId;
  // With cloud rows a, b, c and an edited local b, order stays a, b, c while byId holds the local
  // b.
  auto put = [&](const std::string& id, Json row) {
    if (!byId.contains(id)) order.push_back(id);
    byId[id] = std::move(row);
  };
  if (cloudRows.is_array()) {
    if (!staffPayloadOfShop(cloudRows, shop)) throw StateError(kOtherShop);
    for (const auto& element : cloudRows) {
      auto id = element.is_object() ? element.find("id") : element.end();
      if (!element.is_object() || id == element.end() || !id->is_string() || id->get<std::string>().empty()) {
        result.unreadable.push_back(element);
        continue;
      }
      if (tombstones.contains(id->get<std::string>())) continue;
      Json row = element;
      if (!row.contains("storeId")) row["storeId"] = shop;
      put(id->get<std::string>(), std::move(row));
    }
  }
  for (const auto& local : localRows) {
    const Json json = local.toJson();
    if (!staffPayloadOfShop(json, shop)) throw StateError(kOtherShop);
    if (tombstones.contains(local.id)) continue;
    // An empty dirty set differs from none: with an empty set no local row is taken, so one
    // missing from the cloud drops out.
    if (!dirtyIds || dirtyIds->contains(local.id)) put(local.id, json);
  }
  for (const auto& id : order) result.rows.push_back(byId[id]);
  return result;
}

}  // namespace tamberlo
