#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One shop of the device's platform directory.
struct PlatformShop {
  std::string id;  // shop code
  std::string name;
  std::string ownerName;
  std::string phone;
  std::string email;
  DateTime createdAt;
  std::string note;
  std::string pinHint;

  // A missing or unreadable createdAt is the clock's now; a missing pinHint
  // is the demo owner PIN.
  static PlatformShop fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  bool operator==(const PlatformShop& o) const { return id == o.id && name == o.name; }
  size_t hash() const { return hashOf(id, name); }
};

// The partner shop and the demo shop, dated relative to the clock.
std::vector<PlatformShop> defaultPlatformShops(const Clock& clock);

}  // namespace tamberlo
