#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "services/stores/entry_merge.hpp"

namespace tamberlo {

// Purchase-tax entries carry the entry's JSON under "purchaseTax"; a live
// entry's record must read as a PurchaseTaxEntry.
const EntryKind& purchaseTaxEntryKind();

// The Thai reason of a failed purchase-tax sync or refresh.
std::string purchaseTaxSyncError(std::exception_ptr error);

}  // namespace tamberlo
