#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/catalog/product.hpp"

namespace tamberlo {

// Whether a session belongs to the partner shop: its trimmed shop code is
// the partner shop code (a build setting). The shop name plays no part.
bool isKelmoSession(std::optional<std::string> storeId, std::optional<std::string> storeName = std::nullopt);
// "p_kelmo_" + shop code + "_" + hex(nativeHash of "b:" + trimmed barcode,
// or of "n:" + the trimmed name in lower case without a barcode).
std::string stableKelmoProductId(const std::string& barcode, const std::string& name, const std::string& shopCode);
// "c_kelmo_" + shop code + "_" + hex(nativeHash of the trimmed name in lower case).
std::string stableKelmoCategoryId(const std::string& name, const std::string& shopCode);
// Lower-case hexadecimal without leading zeros.
std::string kelmoHex(uint32_t value);

// The partner shop's seed products and categories carry ids hashed from
// their barcode or name, which the web platform hashes differently: both
// spellings map onto the id present here, so orders and patches saved by
// any client apply. For any other shop it maps nothing, and is built
// without looking at the index.
class KelmoLayoutAliases {
 public:
  KelmoLayoutAliases() = default;
  template <class Products>
  KelmoLayoutAliases(const std::vector<Category>& categories, const Products& products, const std::string& shopCode) {
    if (!isKelmoSession(shopCode)) return;
    for (const Product& product : products) addProduct(product, shopCode);
    for (const Category& category : categories) addCategory(category, shopCode);
  }

  // Over the UTF-16 code units of the text, in unsigned 32-bit arithmetic:
  // the ids this system makes (30 bits) and those of the web platform (29).
  static uint32_t nativeHash(std::string_view text);
  static uint32_t webHash(std::string_view text);

  std::string productId(const std::string& id) const;
  std::string categoryId(const std::string& id) const;
  std::string canonicalCategoryId(const std::string& id) const;
  std::string canonicalProductId(const std::string& id) const;
  // Each id translated, the first of each result kept.
  std::vector<std::string> categoryOrder(const std::vector<std::string>& ids) const;
  // The order stored under a canonical id wins over those under its aliases.
  std::map<std::string, std::vector<std::string>> shelfOrders(
      const std::map<std::string, std::vector<std::string>>& orders) const;
  bool empty() const { return products_.byAlias.empty() && categories_.byAlias.empty(); }

 private:
  struct Aliases {
    std::unordered_map<std::string, std::string> byAlias;
    std::unordered_map<std::string, std::string> canonical;
    std::unordered_set<std::string> ambiguous;
    void add(const std::string& alias, const std::string& id);
  };
  void addProduct(const Product& product, const std::string& shopCode);
  void addCategory(const Category& category, const std::string& shopCode);
  static void addForms(Aliases& aliases, const std::string& presentId, const std::string& prefix,
                       const std::string& key);

  Aliases products_;
  Aliases categories_;
};

}  // namespace tamberlo
