#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One change of a member's balance, kept as its audit trail. Points move in
// whole numbers, store credit in baht.
template <class Balance>
struct MemberBalanceEvent {
  std::string id;  // "pe_" / "ce_" + a UUID
  std::string memberId;
  std::string storeId;
  Balance before = 0;
  Balance after = 0;
  DateTime createdAt;
  std::optional<std::string> reason;
  std::optional<std::string> staffId;
  std::optional<std::string> staffName;
  std::string source = "manual";  // "sale", "redeem", "import" or "manual"

  // An unreadable createdAt is the clock's now.
  static MemberBalanceEvent fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  // Who made the change takes no part.
  bool operator==(const MemberBalanceEvent& o) const {
    return id == o.id && memberId == o.memberId && storeId == o.storeId && before == o.before && after == o.after &&
           createdAt == o.createdAt && reason == o.reason && source == o.source;
  }
  size_t hash() const { return hashOf(id, memberId, storeId, before, after, createdAt, reason, source); }
};

using MemberPointsEvent = MemberBalanceEvent<int64_t>;
using MemberCreditEvent = MemberBalanceEvent<double>;

extern template struct MemberBalanceEvent<int64_t>;
extern template struct MemberBalanceEvent<double>;

}  // namespace tamberlo
