/*
 * Gives staff permissions their stored names and Thai labels, converts permission sets to and from
 * JSON and sets the defaults of each role. The name table is the base: names are written from it,
 * parsed against it, and the full set is collected from it. The labels are for display and play no
 * part in parsing.
 */
#include "domain/models/staff/staff_permission.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

using P = StaffPermission;

// A permission without a row here cannot be read back from JSON and is missing from
// allStaffPermissions, so owners would not get it. Renaming a text makes saved sets lose that
// permission when they are read.
constexpr std::pair<P, const char*> kPermissionNames[] = {
    {P::sell, "sell"},
    {P::discount, "discount"},
    {P::changePrice, "changePrice"},
    {P::viewHistory, "viewHistory"},
    {P::editBill, "editBill"},
    {P::voidBill, "voidBill"},
    {P::products, "products"},
    {P::promotions, "promotions"},
    {P::expenses, "expenses"},
    {P::members, "members"},
    {P::reports, "reports"},
    {P::staff, "staff"},
    {P::orders, "orders"},
    {P::settings, "settings"},
    {P::serviceFees, "serviceFees"},
    {P::onlineOrders, "onlineOrders"},
    {P::pointsSettings, "pointsSettings"},
    {P::receiptCoupons, "receiptCoupons"},
    {P::customerDisplay, "customerDisplay"},
};

// A new permission needs a row here as well as in kPermissionNames.
constexpr std::pair<P, const char*> kPermissionLabels[] = {
    {P::sell, "ขายสินค้า"},
    {P::discount, "ให้ส่วนลด"},
    {P::changePrice, "กำหนดราคาเอง"},
    {P::viewHistory, "ดูประวัติการขาย"},
    {P::editBill, "แก้ไขบิล"},
    {P::voidBill, "ยกเลิกบิล"},
    {P::products, "จัดการสินค้าและสต็อก"},
    {P::promotions, "จัดการโปรโมชั่น"},
    {P::expenses, "จัดการค่าใช้จ่าย"},
    {P::members, "จัดการสมาชิก"},
    {P::reports, "ดูรายงานและยอดขาย"},
    {P::staff, "จัดการพนักงาน"},
    {P::orders, "จัดการออเดอร์และคืนสินค้า"},
    {P::settings, "ตั้งค่าทั่วไปและอุปกรณ์"},
    {P::serviceFees, "ตั้งค่าค่าบริการ"},
    {P::onlineOrders, "ตั้งค่าออเดอร์ออนไลน์ / LINE"},
    {P::pointsSettings, "ดูกติกาแต้มสมาชิก"},
    {P::receiptCoupons, "ตั้งค่าคูปองท้ายสลิป"},
    {P::customerDisplay, "ตั้งค่าจอลูกค้า (จอ 2)"},
};

}  // namespace

StaffPermissionSet allStaffPermissions() {
  StaffPermissionSet out;
  for (const auto& entry : kPermissionNames) out.insert(entry.first);
  return out;
}

const char* toName(StaffPermission permission) { return json::enumName(permission, kPermissionNames); }

// The match is exact, including case: "Sell" gives none.
std::optional<StaffPermission> staffPermissionFromName(std::string_view name) {
  for (const auto& [value, text] : kPermissionNames) {
    if (name == text) return value;
  }
  return std::nullopt;
}

const char* label(StaffPermission permission) { return json::enumName(permission, kPermissionLabels); }

std::optional<StaffPermissionSet> parseStaffPermissions(const nlohmann::ordered_json& value) {
  // None tells the caller that no set was chosen, unlike an empty array, which gives an empty set.
  if (!value.is_array()) return std::nullopt;
  StaffPermissionSet out;
  for (const auto& element : value) {
    // Entries that are not text, and names that are not known, are skipped without failing the
    // rest: ["sell", "fly", 3] gives just sell.
    if (!element.is_string()) continue;
    if (auto permission = staffPermissionFromName(element.get<std::string>())) out.insert(*permission);
  }
  return out;
}

nlohmann::ordered_json staffPermissionsToJson(const StaffPermissionSet& permissions) {
  auto out = nlohmann::ordered_json::array();
  for (auto permission : permissions) out.push_back(toName(permission));
  return out;
}

StaffPermissionSet defaultStaffPermissions(StaffRole role) {
  // Any role but cashier starts with everything, and so would a role added later unless it gets a
  // case here.
  if (role != StaffRole::cashier) return allStaffPermissions();
  // Leaves out products, promotions, expenses, members, reports, staff and orders. Having
  // settings, a cashier passes the check for back-office paths that fall back to that permission.
  // A permission added later is not given to cashiers until it is listed here.
  return {P::sell,     P::discount,    P::changePrice,  P::viewHistory,    P::editBill,       P::voidBill,
          P::settings, P::serviceFees, P::onlineOrders, P::pointsSettings, P::receiptCoupons, P::customerDisplay};
}

}  // namespace tamberlo
