#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/state/state_holder.hpp"
#include "services/stores/entry_store.hpp"

namespace tamberlo {

// One shop's records of one kind on the device and in their cloud document,
// kept in step by the revisioned entry store, and read into their model in
// the order `before` gives (a stable sort of the store's id order).
template <typename Item>
class EntryListStore {
 public:
  using Order = bool (*)(const Item&, const Item&);

  EntryListStore(std::string storeId, const EntryStoreConfig& config, std::shared_ptr<EntryCloud> cloud,
                 EntryStoreServices services, Order before)
      : entries_(EntryStore::create(std::move(storeId), config, std::move(cloud), services)), before_(before) {
    entriesWatch_ = entries_->listen([this] {
      rebuildItems();
      changes_.update([](uint64_t n) { return n + 1; });
    });
  }
  // Disposes the store.
  ~EntryListStore() { entries_->dispose(); }
  EntryListStore(const EntryListStore&) = delete;
  EntryListStore& operator=(const EntryListStore&) = delete;

  const std::string& storeId() const { return entries_->storeId(); }
  Future<void> hydrate() { return entries_->hydrate(); }
  bool loaded() const { return entries_->loaded(); }
  const std::optional<std::string>& error() const { return entries_->error(); }
  const std::vector<Item>& items() const { return items_; }
  size_t pendingCount() const { return entries_->pendingCount(); }

  // InvalidArgumentError with the config's wrong-shop text for a record of
  // another shop; StateError while not ready or when the device refuses the
  // change.
  Future<void> upsert(const Item& item) { return entries_->upsert(item.toJson()); }
  Future<void> remove(std::string id) { return entries_->remove(std::move(id)); }
  Future<void> sync() { return entries_->sync(); }
  // StateError with the error text the pull leaves.
  Future<void> refresh() { return entries_->refresh(); }
  void dispose() { entries_->dispose(); }

  // Called after every change of the records, the pending count, the loaded
  // flag or the error text.
  Subscription listen(std::function<void()> listener) {
    return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
  }

 private:
  void rebuildItems() {
    std::vector<Item> items;
    for (const auto& record : entries_->items()) items.push_back(Item::fromJson(record));
    std::stable_sort(items.begin(), items.end(), before_);
    items_ = std::move(items);
  }

  std::shared_ptr<EntryStore> entries_;
  Order before_;
  std::vector<Item> items_;
  StateHolder<uint64_t> changes_{0};
  Subscription entriesWatch_;
};

}  // namespace tamberlo
