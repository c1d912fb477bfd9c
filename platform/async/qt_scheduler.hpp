#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <deque>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// The program's loop: Qt's event loop on the thread that built this object.
class QtScheduler : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  void post(std::function<void()> task) override;
  void microtask(std::function<void()> task) override;
  TimerHandle after(std::chrono::milliseconds delay, std::function<void()> task) override;
  std::chrono::milliseconds now() const override;
  DateTime wallNow() const override;

 private:
  void run(const std::function<void()>& task);
  void drainMicrotasks();

  QObject* context_;
  QElapsedTimer elapsed_;
  DateTime wallStart_;
  std::deque<std::function<void()>> microtasks_;
  bool drainPosted_ = false;
};

}  // namespace tamberlo
