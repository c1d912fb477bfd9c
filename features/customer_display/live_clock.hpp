#pragma once

#include <QWidget>
#include <chrono>

#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"

class QLabel;

namespace tamberlo {

// "HH:mm" over "E d MMM" in Thai, read again every 15 s while on screen.
class LiveClock : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kTick{15000};

  LiveClock(Scheduler& scheduler, const Clock& clock, QWidget* parent = nullptr);
  ~LiveClock() override;

  QString timeText() const;
  QString dateText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void tick();
  void redraw();

  Scheduler& scheduler_;
  const Clock& clock_;
  DateTime now_;
  TimerHandle timer_;
  QLabel* time_;
  QLabel* date_;
};

}  // namespace tamberlo
