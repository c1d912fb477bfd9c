#pragma once

#include <functional>

#include "features/admin/members/member_pages_services.hpp"
#include "features/admin/parts/back_office_page_sources.hpp"

namespace tamberlo {

// Registers the members page and the points settings; `members` gives what
// the members, points and credit pages reach.
void registerMemberPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                         std::function<MemberPagesServices()> members);

}  // namespace tamberlo
