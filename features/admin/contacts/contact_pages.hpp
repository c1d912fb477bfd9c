#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"

namespace tamberlo {

// Registers the books of service contacts and tax buyers.
void registerContactPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base);

}  // namespace tamberlo
