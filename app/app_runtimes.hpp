#pragma once

#include <QWidget>
#include <functional>

namespace tamberlo {

// The watchers that wrap every page of the main window; the sign-in
// subsystem supplies the real ones.
struct AppRuntimes {
  // Shows its child; while the demo shop is signed in it resets the demo
  // day and then calls `onReset`.
  std::function<QWidget*(QWidget* child, std::function<void()> onReset)> demoDaily;
  // Shows its child inside the maintenance view.
  std::function<QWidget*(QWidget* child)> system;

  // Until those exist: each shows its child unchanged.
  static AppRuntimes passThrough();
};

}  // namespace tamberlo
