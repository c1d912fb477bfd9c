#pragma once

namespace tamberlo {

// Registered on a route, it can refuse a pop that the route may decline (a
// back action, a back button's maybe-pop); a direct pop by code ignores it.
class PopGuard {
 public:
  virtual ~PopGuard() = default;
  virtual bool canPop() const = 0;
  // Told after it refused a pop.
  virtual void onPopRefused() = 0;
};

}  // namespace tamberlo
