#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

enum class BranchStatus { active, inactive, closed };

const char* toName(BranchStatus status);

// One branch of a directory shop.
struct PlatformBranch {
  std::string id;
  std::string shopId;
  std::string code = "00000";  // five digits; "00000" is the head office
  std::string name;
  std::string address;
  std::string phone;
  std::string managerName;
  bool isHeadquarters = false;
  BranchStatus status = BranchStatus::active;
  DateTime createdAt;
  std::string note;

  // A missing or unreadable createdAt is the clock's now.
  static PlatformBranch fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  bool operator==(const PlatformBranch& o) const {
    return id == o.id && shopId == o.shopId && code == o.code && name == o.name && status == o.status;
  }
  size_t hash() const { return hashOf(id, shopId, code, name, status); }
};

// The demo shop's head office and two branches, dated relative to the clock.
std::vector<PlatformBranch> defaultPlatformBranches(const Clock& clock);

}  // namespace tamberlo
