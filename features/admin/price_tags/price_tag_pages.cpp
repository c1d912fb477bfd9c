/*
 * Registers how three pages are built when their routes open, passing each one the shared sources
 * it needs. The factories hold copies of both source structs, but the references inside
 * PriceTagPageSources still point at the caller's objects, which must live as long as the pages
 * can be opened.
 */
#include "features/admin/price_tags/price_tag_pages.hpp"

#include "features/admin/price_tags/admin_price_tags_page.hpp"
#include "features/admin/price_tags/price_check_setup_page.hpp"
#include "features/admin/price_tags/settings_price_tag_form_page.hpp"

namespace tamberlo {

void registerPriceTagPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                           PriceTagPageSources sources) {
  pages.use(WorkspacePage::adminPriceTagsPage, [base, sources](const RouteMatch&, auto) {
    return new AdminPriceTagsPage(
        {.shared = base.shared,
         .niimbot = sources.niimbot(),
         .direct = sources.direct(),
         .scheduler = base.scheduler,
         .fileDialogs = base.fileDialogs,
         .printDialog = base.printDialog,
         .push = [push = base.routing.push](const std::string& location) { push(location); }});
  });
  pages.use(WorkspacePage::settingsPriceTagFormPage, [base, sources](const RouteMatch&, auto go) {
    return new SettingsPriceTagFormPage(
        {.shared = base.shared, .printers = sources.printers, .leave = [go] { go("/admin/price-tags"); }});
  });
  pages.use(WorkspacePage::priceCheckSetupPage, [base, sources](const RouteMatch&, auto go) {
    return new PriceCheckSetupPage({.shared = base.shared,
                                    .store = sources.priceChecks.priceCheckStoreProvider(),
                                    .links = sources.priceChecks.priceCheckLinkProvider(),
                                    .scheduler = base.scheduler,
                                    .fileDialogs = base.fileDialogs,
                                    .leave = [go] { go("/admin/products"); }});
  });
}

}  // namespace tamberlo
