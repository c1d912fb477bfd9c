#pragma once

#include "domain/models/sale.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// Settles a sale's quantities of the shop's shared-stock products in the
// cloud before its receipt is uploaded.
// Stand-in until sale returns are built: no product can be shared yet, so
// there is nothing to settle and it completes at once.
Future<void> syncManagedSaleStock(const Sale& sale);

}  // namespace tamberlo
