#include "features/admin/notifications/notification_pages.hpp"

#include "features/admin/notifications/admin_notifications_page.hpp"

namespace tamberlo {

void registerNotificationPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base) {
  pages.use(WorkspacePage::adminNotificationsPage, [base](const RouteMatch&, auto) {
    return new AdminNotificationsPage({.hub = base.hub, .back = base.routing.back});
  });
}

}  // namespace tamberlo
