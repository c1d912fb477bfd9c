/*
 * Ties the notifications page to its route, building a new page from the back office's sources
 * each time the factory runs.
 */
#include "features/admin/notifications/notification_pages.hpp"

#include "features/admin/notifications/admin_notifications_page.hpp"

namespace tamberlo {

void registerNotificationPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                               std::function<NotificationStore&()> notifications) {
  // Captures copies, since the factory runs after this call has returned.
  pages.use(WorkspacePage::adminNotificationsPage, [base, notifications](const RouteMatch&, auto) {
    return new AdminNotificationsPage(
        {.shared = base.shared, .notifications = notifications(), .back = base.routing.back});
  });
}

}  // namespace tamberlo
