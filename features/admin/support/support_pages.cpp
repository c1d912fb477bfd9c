/*
 * Ties the system support page to its place in the page registry.
 */
#include "features/admin/support/support_pages.hpp"

#include "features/admin/support/system_support_page.hpp"

namespace tamberlo {

void registerSupportPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                          std::function<std::unique_ptr<SystemSupportStore>()> makeStore) {
  // Captured by value, because the handler can run after this function has returned; leaving goes
  // to "/admin".
  pages.use(WorkspacePage::systemSupportPage, [base, makeStore](const RouteMatch&, auto go) {
    return SystemSupportPage::forSession(
        {.shared = base.shared, .scheduler = base.scheduler, .makeStore = makeStore, .leave = [go] { go("/admin"); }});
  });
}

}  // namespace tamberlo
