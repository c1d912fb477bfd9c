#pragma once

#include <string>

#include "domain/models/promotions/promotion.hpp"
#include "services/stores/entry_list_store.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// One shop's promotion rules, on the device and in the shop's promotions
// document. The demo shop keeps its rules on the device only. The live rules
// are in plain byte order of their names.
class PromotionStore : public EntryListStore<Promotion> {
 public:
  PromotionStore(std::string storeId, StoreCloud cloud, EntryStoreServices services);

  static const EntryStoreConfig& config();
};

}  // namespace tamberlo
