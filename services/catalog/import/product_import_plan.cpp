/*
 * Works out what a product file would do to the catalogue, reading the index but never writing to
 * it. The caller repeats `step` until it answers true, then moves the result out with `takePlan`.
 * `step` first fills `names_` through `takeNames`, then hands the rows to `planRow` in file order.
 * Each planned record goes through `keepWrite`, whose tables lie over the index, so that
 * `productOf` and `byBarcode` find this file's version of a product first.
 */
#include "services/catalog/import/product_import_plan.hpp"

#include <algorithm>
#include <cmath>

#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_record_ids.hpp"

namespace tamberlo {

namespace {

// " Milk " and "milk" share the key "milk"; only ASCII letters are folded, so Thai text is merely
// trimmed.
std::string importKey(std::string_view text) { return asciiLowerCase(trimWhitespace(text)); }

// Names are taken this many places between looks at the clock.
constexpr size_t kImportNamesPerLook = 256;

}  // namespace

ProductImportPlanner::ProductImportPlanner(std::shared_ptr<const std::vector<ProductCsvRow>> rows,
                                           std::vector<Category> categories, std::string storeId, DateTime now,
                                           std::function<std::string()> newId)
    : rows_(std::move(rows)), storeId_(std::move(storeId)), now_(now), newId_(std::move(newId)) {
  // Grown once here, not rehashed or moved whole inside a slice later.
  plan_.writes.reserve(rows_->size());
  writeOf_.reserve(rows_->size());
  // Two places a row, because `keepWrite` enters a code both as written and normalized.
  barcodeOwners_.reserve(2 * rows_->size());
  // `categoryAt_` holds positions, which stay right as `categoryOf` appends to the list; of two
  // categories with the same key, the first is found.
  plan_.categories = std::move(categories);
  for (size_t at = 0; at < plan_.categories.size(); ++at)
    categoryAt_.try_emplace(importKey(plan_.categories[at].name), at);
}

bool ProductImportPlanner::takeNames(const CatalogIndex& index, Deadline deadline) {
  // A product leaving its place moves the others: take the names again.
  if (namesLayout_ != index.layout()) {
    names_.clear();
    names_.reserve(index.length() + rows_->size());
    namesPlace_ = 0;
    namesLayout_ = index.layout();
  }
  while (namesPlace_ < index.placeCount()) {
    // The clock is read between groups, not at every name: 600 places are taken as 256, 256 and
    // 88.
    const size_t end = std::min(index.placeCount(), namesPlace_ + kImportNamesPerLook);
    for (; namesPlace_ < end; ++namesPlace_) {
      if (const Product* product = index.atPlace(namesPlace_))
        names_.try_emplace(importKey(product->name), product->id);
    }
    // When time runs out on the very last group the names are complete, and this still answers
    // true.
    if (std::chrono::steady_clock::now() >= deadline) return namesPlace_ >= index.placeCount();
  }
  return true;
}

bool ProductImportPlanner::step(const CatalogIndex& index, Deadline deadline) {
  if (!namesTaken_) {
    namesTaken_ = takeNames(index, deadline);
    // Taking the names may use up the slice; the rows then begin with the next call.
    if (!namesTaken_ || std::chrono::steady_clock::now() >= deadline) return false;
  }
  // The row comes before the look at the clock, so even a call whose deadline has passed moves one
  // row on and repeated calls come to an end.
  do {
    if (nextRow_ >= rows_->size()) return true;
    planRow((*rows_)[nextRow_++], index);
  } while (std::chrono::steady_clock::now() < deadline);
  return nextRow_ >= rows_->size();
}

std::pair<std::optional<std::string>, std::optional<std::string>> ProductImportPlanner::categoryOf(
    const ProductCsvRow& row) {
  const std::string categoryText = trimWhitespace(row.category);
  if (categoryText.empty()) return {};
  std::vector<Category>& categories = plan_.categories;
  // The size is read before the push and is therefore the new category's position. With three
  // categories in the list, a new one gets position 3 and sort order (3 + 1) * 10 = 40.
  auto [at, made] = categoryAt_.try_emplace(asciiLowerCase(categoryText), categories.size());
  if (made) {
    categories.push_back(Category{.id = newCategoryId(),
                                  .storeId = storeId_,
                                  .name = categoryText,
                                  .sortOrder = int64_t(categories.size() + 1) * 10});
  }
  const Category& category = categories[at->second];
  // The name is given as the list spells it: a row saying "drinks" takes "Drinks" when that
  // category exists.
  return {category.id, category.name};
}

// The pointer may lead into `plan_.writes`, where `keepWrite` overwrites records, so it must not
// be read after that call.
const Product* ProductImportPlanner::productOf(const std::string& id, const CatalogIndex& index) const {
  if (auto written = writeOf_.find(id); written != writeOf_.end()) return &plan_.writes[written->second].product;
  return index.byId(id);
}

const Product* ProductImportPlanner::byBarcode(std::string_view code, const CatalogIndex& index) const {
  const std::string trimmed = trimWhitespace(code);
  if (trimmed.empty()) return nullptr;
  // The exact code first, then without its leading zeros, as the index looks.
  for (std::string_view key : {std::string_view(trimmed), CatalogIndex::normalizeBarcode(trimmed)}) {
    // Both tables are asked for one key before the next key is tried: an exact match in the index
    // beats a normalized match in this file.
    if (auto mine = barcodeOwners_.find(std::string(key)); mine != barcodeOwners_.end())
      return productOf(mine->second, index);
    if (const std::string* owner = index.barcodeOwner(key)) return productOf(*owner, index);
  }
  return nullptr;
}

std::string ProductImportPlanner::unusedProductId(const CatalogIndex& index) const {
  std::string id = newId_();
  while (index.byId(id) || writeOf_.contains(id)) id = newId_();
  return id;
}

void ProductImportPlanner::keepWrite(const Product& record, bool stockAdjustment, bool vatConfigured) {
  for (const std::string& barcode : record.barcodes) {
    const std::string trimmed = trimWhitespace(barcode);
    if (trimmed.empty()) continue;
    barcodeOwners_.insert_or_assign(std::string(CatalogIndex::normalizeBarcode(trimmed)), record.id);
    barcodeOwners_.insert_or_assign(trimmed, record.id);
  }
  if (auto written = writeOf_.find(record.id); written != writeOf_.end()) {
    ProductPatchUpsert& write = plan_.writes[written->second];
    write.product = record;
    // The flags only ever turn on. With 5 in stock, a first row of 8 is an adjustment; a second
    // row of 8 changes nothing, yet the single write must still count as one.
    write.stockAdjustment = write.stockAdjustment || stockAdjustment;
    write.vatConfigured = write.vatConfigured || vatConfigured;
    return;
  }
  writeOf_.emplace(record.id, plan_.writes.size());
  plan_.writes.push_back({.product = record, .stockAdjustment = stockAdjustment, .vatConfigured = vatConfigured});
}

void ProductImportPlanner::planRow(const ProductCsvRow& row, const CatalogIndex& index) {
  // Written as a negation so that a NaN price is skipped too. It comes before `categoryOf`, so a
  // skipped row adds no category.
  if (!(row.price > 0)) {
    ++plan_.skipped;
    return;
  }
  const auto [categoryId, categoryName] = categoryOf(row);
  const Product* existing = nullptr;
  if (!row.barcode.empty()) existing = byBarcode(row.barcode, index);
  // A row with an unknown barcode but a known name updates that product, which then gains the
  // code.
  if (!existing) {
    if (auto named = names_.find(importKey(row.name)); named != names_.end())
      existing = productOf(named->second, index);
  }
  Product record;
  bool stockAdjustment = false;
  if (!existing) {
    record.id = unusedProductId(index);
    record.storeId = storeId_;
    record.name = row.name;
    record.price = row.price;
    record.cost = row.cost;
    record.unit = row.unit;
    record.stock = row.stock;
    if (!row.barcode.empty()) record.barcodes = {row.barcode};
    record.categoryId = categoryId;
    record.categoryName = categoryName;
    // Three cases: VAT not given leaves both flags false, given as yes sets `hasVat`, given as no
    // sets `vatExempt`.
    record.hasVat = row.hasVatGiven && row.hasVat;
    record.vatExempt = row.hasVatGiven && !row.hasVat;
    record.updatedAt = now_;
    ++plan_.created;
  } else {
    std::vector<std::string> barcodes = existing->barcodes;
    if (!row.barcode.empty()) {
      // The row's code moves to the front and the others follow in their order, none lost: A, B
      // with a row for B becomes B, A.
      barcodes = {row.barcode};
      for (const std::string& code : existing->barcodes) {
        if (code != row.barcode) barcodes.push_back(code);
      }
    }
    Product::Patch patch{.name = row.name,
                         .price = row.price,
                         .cost = row.cost,
                         .barcodes = barcodes,
                         .unit = row.unit,
                         .stock = row.stock,
                         .updatedAt = now_};
    // A blank category leaves the product in the one it has.
    if (categoryId) {
      patch.categoryId = categoryId;
      patch.categoryName = categoryName;
    }
    if (row.hasVatGiven) {
      patch.hasVat = row.hasVat;
      patch.vatExempt = !row.hasVat;
    }
    // Measured against the stock as earlier rows left it; the tolerance keeps rounding, such as
    // 0.1 + 0.2 against 0.3, from counting as an adjustment.
    stockAdjustment = std::abs(existing->stock - row.stock) > 1e-9;
    record = existing->copyWith(patch);
    ++plan_.updated;
    // A renamed product no longer answers to its old name.
    if (importKey(existing->name) != importKey(record.name)) {
      // The old name is dropped only when it leads to this product; another product found under it
      // stays findable.
      if (auto old = names_.find(importKey(existing->name)); old != names_.end() && old->second == record.id)
        names_.erase(old);
    }
  }
  // A name already taken keeps its first holder, so a product renamed to it is not found by that
  // name.
  names_.try_emplace(importKey(record.name), record.id);
  // A new product counts as VAT-configured even when its row says nothing about VAT.
  keepWrite(record, stockAdjustment, row.hasVatGiven || !existing);
}

}  // namespace tamberlo
