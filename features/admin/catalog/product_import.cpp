#include "features/admin/catalog/product_import.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "domain/models/common/record_text.hpp"
#include "features/admin/catalog/product_edit_form.hpp"

namespace tamberlo {

namespace {

std::string importKey(std::string_view text) { return asciiLowerCase(trimWhitespace(text)); }

// The first product of each name, case and blanks aside, in index order.
using ImportNames = std::unordered_map<std::string, std::string>;

ImportNames importNames(const CatalogIndex& index) {
  ImportNames names;
  names.reserve(index.length());
  for (const Product& product : index.products()) names.try_emplace(importKey(product.name), product.id);
  return names;
}

const Product* importFind(const CatalogIndex& index, const ImportNames& names, const ProductCsvRow& row) {
  if (!row.barcode.empty()) {
    if (const Product* found = index.byBarcode(row.barcode)) return found;
  }
  auto named = names.find(importKey(row.name));
  return named == names.end() ? nullptr : index.byId(named->second);
}

}  // namespace

ProductImportResult applyProductImport(const std::vector<ProductCsvRow>& rows, CatalogIndex& index, StockLedger& ledger,
                                       std::vector<Category> categories, const std::string& storeId,
                                       const DateTime& now) {
  ProductImportResult result;
  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, size_t> writeOf;
  ImportNames names = importNames(index);
  for (const ProductCsvRow& row : rows) {
    if (!(row.price > 0)) {
      ++result.skipped;
      continue;
    }
    std::optional<std::string> categoryId, categoryName;
    const std::string categoryText = trimWhitespace(row.category);
    if (!categoryText.empty()) {
      const std::string key = asciiLowerCase(categoryText);
      auto found = std::find_if(categories.begin(), categories.end(),
                                [&](const Category& c) { return importKey(c.name) == key; });
      if (found == categories.end()) {
        categories.push_back(Category{.id = newCategoryId(),
                                      .storeId = storeId,
                                      .name = categoryText,
                                      .sortOrder = int64_t(categories.size() + 1) * 10});
        found = categories.end() - 1;
      }
      categoryId = found->id;
      categoryName = found->name;
    }
    const Product* existing = importFind(index, names, row);
    Product record;
    bool stockAdjustment = false;
    if (!existing) {
      record.id = newProductId();
      record.storeId = storeId;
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
      record.updatedAt = now;
      ++result.created;
    } else {
      std::vector<std::string> barcodes = existing->barcodes;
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
                           .updatedAt = now};
      if (categoryId) {
        patch.categoryId = categoryId;
        patch.categoryName = categoryName;
      }
      if (row.hasVatGiven) {
        patch.hasVat = row.hasVat;
        patch.vatExempt = !row.hasVat;
      }
      stockAdjustment = std::abs(existing->stock - row.stock) > 1e-9;
      record = existing->copyWith(patch);
      ++result.updated;
    }
    if (seen.insert(record.id).second) {
      const Product* held = index.byId(record.id);
      result.before.push_back({record.id, held ? std::optional<Product>(*held) : std::nullopt, ledger.of(record.id)});
    }
    if (existing && importKey(existing->name) != importKey(record.name)) {
      if (auto old = names.find(importKey(existing->name)); old != names.end() && old->second == record.id)
        names.erase(old);
    }
    const bool isNew = !existing;
    index.upsert(record);
    ledger.set(record.id, row.stock);
    names.try_emplace(importKey(record.name), record.id);
    const bool vatConfigured = row.hasVatGiven || isNew;
    if (auto written = writeOf.find(record.id); written != writeOf.end()) {
      ProductPatchUpsert& write = result.writes[written->second];
      write.product = record;
      write.stockAdjustment = write.stockAdjustment || stockAdjustment;
      write.vatConfigured = write.vatConfigured || vatConfigured;
    } else {
      writeOf.emplace(record.id, result.writes.size());
      result.writes.push_back({.product = record, .stockAdjustment = stockAdjustment, .vatConfigured = vatConfigured});
    }
  }
  result.categories = std::move(categories);
  return result;
}

void undoProductImport(const ProductImportResult& result, CatalogIndex& index, StockLedger& ledger) {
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
