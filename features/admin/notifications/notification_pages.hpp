#pragma once

#include <functional>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/notifications/notification_store.hpp"

namespace tamberlo {

// Registers the notifications page over the shop's notification log, reached
// when the page opens.
void registerNotificationPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                               std::function<NotificationStore&()> notifications);

}  // namespace tamberlo
