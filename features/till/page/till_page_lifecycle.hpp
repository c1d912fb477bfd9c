#pragma once

#include <string>

#include "features/till/page/till_page_services.hpp"
#include "features/till/page/till_page_state.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

class TillPage;

// The till page's life: the start-up work after its first frame, the shop's
// background preparation, and coming back to the foreground or from sleep.
class TillPageLifecycle {
 public:
  TillPageLifecycle(TillPage& page, TillPageState& state, const TillPageServices& services)
      : page_(page), state_(state), services_(services) {}

  void afterFirstFrame();
  void onApplicationActive();
  Future<void> onTillWake();

 private:
  bool stillFor(const std::string& storeId) const;
  Future<void> prepareShopBackground(std::string storeId);

  TillPage& page_;
  TillPageState& state_;
  const TillPageServices& services_;
};

}  // namespace tamberlo
