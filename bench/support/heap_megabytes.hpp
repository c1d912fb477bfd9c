#pragma once
// What the allocator has handed out and not had back: jemalloc's count,
// brought up to date by advancing its epoch (glibc's mallinfo sees none of it).
#include <jemalloc/jemalloc.h>

#include <cstddef>
#include <cstdint>

namespace tamberlo::bench {

inline double heapMegabytes() {
  uint64_t epoch = 1;
  size_t size = sizeof(epoch);
  mallctl("epoch", &epoch, &size, &epoch, size);
  size_t allocated = 0;
  size = sizeof(allocated);
  mallctl("stats.allocated", &allocated, &size, nullptr, 0);
  return static_cast<double>(allocated) / 1e6;
}

}  // namespace tamberlo::bench
