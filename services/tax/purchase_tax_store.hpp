#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/purchase_tax_entry.hpp"
#include "platform/state/state_holder.hpp"
#include "services/stores/entry_store.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// One shop's purchase tax book (input VAT invoices and credit notes), on the
// device and in the shop's purchase-tax document, kept in step by the
// revisioned entry store. The demo shop keeps its book on the device only.
class PurchaseTaxStore {
 public:
  PurchaseTaxStore(std::string storeId, StoreCloud cloud, EntryStoreServices services);
  // Disposes the store.
  ~PurchaseTaxStore();
  PurchaseTaxStore(const PurchaseTaxStore&) = delete;
  PurchaseTaxStore& operator=(const PurchaseTaxStore&) = delete;

  static const EntryStoreConfig& config();

  const std::string& storeId() const { return entries_->storeId(); }
  Future<void> hydrate() { return entries_->hydrate(); }
  bool loaded() const { return entries_->loaded(); }
  const std::optional<std::string>& error() const { return entries_->error(); }
  // The live entries, newest invoice date first.
  const std::vector<PurchaseTaxEntry>& items() const { return items_; }
  size_t pendingCount() const { return entries_->pendingCount(); }

  // InvalidArgumentError "ภาษีซื้อไม่ใช่ร้านนี้" for an entry of another
  // shop or without one; StateError while not ready or when the device
  // refuses the change.
  Future<void> upsert(const PurchaseTaxEntry& entry) { return entries_->upsert(entry.toJson()); }
  Future<void> remove(std::string id) { return entries_->remove(std::move(id)); }
  // Never fails.
  Future<void> sync() { return entries_->sync(); }
  // StateError with the error text the pull leaves.
  Future<void> refresh() { return entries_->refresh(); }
  void dispose() { entries_->dispose(); }

  // Called after every change of the entries, the pending count, the loaded
  // flag or the error text.
  Subscription listen(std::function<void()> listener);

 private:
  void rebuildItems();

  std::shared_ptr<EntryStore> entries_;
  std::vector<PurchaseTaxEntry> items_;
  StateHolder<uint64_t> changes_{0};
  Subscription entriesWatch_;
};

}  // namespace tamberlo
