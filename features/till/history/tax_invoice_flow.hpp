#pragma once

#include <string>

#include "features/till/history/sale_detail_host.hpp"
#include "features/till/history/sales_history_services.hpp"

namespace tamberlo {

// A full tax invoice for a past sale: the buyer form pre-filled from the
// sale, its member and the shop's book; the buyer written onto the sale and
// into the book; then the original and copy as slips, an A4 print or a PDF
// file. Voided sales get none.
Future<void> issueTaxInvoice(const SalesHistoryServices& services, const SaleDetailHost& host,
                             const std::string& saleId, const std::string& storeId);

}  // namespace tamberlo
