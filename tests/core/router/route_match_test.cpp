#include "core/router/route_match.hpp"

#include <gtest/gtest.h>

#include "core/router/workspace_page_names.hpp"

namespace tamberlo {
namespace {

struct MatchCase {
  const char* path;
  RoutePage page;
  const char* workspaceName;
  bool inAdminShell;
};

class Routes : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Routes, LeadToTheirPage) {
  const MatchCase& c = GetParam();
  const auto match = matchRoute(c.path);
  ASSERT_TRUE(match) << c.path;
  EXPECT_EQ(match->page, c.page) << c.path;
  EXPECT_EQ(match->workspaceName, c.workspaceName) << c.path;
  EXPECT_EQ(match->inAdminShell, c.inAdminShell) << c.path;
  if (!match->workspaceName.empty()) EXPECT_TRUE(isWorkspacePageName(match->workspaceName));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    ::testing::Values(MatchCase{"/login", RoutePage::login, "", false}, MatchCase{"/boot", RoutePage::boot, "", false},
                      MatchCase{"/register-shop", RoutePage::registerShop, "", false},
                      MatchCase{"/superadmin", RoutePage::superAdminMoved, "", false},
                      MatchCase{"/till", RoutePage::workspace, "TillPage", false},
                      MatchCase{"/till/history", RoutePage::workspace, "SalesHistoryPage", false},
                      MatchCase{"/customer-display", RoutePage::customerDisplay, "", false},
                      MatchCase{"/share/tax", RoutePage::accountingShareViewer, "", false},
                      MatchCase{"/share/tax/t1", RoutePage::accountingShareViewer, "", false},
                      MatchCase{"/m/0812345678", RoutePage::memberJoin, "", false},
                      MatchCase{"/p/AB12", RoutePage::priceCheck, "", false},
                      MatchCase{"/price-check/0812345678", RoutePage::priceCheck, "", false},
                      MatchCase{"/0812345678", RoutePage::priceCheck, "", false},
                      MatchCase{"/0812345678/", RoutePage::priceCheck, "", false},
                      MatchCase{"/admin", RoutePage::workspace, "", true},
                      MatchCase{"/admin/settings", RoutePage::workspace, "", true},
                      MatchCase{"/admin/price-tags/printer", RoutePage::workspace, "sticker-printer", true},
                      MatchCase{"/admin/settings/printers", RoutePage::workspace, "SettingsPrintersPage", true},
                      MatchCase{"/admin/reports/detail/xyz", RoutePage::workspace, "AdminShopReportPage", true},
                      MatchCase{"/admin/reports/share-tax", RoutePage::workspace, "AccountingSharePage", true},
                      MatchCase{"/admin/orders", RoutePage::workspace, "AdminOrdersPage", true}));

TEST(MatchRoute, ReadsPathValues) {
  EXPECT_EQ(matchRoute("/share/tax/abc")->param("token"), "abc");
  EXPECT_EQ(matchRoute("/m/0812345678")->param("storeId"), "0812345678");
  EXPECT_EQ(matchRoute("/p/Q9")->param("shortCode"), "Q9");
  EXPECT_EQ(matchRoute("/admin/reports/detail/payments")->param("kind"), "payments");
  EXPECT_EQ(matchRoute("/081234567")->param("storePhone"), "081234567");
}

TEST(MatchRoute, LeavesPathsNoPatternFits) {
  for (const char* path :
       {"/", "", "login", "/till/history/x", "/admin/unknown", "/a/b", "/share//x", "/share/tax/a/b"}) {
    EXPECT_FALSE(matchRoute(path)) << path;
  }
}

TEST(RouteRedirect, OnlyTheThreeRoutesOfTheirOwnRedirect) {
  EXPECT_EQ(routeRedirect(*matchRoute("/admin/customer-after-sales"), "/admin/customer-after-sales"), "/till/history");
  EXPECT_EQ(routeRedirect(*matchRoute("/081234567"), "/081234567"), "/login");
  EXPECT_EQ(routeRedirect(*matchRoute("/1812345678"), "/1812345678"), "/login");
  EXPECT_EQ(routeRedirect(*matchRoute("/superadmin/"), "/superadmin/"), "/superadmin");
  EXPECT_EQ(routeRedirect(*matchRoute("/superadmin"), "/superadmin"), std::nullopt);
  EXPECT_EQ(routeRedirect(*matchRoute("/0812345678"), "/0812345678"), std::nullopt);
  EXPECT_EQ(routeRedirect(*matchRoute("/till"), "/till"), std::nullopt);
}

TEST(ShopReportKindForPath, MatchesExactlyElseDaily) {
  EXPECT_EQ(shopReportKindForPath("payments"), "payments");
  EXPECT_EQ(shopReportKindForPath("afterSales"), "afterSales");
  EXPECT_EQ(shopReportKindForPath("Payments"), "daily");
  EXPECT_EQ(shopReportKindForPath("xyz"), "daily");
  EXPECT_EQ(shopReportKindForPath(""), "daily");
}

TEST(WorkspacePageNames, UnknownNameFailsWithTheName) {
  EXPECT_NO_THROW(requireWorkspacePageName("TillPage"));
  try {
    requireWorkspacePageName("tillpage");
    FAIL() << "a name outside the table must fail";
  } catch (const UnknownWorkspacePage& e) {
    EXPECT_EQ(e.name(), "tillpage");
    EXPECT_NE(std::string(e.what()).find("Unknown workspace page"), std::string::npos);
  }
}

}  // namespace
}  // namespace tamberlo
