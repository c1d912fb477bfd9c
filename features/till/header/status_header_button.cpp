/*
 * Probes the till's devices at intervals and on demand, and shows the combined result as a tooltip
 * and dot colour. Each refresh announces its start and its end through changed, which an open
 * status dialog follows. A tap refreshes first and then opens that dialog.
 */
#include "features/till/header/status_header_button.hpp"

#include "features/till/header/device_status_dialog.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

StatusHeaderButton::StatusHeaderButton(Scheduler& scheduler, TillSharedState& shared, MemorySaleQueue& sales,
                                       TillDeviceProbes probes, std::function<void(const std::string&)> push, int size,
                                       int iconSize, QWidget* parent)
    : HeaderToolButton(scheduler, "sale_header_devices", size, iconSize, "devices",
                       QColor::fromRgba(headerToneArgb(HeaderTone::grey)), "sale_header_devices_status", parent),
      scheduler_(scheduler),
      shared_(shared),
      sales_(sales),
      probes_(std::move(probes)),
      push_(std::move(push)) {
  present();
  std::weak_ptr<bool> alive = alive_;
  connect(this, &QAbstractButton::clicked, this, [this] { showStatus(); });
  scheduler_.post([this, alive] {
    if (alive.lock()) refresh();
  });
  scheduleRefresh();
}

StatusHeaderButton::~StatusHeaderButton() {
  *alive_ = false;
  timer_.cancel();
}

void StatusHeaderButton::scheduleRefresh() {
  std::weak_ptr<bool> alive = alive_;
  timer_ = scheduler_.after(kRefreshEvery, [this, alive] {
    if (!alive.lock()) return;
    refresh();
    scheduleRefresh();
  });
}

Future<void> StatusHeaderButton::refresh() {
  // One probe at a time: a second call gets a finished future at once and does not wait for the
  // running check.
  if (checking_) return Future<void>::done();
  checking_ = true;
  present();
  std::weak_ptr<bool> alive = alive_;
  Future<std::vector<DeviceStatusRow>> probed;
  try {
    // The settings are read anew for each check, so a changed device setup counts from the next
    // one.
    probed = probeTillDevices(scheduler_, probes_, shared_.shopSettingsProvider.value());
  } catch (...) {
    probed = Future<std::vector<DeviceStatusRow>>::error(std::current_exception());
  }
  Promise<void> ended;
  probed.onComplete([this, alive, ended](const Future<std::vector<DeviceStatusRow>>& done) {
    // Results for a button that is gone are dropped; a failed refresh keeps
    // the rows of the last good one.
    if (alive.lock()) {
      if (!done.hasError()) rows_ = done.get();
      checking_ = false;
      present();
    }
    // Completed even after a failed probe or when the button is gone, so a waiting caller always
    // continues and makes its own check.
    ended.setValue();
  });
  return ended.future();
}

void StatusHeaderButton::present() {
  setToolTip(QString::fromStdString(deviceStatusSummary(rows_, checking_)));
  statusIcon()->setDotColor(QColor::fromRgba(headerToneArgb(deviceTone(rows_, checking_))));
  emit changed();
}

Future<void> StatusHeaderButton::showStatus() {
  std::weak_ptr<bool> alive = alive_;
  // If a timed check is already running, the dialog opens at once with the present rows and is
  // updated when that check ends.
  Future<void> refreshed = refresh();
  return refreshed.then([this, alive]() -> Future<void> {
    if (!alive.lock()) return Future<void>::done();
    const auto& session = shared_.sessionProvider.value();
    // Without a session the name is empty, which the dialog shows as a dash.
    DeviceStatusDialogFacts facts{.storeName = session ? session->storeName : std::string(),
                                  .pendingBills = sales_.pendingCount()};
    return showDeviceStatusDialog(this, this, facts).then([this, alive](bool openAdmin) {
      // The button may have gone while the dialog was open, so it is tested again before push_ is
      // touched.
      if (openAdmin && alive.lock() && push_) push_("/admin");
    });
  });
}

}  // namespace tamberlo
