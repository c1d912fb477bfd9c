#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "services/reports/report_period.hpp"

namespace tamberlo {

// By createdAt (none counts as the epoch), then by id as text.
int comparePurchaseTaxEntryOrder(const PurchaseTaxEntry& a, const PurchaseTaxEntry& b);

// The places in `entries` of those in the period that match the search,
// older first by the sort; nothing is copied, so a keystroke over 10,000
// documents stays well within a frame.
std::vector<size_t> filterPurchaseTaxIndices(const std::vector<PurchaseTaxEntry>& entries, const ReportPeriod& period,
                                             std::string_view search, PurchaseTaxSort sort);
// The same entries themselves.
std::vector<PurchaseTaxEntry> filterPurchaseTaxEntries(const std::vector<PurchaseTaxEntry>& entries,
                                                       const ReportPeriod& period, std::string_view search,
                                                       PurchaseTaxSort sort);

// At most five earlier entries whose supplier tax id begins with the digits
// typed (three at least), newest entered first, one per tax id and branch,
// leaving out the entry `excludedId`.
std::vector<PurchaseTaxEntry> purchaseTaxSuppliersByTaxId(const std::vector<PurchaseTaxEntry>& entries,
                                                          std::string_view typed, std::string_view excludedId);

}  // namespace tamberlo
