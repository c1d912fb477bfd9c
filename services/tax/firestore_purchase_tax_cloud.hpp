#pragma once

#include "services/stores/cloud_entry_document.hpp"

namespace tamberlo {

// The purchase-tax cloud document "shopPurchaseTaxs/{storeId}", schema
// "purchaseTaxes_v1".
class FirestorePurchaseTaxCloud : public CloudEntryDocument {
 public:
  explicit FirestorePurchaseTaxCloud(StoreCloud cloud);
};

}  // namespace tamberlo
