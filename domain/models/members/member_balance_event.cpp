/*
 * Reads and writes balance-change records for two number types from one template. The number type
 * decides at compile time which JSON reader handles before and after; the other fields are treated
 * alike.
 */
#include "domain/models/members/member_balance_event.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using json::Json;

template <class Balance>
Balance readBalance(const Json& json, std::string_view key) {
  // int64_t goes to readInt and any other type to readDouble; the branch not taken is discarded
  // for that instantiation.
  if constexpr (std::is_same_v<Balance, int64_t>) {
    return json::readInt(json, key);
  } else {
    return json::readDouble(json, key);
  }
}

}  // namespace

template <class Balance>
MemberBalanceEvent<Balance> MemberBalanceEvent<Balance>::fromJson(const Json& json, const Clock& clock) {
  MemberBalanceEvent e;
  e.id = json::requireString(json, "id");
  e.memberId = json::requireString(json, "memberId");
  e.storeId = json::requireString(json, "storeId");
  e.before = readBalance<Balance>(json, "before");
  e.after = readBalance<Balance>(json, "after");
  e.createdAt = json::lenientDateOrNow(json, "createdAt", clock);
  e.reason = json::optString(json, "reason");
  e.staffId = json::optString(json, "staffId");
  e.staffName = json::optString(json, "staffName");
  // Passing the field's own initial value makes "manual" the default without repeating the literal
  // here.
  e.source = json::readString(json, "source", e.source);
  return e;
}

template <class Balance>
Json MemberBalanceEvent<Balance>::toJson() const {
  Json out;
  out["id"] = id;
  out["memberId"] = memberId;
  out["storeId"] = storeId;
  out["before"] = before;
  out["after"] = after;
  out["createdAt"] = json::dateText(createdAt);
  out["reason"] = json::nullable(reason);
  out["staffId"] = json::nullable(staffId);
  out["staffName"] = json::nullable(staffName);
  out["source"] = source;
  return out;
}

// The template's bodies live in this source file, so a further Balance type needs its own line
// here to link.
template struct MemberBalanceEvent<int64_t>;
template struct MemberBalanceEvent<double>;

}  // namespace tamberlo
