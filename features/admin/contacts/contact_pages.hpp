#pragma once

#include <functional>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/tax/service_contact_store.hpp"
#include "services/tax/tax_buyer_store.hpp"

namespace tamberlo {

// The books the contact pages edit, reached when a page opens.
struct ContactPageStores {
  std::function<ServiceContactStore&()> contacts;
  std::function<TaxBuyerStore&()> taxBuyers;
};

// Registers the books of service contacts and tax buyers.
void registerContactPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, ContactPageStores stores);

}  // namespace tamberlo
