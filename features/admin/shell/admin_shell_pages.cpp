/*
 * Packs the sources into a function that makes a new back-office page around a given detail widget
 * and path.
 */
#include "features/admin/shell/admin_shell_pages.hpp"

#include "features/admin/shell/admin_page.hpp"

namespace tamberlo {

AdminHubBuilder adminHubBuilder(AdminShellSources sources) {
  // The sources are copied into the returned function, but `shared` and `pendingTillMenu` are
  // references, so their objects must outlive it. Access, notifications and log are fetched anew
  // for each page built.
  return [sources](QWidget* detail, const std::string& path) -> QWidget* {
    return new AdminPage({.shared = sources.shared,
                          .access = sources.access(),
                          .notifications = sources.notifications(),
                          .log = sources.log(),
                          .pendingTillMenu = sources.pendingTillMenu,
                          .currentPath = sources.routing.currentPath,
                          .path = path,
                          .go = sources.routing.go,
                          .push = [push = sources.routing.push](const std::string& location) { push(location); },
                          .pushAccountPrivacy = sources.pushAccountPrivacy,
                          .signOutShop = sources.signOutShop},
                         detail);
  };
}

}  // namespace tamberlo
