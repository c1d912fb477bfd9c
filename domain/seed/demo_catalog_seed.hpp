#pragma once

#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/catalog/product.hpp"
#include "platform/time/clock.hpp"

// The demo shop's built-in catalogue: a small Thai convenience store.
namespace tamberlo {

// 12 categories, "c_price" first and "c_misc" (sort order 99) last.
std::vector<Category> seedCategories(const std::string& storeId);
// 200 products: 15 fixed ones, then 185 generated across the categories.
// Only the generated products' updatedAt changes between calls.
std::vector<Product> seedProducts(const std::string& storeId, const Clock& clock);

}  // namespace tamberlo
