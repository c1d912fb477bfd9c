#pragma once

#include "services/stores/cloud_entry_document.hpp"

namespace tamberlo {

// The promotions' cloud document "shopPromotions/{storeId}", schema
// "promotions_v1".
class FirestorePromotionCloud : public CloudEntryDocument {
 public:
  explicit FirestorePromotionCloud(StoreCloud cloud);
};

}  // namespace tamberlo
