/*
 * Connects three workspace pages to the stores and services they need. Each registration keeps a
 * builder that runs when its route is opened, and the stores are reached through functions, so
 * registering touches none of them.
 */
#include "features/admin/bookkeeping/bookkeeping_pages.hpp"

#include "features/admin/bookkeeping/accounting_share_page.hpp"
#include "features/admin/bookkeeping/admin_expenses_page.hpp"
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"

namespace tamberlo {

void registerBookkeepingPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                              BookkeepingPageStores stores) {
  // base and stores are captured by value because the builder runs after this function has
  // returned. The purchases callback reads the entries holder at each call, not once at building.
  pages.use(WorkspacePage::accountingSharePage, [base, stores](const RouteMatch&, auto go) {
    return AccountingSharePage::forSession(
        {.shared = base.shared,
         .store = stores.shares,
         .sales = stores.sales,
         .purchases = [entries = stores.purchaseTaxEntries] { return entries().value(); },
         .scheduler = base.scheduler,
         .clock = base.clock,
         .files = base.files(),
         .go = std::move(go)});
  });
  // The holder is fetched now, but purchaseTax is passed on uncalled, so the page can ask for the
  // current store each time. Leaving uses the routing's back, not go.
  pages.use(WorkspacePage::adminPurchaseTaxPage, [base, stores](const RouteMatch&, auto) {
    return new AdminPurchaseTaxPage({.shared = base.shared,
                                     .entries = stores.purchaseTaxEntries(),
                                     .store = stores.purchaseTax,
                                     .reports = stores.reports(),
                                     .scheduler = base.scheduler,
                                     .clock = base.clock,
                                     .files = base.files(),
                                     .leave = base.routing.back});
  });
  // Unlike the purchase tax page, leaving always leads to "/admin".
  pages.use(WorkspacePage::adminExpensesPage, [base, stores](const RouteMatch&, auto go) {
    return new AdminExpensesPage({.shared = base.shared,
                                  .expenses = stores.expenses(),
                                  .reports = stores.reports(),
                                  .scheduler = base.scheduler,
                                  .clock = base.clock,
                                  .leave = [go] { go("/admin"); }});
  });
}

}  // namespace tamberlo
