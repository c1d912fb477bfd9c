#pragma once

namespace tamberlo {

class PosRoute;

// Hears of every change to a navigator's stack, after it happened.
class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(PosRoute* route) { (void)route; }
  virtual void didPop(PosRoute* route) { (void)route; }
  virtual void didRemove(PosRoute* route) { (void)route; }
  virtual void didReplace(PosRoute* newRoute, PosRoute* oldRoute) {
    (void)newRoute;
    (void)oldRoute;
  }
};

}  // namespace tamberlo
