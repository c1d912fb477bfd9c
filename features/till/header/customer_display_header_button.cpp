/*
 * Keeps a header button in step with the customer display window and lets the cashier toggle it.
 * The launcher is the source of the open state: it is polled by a timer and read again after each
 * toggle, whatever the toggle's outcome. The busy flag blocks further taps while a toggle runs.
 * Deferred callbacks hold a weak pointer to alive_ and do nothing once the button is gone.
 */
#include "features/till/header/customer_display_header_button.hpp"

#include "core/error_text.hpp"
#include "features/till/header/till_header_tones.hpp"

namespace tamberlo {

CustomerDisplayHeaderButton::CustomerDisplayHeaderButton(Scheduler& scheduler, Logger& logger,
                                                         const CustomerDisplayLauncher& launcher,
                                                         std::function<Future<void>()> toggle, int size, int iconSize,
                                                         QWidget* parent)
    : HeaderToolButton(scheduler, "sale_header_customer_display", size, iconSize, "monitor",
                       QColor::fromRgba(headerToneArgb(HeaderTone::grey)), "sale_header_customer_display_status",
                       parent),
      scheduler_(scheduler),
      logger_(logger),
      launcher_(launcher),
      toggle_(std::move(toggle)) {
  present();
  connect(this, &QAbstractButton::clicked, this, [this] { onTap(); });
  std::weak_ptr<bool> alive = alive_;
  scheduler_.post([this, alive] {
    if (alive.lock()) refresh();
  });
  scheduleRefresh();
}

CustomerDisplayHeaderButton::~CustomerDisplayHeaderButton() {
  *alive_ = false;
  timer_.cancel();
}

void CustomerDisplayHeaderButton::scheduleRefresh() {
  std::weak_ptr<bool> alive = alive_;
  timer_ = scheduler_.after(kRefreshEvery, [this, alive] {
    if (!alive.lock()) return;
    // A poll during a toggle is skipped, so the state does not flip halfway, but the timer is
    // still set again.
    if (!busy_) refresh();
    scheduleRefresh();
  });
}

void CustomerDisplayHeaderButton::refresh() {
  const bool open = launcher_.isOpen();
  if (open == open_) return;
  open_ = open;
  present();
}

void CustomerDisplayHeaderButton::present() {
  setEnabled(!busy_);
  if (busy_) {
    setToolTip("กำลังเปลี่ยนสถานะจอลูกค้า…");
  } else {
    setToolTip(open_ ? "จอลูกค้าเปิดอยู่ — กดเพื่อปิด" : "จอลูกค้าปิดอยู่ — กดเพื่อเปิด");
  }
  statusIcon()->setDotColor(QColor::fromRgba(headerToneArgb(open_ ? HeaderTone::green : HeaderTone::grey)));
}

void CustomerDisplayHeaderButton::onTap() {
  if (busy_) return;
  busy_ = true;
  present();
  Future<void> action;
  try {
    action = toggle_();
  } catch (...) {
    // A toggle that throws becomes a failed future, so the completion below also clears the busy
    // flag in that case.
    action = Future<void>::error(std::current_exception());
  }
  std::weak_ptr<bool> alive = alive_;
  action.onComplete([this, alive](const Future<void>& done) {
    if (!alive.lock()) return;
    busy_ = false;
    // Needed besides refresh, which returns early when the open state is unchanged and would leave
    // the button disabled.
    present();
    refresh();
    // Under Qt the event loop is the tap's caller, and an error reaching it
    // would end the program: it stops here as a debug line.
    if (done.hasError()) logger_.debug("customer display toggle failed: " + errorText(done.exception()));
  });
}

}  // namespace tamberlo
