#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/router/route_match.hpp"
#include "core/router/workspace_page_names.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// How a workspace page moves the router that shows it.
struct WorkspaceRouting {
  // Replaces what is on screen with the page of a location.
  std::function<void(const std::string& location)> go;
  // Puts the page of a location on top; done once that page has closed.
  std::function<Future<void>(const std::string& location)> push;
  // Back to the page beneath, or to the location shown before.
  std::function<void()> back;
  // Pops the page pushed on top; with none pushed, goes to the location.
  std::function<void(const std::string& location)> popOrGo;
  // As go, leaving no entry of its own for back.
  std::function<void(const std::string& location)> replace;
  // The path of the location on record.
  std::function<std::string()> currentPath;
};

// Builds a workspace page for its route's match, given the router's `go`.
using WorkspaceBuilder = std::function<QWidget*(const RouteMatch& state, std::function<void(const std::string&)> go)>;

// The real page of each workspace name: every feature area registers its
// own; a name without one shows its stand-in.
class WorkspacePageRegistry {
 public:
  WorkspacePageRegistry() = default;
  WorkspacePageRegistry(std::initializer_list<std::pair<WorkspacePage, WorkspaceBuilder>> pages);

  // In place of the page's earlier builder.
  void use(WorkspacePage page, WorkspaceBuilder builder);
  bool has(WorkspacePage page) const;
  // The page built, or null while the name has no builder.
  QWidget* build(WorkspacePage page, const RouteMatch& state, std::function<void(const std::string&)> go) const;

 private:
  std::array<WorkspaceBuilder, kWorkspacePageCount> builders_;
};

}  // namespace tamberlo
