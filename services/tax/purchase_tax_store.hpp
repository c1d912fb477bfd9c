// Least form of the purchase-tax book: the entries of one shop; to be completed by the store's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/purchase_tax_entry.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The purchase-tax book of one shop.
class PurchaseTaxStore {
 public:
  explicit PurchaseTaxStore(std::string storeId) : storeId_(std::move(storeId)) {}
  PurchaseTaxStore(const PurchaseTaxStore&) = delete;
  PurchaseTaxStore& operator=(const PurchaseTaxStore&) = delete;

  const std::string& storeId() const { return storeId_; }
  void hydrate() {
    loaded_ = true;
    changes_.update([](uint64_t n) { return n + 1; });
  }
  bool loaded() const { return loaded_; }
  // The shop's purchase-tax entries.
  const std::vector<PurchaseTaxEntry>& items() const { return items_; }
  Subscription listen(std::function<void()> listener) {
    return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
  }

 private:
  std::string storeId_;
  bool loaded_ = false;
  std::vector<PurchaseTaxEntry> items_;
  StateHolder<uint64_t> changes_{0};
};

}  // namespace tamberlo
