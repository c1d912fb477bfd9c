#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"

namespace tamberlo {

// Registers the notifications page.
void registerNotificationPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base);

}  // namespace tamberlo
