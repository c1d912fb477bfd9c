#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "features/admin/parts/staff_access.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/notifications/notification_store.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/settings/till_menu.hpp"
#include "ui/navigation/workspace_page_registry.hpp"

namespace tamberlo {

// What the back-office hub is built with.
struct AdminShellSources {
  TillSharedState& shared;
  // Reached each time the hub is built.
  std::function<StaffAccess()> access;
  std::function<NotificationStore&()> notifications;
  std::function<ShopNotificationLog&()> log;
  StateHolder<std::optional<TillMenu>>& pendingTillMenu;
  WorkspaceRouting routing;
  std::function<void(QWidget* from)> pushAccountPrivacy;
  // Ends the shop session on this device.
  std::function<void()> signOutShop;
};

// The back-office hub around a routed page (none on "/admin" and
// "/admin/settings"), at the path it shows.
using AdminHubBuilder = std::function<QWidget*(QWidget* detail, const std::string& path)>;
AdminHubBuilder adminHubBuilder(AdminShellSources sources);

}  // namespace tamberlo
