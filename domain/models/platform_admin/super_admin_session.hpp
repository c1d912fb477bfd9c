#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// The signed-in platform administrator; a blank adminId counts as none.
struct SuperAdminSession {
  std::string adminId;
  std::string displayName;
  DateTime signedInAt;

  // A missing or unreadable signedInAt is the clock's now.
  static SuperAdminSession fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  bool operator==(const SuperAdminSession&) const = default;
  size_t hash() const { return hashOf(adminId, displayName, signedInAt); }
};

}  // namespace tamberlo
