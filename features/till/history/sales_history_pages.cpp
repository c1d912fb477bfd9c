/*
 * Ties the history route to a factory that calls `services` anew for each page and whose back
 * action goes to "/till".
 */
#include "features/till/history/sales_history_pages.hpp"

#include "features/till/history/sales_history_page.hpp"

namespace tamberlo {

void registerSalesHistoryPages(WorkspacePageRegistry& pages, std::function<SalesHistoryServices()> services) {
  pages.use(WorkspacePage::salesHistoryPage,
            [services](const RouteMatch&, auto go) { return new SalesHistoryPage(services(), [go] { go("/till"); }); });
}

}  // namespace tamberlo
