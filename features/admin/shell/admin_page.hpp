#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/admin/parts/staff_access.hpp"
#include "features/admin/shell/admin_hub_catalog.hpp"
#include "platform/state/state_holder.hpp"
#include "services/settings/till_menu.hpp"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class NotificationStore;
class ShopNotificationLog;
struct TillSharedState;

struct AdminPageServices {
  TillSharedState& shared;
  StaffAccess access;
  NotificationStore& notifications;
  // Where a sign-out is logged.
  ShopNotificationLog& log;
  StateHolder<std::optional<TillMenu>>& pendingTillMenu;
  // The path of the router's current location.
  std::function<std::string()> currentPath;
  // The path this page shows, which a pushed page's router does not record;
  // empty: the router's current one.
  std::string path;
  std::function<void(const std::string& location)> go;
  std::function<void(const std::string& location)> push;
  std::function<void(QWidget* from)> pushAccountPrivacy;
  // Ends the shop session on this device.
  std::function<void()> signOutShop;
};

// The back office's home and frame: a red header, the side menu (or a
// drawer on smaller windows) and either the hub's tile groups or the routed
// page in the detail pane. The tiles follow the session, permissions, owner
// flag, unread notifications and shop settings.
class AdminPage : public QWidget {
  Q_OBJECT

 public:
  explicit AdminPage(AdminPageServices services, QWidget* detail = nullptr, QWidget* parent = nullptr);
  ~AdminPage() override;

  QWidget* detail() const { return detail_; }
  QLineEdit* searchField() const { return search_; }
  bool drawerOpen() const;
  void openDrawer();
  // The tiles as built now, before the search.
  const std::vector<AdminHubEntry>& entries() const { return entries_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void watch();
  void rebuild();
  void rebuildHeader();
  void rebuildMenus();
  void rebuildHome();
  QWidget* buildHome();
  QWidget* shopMenu(bool drawer);
  QWidget* managementGroups(const std::vector<AdminHubEntry>& entries);
  void homeTap(const AdminHubEntry& entry);
  void menuTap(const AdminHubEntry& entry, bool drawer);
  void runTillFunction(TillMenu entry);
  void clearSearch();
  void returnToTill();
  void confirmSignOut();
  void closeDrawer();
  AdminHubLayout layoutNow() const;
  bool pushedOverHub() const;
  std::string shownPath() const;

  AdminPageServices s_;
  QPointer<QWidget> detail_;
  std::vector<AdminHubEntry> entries_;
  std::optional<AdminHubLayout> layout_;
  QVBoxLayout* headerSlot_ = nullptr;
  QWidget* sideMenu_ = nullptr;
  QWidget* divider_ = nullptr;
  QPointer<QToolButton> backToHub_;
  QWidget* drawer_ = nullptr;
  QWidget* drawerPanel_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* clearSearch_ = nullptr;
  QBoxLayout* titleRow_ = nullptr;
  QLabel* homeNotFound_ = nullptr;
  QVBoxLayout* cardsSlot_ = nullptr;
  std::vector<Subscription> watches_;
  Subscription notificationWatch_;
};

}  // namespace tamberlo
