/*
 * Tests the staff permission names and labels, the parsing of stored lists, the defaults per role,
 * and the mapping from a path to the permission it needs. Permissions keep their declaration order
 * in sets and in JSON, whatever order they arrive in.
 */
#include "domain/models/staff/staff_permission.hpp"

#include <gtest/gtest.h>

#include "domain/models/staff/staff_path_permission.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using P = StaffPermission;

TEST(StaffPermission, NamesAndLabelsCoverEveryValue) {
  const auto all = allStaffPermissions();
  ASSERT_EQ(all.size(), 19u);
  // The set is sorted by declaration order, so its ends are the first and last permissions
  // declared.
  EXPECT_EQ(*all.begin(), P::sell);
  EXPECT_EQ(*all.rbegin(), P::customerDisplay);
  for (auto permission : all) {
    // Each name must parse back to its own value, or a saved permission would be lost on the next
    // read.
    EXPECT_EQ(staffPermissionFromName(toName(permission)), permission);
    EXPECT_STRNE(label(permission), "");
  }
  EXPECT_STREQ(label(P::onlineOrders), "ตั้งค่าออเดอร์ออนไลน์ / LINE");
  EXPECT_STREQ(label(P::customerDisplay), "ตั้งค่าจอลูกค้า (จอ 2)");
  EXPECT_EQ(staffPermissionFromName("Sell"), std::nullopt);
}

TEST(StaffPermission, ParseKeepsDeclarationOrderAndIgnoresUnknowns) {
  // The number 7 and the unknown "nope" are skipped without an error.
  const auto parsed = parseStaffPermissions(Json::parse(R"(["reports", "sell", "nope", 7, "sell"])"));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(staffPermissionsToJson(*parsed), Json::parse(R"(["sell", "reports"])"));
  // An empty list is a real answer, an empty set; a value that isn't an array gives nullopt, so
  // callers can tell the two apart.
  EXPECT_EQ(parseStaffPermissions(Json::array()), StaffPermissionSet{});
  EXPECT_EQ(parseStaffPermissions(Json("sell")), std::nullopt);
  EXPECT_EQ(parseStaffPermissions(Json()), std::nullopt);
}

TEST(StaffPermission, CashierDefaultsLeaveOutBackOfficeSections) {
  // Twelve of the nineteen permissions. The ones left out are products, promotions, expenses,
  // members, reports, staff and orders.
  const StaffPermissionSet cashier = {P::sell,         P::discount,       P::changePrice,    P::viewHistory,
                                      P::editBill,     P::voidBill,       P::settings,       P::serviceFees,
                                      P::onlineOrders, P::pointsSettings, P::receiptCoupons, P::customerDisplay};
  EXPECT_EQ(defaultStaffPermissions(StaffRole::cashier), cashier);
  EXPECT_EQ(defaultStaffPermissions(StaffRole::admin), allStaffPermissions());
  EXPECT_EQ(defaultStaffPermissions(StaffRole::owner), allStaffPermissions());
}

struct PathCase {
  const char* path;
  // nullopt means the path asks for no permission.
  std::optional<P> expected;
};

class PermissionForStaffPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(PermissionForStaffPath, NamesTheRequiredPermission) {
  EXPECT_EQ(permissionForStaffPath(GetParam().path), GetParam().expected) << GetParam().path;
}

// The bare "/admin" and "/admin/settings" need nothing, but a trailing slash already makes them
// settings. A known section also covers the paths below it, as with points/rules. Matching is
// case-sensitive and doesn't strip a query, so "Points" and "?tab=points" don't reach
// pointsSettings, and an admin path that matches no section falls back to settings.
INSTANTIATE_TEST_SUITE_P(
    Paths, PermissionForStaffPath,
    ::testing::Values(PathCase{"/till", std::nullopt}, PathCase{"/admin", std::nullopt},
                      PathCase{"/admin/settings", std::nullopt}, PathCase{"/admin/settings/", P::settings},
                      PathCase{"/admin/settings/points", P::pointsSettings},
                      PathCase{"/admin/settings/points/rules", P::pointsSettings},
                      PathCase{"/admin/settings/service-fees", P::serviceFees},
                      PathCase{"/admin/settings/online-orders", P::onlineOrders},
                      PathCase{"/admin/settings/coupons", P::receiptCoupons},
                      PathCase{"/admin/settings/customer-display", P::customerDisplay},
                      PathCase{"/admin/settings/printers", P::settings},
                      PathCase{"/admin/settings/Points", P::settings},
                      PathCase{"/admin/settings?tab=points", P::settings}, PathCase{"/admin/products", P::products},
                      PathCase{"/admin/stock-withdraw", P::products}, PathCase{"/admin/price-tags/layout", P::products},
                      PathCase{"/admin/promotions", P::promotions}, PathCase{"/admin/purchase-tax", P::expenses},
                      PathCase{"/admin/purchase-tax/2026/03", P::expenses}, PathCase{"/admin/members", P::members},
                      PathCase{"/admin/reports/profit", P::reports}, PathCase{"/admin/staff", P::staff},
                      PathCase{"/admin/customer-after-sales", P::orders}, PathCase{"/admin/orders", P::orders},
                      PathCase{"/admin/Products", P::settings}, PathCase{"/admin/notifications", P::settings},
                      PathCase{"/admin/", P::settings}));

}  // namespace
}  // namespace tamberlo
