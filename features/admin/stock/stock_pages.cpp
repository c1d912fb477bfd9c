#include "features/admin/stock/stock_pages.hpp"

#include "features/admin/stock/expiry_report_page.hpp"
#include "features/admin/stock/pack_stock_page.hpp"
#include "features/admin/stock/stock_count_page.hpp"
#include "features/admin/stock/stock_withdraw_page.hpp"
#include "features/admin/stock/sunk_cost_page.hpp"

namespace tamberlo {

void registerStockPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StockPageSources stock) {
  pages.use(WorkspacePage::adminStockCountPage, [base, stock](const RouteMatch&, auto go) {
    return new StockCountPage({.hub = base.hub,
                               .patches = stock.patches,
                               .drafts = stock.drafts(),
                               .alerts = stock.alerts,
                               .scheduler = base.scheduler,
                               .clock = base.clock,
                               .files = base.files(),
                               .go = std::move(go)});
  });
  pages.use(WorkspacePage::adminStockWithdrawPage, [base, stock](const RouteMatch&, auto) {
    return new AdminStockWithdrawPage({.hub = base.hub, .alerts = stock.alerts, .scheduler = base.scheduler});
  });
  pages.use(WorkspacePage::adminExpiryReportPage, [base, stock](const RouteMatch&, auto go) {
    return new AdminExpiryReportPage(
        {.hub = base.hub, .clock = base.clock, .openProduct = stock.openProduct, .back = [go] {
           go("/admin/products");
         }});
  });
  pages.use(WorkspacePage::adminSunkCostPage, [base](const RouteMatch&, auto go) {
    return new AdminSunkCostPage(
        {.hub = base.hub, .scheduler = base.scheduler, .clock = base.clock, .pictures = &base.http, .back = [go] {
           go("/admin/products");
         }});
  });
  pages.use(WorkspacePage::adminPackStockPage, [base, stock](const RouteMatch&, auto go) {
    return new AdminPackStockPage(
        {.hub = base.hub, .patches = stock.patches, .clock = base.clock, .back = [go] { go("/admin/products"); }});
  });
}

}  // namespace tamberlo
