#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include "services/catalog/central/central_barcode_map.hpp"

namespace tamberlo {

// Central products by id in insertion order, built once (a seed load on a
// worker) and never changed after: the store shares it with the workers that
// build its barcode map. `byId` looks into the products' own ids, so the
// list is reserved whole before the first row goes in.
struct CentralRows {
  CentralRows() = default;
  // The keys look into the products: a copy would look into the original.
  CentralRows(const CentralRows&) = delete;
  CentralRows& operator=(const CentralRows&) = delete;
  CentralRows(CentralRows&&) noexcept = default;
  CentralRows& operator=(CentralRows&&) noexcept = default;

  CentralProductList products;
  std::unordered_map<std::string_view, uint32_t> byId;
  size_t images = 0;

  // A later row of the same id replaces the earlier in its place.
  void put(CentralProduct product);
  const CentralProduct* find(std::string_view id) const;
};

// A present photo: not none and not blank after trimming.
bool centralHasImage(const std::optional<std::string>& imageUrl);

}  // namespace tamberlo
