#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/router/location_resolver.hpp"
#include "core/router/route_match.hpp"
#include "core/router/workspace_page_names.hpp"
#include "services/price_check/price_check_api.hpp"
#include "ui/navigation/workspace_page_registry.hpp"

namespace tamberlo {

class UrlLauncher;

// The sign-in screens; each routes through the router it is given. Empty
// functions show stand-ins.
struct AuthPages {
  using Go = std::function<void(const std::string& location)>;
  using Push = std::function<void(const std::string& location, QVariant extra)>;
  std::function<QWidget*(Go go, Push push)> login;
  std::function<QWidget*(Go go, Push push)> boot;
  std::function<QWidget*(Go go, Push push, QString email)> registerShop;
};

// What the pages of the route table need from the router around them.
struct RoutePageContext {
  UrlLauncher& urlLauncher;
  std::function<void(const std::string& location)> go;
  // The customer display's page over the till's bridge and settings; a
  // stand-in without one.
  std::function<QWidget*()> customerDisplayPage;
  // Puts the page of a location on top of the one on screen.
  std::function<void(const std::string& location, QVariant extra)> push;
  // Goes back to the location shown before the one on screen.
  std::function<void()> back;
  AuthPages authPages;
  // The public accounting-share viewer, given the link's token (none on
  // "/share/tax"); the stand-in without one.
  std::function<QWidget*(std::optional<std::string> token)> accountingShareViewerPage;
  // The public member sign-up page, given the link's shop id and its
  // "shop" query; the stand-in without one.
  std::function<QWidget*(std::optional<std::string> storeId, std::optional<std::string> shop)> memberJoinPage;
  // The public price check, given the link's key; the stand-in without one.
  std::function<QWidget*(PriceCheckQuery link)> priceCheckPage;
  // The till and back-office pages registered so far, given the route's
  // state and the router's `go`; the other names show stand-ins.
  using WorkspaceBuilder = tamberlo::WorkspaceBuilder;
  WorkspacePageRegistry workspacePages;
  // The back-office hub around a routed page (none on "/admin" and
  // "/admin/settings") at the path it shows; the stand-in without one.
  std::function<QWidget*(QWidget* detail, const std::string& path)> adminHub;
};

// The stand-in of a workspace page; `detail` only for the back-office hub;
// `leave` for its back control when it stands alone.
QWidget* workspacePage(WorkspacePage page, const RouteMatch& state, QWidget* detail = nullptr,
                       std::function<void()> leave = {});

// The page a resolved location shows: its route's page, the back-office hub
// around the pages of the shell, or the error page when no route took it.
// `extra` is the navigation's extra value ("/register-shop" reads its
// "email" when it is a map).
QWidget* routePage(const ResolvedLocation& resolved, const QVariant& extra, const RoutePageContext& context);

}  // namespace tamberlo
