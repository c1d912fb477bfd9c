#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/sale.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/future.hpp"
#include "services/sync/keyed_rows.hpp"

namespace tamberlo {

using SaleRow = std::shared_ptr<const Sale>;

// What every sale queue of the process shares: one lock that serialises each
// commit and each history write, and the stored history text last read or
// written with its decodable rows, so that a commit need not parse it again.
class SaleHistoryLock {
 public:
  // The one instance of the process.
  static SaleHistoryLock& process();

  // Starts the action at once when idle, else after the previous one; answers
  // the action's own result. Not re-entrant.
  Future<void> run(std::function<Future<void>()> action) { return chain_.run<void>(std::move(action)); }

  std::optional<std::string> knownText;
  KeyedRows<SaleRow> knownRows;

 private:
  SerialChain chain_;
};

}  // namespace tamberlo
