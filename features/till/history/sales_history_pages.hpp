#pragma once

#include <functional>

#include "features/till/history/sales_history_services.hpp"
#include "ui/navigation/workspace_page_registry.hpp"

namespace tamberlo {

// Registers the sales history page; `services` gives what it and its bill
// pages reach.
void registerSalesHistoryPages(WorkspacePageRegistry& pages, std::function<SalesHistoryServices()> services);

}  // namespace tamberlo
