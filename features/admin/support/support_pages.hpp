#pragma once

#include <functional>
#include <memory>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/support/system_support_store.hpp"

namespace tamberlo {

// Registers the system support page; `makeStore` makes its cases' store.
void registerSupportPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                          std::function<std::unique_ptr<SystemSupportStore>()> makeStore);

}  // namespace tamberlo
