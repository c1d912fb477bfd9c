#pragma once

#include <functional>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/reports/report_data_holders.hpp"

namespace tamberlo {

// Registers the accounting share, expenses and purchase tax pages; `reports`
// gives the report holders, made at first use.
void registerBookkeepingPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                              std::function<ReportDataHolders&()> reports);

}  // namespace tamberlo
