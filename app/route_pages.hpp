#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <string>

#include "core/router/location_resolver.hpp"
#include "core/router/route_match.hpp"

namespace tamberlo {

class UrlLauncher;

// What the pages of the route table need from the router around them.
struct RoutePageContext {
  UrlLauncher& urlLauncher;
  std::function<void(const std::string& location)> go;
  // The customer display's page over the till's bridge and settings; a
  // stand-in without one.
  std::function<QWidget*()> customerDisplayPage;
  // The till screen of "/till", given the router's `go`; the stand-in
  // without one.
  std::function<QWidget*(std::function<void(const std::string&)> go)> tillPage;
};

// The page for a workspace name; `detail` only for "AdminPage". Throws
// UnknownWorkspacePage for a name outside the table.
QWidget* workspacePage(const std::string& name, const RouteMatch& state, QWidget* detail = nullptr);

// The page a resolved location shows: its route's page, the back-office hub
// around the pages of the shell, or the error page when no route took it.
// `extra` is the navigation's extra value ("/register-shop" reads its
// "email" when it is a map).
QWidget* routePage(const ResolvedLocation& resolved, const QVariant& extra, const RoutePageContext& context);

}  // namespace tamberlo
