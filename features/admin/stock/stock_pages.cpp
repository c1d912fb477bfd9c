/*
 * Registers a builder for each of five stock pages, which the registry can run when that page is
 * opened. Each builder puts together the page's services from the common back office sources and
 * the stock sources. The stock stores and services come from functions called inside the builder,
 * so every opening asks for them again and nothing is fetched at registration.
 */
#include "features/admin/stock/stock_pages.hpp"

#include "features/admin/stock/expiry_report_page.hpp"
#include "features/admin/stock/pack_stock_page.hpp"
#include "features/admin/stock/stock_count_page.hpp"
#include "features/admin/stock/stock_withdraw_page.hpp"
#include "features/admin/stock/sunk_cost_page.hpp"

namespace tamberlo {

// The builders capture both sources by value because they are kept after this call returns; a
// reference to the parameter `stock` would dangle by then.
void registerStockPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StockPageSources stock) {
  // Back pops the page off the hub it was pushed from; replacing the location
  // instead would leave the hub with nothing beneath it to go back to.
  pages.use(WorkspacePage::adminStockCountPage, [base, stock](const RouteMatch&, auto) {
    return new StockCountPage({.shared = base.shared,
                               .ledger = stock.ledger(),
                               .counts = stock.counts(),
                               .scheduler = base.scheduler,
                               .clock = base.clock,
                               .files = base.files(),
                               .back = base.routing.back});
  });
  pages.use(WorkspacePage::adminStockWithdrawPage, [base, stock](const RouteMatch&, auto) {
    // `withdraws` is the store whose history the page lists, while `withdrawal` is the service
    // that records a new one.
    return new AdminStockWithdrawPage({.shared = base.shared,
                                       .ledger = stock.ledger(),
                                       .withdraws = stock.withdraws(),
                                       .withdrawal = stock.withdrawal(),
                                       .scheduler = base.scheduler,
                                       .clock = base.clock});
  });
  pages.use(WorkspacePage::adminExpiryReportPage, [base, stock](const RouteMatch&, auto) {
    // This page gets the catalog alone, not the whole shared state. `openProduct` is handed on as
    // a function for the page to call, unlike the store functions, which are called here.
    return new AdminExpiryReportPage({.catalog = base.shared.catalog,
                                      .clock = base.clock,
                                      .openProduct = stock.openProduct,
                                      .back = base.routing.back});
  });
  pages.use(WorkspacePage::adminSunkCostPage, [base, stock](const RouteMatch&, auto) {
    return new AdminSunkCostPage({.shared = base.shared,
                                  .ledger = stock.ledger(),
                                  .sales = stock.sales(),
                                  .scheduler = base.scheduler,
                                  .clock = base.clock,
                                  .pictures = &base.http,
                                  .back = base.routing.back});
  });
  pages.use(WorkspacePage::adminPackStockPage, [base, stock](const RouteMatch&, auto) {
    return new AdminPackStockPage({.shared = base.shared,
                                   .ledger = stock.ledger(),
                                   .packs = stock.packs(),
                                   .clock = base.clock,
                                   .back = base.routing.back});
  });
}

}  // namespace tamberlo
