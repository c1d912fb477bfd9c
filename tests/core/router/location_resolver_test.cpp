/*
 * Runs locations through resolveLocation with hand-built redirect states and checks the path
 * finally shown and whether a route takes it. A state combines a shop session, a permission set
 * and a loaded flag, and the small builders below make the signed-out, loading, owner and cashier
 * states. One redirect can lead to another, so a table row gives the end of the chain and not its
 * first step. The last tests cover what a path comparison misses: the query, the path values and a
 * path with no route.
 */
#include "core/router/location_resolver.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

using P = StaffPermission;

StoreSession shopSession() { return StoreSession{.storeId = "0812345678", .storeName = "ร้านทดสอบ", .staffId = "s1"}; }

// The default state has no session, which the rules read as signed out.
RedirectState signedOut() { return {}; }
// Differs from owner() only in the last flag: false means the session is there but the loading is
// not done, which holds private paths at /boot.
RedirectState loading() { return {shopSession(), allStaffPermissions(), false}; }
RedirectState owner() { return {shopSession(), allStaffPermissions(), true}; }
RedirectState cashier() { return {shopSession(), defaultStaffPermissions(StaffRole::cashier), true}; }
// Takes one permission away from a full owner, so a changed outcome can be laid to that permission
// alone.
RedirectState ownerWithout(P missing) {
  RedirectState state = owner();
  state.permissions.erase(missing);
  return state;
}

struct RedirectCase {
  const char* name;
  const char* location;
  RedirectState state;
  const char* expected;  // the path finally shown
};

class Redirects : public ::testing::TestWithParam<RedirectCase> {};

// Both checks are needed: a redirect could end on the expected text and still leave no route to
// show it.
TEST_P(Redirects, EndWhereTheFirstFiringRuleSends) {
  const RedirectCase& c = GetParam();
  const ResolvedLocation resolved = resolveLocation(c.location, c.state);
  EXPECT_EQ(resolved.location.path, c.expected);
  EXPECT_TRUE(resolved.match.has_value()) << "no route shows " << resolved.location.path;
}

