/*
 * Turns a product into editable text and the text back into a record to save. ProductEditForm::of
 * fills the fields, productFormEntryProblem names the first thing wrong with them, and
 * productSaveRequest settles the category and has buildEditedProduct make the record. The number
 * readers answer 0 for text they cannot read and building a record reports no problem, so the
 * checks belong before the save request. The profit hint and the photo notice stand apart and
 * depend on their arguments alone.
 */
#include "features/admin/catalog/product_edit_form.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/format/display_money.hpp"
#include "domain/models/common/entered_amount.hpp"
#include "domain/models/common/number_bounds.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/common/text_bounds.hpp"
#include "features/admin/stock/stock_count_sheet.hpp"
#include "services/catalog/csv/csv_cells.hpp"

namespace tamberlo {

namespace {

constexpr double kProductEditTolerance = 0.0001;
constexpr const char* kMiscCategoryId = "c_misc";
constexpr const char* kMiscCategoryName = "ทั่วไป";

std::string optionalText(const std::optional<std::string>& text) { return text.value_or(""); }

std::optional<std::string> noneWhenEmpty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string lowerTrimmed(std::string_view text) { return asciiLowerCase(trimWhitespace(text)); }

}  // namespace

std::string productNumberText(double value) { return csvNumberText(value); }

// Gives 0 for anything it cannot read in full, so 0 may mean blank, zero or unreadable. ".5" gives
// 0.5, while "-5" and "1,200" give 0 because of the sign and the comma. The result is never
// negative.
double readProductNumber(std::string_view text) {
  const std::string trimmed = trimWhitespace(text);
  if (trimmed.empty()) return 0;
  // Digits with at most one point: the fields let nothing else in.
  if (std::count(trimmed.begin(), trimmed.end(), '.') > 1) return 0;
  if (!std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
    return 0;
  }
  if (trimmed == ".") return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // The whole text has to be consumed; a number too large for a double also ends as 0.
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value)) return 0;
  return value;
}

double readProductAmount(std::string_view text) { return roundEnteredBaht(readProductNumber(text)); }

ProductEditForm ProductEditForm::of(const std::optional<Product>& product, double ledgerStock) {
  ProductEditForm form;
  // A new product starts from the form's own defaults, and `ledgerStock` is not used.
  if (!product) return form;
  const Product& p = *product;
  form.name = p.name;
  form.price = productNumberText(p.price);
  // A cost of 0 is shown as a blank field, which readProductNumber turns back into 0. The promo
  // price is treated alike; the selling price is shown even when 0.
  form.cost = p.cost == 0 ? "" : productNumberText(p.cost);
  // Stock comes from the ledger's figure passed in, not from the product's own stock field.
  form.stock = productNumberText(ledgerStock);
  form.unit = trimWhitespace(p.unit).empty() ? kDefaultUnit : p.unit;
  form.barcode = p.barcodes.empty() ? "" : p.barcodes.front();
  form.category = optionalText(p.categoryName);
  form.source = optionalText(p.source);
  form.promoPrice = p.promoPrice == 0 ? "" : productNumberText(p.promoPrice);
  form.tiers = p.wholesaleTiers;
  form.photo = p.imageUrl;
  form.expiresAt = p.expiresAt;
  form.enableWholesale = p.enableWholesale;
  form.enablePromo = p.enablePromo;
  form.earnPoints = p.earnPoints;
  form.trackStock = p.trackStock;
  form.lowStockAlert = p.lowStockAlert;
  form.customQty = p.customQty;
  form.openPrice = p.openPrice;
  form.showOnCashier = p.showOnCashier;
  form.consignment = p.consignment;
  form.vatExempt = p.vatExempt;
  return form;
}

// Returns the first problem in a fixed order: name, price, number limits, text lengths. No value
// means the form may be saved.
std::optional<std::string> productFormEntryProblem(const ProductEditForm& form) {
  if (trimWhitespace(form.name).empty()) return "ใส่ชื่อสินค้า";
  if (!(readProductAmount(form.price) > 0)) return "ใส่ราคาขายให้มากกว่า 0";
  if (auto problem = productFormBoundProblem(form)) return problem;
  return productFormTextProblem(form);
}

