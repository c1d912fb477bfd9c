/*
 * Guards modal routes as they enter the navigator's stack, so that a maybePop is refused while the
 * soft keyboard is open or has just closed. Window metrics and a grace timer drive that state,
 * which is copied into the entries. The observer's map owns the entries, and a static map of weak
 * pointers lets a page find its own from a widget alone. When a route leaves, its entry drops out
 * of both maps at once but stays alive until a microtask has unregistered it.
 */
#include "ui/navigation/pos_keyboard_navigator_observer.hpp"

#include <QGuiApplication>
#include <QInputMethod>

#include "ui/layout/window_metrics_source.hpp"

namespace tamberlo {

// The pop guard one observer puts on one route.
class PosKeyboardNavigatorObserver::Entry : public PopGuard {
 public:
  Entry(bool canPop, std::function<void()> hideKeyboard) : canPop_(canPop), hideKeyboard_(std::move(hideKeyboard)) {}

  bool canPop() const override { return canPop_; }
  void onPopRefused() override {
    if (!canPop_) dismissKeyboard();
  }
  void setCanPop(bool value) { canPop_ = value; }
  void dismissKeyboard() { hideKeyboard_(); }

 private:
  bool canPop_;
  std::function<void()> hideKeyboard_;
};

namespace {

// Every observer's entries by route, so a page can ask without knowing its
// observer.
std::map<const PosRoute*, std::weak_ptr<void>>& routeEntries() {
  static std::map<const PosRoute*, std::weak_ptr<void>> entries;
  return entries;
}

}  // namespace

PosKeyboardNavigatorObserver::PosKeyboardNavigatorObserver(PosNavigator& navigator, Scheduler& scheduler)
    : navigator_(&navigator), scheduler_(scheduler) {
  navigator.addObserver(this);
}

PosKeyboardNavigatorObserver::~PosKeyboardNavigatorObserver() {
  dispose();
  // The pointer is null if the navigator was destroyed first, and then there is no list to leave.
  if (navigator_) navigator_->removeObserver(this);
}

void PosKeyboardNavigatorObserver::attach(PosRoute* route) {
  if (!route->isModal() || entries_.count(route)) return;
  if (!observing_) startObserving();
  auto entry = std::make_shared<Entry>(canPop(), [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.lock()) hideKeyboard();
  });
  entries_[route] = entry;
  routeEntries()[route] = entry;
  route->addPopGuard(entry.get());
}

void PosKeyboardNavigatorObserver::detach(PosRoute* route) {
  if (!route->isModal()) return;
  auto it = entries_.find(route);
  if (it == entries_.end()) return;
  // The route holds the guard as a raw pointer, so this copy must be taken before the erase drops
  // the map's reference.
  std::shared_ptr<Entry> entry = it->second;
  entries_.erase(it);
  routeEntries().erase(route);
  releaseLater(route, std::move(entry));
}

// Unregistering waits for a microtask so a route's guards do not change while
// the navigator is still reporting the event.
void PosKeyboardNavigatorObserver::releaseLater(PosRoute* route, std::shared_ptr<Entry> entry) {
  QPointer<PosRoute> alive(route);
  scheduler_.microtask([alive, entry] {
    if (alive) alive->removePopGuard(entry.get());
  });
}

void PosKeyboardNavigatorObserver::startObserving() {
  observing_ = true;
  window_ = navigator_ ? WindowMetricsSource::of(navigator_) : nullptr;
  if (window_) metrics_ = window_->listen([this](const WindowMetrics&) { onMetrics(); });
  // A keyboard already open when watching starts brings no change to react to, so the state is
  // read once here.
  keyboardVisible_ = window_ && window_->current().keyboardInset > 0;
}

// Acts only when the keyboard opens or closes: an inset going from 300 to 250 changes nothing.
// From 300 to 0 starts the grace time, in which canPop stays false until the timer updates the
// entries again. Reopening within that time cancels the timer, so it cannot end a later grace
// early.
void PosKeyboardNavigatorObserver::onMetrics() {
  const bool visible = window_ && window_->current().keyboardInset > 0;
  if (visible == keyboardVisible_) return;
  grace_.cancel();
  graceRunning_ = false;
  if (keyboardVisible_ && !visible) {
    graceRunning_ = true;
    grace_ = scheduler_.after(kGrace, [this] {
      graceRunning_ = false;
      updateEntries();
    });
  }
  keyboardVisible_ = visible;
  updateEntries();
}

void PosKeyboardNavigatorObserver::updateEntries() {
  for (auto& [route, entry] : entries_) entry->setCanPop(canPop());
}

void PosKeyboardNavigatorObserver::hideKeyboard() {
  if (window_) {
    window_->hideSoftKeyboard();
  } else if (auto* input = QGuiApplication::inputMethod()) {
    input->hide();
  }
}

void PosKeyboardNavigatorObserver::dispose() {
  metrics_.cancel();
  // Cleared so that the next attach starts watching afresh.
  observing_ = false;
  grace_.cancel();
  graceRunning_ = false;
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& [route, entry] : entries) {
    routeEntries().erase(route);
    releaseLater(route, entry);
  }
}

// Answers from the entry's stored state without asking the route's other guards. A route with no
// entry, such as a popup, gives false, and the page goes on with its own back handling.
bool PosKeyboardNavigatorObserver::dismissIfNeeded(const QWidget* context) {
  PosRoute* route = PosNavigator::routeOf(context);
  if (!route) return false;
  auto it = routeEntries().find(route);
  if (it == routeEntries().end()) return false;
  auto entry = std::static_pointer_cast<Entry>(it->second.lock());
  if (!entry || entry->canPop()) return false;
  entry->dismissKeyboard();
  return true;
}

}  // namespace tamberlo
