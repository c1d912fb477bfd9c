#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/router/workspace_page_names.hpp"

namespace tamberlo {

// The pages the main window's routes lead to: a workspace page (see
// workspace_page_names.hpp), or one of the entry and public pages.
enum class RoutePage {
  login,
  boot,
  registerShop,
  superAdminMoved,
  customerDisplay,
  accountingShareViewer,
  memberJoin,
  priceCheck,
  workspace,
};

// The route a path matched, with the values of its ":name" segments.
struct RouteMatch {
  std::string pattern;
  RoutePage page = RoutePage::login;
  // The workspace page shown; none under the back-office shell where the
  // hub stands alone ("/admin", "/admin/settings").
  std::optional<WorkspacePage> workspacePage;
  // Inside the back-office shell: the hub frames the page.
  bool inAdminShell = false;
  std::map<std::string, std::string> params;

  std::string param(const std::string& name) const;
  bool operator==(const RouteMatch&) const = default;
};

// The first route of the table whose pattern fits the path (a trailing
// slash aside); none for a path no route takes.
std::optional<RouteMatch> matchRoute(std::string_view path);

// Every route's pattern, in match order.
std::vector<std::string_view> routePatterns();

// The redirect of the route itself, run after the global one.
std::optional<std::string> routeRedirect(const RouteMatch& match, std::string_view path);

}  // namespace tamberlo
