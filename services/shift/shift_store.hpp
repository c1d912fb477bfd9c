// Least form of the cash-shift store: created and hydrated by the till's holder; to be completed by the store's own work.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The cash shifts of this device.
class ShiftStore {
 public:
  ShiftStore() = default;
  ShiftStore(const ShiftStore&) = delete;
  ShiftStore& operator=(const ShiftStore&) = delete;

  void hydrate() {
    loaded_ = true;
    changes_.update([](uint64_t n) { return n + 1; });
  }
  bool loaded() const { return loaded_; }
  Subscription listen(std::function<void()> listener) {
    return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
  }

 private:
  bool loaded_ = false;
  StateHolder<uint64_t> changes_{0};
};

}  // namespace tamberlo
