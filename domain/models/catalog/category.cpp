/*
 * Derives a changed copy of a category; an empty patch gives an equal copy.
 */
#include "domain/models/catalog/category.hpp"

namespace tamberlo {

Category Category::copyWith(const Patch& patch) const {
  Category next = *this;
  if (patch.sortOrder) next.sortOrder = *patch.sortOrder;
  return next;
}

}  // namespace tamberlo
