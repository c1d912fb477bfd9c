#pragma once

#include <functional>
#include <string>

#include "features/till/history/sale_detail_host.hpp"
#include "features/till/history/sales_history_services.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// Voids a whole stored bill after asking the reason: the voided row is
// stored with the levels of the goods it puts back (when the bill's stock
// was taken off) in one commit; then, only when this call voided it, the
// catalogue shows the levels, the void sound plays, the shop is notified
// and the bill is uploaded without waiting. Bills with returns, credit
// notes and card-terminal bills are refused before the dialog; a failure
// of the sale queue is passed on.
Future<void> cancelBill(const SalesHistoryServices& services, const SaleDetailHost& host, const std::string& saleId,
                        const std::string& storeId);

}  // namespace tamberlo
