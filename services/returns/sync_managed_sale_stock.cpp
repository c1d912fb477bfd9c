#include "services/returns/sync_managed_sale_stock.hpp"

namespace tamberlo {

Future<void> syncManagedSaleStock(const Sale&) { return Future<void>::done(); }

}  // namespace tamberlo
