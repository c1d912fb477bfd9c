#pragma once

#include "domain/models/catalog/product.hpp"

namespace tamberlo {

// One product to tag, with its number of copies (clamped to 1–99 when
// printed).
struct PriceTagJob {
  Product product;
  int copies = 1;
};

}  // namespace tamberlo
