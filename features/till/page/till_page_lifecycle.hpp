#pragma once

#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

class TillPage;

// The till page's life: the start-up work after its first frame, the shop's
// background preparation, and coming back to the foreground or from sleep.
class TillPageLifecycle {
 public:
  explicit TillPageLifecycle(TillPage& page) : page_(page) {}

  void afterFirstFrame();
  void onApplicationActive();
  Future<void> onTillWake();

 private:
  bool stillFor(const std::string& storeId) const;
  Future<void> prepareShopBackground(std::string storeId);

  TillPage& page_;
};

}  // namespace tamberlo
