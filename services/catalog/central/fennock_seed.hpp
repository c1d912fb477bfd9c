#pragma once

#include <exception>
#include <memory>

#include "platform/codec/bytes.hpp"
#include "platform/time/date_time.hpp"
#include "services/catalog/central/central_rows.hpp"

namespace tamberlo {

// What reading the central-catalogue seed asset gave. The seed is a gzip
// stream of one JSON array of objects with short keys ("i" code, "n" name,
// "u" unit, "g" photo, "c" category) and long fallbacks ("id", "name",
// "unit", "imageUrl", "category").
struct FennockSeedDecode {
  // The rows replace the central products: the array was read. A failure
  // before that (no asset, bad gzip or JSON) leaves the catalogue alone.
  bool replaces = false;
  CentralRows rows;
  int stored = 0;  // rows stored, a replaced one counted again
  // The first failure; the rows stored before it stay.
  std::exception_ptr failure;
};

// Slow for a large seed: runs on a worker. Every row's updatedAt is `loadedAt`.
FennockSeedDecode decodeFennockSeed(Bytes gzip, const DateTime& loadedAt);

}  // namespace tamberlo
