/*
 * Registers two page factories, each of which builds its page and fills in its services when the
 * route is opened.
 */
#include "features/admin/members/member_pages.hpp"

#include "features/admin/members/admin_members_page.hpp"
#include "features/admin/members/settings_points_page.hpp"

namespace tamberlo {

void registerMemberPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                         std::function<MemberPagesServices()> members) {
  pages.use(WorkspacePage::adminMembersPage, [base, members](const RouteMatch&, auto) {
    // Asked for at every opening, so each page gets its own services, with routing then replaced
    // by the back office's.
    MemberPagesServices services = members();
    services.push = [push = base.routing.push](const std::string& location) { push(location); };
    services.back = base.routing.back;
    return new AdminMembersPage(std::move(services));
  });
  pages.use(WorkspacePage::settingsPointsPage, [base](const RouteMatch&, auto go) {
    return new SettingsPointsPage(
        {.shared = base.shared,
         .access = base.staffAccess(),
         .scheduler = base.scheduler,
         .persistShopSettings =
             [&settings = base.settings](ShopSettings next) { return settings.persistShopSettings(std::move(next)); },
         .go = std::move(go),
         .back = base.routing.back});
  });
}

}  // namespace tamberlo
