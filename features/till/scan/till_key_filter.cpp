/*
 * Passes the application's key events to registered takers, newest first, until one consumes the
 * key. The stamps set by markScan() and markWedge() feed recentlyScanned(), which
 * shouldOpenPayOnEnter() asks before it lets Enter open the pay page.
 */
#include "features/till/scan/till_key_filter.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

namespace tamberlo {

TillKeyFilter::TillKeyFilter(QObject* parent) : QObject(parent) {
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TillKeyFilter::~TillKeyFilter() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TillKeyFilter::take(QObject* owner, Taker taker) {
  // One entry per owner: taking again replaces the old taker and moves the owner to the front.
  release(owner);
  takers_.push_back({owner, std::move(taker)});
}

void TillKeyFilter::release(QObject* owner) {
  // Entries whose owner was destroyed go as well.
  std::erase_if(takers_, [owner](const Holder& holder) { return !holder.owner || holder.owner == owner; });
}

bool TillKeyFilter::recentlyScanned(Time now) const {
  auto recent = [now](const std::optional<Time>& at) { return at && now - *at < kWindow; };
  return recent(lastScan_) || recent(lastWedge_);
}

bool TillKeyFilter::shouldOpenPayOnEnter(bool cartHasLines, bool queryEmpty, Time now) const {
  return cartHasLines && queryEmpty && !recentlyScanned(now);
}

void TillKeyFilter::forgetScans() {
  lastScan_.reset();
  lastWedge_.reset();
}

bool TillKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // A taker may take or release the keys while it handles one: this key
  // goes to the takers there were when it came.
  const std::vector<Holder> takers = takers_;
  for (auto it = takers.rbegin(); it != takers.rend(); ++it) {
    // The owner is tested here because a taker called earlier in this loop may have destroyed it.
    if (it->owner && it->taker(watched, static_cast<QKeyEvent*>(event))) return true;
  }
  return false;
}

}  // namespace tamberlo
