/*
 * Keeps one sale history lock per process, built on first use.
 */
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

SaleHistoryLock& SaleHistoryLock::process() {
  static SaleHistoryLock lock;
  return lock;
}

}  // namespace tamberlo
