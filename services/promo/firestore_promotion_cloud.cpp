/*
 * Binds the generic cloud entry document to the promotions' collection, schema and push label, and
 * to the entry kind that reads each live rule.
 */
#include "services/promo/firestore_promotion_cloud.hpp"

#include "services/promo/promotion_entries.hpp"

namespace tamberlo {

FirestorePromotionCloud::FirestorePromotionCloud(StoreCloud cloud)
    : CloudEntryDocument(std::move(cloud),
                         {.collection = "shopPromotions",
                          .schema = "promotions_v1",
                          .pushLabel = "promotions.push",
                          .joinsRunningPull = true},
                         promotionEntryKind()) {}

}  // namespace tamberlo