// Some rows need more than one step. For ownerNineDigits, /081234567 is no shop phone, so its
// route sends it to /login, and a signed-in user at /login goes on to /boot. Order matters too:
// withoutOrders ends at /till and not at /till/history, so the permission check comes before the
// after-sales route's own redirect.
INSTANTIATE_TEST_SUITE_P(
    Table, Redirects,
    ::testing::Values(
        // No session: only the entry and public paths open.
        RedirectCase{"signedOutLogin", "/login", signedOut(), "/login"},
        RedirectCase{"signedOutRegister", "/register-shop?ref=abc", signedOut(), "/register-shop"},
        RedirectCase{"signedOutBoot", "/boot", signedOut(), "/login"},
        RedirectCase{"signedOutTill", "/till", signedOut(), "/login"},
        RedirectCase{"signedOutAdmin", "/admin/products/list", signedOut(), "/login"},
        RedirectCase{"signedOutSuperAdmin", "/superadmin", signedOut(), "/login"},
        RedirectCase{"signedOutSuperAdminMore", "/superadmins", signedOut(), "/login"},
        RedirectCase{"signedOutMemberJoin", "/m/0812345678?shop=abc", signedOut(), "/m/0812345678"},
        RedirectCase{"signedOutShortCode", "/p/AB12", signedOut(), "/p/AB12"},
        RedirectCase{"signedOutPriceCheck", "/price-check/0812345678?key=k", signedOut(), "/price-check/0812345678"},
        RedirectCase{"signedOutShareTax", "/share/tax", signedOut(), "/share/tax"},
        RedirectCase{"signedOutShareToken", "/share/tax/tok", signedOut(), "/share/tax/tok"},
        RedirectCase{"signedOutCustomerDisplay", "/customer-display", signedOut(), "/customer-display"},
        RedirectCase{"signedOutShopPhone", "/0812345678", signedOut(), "/0812345678"},
        RedirectCase{"signedOutShopPhoneSlash", "/0812345678/", signedOut(), "/0812345678/"},
        RedirectCase{"signedOutNineDigits", "/081234567", signedOut(), "/login"},
        // Signed in, catalogue still loading: private paths wait on the boot page.
        RedirectCase{"loadingLogin", "/login", loading(), "/boot"},
        RedirectCase{"loadingRegister", "/register-shop", loading(), "/boot"},
        RedirectCase{"loadingTill", "/till", loading(), "/boot"},
        RedirectCase{"loadingAdmin", "/admin", loading(), "/boot"},
        RedirectCase{"loadingPublic", "/p/AB12", loading(), "/p/AB12"},
        RedirectCase{"loadingShopPhone", "/0812345678", loading(), "/0812345678"},
        // Signed in and loaded, owner.
        RedirectCase{"ownerLogin", "/login", owner(), "/boot"}, RedirectCase{"ownerTill", "/till", owner(), "/till"},
        RedirectCase{"ownerBoot", "/boot", owner(), "/boot"},
        RedirectCase{"ownerSettings", "/admin/settings", owner(), "/admin"},
        RedirectCase{"ownerPoints", "/admin/settings/points", owner(), "/admin/settings/points"},
        RedirectCase{"ownerReport", "/admin/reports/detail/payments", owner(), "/admin/reports/detail/payments"},
        RedirectCase{"ownerCustomerAfterSales", "/admin/customer-after-sales", owner(), "/till/history"},
        RedirectCase{"ownerSuperAdmin", "/superadmin", owner(), "/superadmin"},
        RedirectCase{"ownerSuperAdminSegment", "/superadmin/shops", owner(), "/superadmin"},
        RedirectCase{"ownerSuperAdminLetters", "/superadminx", owner(), "/superadmin"},
        RedirectCase{"ownerNineDigits", "/081234567", owner(), "/boot"},
        RedirectCase{"ownerShopPhone", "/0812345678", owner(), "/0812345678"},
        // A permission the staff member lacks sends the back-office page to the till.
        RedirectCase{"withoutPoints", "/admin/settings/points", ownerWithout(P::pointsSettings), "/till"},
        RedirectCase{"withoutOrders", "/admin/customer-after-sales", ownerWithout(P::orders), "/till"},
        RedirectCase{"withoutSettingsHub", "/admin", ownerWithout(P::settings), "/admin"},
        // Default cashier: till-side settings yes, catalogue, reports and staff no.
        RedirectCase{"cashierTill", "/till/history", cashier(), "/till/history"},
        RedirectCase{"cashierSettingsShop", "/admin/settings/shop", cashier(), "/admin/settings/shop"},
        RedirectCase{"cashierPoints", "/admin/settings/points", cashier(), "/admin/settings/points"},
        RedirectCase{"cashierProducts", "/admin/products/list", cashier(), "/till"},
        RedirectCase{"cashierReports", "/admin/reports/sales", cashier(), "/till"},
        RedirectCase{"cashierStaff", "/admin/staff", cashier(), "/till"},
        RedirectCase{"cashierAfterSales", "/admin/customer-after-sales", cashier(), "/till"}),
    [](const auto& info) { return std::string(info.param.name); });

// These report pages stay open without the settings permission, though they share the /admin
// prefix with pages that need it.
TEST(ResolveLocation, ReportsStaffWithoutSettingsOpenReportsButNotSettingsPages) {
  RedirectState state = ownerWithout(P::settings);
  for (const char* path : {"/admin/reports", "/admin/reports/sales-tax", "/admin/reports/share-tax"}) {
    EXPECT_EQ(resolveLocation(path, state).location.path, path);
  }
  for (const char* path : {"/admin/notifications", "/admin/tax-buyers", "/admin/service-contacts"}) {
    EXPECT_EQ(resolveLocation(path, state).location.path, "/till") << path;
  }
}

// A location that needs no redirect keeps its query, decoded from a%20b to "a b", beside the
// storeId read from the path.
TEST(ResolveLocation, KeepsTheQueryOfALocationOpenedAsAsked) {
  const ResolvedLocation resolved = resolveLocation("/price-check/0812345678?key=a%20b", signedOut());
  EXPECT_EQ(resolved.location.queryValue("key"), "a b");
  ASSERT_TRUE(resolved.match);
  EXPECT_EQ(resolved.match->param("storeId"), "0812345678");
}

// No rule moves the owner here, so the path stays as asked, and its extra segment then fits no
// route. A caller has to handle the empty match.
TEST(ResolveLocation, APathNoRouteTakesHasNoMatch) {
  const ResolvedLocation resolved = resolveLocation("/till/history/extra", owner());
  EXPECT_EQ(resolved.location.path, "/till/history/extra");
  EXPECT_FALSE(resolved.match);
}

}  // namespace
}  // namespace tamberlo
