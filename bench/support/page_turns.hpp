#pragma once
// How a page benchmark moves its loop and Qt on: what the till's event loop
// does between a cashier's taps, with each Qt pass timed as a turn.
#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "bench/support/timed_loop.hpp"

namespace tamberlo::bench {

// Runs what is due on the loop, then Qt's posted and pending events.
inline void settlePage(TimedLoop& loop) {
  loop.runUntilIdle();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// An action and the events it posts, timed as one turn.
inline void timedPageTurn(TimedLoop& loop, const std::function<void()>& action) {
  loop.measure([&] {
    action();
    QCoreApplication::sendPostedEvents();
  });
}

// Runs the loop and Qt until `done`, a slice of `patience` at a time; a
// non-zero `step` moves virtual time on between slices, for timers.
inline void pageUntil(TimedLoop& loop, const std::function<bool()>& done,
                      std::chrono::milliseconds patience = std::chrono::milliseconds(50),
                      std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
  while (!done()) {
    loop.runUntil([&] { return done(); }, patience);
    if (step.count() > 0) loop.advance(step);
    loop.measure([] { QCoreApplication::processEvents(); });
  }
}

}  // namespace tamberlo::bench
