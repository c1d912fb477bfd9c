/*
 * Registers a builder for each report page with the workspace's page registry. Nothing is built at
 * registration: a builder runs when it is called with a route match and a navigation function,
 * gathers the services at that moment and returns a new page. Most pages share one template, while
 * those that need a route parameter, another store or a smaller set of services have their own
 * lambda.
 */
#include "features/admin/reports/report_pages.hpp"

#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/coupons/admin_coupon_report_page.hpp"
#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/sales/admin_sales_dashboard_page.hpp"
#include "features/admin/reports/sales/admin_sales_overview_page.hpp"
#include "features/admin/reports/sales/admin_sales_profit_page.hpp"
#include "features/admin/reports/shop_report/admin_shop_report_page.hpp"
#include "features/admin/reports/shop_services/admin_shop_services_report_page.hpp"
#include "features/admin/reports/tax/admin_sales_tax_report_page.hpp"
#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"

namespace tamberlo {
namespace {

// A report page built from what every report reads.
template <class Page>
WorkspaceBuilder reportPageBuilder(
    std::function<ReportPageServices(std::function<void(const std::string&)>)> services) {
  // The services factory is copied into the builder, so it outlives the registration call. The
  // route match is ignored here; a page that needs a route parameter cannot use this template.
  return [services](const RouteMatch&, std::function<void(const std::string&)> go) {
    return new Page(services(std::move(go)));
  };
}

}  // namespace

void registerReportPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, ReportPageSources sources) {
  // The logger is captured by reference and must outlive the registered builders; base and the
  // other sources are copied.
  auto services = [base, reports = sources.reports, stores = sources.stores,
                   &logger = sources.logger](std::function<void(const std::string&)> go) {
    // Staff access, the report holders and the files are fetched by calls made here, once per page
    // built, so a page opened later gets what those calls return then, not what held at
    // registration.
    return ReportPageServices{.shared = base.shared,
                              .access = base.staffAccess(),
                              .stores = stores,
                              .reports = reports(),
                              .scheduler = base.scheduler,
                              .clock = base.clock,
                              .logger = logger,
                              .files = base.files(),
                              .go = std::move(go),
                              .push = [push = base.routing.push](const std::string& location) { push(location); }};
  };
  pages.use(WorkspacePage::adminReportsPage, reportPageBuilder<AdminReportsPage>(services));
  pages.use(WorkspacePage::adminSalesOverviewPage, reportPageBuilder<AdminSalesOverviewPage>(services));
  pages.use(WorkspacePage::adminSalesProfitPage, reportPageBuilder<AdminSalesProfitPage>(services));
  pages.use(WorkspacePage::adminShopServicesReportPage, reportPageBuilder<AdminShopServicesReportPage>(services));
  pages.use(WorkspacePage::adminSalesDashboardPage, reportPageBuilder<AdminSalesDashboardPage>(services));
  pages.use(WorkspacePage::adminSalesTaxReportPage, reportPageBuilder<AdminSalesTaxReportPage>(services));
  // Serves every kind of shop report through one registration: the route's kind parameter is
  // turned into a ShopReportKind before the page is made.
  pages.use(WorkspacePage::adminShopReportPage, [services](const RouteMatch& match, auto go) {
    return new AdminShopReportPage(services(std::move(go)), shopReportKindFromName(match.param("kind")));
  });
  // The coupons object is held by reference, so like the logger it has to stay alive as long as
  // this builder can run.
  pages.use(WorkspacePage::adminCouponReportPage, [services, &coupons = sources.coupons](const RouteMatch&, auto go) {
    return new AdminCouponReportPage(services(std::move(go)), coupons);
  });
  // This page takes its own smaller set of services, without stores, logger or push, so the shared
  // factory is not used. Its leave action keeps a copy of go, which therefore still works after
  // the builder has returned, and leads to the reports page.
  pages.use(WorkspacePage::salesAdjustmentSummaryPage, [base, reports = sources.reports](const RouteMatch&, auto go) {
    return new SalesAdjustmentSummaryPage({.shared = base.shared,
                                           .access = base.staffAccess(),
                                           .reports = reports(),
                                           .scheduler = base.scheduler,
                                           .clock = base.clock,
                                           .files = base.files(),
                                           .leave = [go] { go("/admin/reports"); }},
                                          std::nullopt, "");
  });
}

}  // namespace tamberlo
