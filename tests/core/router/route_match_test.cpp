/*
 * Pins the route table: which page a path leads to, which values it yields, and which routes
 * redirect by themselves. matchRoute turns a path into a match or nothing; routeRedirect takes
 * that match with the same path and returns a new path or nothing. Two lookups by text are checked
 * as well, one falling back to a default and the other throwing.
 */
#include "core/router/route_match.hpp"

#include <gtest/gtest.h>

#include "core/router/workspace_page_names.hpp"

namespace tamberlo {
namespace {

struct MatchCase {
  const char* path;
  RoutePage page;
  // Empty for pages outside the workspace, and also for /admin and /admin/settings, where
  // inAdminShell is set instead.
  std::optional<WorkspacePage> workspacePage;
  bool inAdminShell;
};

class Routes : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Routes, LeadToTheirPage) {
  const MatchCase& c = GetParam();
  const auto match = matchRoute(c.path);
  // Ends the case here, since reading an empty match below would be undefined.
  ASSERT_TRUE(match) << c.path;
  EXPECT_EQ(match->page, c.page) << c.path;
  EXPECT_EQ(match->workspacePage, c.workspacePage) << c.path;
  EXPECT_EQ(match->inAdminShell, c.inAdminShell) << c.path;
}

// An unknown report kind such as xyz still matches its route; the fallback to daily happens later,
// in shopReportKindForPath.
INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    ::testing::Values(
        MatchCase{"/login", RoutePage::login, std::nullopt, false},
        MatchCase{"/boot", RoutePage::boot, std::nullopt, false},
        MatchCase{"/register-shop", RoutePage::registerShop, std::nullopt, false},
        MatchCase{"/superadmin", RoutePage::superAdminMoved, std::nullopt, false},
        MatchCase{"/till", RoutePage::workspace, WorkspacePage::tillPage, false},
        MatchCase{"/till/history", RoutePage::workspace, WorkspacePage::salesHistoryPage, false},
        MatchCase{"/customer-display", RoutePage::customerDisplay, std::nullopt, false},
        MatchCase{"/share/tax", RoutePage::accountingShareViewer, std::nullopt, false},
        MatchCase{"/share/tax/t1", RoutePage::accountingShareViewer, std::nullopt, false},
        MatchCase{"/m/0812345678", RoutePage::memberJoin, std::nullopt, false},
        MatchCase{"/p/AB12", RoutePage::priceCheck, std::nullopt, false},
        MatchCase{"/price-check/0812345678", RoutePage::priceCheck, std::nullopt, false},
        MatchCase{"/0812345678", RoutePage::priceCheck, std::nullopt, false},
        MatchCase{"/0812345678/", RoutePage::priceCheck, std::nullopt, false},
        MatchCase{"/admin", RoutePage::workspace, std::nullopt, true},
        MatchCase{"/admin/settings", RoutePage::workspace, std::nullopt, true},
        MatchCase{"/admin/price-tags/printer", RoutePage::workspace, WorkspacePage::stickerPrinter, true},
        MatchCase{"/admin/settings/printers", RoutePage::workspace, WorkspacePage::settingsPrintersPage, true},
        MatchCase{"/admin/reports/detail/xyz", RoutePage::workspace, WorkspacePage::adminShopReportPage, true},
        MatchCase{"/admin/reports/share-tax", RoutePage::workspace, WorkspacePage::accountingSharePage, true},
        MatchCase{"/admin/orders", RoutePage::workspace, WorkspacePage::adminOrdersPage, true}));

TEST(MatchRoute, ReadsPathValues) {
  EXPECT_EQ(matchRoute("/share/tax/abc")->param("token"), "abc");
  EXPECT_EQ(matchRoute("/m/0812345678")->param("storeId"), "0812345678");
  EXPECT_EQ(matchRoute("/p/Q9")->param("shortCode"), "Q9");
  EXPECT_EQ(matchRoute("/admin/reports/detail/payments")->param("kind"), "payments");
  // Nine digits are no valid shop phone, yet the single-segment pattern takes them; turning them
  // away is left to routeRedirect.
  EXPECT_EQ(matchRoute("/081234567")->param("storePhone"), "081234567");
}

// A missing leading slash, an empty segment or one segment too many leaves a path unmatched.
TEST(MatchRoute, LeavesPathsNoPatternFits) {
  for (const char* path :
       {"/", "", "login", "/till/history/x", "/admin/unknown", "/a/b", "/share//x", "/share/tax/a/b"}) {
    EXPECT_FALSE(matchRoute(path)) << path;
  }
}

TEST(RouteRedirect, OnlyTheThreeRoutesOfTheirOwnRedirect) {
  EXPECT_EQ(routeRedirect(*matchRoute("/admin/customer-after-sales"), "/admin/customer-after-sales"), "/till/history");
  // The match alone does not settle a phone path: ten digits starting with 0 stay, while nine
  // digits or a first digit of 1 go to /login.
  EXPECT_EQ(routeRedirect(*matchRoute("/081234567"), "/081234567"), "/login");
  EXPECT_EQ(routeRedirect(*matchRoute("/1812345678"), "/1812345678"), "/login");
  EXPECT_EQ(routeRedirect(*matchRoute("/superadmin/"), "/superadmin/"), "/superadmin");
  // The exact path must give no redirect, or /superadmin would be sent to itself without end.
  EXPECT_EQ(routeRedirect(*matchRoute("/superadmin"), "/superadmin"), std::nullopt);
  EXPECT_EQ(routeRedirect(*matchRoute("/0812345678"), "/0812345678"), std::nullopt);
  EXPECT_EQ(routeRedirect(*matchRoute("/till"), "/till"), std::nullopt);
}

// Matching respects case, so Payments falls back to daily just as an unknown or empty kind does.
TEST(ShopReportKindForPath, MatchesExactlyElseDaily) {
  EXPECT_EQ(shopReportKindForPath("payments"), "payments");
  EXPECT_EQ(shopReportKindForPath("afterSales"), "afterSales");
  EXPECT_EQ(shopReportKindForPath("Payments"), "daily");
  EXPECT_EQ(shopReportKindForPath("xyz"), "daily");
  EXPECT_EQ(shopReportKindForPath(""), "daily");
}

TEST(WorkspacePageNames, UnknownNameFailsWithTheName) {
  EXPECT_EQ(requireWorkspacePage("TillPage"), WorkspacePage::tillPage);
  // The rejected name inside the exception is checked too, which a plain EXPECT_THROW could not
  // do.
  try {
    requireWorkspacePage("tillpage");
    FAIL() << "a name outside the table must fail";
  } catch (const UnknownWorkspacePage& e) {
    EXPECT_EQ(e.name(), "tillpage");
    EXPECT_NE(std::string(e.what()).find("Unknown workspace page"), std::string::npos);
  }
}

}  // namespace
}  // namespace tamberlo
