#pragma once

#include <functional>
#include <memory>

#include "core/storage/serial_chain.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

using SaleRow = std::shared_ptr<const Sale>;

// What the sale queues over one history share: one lock that serialises
// each commit and each history write. Its owner gives it to each queue.
class SaleHistoryLock {
 public:
  // Starts the action at once when idle, else after the previous one; answers
  // the action's own result. Not re-entrant.
  Future<void> run(std::function<Future<void>()> action) { return chain_.run<void>(std::move(action)); }

 private:
  SerialChain chain_;
};

}  // namespace tamberlo
