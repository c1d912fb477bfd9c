// Least form of the promotion store: the shop's rules as the till reads them; to be completed by the store's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/promotion.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The promotion rules of one shop.
class PromotionStore {
 public:
  explicit PromotionStore(std::string storeId) : storeId_(std::move(storeId)) {}
  PromotionStore(const PromotionStore&) = delete;
  PromotionStore& operator=(const PromotionStore&) = delete;

  const std::string& storeId() const { return storeId_; }
  void hydrate() {
    loaded_ = true;
    changes_.update([](uint64_t n) { return n + 1; });
  }
  bool loaded() const { return loaded_; }
  // Deleted rules left out, sorted.
  const std::vector<Promotion>& items() const { return items_; }
  Subscription listen(std::function<void()> listener) {
    return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
  }

 private:
  std::string storeId_;
  bool loaded_ = false;
  std::vector<Promotion> items_;
  StateHolder<uint64_t> changes_{0};
};

}  // namespace tamberlo
