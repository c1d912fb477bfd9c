#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/promotion.hpp"
#include "platform/state/state_holder.hpp"
#include "services/stores/entry_store.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// One shop's promotion rules, on the device and in the shop's promotions
// document, kept in step by the revisioned entry store. The demo shop keeps
// its rules on the device only.
class PromotionStore {
 public:
  PromotionStore(std::string storeId, StoreCloud cloud, EntryStoreServices services);
  // Disposes the store.
  ~PromotionStore();
  PromotionStore(const PromotionStore&) = delete;
  PromotionStore& operator=(const PromotionStore&) = delete;

  static const EntryStoreConfig& config();

  const std::string& storeId() const { return entries_->storeId(); }
  Future<void> hydrate() { return entries_->hydrate(); }
  bool loaded() const { return entries_->loaded(); }
  const std::optional<std::string>& error() const { return entries_->error(); }
  // The live rules by name, in plain byte order of the names.
  const std::vector<Promotion>& items() const { return items_; }
  size_t pendingCount() const { return entries_->pendingCount(); }

  // InvalidArgumentError "โปรโมชั่นไม่ใช่ร้านนี้" for a rule of another
  // shop; StateError with the store's text while not ready or when the
  // device refuses the change.
  Future<void> upsert(const Promotion& rule) { return entries_->upsert(rule.toJson()); }
  Future<void> remove(std::string id) { return entries_->remove(std::move(id)); }
  Future<void> sync() { return entries_->sync(); }
  // StateError with the error text the pull leaves.
  Future<void> refresh() { return entries_->refresh(); }
  void dispose() { entries_->dispose(); }

  // Called after every change of the rules, the pending count, the loaded
  // flag or the error text.
  Subscription listen(std::function<void()> listener);

 private:
  void rebuildItems();

  std::shared_ptr<EntryStore> entries_;
  std::vector<Promotion> items_;
  StateHolder<uint64_t> changes_{0};
  Subscription entriesWatch_;
};

}  // namespace tamberlo
