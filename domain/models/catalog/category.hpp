#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/models/common/record_hash.hpp"

namespace tamberlo {

// One shelf category of a shop's catalogue. It lives in memory only.
struct Category {
  std::string id;  // "c_" + 8 characters of a UUID, or a fixed demo id
  std::string storeId;
  std::string name;
  int64_t sortOrder = 0;  // smaller first

  // A new sort order is the only change made to a category.
  struct Patch {
    std::optional<int64_t> sortOrder;
  };
  Category copyWith(const Patch& patch) const;

  bool operator==(const Category&) const = default;
  size_t hash() const { return hashOf(id, storeId, name, sortOrder); }
};

}  // namespace tamberlo
