#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/hub/till_shared_state.hpp"
#include "features/till/header/header_tool_button.hpp"
#include "features/till/header/till_device_status.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

class MemorySaleQueue;

// The till header's device status: probes the slip printer, the sticker
// printer and the ID card reader after the first frame and every 20 s,
// shows the overall tone and a summary, and opens the device dialog.
class StatusHeaderButton : public HeaderToolButton {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRefreshEvery{20000};

  StatusHeaderButton(Scheduler& scheduler, TillSharedState& shared, MemorySaleQueue& sales, TillDeviceProbes probes,
                     std::function<void(const std::string&)> push, int size, int iconSize, QWidget* parent = nullptr);
  ~StatusHeaderButton() override;

  const std::vector<DeviceStatusRow>& rows() const { return rows_; }
  bool checking() const { return checking_; }
  Scheduler& scheduler() const { return scheduler_; }
  // Completes when this refresh ends; at once when one already runs.
  Future<void> refresh();
  Future<void> showStatus();

 signals:
  void changed();

 private:
  void scheduleRefresh();
  void present();

  Scheduler& scheduler_;
  TillSharedState& shared_;
  MemorySaleQueue& sales_;
  TillDeviceProbes probes_;
  std::function<void(const std::string&)> push_;
  std::vector<DeviceStatusRow> rows_;
  bool checking_ = false;
  TimerHandle timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
