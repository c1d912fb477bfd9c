/*
 * Keeps one builder per page in a fixed array indexed by the enum value, so registering a page
 * again overwrites its slot and building passes the route match and navigation callback through.
 */
#include "ui/navigation/workspace_page_registry.hpp"

namespace tamberlo {

WorkspacePageRegistry::WorkspacePageRegistry(std::initializer_list<std::pair<WorkspacePage, WorkspaceBuilder>> pages) {
  for (const auto& [page, builder] : pages) use(page, builder);
}

void WorkspacePageRegistry::use(WorkspacePage page, WorkspaceBuilder builder) {
  // at() throws std::out_of_range for a value not below kWorkspacePageCount.
  builders_.at(static_cast<std::size_t>(page)) = std::move(builder);
}

bool WorkspacePageRegistry::has(WorkspacePage page) const {
  return static_cast<bool>(builders_.at(static_cast<std::size_t>(page)));
}

QWidget* WorkspacePageRegistry::build(WorkspacePage page, const RouteMatch& state,
                                      std::function<void(const std::string&)> go) const {
  const WorkspaceBuilder& builder = builders_.at(static_cast<std::size_t>(page));
  return builder ? builder(state, std::move(go)) : nullptr;
}

}  // namespace tamberlo
