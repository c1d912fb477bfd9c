#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/time/clock.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/support/fence_world.hpp"

namespace tamberlo::testing {

// The write fence a sale queue writes through, with its markers under one
// folder, and a history lock of its own so that worlds do not share the
// process-wide state.
struct SaleQueueWorld : FenceWorld {
  explicit SaleQueueWorld(const std::filesystem::path& folder) : FenceWorld(folder) {}

  std::unique_ptr<MemorySaleQueue> queue(Preferences& preferences, Scheduler& scheduler, Logger& logger) {
    return std::make_unique<MemorySaleQueue>(preferences, fence, scheduler, clock, logger, history);
  }

  SaleHistoryLock history;
  FixedClock clock{DateTime::local(2026, 3, 1, 12, 0, 0)};
};

// A small completed sale of one line.
inline Sale sampleSale(const std::string& id, const std::string& storeId = "0812223333",
                       const std::string& soldBy = "สมชาย") {
  Sale sale;
  sale.id = id;
  sale.receiptNo = id;
  sale.storeId = storeId;
  sale.soldBy = soldBy;
  sale.createdAt = DateTime::utc(2026, 3, 1, 4, 30, 0);
  CartLine line;
  line.productId = "p_water";
  line.name = "น้ำดื่ม";
  line.qty = 2;
  line.unitPrice = 10;
  sale.lines = {line};
  sale.subtotal = 20;
  sale.total = 20;
  return sale;
}

}  // namespace tamberlo::testing
