/*
 * Holds one served counter-service request, writes it to JSON and carries out the wipe of the
 * customer's personal data. A caller tests piiExpired against a clock and, when it holds, replaces
 * the record with the result of clearedPii, which goes through copyWith. Both return new values,
 * so the original record stays as it was.
 */
#include "domain/models/counter_services/service_request_record.hpp"

#include <chrono>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

// 24 * 730 = 17520 hours. Hours convert to microseconds without loss, so no cast is needed.
constexpr std::chrono::microseconds kPiiRetention = std::chrono::hours(24 * 730);

}  // namespace

nlohmann::ordered_json ServiceRequestRecord::toJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["kind"] = toName(kind);
  out["createdAt"] = json::dateText(createdAt);
  out["amount"] = json::numberOrNull(amount);
  out["fee"] = json::numberOrNull(fee);
  out["customerName"] = customerName;
  out["nationalId"] = nationalId;
  out["phone"] = phone;
  out["bankName"] = bankName;
  out["accountNo"] = accountNo;
  out["accountName"] = accountName;
  out["billRef"] = billRef;
  out["note"] = note;
  out["piiCleared"] = piiCleared;
  return out;
}

// Starts from a full copy because Patch covers four fields only. An unset optional keeps the old
// value, while a set but empty string overwrites it, which clearedPii relies on.
ServiceRequestRecord ServiceRequestRecord::copyWith(const Patch& p) const {
  ServiceRequestRecord out = *this;
  out.customerName = p.customerName.value_or(customerName);
  out.nationalId = p.nationalId.value_or(nationalId);
  out.phone = p.phone.value_or(phone);
  out.piiCleared = p.piiCleared.value_or(piiCleared);
  return out;
}

// The limit is inclusive: a record exactly 730 days old counts as expired. Once piiCleared is set
// the answer is false whatever the age, so a wiped record is not picked again.
bool ServiceRequestRecord::piiExpired(const Clock& clock) const {
  return !piiCleared && clock.now().difference(createdAt) >= kPiiRetention;
}

ServiceRequestRecord ServiceRequestRecord::clearedPii() const {
  return copyWith({.customerName = "", .nationalId = "", .phone = "", .piiCleared = true});
}

bool ServiceRequestRecord::operator==(const ServiceRequestRecord& o) const {
  return id == o.id && kind == o.kind && createdAt == o.createdAt && amount == o.amount && fee == o.fee &&
         piiCleared == o.piiCleared;
}

// Must use no field that operator== leaves out, or two equal records could hash differently.
std::size_t ServiceRequestRecord::hash() const { return hashOf(id, kind, createdAt, amount, fee, piiCleared); }

}  // namespace tamberlo