// Returns false and leaves the typed texts in place unless both numbers are above zero. On success
// the two fields are emptied.
bool ProductEditForm::addTier() {
  const double qty = readProductNumber(tierQty);
  const double unitPrice = readProductAmount(tierPrice);
  if (!(qty > 0 && unitPrice > 0)) return false;
  // One price per quantity: with tiers 10 at 9 and 20 at 8, adding 10 at 8.5 replaces the first.
  // The sort then keeps the quantities rising.
  std::erase_if(tiers, [qty](const WholesaleTier& tier) { return tier.minQty == qty; });
  tiers.push_back(WholesaleTier{.minQty = qty, .price = unitPrice});
  std::stable_sort(tiers.begin(), tiers.end(),
                   [](const WholesaleTier& a, const WholesaleTier& b) { return a.minQty < b.minQty; });
  tierQty.clear();
  tierPrice.clear();
  return true;
}

void ProductEditForm::removeTier(const WholesaleTier& tier) { std::erase(tiers, tier); }

std::optional<std::string> productFormBoundProblem(const ProductEditForm& form) {
  const std::pair<const std::string*, const NumberBound*> fields[] = {
      {&form.price, &kPriceBound}, {&form.cost, &kCostBound}, {&form.stock, &kStockBound}};
  for (const auto& [text, bound] : fields) {
    const std::string trimmed = trimWhitespace(*text);
    double value = 0;
    const std::errc error = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value).ec;
    // Digits too many for a double read as out of range, not as 0.
    if (error == std::errc::result_out_of_range || (error == std::errc() && !bound->holds(value))) {
      return bound->message();
    }
  }
  return std::nullopt;
}

std::optional<std::string> productFormTextProblem(const ProductEditForm& form) {
  const std::pair<const std::string*, const TextBound*> fields[] = {{&form.name, &kProductNameBound},
                                                                    {&form.barcode, &kBarcodeBound},
                                                                    {&form.unit, &kUnitBound},
                                                                    {&form.category, &kCategoryNameBound},
                                                                    {&form.source, &kProductSourceBound}};
  for (const auto& [text, bound] : fields) {
    if (!bound->holds(trimWhitespace(*text))) return bound->message();
  }
  return std::nullopt;
}

// Gives a category in each case: the fixed general one for blank text, an existing one whose name
// matches apart from case and outer spaces, or a new one. Only the last fills the third member,
// which tells the saver that a category has to be stored too.
ResolvedCategory resolveProductCategory(std::string_view text, const std::vector<Category>& systemCategories,
                                        const std::string& storeId) {
  const std::string typed = trimWhitespace(text);
  if (typed.empty()) return {kMiscCategoryId, kMiscCategoryName, std::nullopt};
  const std::string key = asciiLowerCase(typed);
  for (const Category& category : systemCategories) {
    // Returns the stored name, so typing " drinks " picks up an existing "Drinks" with its
    // spelling.
    if (lowerTrimmed(category.name) == key) return {category.id, category.name, std::nullopt};
  }
  Category made{.id = newCategoryId(), .storeId = storeId, .name = typed, .sortOrder = 500};
  return {made.id, typed, made};
}

Product buildEditedProduct(const ProductEditForm& form, const std::optional<Product>& original,
                           const std::string& storeId, const std::string& newId, const ResolvedCategory& category,
                           const DateTime& now) {
  const std::string unit = trimWhitespace(form.unit).empty() ? kDefaultUnit : trimWhitespace(form.unit);
  const std::string barcode = trimWhitespace(form.barcode);
  const std::string source = trimWhitespace(form.source);
  const double promo = form.enablePromo ? readProductAmount(form.promoPrice) : 0;
  std::vector<WholesaleTier> tiers = form.enableWholesale ? form.tiers : std::vector<WholesaleTier>{};
  // An edit starts from the original, so fields the form does not carry, along with id and store,
  // survive. A new record gets them below.
  Product record = original.value_or(Product{});
  if (!original) {
    record.id = newId;
    record.storeId = storeId;
    record.barcodes = barcode.empty() ? std::vector<std::string>{} : std::vector<std::string>{barcode};
    record.hasVat = !form.vatExempt;
  } else {
    // The form shows just the first barcode. Typing X over A, B, C gives X, B, C; a blank field
    // leaves the stored codes as they were.
    if (!barcode.empty()) {
      std::vector<std::string> codes{barcode};
      if (record.barcodes.size() > 1) codes.insert(codes.end(), record.barcodes.begin() + 1, record.barcodes.end());
      record.barcodes = std::move(codes);
    }
    // On an edit, hasVat changes only if the user made a VAT choice; otherwise the stored value
    // stands, even where it is not the opposite of vatExempt.
    if (form.vatChosen) record.hasVat = !form.vatExempt;
  }
  record.name = trimWhitespace(form.name);
  record.price = readProductAmount(form.price);
  record.cost = readProductAmount(form.cost);
  record.stock = readProductNumber(form.stock);
  record.unit = unit;
  record.categoryId = category.id;
  record.categoryName = category.name;
  record.imageUrl = form.photo;
  record.source = noneWhenEmpty(source);
  record.vatExempt = form.vatExempt;
  record.enableWholesale = form.enableWholesale;
  record.enablePromo = form.enablePromo;
  // Holds 0 when the promotion is off, whatever the field says; tiers are dropped in the same way
  // when wholesale is off.
  record.promoPrice = promo;
  record.earnPoints = form.earnPoints;
  record.trackStock = form.trackStock;
  record.lowStockAlert = form.lowStockAlert;
  record.customQty = form.customQty;
  record.openPrice = form.openPrice;
  record.showOnCashier = form.showOnCashier;
  record.consignment = form.consignment;
  record.wholesaleTiers = std::move(tiers);
  record.expiresAt = form.expiresAt;
  record.updatedAt = now;
  return record;
}

