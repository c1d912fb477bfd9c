#pragma once

#include <QPointer>
#include <map>
#include <memory>

#include "platform/state/subscription.hpp"
#include "ui/navigation/navigator_observer.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

class WindowMetricsSource;

// While the soft keyboard is open, and for 250 ms after it closed, every
// modal route of the navigator refuses a back action and closes the
// keyboard instead. A direct pop by code is not affected.
class PosKeyboardNavigatorObserver : public NavigatorObserver {
 public:
  static constexpr std::chrono::milliseconds kGrace{250};

  PosKeyboardNavigatorObserver(PosNavigator& navigator, Scheduler& scheduler);
  ~PosKeyboardNavigatorObserver() override;

  // Detaches every route and stops watching the window.
  void dispose();

  // For pages with their own back handling: closes the keyboard and answers
  // true when the route holding `context` may not pop now.
  static bool dismissIfNeeded(const QWidget* context);

  bool keyboardVisible() const { return keyboardVisible_; }
  bool isObserving() const { return observing_; }

  void didPush(PosRoute* route) override { attach(route); }
  void didPop(PosRoute* route) override { detach(route); }
  void didRemove(PosRoute* route) override { detach(route); }
  void didReplace(PosRoute* newRoute, PosRoute* oldRoute) override {
    detach(oldRoute);
    attach(newRoute);
  }

 private:
  class Entry;

  void attach(PosRoute* route);
  void detach(PosRoute* route);
  void startObserving();
  void onMetrics();
  void updateEntries();
  bool canPop() const { return !keyboardVisible_ && !graceRunning_; }
  void hideKeyboard();
  void releaseLater(PosRoute* route, std::shared_ptr<Entry> entry);

  QPointer<PosNavigator> navigator_;
  Scheduler& scheduler_;
  std::map<PosRoute*, std::shared_ptr<Entry>> entries_;
  WindowMetricsSource* window_ = nullptr;
  Subscription metrics_;
  bool observing_ = false;
  bool keyboardVisible_ = false;
  bool graceRunning_ = false;
  TimerHandle grace_;
  // Entries outlive the observer by a microtask; they check this first.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tamberlo
