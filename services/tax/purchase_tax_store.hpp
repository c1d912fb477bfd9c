#pragma once

#include <string>

#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "services/stores/entry_list_store.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// One shop's purchase tax book (input VAT invoices and credit notes), on the
// device and in the shop's purchase-tax document. The demo shop keeps its
// book on the device only. The live entries are newest invoice date first.
class PurchaseTaxStore : public EntryListStore<PurchaseTaxEntry> {
 public:
  PurchaseTaxStore(std::string storeId, StoreCloud cloud, EntryStoreServices services);

  static const EntryStoreConfig& config();
};

}  // namespace tamberlo
