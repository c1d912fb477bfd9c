/*
 * Counts the CPUs open to the calling thread on Linux, or the hardware's threads elsewhere and
 * when that query fails.
 */
#include "platform/async/usable_cores.hpp"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tamberlo {

size_t usableCores() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    return std::max<size_t>(1, static_cast<size_t>(CPU_COUNT(&allowed)));
  }
#endif
  // hardware_concurrency() may return 0 when the count is unknown.
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace tamberlo
