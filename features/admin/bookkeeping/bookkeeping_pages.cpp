#include "features/admin/bookkeeping/bookkeeping_pages.hpp"

#include "features/admin/bookkeeping/accounting_share_page.hpp"
#include "features/admin/bookkeeping/admin_expenses_page.hpp"
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"

namespace tamberlo {

void registerBookkeepingPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                              std::function<ReportDataHolders&()> reports) {
  pages.use(WorkspacePage::accountingSharePage, [base](const RouteMatch&, auto go) {
    return AccountingSharePage::forSession({base.hub, base.scheduler, base.clock, base.files(), std::move(go)});
  });
  pages.use(WorkspacePage::adminPurchaseTaxPage, [base, reports](const RouteMatch&, auto) {
    return new AdminPurchaseTaxPage({.hub = base.hub,
                                     .reports = reports(),
                                     .scheduler = base.scheduler,
                                     .clock = base.clock,
                                     .files = base.files(),
                                     .leave = base.routing.back});
  });
  pages.use(WorkspacePage::adminExpensesPage, [base, reports](const RouteMatch&, auto go) {
    return new AdminExpensesPage(
        {.hub = base.hub, .reports = reports(), .scheduler = base.scheduler, .clock = base.clock, .leave = [go] {
           go("/admin");
         }});
  });
}

}  // namespace tamberlo
