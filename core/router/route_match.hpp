#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

// The pages the main window's routes lead to. Workspace pages are named
// (see workspace_page_names.hpp); the rest are the entry and public pages.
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
  // The workspace page shown; empty under the back-office shell where the
  // hub stands alone ("/admin", "/admin/settings").
  std::string workspaceName;
  // Inside the back-office shell: the hub frames the page.
  bool inAdminShell = false;
  std::map<std::string, std::string> params;

  std::string param(const std::string& name) const;
  bool operator==(const RouteMatch&) const = default;
};

// The first route of the table whose pattern fits the path (a trailing
// slash aside); none for a path no route takes.
std::optional<RouteMatch> matchRoute(std::string_view path);

// The redirect of the route itself, run after the global one.
std::optional<std::string> routeRedirect(const RouteMatch& match, std::string_view path);

}  // namespace tamberlo
