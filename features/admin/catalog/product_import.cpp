/*
 * Merges CSV rows into the live catalogue index and stock ledger, while recording what has to be
 * stored and what it takes to go back. step first fills a name table from the index, then hands
 * rows one at a time to applyRow, which finds or builds the product, updates index, ledger and
 * name table, and folds the change into one write per product. Index and ledger therefore already
 * hold part of the file while a run is unfinished. The result is complete only once step has
 * returned true, and undoProductImport works from its before list.
 */
#include "features/admin/catalog/product_import.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "domain/models/common/record_text.hpp"
#include "features/admin/catalog/product_edit_form.hpp"

namespace tamberlo {

namespace {

// Folds ASCII letters only: " Cola " and "COLA" both become "cola", while Thai text is just
// trimmed.
std::string importKey(std::string_view text) { return asciiLowerCase(trimWhitespace(text)); }

// Names are taken this many places between looks at the clock.
constexpr size_t kImportNamesPerLook = 256;

}  // namespace

ProductImportRun::ProductImportRun(std::shared_ptr<const std::vector<ProductCsvRow>> rows,
                                   std::vector<Category> categories, std::string storeId, DateTime now)
    : rows_(std::move(rows)), storeId_(std::move(storeId)), now_(now) {
  // Grown once here, not rehashed or moved whole inside a slice later.
  result_.before.reserve(rows_->size());
  result_.writes.reserve(rows_->size());
  seen_.reserve(rows_->size());
  writeOf_.reserve(rows_->size());
  result_.categories = std::move(categories);
  // When two categories fold to the same key, try_emplace keeps the first, so rows naming it go to
  // the earlier one.
  for (size_t at = 0; at < result_.categories.size(); ++at)
    categoryAt_.try_emplace(importKey(result_.categories[at].name), at);
}

// Returns true once the last place has been read; otherwise namesPlace_ keeps the position for the
// next call. The clock is read after a batch, so 600 places go as 256, 256 and 88, and even a
// deadline already past lets one batch through.
bool ProductImportRun::takeNames(const CatalogIndex& index, Deadline deadline) {
  // A product leaving its place moves the others: take the names again.
  if (namesLayout_ != index.layout()) {
    names_.clear();
    names_.reserve(index.length() + rows_->size());
    namesPlace_ = 0;
    namesLayout_ = index.layout();
  }
  while (namesPlace_ < index.placeCount()) {
    const size_t end = std::min(index.placeCount(), namesPlace_ + kImportNamesPerLook);
    for (; namesPlace_ < end; ++namesPlace_) {
      if (const Product* product = index.atPlace(namesPlace_))
        names_.try_emplace(importKey(product->name), product->id);
    }
    if (std::chrono::steady_clock::now() >= deadline) return namesPlace_ >= index.placeCount();
  }
  return true;
}

bool ProductImportRun::step(CatalogIndex& index, StockLedger& ledger, Deadline deadline) {
  if (!namesTaken_) {
    namesTaken_ = takeNames(index, deadline);
    if (!namesTaken_ || std::chrono::steady_clock::now() >= deadline) return false;
  }
  // The clock is read after the row, so a call that gets this far applies at least one unless none
  // is left.
  do {
    if (nextRow_ >= rows_->size()) return true;
    applyRow((*rows_)[nextRow_++], index, ledger);
  } while (std::chrono::steady_clock::now() < deadline);
  return nextRow_ >= rows_->size();
}

void ProductImportRun::runAll(CatalogIndex& index, StockLedger& ledger) {
  while (!step(index, ledger, Deadline::max())) {
  }
}

std::pair<std::optional<std::string>, std::optional<std::string>> ProductImportRun::categoryOf(
    const ProductCsvRow& row) {
  const std::string categoryText = trimWhitespace(row.category);
  if (categoryText.empty()) return {};
  std::vector<Category>& categories = result_.categories;
  // The size before the push is the index the new category will get. With 3 categories held, a new
  // name maps to 3 and gets sortOrder (3 + 1) * 10 = 40; later rows with that name find it here.
  auto [at, made] = categoryAt_.try_emplace(asciiLowerCase(categoryText), categories.size());
  if (made) {
    categories.push_back(Category{.id = newCategoryId(),
                                  .storeId = storeId_,
                                  .name = categoryText,
                                  .sortOrder = int64_t(categories.size() + 1) * 10});
  }
  const Category& category = categories[at->second];
  return {category.id, category.name};
}

void ProductImportRun::applyRow(const ProductCsvRow& row, CatalogIndex& index, StockLedger& ledger) {
  // The negated test also skips a NaN price. Returning before categoryOf means a skipped row adds
  // no category.
  if (!(row.price > 0)) {
    ++result_.skipped;
    return;
  }
  const auto [categoryId, categoryName] = categoryOf(row);
  const Product* existing = nullptr;
  if (!row.barcode.empty()) existing = index.byBarcode(row.barcode);
  if (!existing) {
    if (auto named = names_.find(importKey(row.name)); named != names_.end()) existing = index.byId(named->second);
  }
  Product record;
  bool stockAdjustment = false;
  if (!existing) {
    record.id = newProductId();
    record.storeId = storeId_;
    record.name = row.name;
    record.price = row.price;
    record.cost = row.cost;
    record.unit = row.unit;
    record.stock = row.stock;
    if (!row.barcode.empty()) record.barcodes = {row.barcode};
    record.categoryId = categoryId;
    record.categoryName = categoryName;
    record.hasVat = row.hasVatGiven && row.hasVat;
    record.vatExempt = row.hasVatGiven && !row.hasVat;
    record.updatedAt = now_;
    ++result_.created;
  } else {
    std::vector<std::string> barcodes = existing->barcodes;
    // The row's code moves to the front and the others keep their order: {A, B, C} with B in the
    // row becomes {B, A, C}.
    if (!row.barcode.empty()) {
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
    if (categoryId) {
      patch.categoryId = categoryId;
      patch.categoryName = categoryName;
    }
    if (row.hasVatGiven) {
      patch.hasVat = row.hasVat;
      patch.vatExempt = !row.hasVat;
    }
    // Compared with a tolerance so that floating-point noise does not count as a stock change.
    stockAdjustment = std::abs(existing->stock - row.stock) > 1e-9;
    record = existing->copyWith(patch);
    ++result_.updated;
  }
  // Only the first touch is recorded, and before the upsert below; a later one would save the
  // file's own changes as the state to return to.
  if (seen_.insert(record.id).second) {
    const Product* held = index.byId(record.id);
    result_.before.push_back({record.id, held ? std::optional<Product>(*held) : std::nullopt, ledger.of(record.id)});
  }
  if (existing && importKey(existing->name) != importKey(record.name)) {
    // On a rename the old name is freed only if it pointed at this product; another product that
    // holds the same name keeps its entry.
    if (auto old = names_.find(importKey(existing->name)); old != names_.end() && old->second == record.id)
      names_.erase(old);
  }
  const bool isNew = !existing;
  index.upsert(record);
  ledger.set(record.id, row.stock);
  names_.try_emplace(importKey(record.name), record.id);
  const bool vatConfigured = row.hasVatGiven || isNew;
  // Flags add up over the rows of one product. With stock 5 and two rows both saying 8, the second
  // sees no difference, but the write must still count as an adjustment.
  if (auto written = writeOf_.find(record.id); written != writeOf_.end()) {
    ProductPatchUpsert& write = result_.writes[written->second];
    write.product = record;
    write.stockAdjustment = write.stockAdjustment || stockAdjustment;
    write.vatConfigured = write.vatConfigured || vatConfigured;
  } else {
    writeOf_.emplace(record.id, result_.writes.size());
    result_.writes.push_back({.product = record, .stockAdjustment = stockAdjustment, .vatConfigured = vatConfigured});
  }
}

void undoProductImport(const ProductImportResult& result, CatalogIndex& index, StockLedger& ledger) {
  // An entry without a product was created by the import, so it is removed. The category list is
  // not touched here.
  for (auto it = result.before.rbegin(); it != result.before.rend(); ++it) {
    if (it->product)
      index.upsert(*it->product);
    else
      index.remove(it->id);
    ledger.set(it->id, it->stock);
  }
}

std::string productImportNotice(const ProductImportResult& result) {
  std::string text = "นำเข้าแล้ว · ใหม่ " + std::to_string(result.created) + " · อัปเดต " + std::to_string(result.updated);
  if (result.skipped > 0) text += " · ข้าม " + std::to_string(result.skipped);
  return text;
}

}  // namespace tamberlo
