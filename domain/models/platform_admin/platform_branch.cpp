/*
 * Converts shop branches to and from JSON and builds a demo set of three. The caller's clock
 * supplies both the creation date of a record that has no usable one and the base for the demo
 * branches' ages, so a fixed clock gives repeatable results.
 */
#include "domain/models/platform_admin/platform_branch.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using json::Json;

// toName and fromJson share this table, so the text written for a status is one that reading
// knows.
constexpr std::pair<BranchStatus, const char*> kBranchStatusNames[] = {
    {BranchStatus::active, "active"},
    {BranchStatus::inactive, "inactive"},
    {BranchStatus::closed, "closed"},
};

}  // namespace

const char* toName(BranchStatus status) { return json::enumName(status, kBranchStatusNames); }

PlatformBranch PlatformBranch::fromJson(const Json& json, const Clock& clock) {
  PlatformBranch b;
  b.id = json::requireString(json, "id");
  b.shopId = json::readString(json, "shopId");
  // The field's own initial value serves as the default, which keeps that code defined in the
  // struct alone.
  b.code = json::readString(json, "code", b.code);
  b.name = json::readString(json, "name");
  b.address = json::readString(json, "address");
  b.phone = json::readString(json, "phone");
  b.managerName = json::readString(json, "managerName");
  b.isHeadquarters = json::readBool(json, "isHeadquarters");
  b.status = json::enumStrict(json, "status", kBranchStatusNames, BranchStatus::active);
  // The argument of value_or is evaluated even when a date was read, so the clock is asked on each
  // call.
  b.createdAt = json::optDateTextTolerant(json, "createdAt").value_or(clock.now());
  b.note = json::readString(json, "note");
  return b;
}

Json PlatformBranch::toJson() const {
  Json out;
  out["id"] = id;
  out["shopId"] = shopId;
  out["code"] = code;
  out["name"] = name;
  out["address"] = address;
  out["phone"] = phone;
  out["managerName"] = managerName;
  out["isHeadquarters"] = isHeadquarters;
  out["status"] = toName(status);
  // A date that came from the clock is written like any other, so saving the record makes it
  // permanent.
  out["createdAt"] = json::dateText(createdAt);
  out["note"] = note;
  return out;
}

// The ids are fixed, so a second call gives the same three branches, dated from the later time,
// and no further ones.
std::vector<PlatformBranch> defaultPlatformBranches(const Clock& clock) {
  // Read once, so the ages differ by exact amounts: 40, 20 and 10 days before the same instant.
  const DateTime now = clock.now();
  // A day is 24 hours here, so 40 days are 960 hours whatever the calendar does.
  auto daysAgo = [&](int days) { return now.subtract(std::chrono::hours(24 * days)); };
  auto branch = [&](const char* id, const char* code, const char* name, const char* address, const char* phone,
                    const char* manager, bool headquarters, int age) {
    // Designated initialisers must follow the order in which PlatformBranch declares its fields,
    // so reordering them there stops this from compiling.
    return PlatformBranch{.id = id,
                          .shopId = "store_demo",
                          .code = code,
                          .name = name,
                          .address = address,
                          .phone = phone,
                          .managerName = manager,
                          .isHeadquarters = headquarters,
                          .status = BranchStatus::active,
                          .createdAt = daysAgo(age),
                          .note = ""};
  };
  return {
      branch("br_demo_hq", "00000", "สำนักงานใหญ่", "กรุงเทพฯ", "0810000000", "ผู้ดูแลระบบ", true, 40),
      branch("br_demo_01", "00001", "สาขาลาดพร้าว", "ลาดพร้าว 101 กรุงเทพฯ", "0810000001", "คุณเอ", false, 20),
      branch("br_demo_02", "00002", "สาขาบางนา", "บางนา กม.5 สมุทรปราการ", "0810000002", "คุณบี", false, 10),
  };
}

}  // namespace tamberlo
