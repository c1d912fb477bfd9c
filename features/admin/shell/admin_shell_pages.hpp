#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "features/hub/till_providers.hpp"
#include "services/settings/till_menu.hpp"
#include "ui/navigation/workspace_page_registry.hpp"

namespace tamberlo {

// What the back-office hub is built with.
struct AdminShellSources {
  TillProviders& hub;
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
