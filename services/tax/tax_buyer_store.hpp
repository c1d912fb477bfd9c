// Least form of the tax-invoice buyer book: created and hydrated by the till's holder; to be completed by the store's own work.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The tax-invoice buyers of the device's shops.
class TaxBuyerStore {
 public:
  TaxBuyerStore() = default;
  TaxBuyerStore(const TaxBuyerStore&) = delete;
  TaxBuyerStore& operator=(const TaxBuyerStore&) = delete;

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
