#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

// Stock levels by product id, taken when the inputs were gathered.
using ReportStockLevels = std::unordered_map<std::string, double>;

// The ledger's levels of the products given, copied a slice per loop turn
// so a catalogue of any size keeps the loop answering. The builds read this
// copy on a worker, never the ledger the loop moves with every sale. The
// ledger outlives the copying; the copy is freed off the loop.
Future<std::shared_ptr<const ReportStockLevels>> reportStockLevelsInSlices(
    Scheduler& scheduler, const StockLedger& ledger, std::shared_ptr<const std::vector<Product>> products);

}  // namespace tamberlo
