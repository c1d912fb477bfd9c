/*
 * Supplies page wrappers that return the child pointer they receive; the demo one drops its reset
 * callback uncalled.
 */
#include "app/app_runtimes.hpp"

namespace tamberlo {

AppRuntimes AppRuntimes::passThrough() {
  return {
      .demoDaily = [](QWidget* child, std::function<void()>) { return child; },
      .system = [](QWidget* child) { return child; },
  };
}

}  // namespace tamberlo
