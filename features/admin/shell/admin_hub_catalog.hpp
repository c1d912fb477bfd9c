#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/staff/staff_permission.hpp"
#include "services/settings/till_menu.hpp"

namespace tamberlo {

// How a home-view tile opens its route.
enum class AdminHubTap { push, pushUnlessOnReports };

// One tile of the back-office hub as data: what it shows and where it leads.
// A till function has no route and names its till menu entry instead.
struct AdminHubEntry {
  std::string icon;
  QString title;
  QString subtitle;
  std::optional<std::string> route;
  std::optional<TillMenu> tillFunction;
  AdminHubTap tap = AdminHubTap::push;
};

struct AdminHubGroup {
  QString title;
  std::string icon;
  std::vector<QString> titles;
};

// The groups in the side menu's order.
const std::vector<AdminHubGroup>& adminHubMenuGroups();
// The group titles in the home view's order (the till functions last).
const std::vector<QString>& adminHubHomeGroupOrder();
const AdminHubGroup& adminHubGroup(const QString& title);

// The tiles a staff member may open: the seven till functions first, then
// every back-office tile whose permission (that of its route) and owner
// condition hold.
std::vector<AdminHubEntry> adminHubEntries(const StaffPermissionSet& permissions, bool isOwner, int unreadCount);

// Tiles whose title, a blank and subtitle contain the trimmed, lower-cased
// query; all of them for a blank query.
std::vector<AdminHubEntry> filterAdminHubEntries(const std::vector<AdminHubEntry>& entries, const QString& search);

// A menu row with a route is selected on that route and below it.
bool adminHubRouteSelected(const std::optional<std::string>& route, const std::string& path);

// The present tiles of a group, in the group's order.
std::vector<AdminHubEntry> adminHubGroupEntries(const AdminHubGroup& group, const std::vector<AdminHubEntry>& entries);

// The size rules of the hub, from the usable window size and the text scale.
struct AdminHubLayout {
  bool wide;
  bool sideMenu;
  bool roomyHeader;
  bool logoShown;
};
AdminHubLayout adminHubLayout(double width, double height, double textScale = 1.0);

}  // namespace tamberlo
