#pragma once

#include <functional>
#include <memory>

#include "core/storage/serial_chain.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

using SaleRow = std::shared_ptr<const Sale>;

// What every sale queue of the process shares: one lock that serialises each
// commit and each history write.
class SaleHistoryLock {
 public:
  // The one instance of the process.
  static SaleHistoryLock& process();

  // Starts the action at once when idle, else after the previous one; answers
  // the action's own result. Not re-entrant.
  Future<void> run(std::function<Future<void>()> action) { return chain_.run<void>(std::move(action)); }

 private:
  SerialChain chain_;
};

}  // namespace tamberlo
