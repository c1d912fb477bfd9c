#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/state/state_holder.hpp"
#include "ui/frames/pos_workspace.hpp"

class QListView;
class QStackedWidget;

namespace tamberlo {

// An order a customer sent through LINE. Receiving orders is not part of
// this system, so nothing ever fills the inbox.
struct OnlineOrder {
  bool operator==(const OnlineOrder&) const = default;
};

struct AdminOrdersPageServices {
  StateHolder<std::vector<OnlineOrder>>& onlineOrdersProvider;
  std::function<void(const std::string& location)> push;
  std::function<void()> back;
};

// The back-office inbox of online orders; empty, it leads to the
// online-order settings.
class AdminOrdersPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kSettingsRoute = "/admin/settings/online-orders";

  explicit AdminOrdersPage(AdminOrdersPageServices services, QWidget* parent = nullptr);

 private:
  void rebuild();
  void openSettings();

  AdminOrdersPageServices services_;
  QStackedWidget* stack_;
  QListView* list_;
};

}  // namespace tamberlo
