#pragma once

#include <cstdint>

namespace tamberlo {

// What one embedded client asked of the store, so that tests can assert "one
// read, not two". A get or a transaction's read is one read, a query one per
// document answered (at least one); a write is one document written by a
// commit that succeeded. Cache answers and watches count nothing.
struct EmbeddedUsage {
  int64_t reads = 0;
  int64_t writes = 0;
};

}  // namespace tamberlo
