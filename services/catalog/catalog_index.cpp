#include "services/catalog/catalog_index.hpp"

#include <algorithm>

#include "domain/models/record_text.hpp"

namespace tamberlo {

namespace {

std::vector<std::string> searchKeysOf(const Product& product) {
  std::vector<std::string> keys;
  keys.reserve(2 + product.barcodes.size());
  keys.push_back(asciiLowerCase(product.name));
  keys.push_back(asciiLowerCase(product.id));
  // As stored, not trimmed: the text search sees what the editor shows.
  for (const auto& barcode : product.barcodes) keys.push_back(asciiLowerCase(barcode));
  return keys;
}

// The code without surrounding white space. A scanned code has none, so the
// look-up on every scan allocates nothing: a printable ASCII first and last
// byte cannot be (part of) white space.
std::string_view trimmedCode(std::string_view code, std::string& storage) {
  auto printable = [](char c) { return c > 0x20 && c < 0x7F; };
  if (!code.empty() && printable(code.front()) && printable(code.back())) return code;
  storage = trimWhitespace(code);
  return storage;
}

bool isDigitQuery(std::string_view text) {
  return text.size() >= 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view CatalogIndex::normalizeBarcode(std::string_view trimmed) {
  auto first = trimmed.find_first_not_of('0');
  if (first == std::string_view::npos) return "0";
  return trimmed.substr(first);
}

void CatalogIndex::bindStore(const std::string& storeId) {
  if (storeId_ != storeId) archived_.clear();
  storeId_ = storeId;
}

bool CatalogIndex::accepts(const Product& product) const { return !storeId_ || product.storeId == *storeId_; }

bool CatalogIndex::upsert(const Product& product) {
  if (!accepts(product) || archived_.contains(product.id)) return false;
  if (const Indexed* old = byId_.find(product.id)) dropKeys(old->product);
  byId_.assign(product.id, Indexed{product, searchKeysOf(product)});
  addKeys(product);
  return true;
}

void CatalogIndex::remove(const std::string& productId) {
  const Indexed* old = byId_.find(productId);
  if (!old) return;
  dropKeys(old->product);
  byId_.erase(productId);
}

void CatalogIndex::archive(const std::string& productId) {
  archived_.insert(productId);
  remove(productId);
}

void CatalogIndex::restore(const std::string& productId) { archived_.erase(productId); }

void CatalogIndex::replaceAll(const std::vector<Product>& products) {
  byId_.clear();
  idByBarcode_.clear();
  idsByCategory_.clear();
  byId_.reserve(products.size());
  idByBarcode_.reserve(products.size() * 2);
  for (const auto& product : products) upsert(product);
}

void CatalogIndex::dropKeys(const Product& product) {
  for (const auto& barcode : product.barcodes) {
    std::string storage;
    std::string_view trimmed = trimmedCode(barcode, storage);
    if (trimmed.empty()) continue;
    for (std::string_view key : {trimmed, normalizeBarcode(trimmed)}) {
      const std::string* owner = idByBarcode_.find(key);
      // A key another product took over since stays with that product.
      if (owner && *owner == product.id) idByBarcode_.erase(key);
    }
  }
  if (!product.categoryId) return;
  auto category = idsByCategory_.find(*product.categoryId);
  if (category == idsByCategory_.end()) return;
  category->second.erase(product.id);
  if (category->second.empty()) idsByCategory_.erase(category);
}

void CatalogIndex::addKeys(const Product& product) {
  for (const auto& barcode : product.barcodes) {
    std::string storage;
    std::string_view trimmed = trimmedCode(barcode, storage);
    if (trimmed.empty()) continue;
    idByBarcode_.assign(trimmed, product.id);
    idByBarcode_.assign(normalizeBarcode(trimmed), product.id);
  }
  // The empty text is a category too.
  if (product.categoryId) idsByCategory_[*product.categoryId].assign(product.id, {});
}

const Product* CatalogIndex::byId(std::string_view productId) const {
  const Indexed* found = byId_.find(productId);
  return found ? &found->product : nullptr;
}

const Product* CatalogIndex::byBarcode(std::string_view code) const {
  std::string storage;
  std::string_view trimmed = trimmedCode(code, storage);
  if (trimmed.empty()) return nullptr;
  const std::string* id = idByBarcode_.find(trimmed);
  if (!id) id = idByBarcode_.find(normalizeBarcode(trimmed));
  return id ? byId(*id) : nullptr;
}

std::vector<Product> CatalogIndex::byCategory(const std::string& categoryId) const {
  std::vector<Product> result;
  if (categoryId.empty() || categoryId == "all") {
    result.reserve(byId_.size());
    for (const auto& product : products()) result.push_back(product);
    return result;
  }
  auto category = idsByCategory_.find(categoryId);
  if (category == idsByCategory_.end()) return result;
  result.reserve(category->second.size());
  for (const auto& [id, unused] : category->second) result.push_back(*byId(id));
  return result;
}

std::vector<Product> CatalogIndex::search(std::string_view query, size_t limit) const {
  if (limit == 0) return {};
  std::string needle = asciiLowerCase(trimWhitespace(query));
  if (needle.empty()) return {};
  if (const Product* exact = byBarcode(query)) return {*exact};
  if (isDigitQuery(needle)) {
    auto inBarcodes = searchBarcodeDigits(needle, limit);
    if (!inBarcodes.empty()) return inBarcodes;
  }
  return searchText(needle, limit);
}

std::vector<Product> CatalogIndex::searchBarcodeDigits(const std::string& digits, size_t limit) const {
  std::vector<Product> result;
  std::unordered_set<std::string_view> taken;
  for (const auto& [key, id] : idByBarcode_) {
    if (key.find(digits) == std::string::npos || taken.contains(id)) continue;
    const Product* product = byId(id);
    if (!product) continue;
    taken.insert(id);
    result.push_back(*product);
    if (result.size() >= limit) break;
  }
  return result;
}

std::vector<Product> CatalogIndex::searchText(const std::string& needle, size_t limit) const {
  std::vector<Product> result;
  for (const auto& [id, indexed] : byId_) {
    const auto& keys = indexed.searchKeys;
    bool hit = std::any_of(keys.begin(), keys.end(),
                           [&](const std::string& key) { return key.find(needle) != std::string::npos; });
    if (!hit) continue;
    result.push_back(indexed.product);
    if (result.size() >= limit) break;
  }
  return result;
}

}  // namespace tamberlo
