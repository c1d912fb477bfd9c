/*
 * Ties two page ids to factories that build the pages from shared services. A factory runs when
 * its page is opened, and that is also when it asks for the store, so registering touches neither
 * store.
 */
#include "features/admin/contacts/contact_pages.hpp"

#include "features/admin/contacts/admin_service_contacts_page.hpp"
#include "features/admin/contacts/admin_tax_buyers_page.hpp"

namespace tamberlo {

// The factories run after this function has returned, so they capture copies of base and stores.
// Both store functions must be set: calling an empty one throws when its page opens.
void registerContactPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, ContactPageStores stores) {
  // Opened from the reports hub, back returns there.
  pages.use(WorkspacePage::adminServiceContactsPage, [base, stores](const RouteMatch&, auto) {
    return new AdminServiceContactsPage({.shared = base.shared,
                                         .contacts = stores.contacts(),
                                         .clock = base.clock,
                                         .scheduler = base.scheduler,
                                         .leave = base.routing.back});
  });
  pages.use(WorkspacePage::adminTaxBuyersPage, [base, stores](const RouteMatch&, auto) {
    return new AdminTaxBuyersPage({.shared = base.shared,
                                   .taxBuyers = stores.taxBuyers(),
                                   .clock = base.clock,
                                   .scheduler = base.scheduler,
                                   .leave = base.routing.back});
  });
}

}  // namespace tamberlo
