/*
 * Binds the shared cloud entry document to the purchase-tax collection, schema and push label, and
 * to the entry kind that reads its records.
 */
#include "services/tax/firestore_purchase_tax_cloud.hpp"

#include "services/tax/purchase_tax_entries.hpp"

namespace tamberlo {

FirestorePurchaseTaxCloud::FirestorePurchaseTaxCloud(StoreCloud cloud)
    : CloudEntryDocument(
          std::move(cloud),
          {.collection = "shopPurchaseTaxs", .schema = "purchaseTaxes_v1", .pushLabel = "purchaseTaxes.push"},
          purchaseTaxEntryKind()) {}

}  // namespace tamberlo
