#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/insertion_ordered_map.hpp"
#include "services/catalog/images/cloud_product_image.hpp"

namespace tamberlo {

// The photos this run has uploaded or restored, by shop and id, so that the
// same photo is neither sent nor read twice. Bounded: the photo remembered
// longest ago goes first. Lives for the run and is never saved.
class ProductImageMemory {
 public:
  static constexpr size_t kCapacity = 64;

  explicit ProductImageMemory(AccountDeletionLocalFence& fence) : fence_(fence) {}

  std::optional<CloudProductImage> find(std::string_view storeId, std::string_view id) const;
  // Stores the photo under its own id as the newest entry; StateError
  // "store_deleted" for a shop fenced for account deletion.
  CloudProductImage remember(std::string_view storeId, const CloudProductImage& image);
  // Also under another id: the data URL as the patch held it before its
  // normal form.
  void rememberAs(std::string_view storeId, std::string_view id, const CloudProductImage& image);

  size_t size() const { return entries_.size(); }

 private:
  static std::string keyOf(std::string_view storeId, std::string_view id);
  void put(std::string key, const CloudProductImage& image);

  AccountDeletionLocalFence& fence_;
  InsertionOrderedMap<CloudProductImage> entries_;
};

}  // namespace tamberlo
