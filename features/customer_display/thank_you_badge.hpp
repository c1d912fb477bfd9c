#pragma once

#include <QWidget>
#include <chrono>

#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// The thank-you screen's heart in a white circle, growing to 108 % and back
// every 850 ms each way, and still when reduced motion is asked for.
class ThankYouBadge : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kHalfPeriod{850};

  ThankYouBadge(Scheduler& scheduler, StateHolder<bool>& reducedMotion, QWidget* parent = nullptr);
  ~ThankYouBadge() override;

  // The pulse's scale `elapsed` after it started: 1.0 to 1.08 and back.
  static double pulseScale(std::chrono::milliseconds elapsed);

  bool isPulsing() const { return pulsing_; }
  double scale() const;
  // Draws the badge at `fit` of its size, for a display too short for it whole.
  void setFit(double fit);
  double fit() const { return fit_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void readMotion();
  void start();
  void stop();
  void tick();

  Scheduler& scheduler_;
  StateHolder<bool>& reducedMotion_;
  Subscription motionWatch_;
  QWidget* circle_;
  bool pulsing_ = false;
  double fit_ = 1;
  std::chrono::milliseconds startedAt_{0};
  TimerHandle timer_;
};

}  // namespace tamberlo
