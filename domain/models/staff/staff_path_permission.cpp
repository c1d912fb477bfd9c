/*
 * Decides which staff permission a back-office path needs by looking at its segments. The first
 * segment after "/admin/" picks the permission, except below "settings", where the next segment
 * does. Names that match no rule need the general settings permission, so a new page is gated
 * before it gets a rule.
 */
#include "domain/models/staff/staff_path_permission.hpp"

#include <initializer_list>

namespace tamberlo {
namespace {

using P = StaffPermission;

// The closing slash matters: "/admin" itself does not match and needs no permission.
constexpr std::string_view kAdminPrefix = "/admin/";

bool isOneOf(std::string_view segment, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    if (segment == name) return true;
  }
  return false;
}

// The pages under "/admin/settings/" that have permissions of their own.
P settingsPagePermission(std::string_view page) {
  if (page == "service-fees") return P::serviceFees;
  if (page == "online-orders") return P::onlineOrders;
  if (page == "points") return P::pointsSettings;
  if (page == "coupons") return P::receiptCoupons;
  if (page == "customer-display") return P::customerDisplay;
  return P::settings;
}

// A new section that should not depend on the settings permission needs a rule here.
P sectionPermission(std::string_view section) {
  if (isOneOf(section, {"products", "price-tags", "stock-count", "sunk-cost", "expiry-report", "pack-stock",
                        "stock-withdraw"})) {
    return P::products;
  }
  if (section == "promotions") return P::promotions;
  if (isOneOf(section, {"expenses", "purchase-tax"})) return P::expenses;
  if (section == "members") return P::members;
  if (section == "reports") return P::reports;
  if (section == "staff") return P::staff;
  if (isOneOf(section, {"orders", "after-sales", "customer-after-sales"})) return P::orders;
  return P::settings;
}

}  // namespace

std::optional<StaffPermission> permissionForStaffPath(std::string_view path) {
  if (!path.starts_with(kAdminPrefix)) return std::nullopt;
  // The settings index is open without a permission. This must come before the split, which would
  // otherwise give it P::settings.
  if (path == "/admin/settings") return std::nullopt;
  const std::string_view rest = path.substr(kAdminPrefix.size());
  const size_t slash = rest.find('/');
  // Without a further slash the position is npos, and substr then takes the whole rest.
  const std::string_view first = rest.substr(0, slash);
  if (first == "settings" && slash != std::string_view::npos) {
    const std::string_view after = rest.substr(slash + 1);
    // For "/admin/settings/points/edit", after is "points/edit" and the page is "points", which
    // needs pointsSettings. Deeper segments do not count.
    return settingsPagePermission(after.substr(0, after.find('/')));
  }
  return sectionPermission(first);
}

}  // namespace tamberlo
