#pragma once

#include <functional>
#include <memory>

#include "core/router/customer_display_launch.hpp"
#include "features/till/header/header_tool_button.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

// The till header's customer-display tool: runs the toggle action once at a
// time, shows the busy state and re-reads the display's state after the
// action and every 2 s, from the launcher's query of the display window.
class CustomerDisplayHeaderButton : public HeaderToolButton {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRefreshEvery{2000};

  CustomerDisplayHeaderButton(Scheduler& scheduler, Logger& logger, const CustomerDisplayLauncher& launcher,
                              std::function<Future<void>()> toggle, int size, int iconSize, QWidget* parent = nullptr);
  ~CustomerDisplayHeaderButton() override;

  bool isOpen() const { return open_; }
  bool isBusy() const { return busy_; }

 private:
  void onTap();
  void refresh();
  void scheduleRefresh();
  void present();

  Scheduler& scheduler_;
  Logger& logger_;
  const CustomerDisplayLauncher& launcher_;
  std::function<Future<void>()> toggle_;
  bool open_ = false;
  bool busy_ = false;
  TimerHandle timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
