/*
 * Runs tasks on Qt's event loop by sending each one through a queued call or a single-shot timer
 * bound to one context object. Both paths end in run(), which drains the microtasks before and
 * after the task. A microtask queued outside any task gets a queued drain of its own, so it
 * doesn't wait for the next task.
 */
#include "platform/async/qt_scheduler.hpp"

#include <QMetaObject>
#include <QTimer>

#include "platform/async/background_work.hpp"
#include "platform/async/stranded_frames.hpp"

namespace tamberlo {

QtScheduler::QtScheduler() : context_(new QObject()), wallStart_(DateTime::systemNow()) { elapsed_.start(); }

QtScheduler::~QtScheduler() {
  // Comes before the delete because workers still post through context_.
  waitForBackgroundWork(this);
  // Takes the timers, its children, and any undelivered queued calls with it.
  delete context_;
}

void QtScheduler::run(const std::function<void()>& task) {
  drainMicrotasks();
  task();
  drainMicrotasks();
}

void QtScheduler::drainMicrotasks() {
  while (!microtasks_.empty()) {
    auto task = std::move(microtasks_.front());
    microtasks_.pop_front();
    task();
  }
  // Between tasks no frame is running: free those stranded.
  freeStrandedFrames();
}

void QtScheduler::post(std::function<void()> task) {
  // invokeMethod with a queued connection is safe from any thread.
  QMetaObject::invokeMethod(
      context_, [this, task = std::move(task)] { run(task); }, Qt::QueuedConnection);
}

void QtScheduler::microtask(std::function<void()> task) {
  microtasks_.push_back(std::move(task));
  // One queued drain serves all microtasks added before it runs.
  if (drainPosted_) return;
  drainPosted_ = true;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        // Cleared before draining, so a microtask added from now on can queue another drain.
        drainPosted_ = false;
        drainMicrotasks();
      },
      Qt::QueuedConnection);
}

TimerHandle QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto cancelled = std::make_shared<bool>(false);
  auto* timer = new QTimer(context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, context_, [this, timer, cancelled, task = std::move(task)] {
    // The timer is still emitting its signal here, so its deletion waits for the event loop.
    timer->deleteLater();
    if (*cancelled) return;
    *cancelled = true;
    run(task);
  });
  timer->start(static_cast<int>(std::max<int64_t>(0, delay.count())));
  return TimerHandle(cancelled);
}

std::chrono::milliseconds QtScheduler::now() const { return std::chrono::milliseconds(elapsed_.elapsed()); }

DateTime QtScheduler::wallNow() const {
  return wallStart_.add(std::chrono::duration_cast<std::chrono::microseconds>(now()));
}

}  // namespace tamberlo
