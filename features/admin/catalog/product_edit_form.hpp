#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/catalog/product.hpp"
#include "platform/time/date_time.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/catalog_record_ids.hpp"
#include "services/catalog/product_save_service.hpp"

namespace tamberlo {

// The product editor's page state without its widgets: what the form holds
// and the rules that turn it into a product record.
struct ProductEditForm {
  std::string name, price, cost, stock = "0", unit = kDefaultUnit, barcode, category, source;
  std::string tierQty, tierPrice, promoPrice;
  std::vector<WholesaleTier> tiers;
  std::optional<std::string> photo;
  std::optional<DateTime> expiresAt;
  bool enableWholesale = false;
  bool enablePromo = false;
  bool earnPoints = true;
  bool trackStock = true;
  bool lowStockAlert = false;
  bool customQty = false;
  bool openPrice = false;
  bool showOnCashier = true;
  bool consignment = false;
  bool vatExempt = false;
  bool vatChosen = false;

  // The form of a new product (none) or of `product`, whose stock is the
  // ledger's `ledgerStock`.
  static ProductEditForm of(const std::optional<Product>& product, double ledgerStock);

  // The tier of the two tier texts replaces any of the same quantity, the
  // list kept by quantity, both texts cleared; false (nothing changed)
  // unless both read above 0.
  bool addTier();
  void removeTier(const WholesaleTier& tier);
};

// 12 → "12", 12.5 → "12.5".
std::string productNumberText(double value);
// The trimmed text as a decimal number; 0 for anything else.
double readProductNumber(std::string_view text);
// A price or cost as the record keeps it: readProductNumber to whole satang.
double readProductAmount(std::string_view text);

// The message of the first of price, cost and stock whose text reads beyond
// what the records take; none when all three are within their bounds.
std::optional<std::string> productFormBoundProblem(const ProductEditForm& form);
// The message of the first of name, barcode, unit, category and source that
// is longer than the records take; none when all are within their bounds.
std::optional<std::string> productFormTextProblem(const ProductEditForm& form);
// What the typed entries lack before a save, in the order they are checked:
// a name, a price above 0 once kept to satang, numbers and texts within
// their bounds.
std::optional<std::string> productFormEntryProblem(const ProductEditForm& form);

// The product's category from the typed text: "c_misc"/"ทั่วไป" for a blank
// one, a till category of the same name (case and blanks aside), else a new
// category to add to the shop's list.
struct ResolvedCategory {
  std::string id;
  std::string name;
  std::optional<Category> made;
};
ResolvedCategory resolveProductCategory(std::string_view text, const std::vector<Category>& systemCategories,
                                        const std::string& storeId);

// "p_" / "c_" and the first 8 characters of a new UUID.

// The record a save stores: a new one for no `original`, else a copy of it.
Product buildEditedProduct(const ProductEditForm& form, const std::optional<Product>& original,
                           const std::string& storeId, const std::string& newId, const ResolvedCategory& category,
                           const DateTime& now);
// The save of the form for the shop: the record with its category resolved
// against the till's list, the pending tier taken into it.
ProductSaveRequest productSaveRequest(ProductEditForm form, const std::optional<Product>& original,
                                      const std::string& storeId, const std::vector<Category>& systemCategories,
                                      const DateTime& now);

// The profit hint under cost and price; none when neither is above 0.
struct ProfitHint {
  enum class Kind { loss, breakEven, profit };
  Kind kind = Kind::profit;
  std::string headline;
  std::string detail;
};
std::optional<ProfitHint> profitHintOf(std::string_view costText, std::string_view priceText);

// The notice after a picked picture: its size, and what compressing saved.
std::string pickedPhotoNotice(size_t bytes, size_t originalBytes);

}  // namespace tamberlo
