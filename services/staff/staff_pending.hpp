#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "services/staff/staff_key.hpp"

namespace tamberlo {

// The unsent edits and deletions of the rosters and the shops whose roster
// is known, as kept under the staff pending key.
struct StaffPending {
  std::set<StaffKey> dirty;
  std::set<StaffKey> deleted;
  std::set<std::string> knownStores;

  // Takes "dirtyByStore" and "deletedByStore" when they are objects, else
  // the older "dirty" list (staff ids of any stored shop, looked up in
  // `storedKeys`) and "deleted" object (staff id -> shop).
  static StaffPending fromJson(const nlohmann::ordered_json& json, const std::vector<StaffKey>& storedKeys);
  // All five keys, the older two still written.
  nlohmann::ordered_json toJson() const;
};

}  // namespace tamberlo