ProductSaveRequest productSaveRequest(ProductEditForm form, const std::optional<Product>& original,
                                      const std::string& storeId, const std::vector<Category>& systemCategories,
                                      const DateTime& now) {
  // Takes in a tier that was typed but not yet added. The form was passed by value, so the
  // caller's fields stay as they are; an incomplete tier is ignored.
  if (form.enableWholesale) form.addTier();
  const ResolvedCategory category = resolveProductCategory(form.category, systemCategories, storeId);
  return ProductSaveRequest{.storeId = storeId,
                            .original = original,
                            .record = buildEditedProduct(form, original, storeId, newProductId(), category, now),
                            .barcode = trimWhitespace(form.barcode),
                            .madeCategory = category.made,
                            .vatChosen = form.vatChosen};
}

// Markup is measured against cost and margin against price, and each exists only when its divisor
// is above zero. Cost 80 and price 100 give a difference of 20: markup 25%, margin 20%. With both
// at zero there is no hint.
std::optional<ProfitHint> profitHintOf(std::string_view costText, std::string_view priceText) {
  const double cost = readProductAmount(costText);
  const double price = readProductAmount(priceText);
  if (!(cost > 0) && !(price > 0)) return std::nullopt;
  const double d = price - cost;
  const std::optional<double> markup = cost > 0 ? std::optional<double>(d / cost * 100) : std::nullopt;
  const std::optional<double> margin = price > 0 ? std::optional<double>(d / price * 100) : std::nullopt;
  const auto pct = [](double value) { return StockCountSheet::pct(value); };
  if (d < -kProductEditTolerance) {
    // Reading `markup` needs no test: a loss means cost is above a price that is never negative,
    // so cost is above zero.
    return ProfitHint{ProfitHint::Kind::loss, "ขาดทุน " + pct(std::abs(*markup)) + "%",
                      "จากต้นทุน · " + formatDisplayMoney(std::abs(d)) + " / ชิ้น"};
  }
  // The tolerance lets tiny floating-point differences count as break-even.
  if (std::abs(d) < kProductEditTolerance) {
    return ProfitHint{ProfitHint::Kind::breakEven, "กำไร 0%", "ขายเท่าทุน · " + formatDisplayMoney(price) + " / ชิ้น"};
  }
  std::vector<std::string> parts;
  if (markup) parts.push_back("จากต้นทุน");
  if (margin) parts.push_back("จากราคาขาย " + pct(*margin) + "%");
  parts.push_back(formatDisplayMoney(d) + " / ชิ้น");
  std::string detail;
  for (const std::string& part : parts) detail += (detail.empty() ? "" : " · ") + part;
  // Markup leads when there is a cost; without one the margin stands in, which is 100% for a price
  // of 100.
  return ProfitHint{ProfitHint::Kind::profit, "กำไร " + pct(markup ? *markup : *margin) + "%", detail};
}

std::string pickedPhotoNotice(size_t bytes, size_t originalBytes) {
  const long size = std::lround(double(bytes) / 1024);
  // The comparison comes first because the sizes are unsigned: subtracting a larger `bytes` would
  // wrap to a huge number.
  const long saved = originalBytes > bytes ? std::lround(double(originalBytes - bytes) / 1024) : 0;
  // A saving of 20 KB or less is not mentioned. From 500 KB down to 100 KB the notice gives 100 KB
  // and a saving of about 400 KB.
  if (saved <= 20) return "บันทึกรูปแล้ว · " + std::to_string(size) + " KB";
  return "ย่อรูปแล้ว · " + std::to_string(size) + " KB (ประหยัด ~" + std::to_string(saved) + " KB)";
}

}  // namespace tamberlo
