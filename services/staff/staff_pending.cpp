/*
 * Converts the unsent staff edits, deletions and known shops between JSON and sets of (shop, id)
 * keys. fromJson prefers the per-shop objects read by byStore and falls back to the older shapes;
 * toJson writes both shapes, the per-shop ones through groupByStore. Shop codes are normalized on
 * the way in, and malformed entries are skipped rather than thrown on.
 */
#include "services/staff/staff_pending.hpp"

#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

std::set<StaffKey> byStore(const Json& object) {
  std::set<StaffKey> keys;
  for (const auto& [store, ids] : object.items()) {
    const auto shop = normalizePhone(store);
    if (shop.empty() || !ids.is_array()) continue;
    for (const auto& id : ids) {
      if (id.is_string() && !id.get<std::string>().empty()) keys.insert({shop, id.get<std::string>()});
    }
  }
  return keys;
}

Json groupByStore(const std::set<StaffKey>& keys) {
  Json out = Json::object();
  // push_back turns the null that out[shop] creates into an array, so {(A, x), (A, y)} becomes
  // {"A": ["x", "y"]}.
  for (const auto& [shop, id] : keys) out[shop].push_back(id);
  return out;
}

}  // namespace

StaffPending StaffPending::fromJson(const Json& json, const std::vector<StaffKey>& storedKeys) {
  StaffPending pending;
  if (!json.is_object()) return pending;
  if (auto it = json.find("knownStores"); it != json.end() && it->is_array()) {
    for (const auto& id : *it) {
      if (!id.is_string()) continue;
      if (auto shop = normalizePhone(id.get<std::string>()); !shop.empty()) pending.knownStores.insert(shop);
    }
  }
  // The newer key decides even when empty: {"dirtyByStore": {}, "dirty": ["x"]} gives no dirty
  // rows.
  if (auto it = json.find("dirtyByStore"); it != json.end() && it->is_object()) {
    pending.dirty = byStore(*it);
  } else if (auto old = json.find("dirty"); old != json.end() && old->is_array()) {
    std::set<std::string> ids;
    for (const auto& id : *old) {
      if (id.is_string()) ids.insert(id.get<std::string>());
    }
    // An older id carries no shop, so id x stored under shops A and B marks both rows, and an id
    // not stored drops out.
    for (const auto& key : storedKeys) {
      if (ids.contains(key.second)) pending.dirty.insert(key);
    }
  }
  if (auto it = json.find("deletedByStore"); it != json.end() && it->is_object()) {
    pending.deleted = byStore(*it);
  } else if (auto old = json.find("deleted"); old != json.end() && old->is_object()) {
    for (const auto& [id, store] : old->items()) {
      if (!store.is_string() || id.empty()) continue;
      if (auto shop = normalizePhone(store.get<std::string>()); !shop.empty()) pending.deleted.insert({shop, id});
    }
  }
  return pending;
}

Json StaffPending::toJson() const {
  Json dirtyIds = Json::array();
  for (const auto& key : dirty) dirtyIds.push_back(key.second);
  Json deletedMap = Json::object();
  // One id maps to one shop here; deletedByStore keeps both when two shops deleted the same id.
  for (const auto& [shop, id] : deleted) deletedMap[id] = shop;
  Json known = Json::array();
  for (const auto& shop : knownStores) known.push_back(shop);
  return {{"dirty", dirtyIds},
          {"deleted", deletedMap},
          {"dirtyByStore", groupByStore(dirty)},
          {"deletedByStore", groupByStore(deleted)},
          {"knownStores", known}};
}

}  // namespace tamberlo
