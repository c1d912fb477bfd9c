#include "services/catalog/catalog_index.hpp"

#include <algorithm>
#include <atomic>

#include "domain/models/common/record_text.hpp"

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

std::vector<std::string_view> viewsOf(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

// Numbers the live slots anew in their order once an eighth of them are
// empty; the n-gram lists follow. Storing every product again empties a slot
// per barcode and lists a new one: renumbering early keeps the long lists of
// the barcodes' common digits from outgrowing their room, as moving such a
// list to a larger one takes a long turn of its own.
template <class Entry, class SlotOf>
void renumberWhenSparse(std::vector<Entry*>& slots, size_t& dropped, TrigramIndex& grams, SlotOf slotOf) {
  constexpr size_t kFewDropped = 1024;
  if (dropped < kFewDropped || dropped * 8 < slots.size()) return;
  // In place: fresh memory of that size costs more than the walk.
  std::vector<bool> kept(slots.size(), false);
  size_t live = 0;
  for (size_t old = 0; old < slots.size(); ++old) {
    if (!slots[old]) continue;
    kept[old] = true;
    slotOf(*slots[old]) = uint32_t(live);
    slots[live++] = slots[old];
  }
  grams.renumber(kept);
  slots.resize(live);
  dropped = 0;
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
  auto keys = searchKeysOf(product);
  if (Indexed* old = byId_.find(product.id)) {
    // Unchanged codes keep their keys where they are: dropped and added
    // again at every save, they would leave the slots to be renumbered
    // over the whole catalogue every few thousand saves.
    dropKeys(old->product, old->product.barcodes != product.barcodes);
    old->product = product;
    // A change of stock or price leaves the searched texts alone.
    if (old->searchKeys != keys) {
      productGrams_.replace(old->slot, viewsOf(old->searchKeys), viewsOf(keys));
      old->searchKeys = std::move(keys);
    }
  } else {
    auto slot = uint32_t(productSlots_.size());
    Indexed& added = byId_.assign(product.id, Indexed{product, std::move(keys), slot});
    productSlots_.push_back(&added);
    productGrams_.add(slot, viewsOf(added.searchKeys));
  }
  addKeys(product);
  return true;
}

void CatalogIndex::remove(const std::string& productId) {
  const Indexed* old = byId_.find(productId);
  if (!old) return;
  dropKeys(old->product, true);
  const uint32_t slot = old->slot;
  byId_.erase(productId);
  dropProductSlot(slot);
}

uint64_t CatalogIndex::newLayout() {
  // Indexes are also built on workers.
  static std::atomic<uint64_t> next{0};
  return ++next;
}

void CatalogIndex::dropProductSlot(uint32_t slot) {
  layout_ = newLayout();
  productSlots_[slot] = nullptr;
  ++droppedProductSlots_;
  renumberWhenSparse(productSlots_, droppedProductSlots_, productGrams_,
                     [](Indexed& indexed) -> uint32_t& { return indexed.slot; });
}

void CatalogIndex::dropBarcodeSlot(uint32_t slot) {
  barcodeSlots_[slot] = nullptr;
  ++droppedBarcodeSlots_;
  renumberWhenSparse(barcodeSlots_, droppedBarcodeSlots_, barcodeGrams_,
                     [](BarcodeEntry& entry) -> uint32_t& { return entry.second.slot; });
}

void CatalogIndex::archive(const std::string& productId) {
  archived_.insert(productId);
  remove(productId);
}

void CatalogIndex::restore(const std::string& productId) { archived_.erase(productId); }

CatalogIndex CatalogIndex::withoutProducts() const {
  CatalogIndex empty;
  empty.storeId_ = storeId_;
  empty.archived_ = archived_;
  return empty;
}

void CatalogIndex::replaceAll(const std::vector<Product>& products) {
  byId_.clear();
  idByBarcode_.clear();
  idsByCategory_.clear();
  layout_ = newLayout();
  productSlots_.clear();
  barcodeSlots_.clear();
  droppedProductSlots_ = 0;
  droppedBarcodeSlots_ = 0;
  productGrams_.clear();
  barcodeGrams_.clear();
  byId_.reserve(products.size());
  idByBarcode_.reserve(products.size() * 2);
  for (const auto& product : products) upsert(product);
}

void CatalogIndex::leaveRoomToChange() {
  productSlots_.reserve(2 * productSlots_.size());
  barcodeSlots_.reserve(2 * barcodeSlots_.size());
  productGrams_.leaveRoom();
  barcodeGrams_.leaveRoom();
}

void CatalogIndex::reserveMoreProducts(size_t count) {
  byId_.reserve(byId_.size() + count);
  productSlots_.reserve(productSlots_.size() + count);
}

// A barcode takes up to two keys: as written and without leading zeros.
void CatalogIndex::reserveMoreBarcodes(size_t count) {
  idByBarcode_.reserve(idByBarcode_.size() + 2 * count);
  barcodeSlots_.reserve(barcodeSlots_.size() + 2 * count);
}

void CatalogIndex::dropBarcodeKeys(const Product& product) {
  for (const auto& barcode : product.barcodes) {
    std::string storage;
    std::string_view trimmed = trimmedCode(barcode, storage);
    if (trimmed.empty()) continue;
    for (std::string_view key : {trimmed, normalizeBarcode(trimmed)}) dropBarcodeKey(key, product.id);
  }
}

void CatalogIndex::dropKeys(const Product& product, bool barcodes) {
  if (barcodes) dropBarcodeKeys(product);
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
    setBarcodeKey(trimmed, product.id);
    setBarcodeKey(normalizeBarcode(trimmed), product.id);
  }
  // The empty text is a category too.
  if (product.categoryId) idsByCategory_[*product.categoryId].assign(product.id, {});
}

void CatalogIndex::setBarcodeKey(std::string_view key, const std::string& productId) {
  if (BarcodeKey* existing = idByBarcode_.find(key)) {
    existing->id = productId;
    return;
  }
  auto slot = uint32_t(barcodeSlots_.size());
  idByBarcode_.assign(key, BarcodeKey{productId, slot});
  BarcodeEntry* entry = idByBarcode_.findEntry(key);
  barcodeSlots_.push_back(entry);
  std::string_view texts[] = {entry->first};
  barcodeGrams_.add(slot, texts);
}

void CatalogIndex::dropBarcodeKey(std::string_view key, const std::string& productId) {
  BarcodeEntry* entry = idByBarcode_.findEntry(key);
  // A key another product took over since stays with that product.
  if (!entry || entry->second.id != productId) return;
  const uint32_t slot = entry->second.slot;
  idByBarcode_.erase(key);
  dropBarcodeSlot(slot);
}

const Product* CatalogIndex::byId(std::string_view productId) const {
  const Indexed* found = byId_.find(productId);
  return found ? &found->product : nullptr;
}

const Product* CatalogIndex::byBarcode(std::string_view code) const {
  std::string storage;
  std::string_view trimmed = trimmedCode(code, storage);
  if (trimmed.empty()) return nullptr;
  const BarcodeKey* key = idByBarcode_.find(trimmed);
  if (!key) key = idByBarcode_.find(normalizeBarcode(trimmed));
  return key ? byId(key->id) : nullptr;
}

const std::string* CatalogIndex::barcodeOwner(std::string_view key) const {
  const BarcodeKey* owner = idByBarcode_.find(key);
  return owner ? &owner->id : nullptr;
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
  barcodeGrams_.forEachCandidate(digits, [&](uint32_t slot) {
    const BarcodeEntry* entry = barcodeSlots_[slot];
    if (!entry || entry->first.find(digits) == std::string::npos) return true;
    const std::string& id = entry->second.id;
    const Product* product = byId(id);
    if (!product || !taken.insert(id).second) return true;
    result.push_back(*product);
    return result.size() < limit;
  });
  return result;
}

namespace {

bool anyKeyHolds(const std::vector<std::string>& keys, std::string_view needle) {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const std::string& key) { return key.find(needle) != std::string::npos; });
}

}  // namespace

std::vector<Product> CatalogIndex::searchText(const std::string& needle, size_t limit) const {
  std::vector<Product> result;
  auto take = [&](const Indexed& indexed) {
    if (!anyKeyHolds(indexed.searchKeys, needle)) return true;
    result.push_back(indexed.product);
    return result.size() < limit;
  };
  if (TrigramIndex::covers(needle)) {
    productGrams_.forEachCandidate(needle, [&](uint32_t slot) {
      const Indexed* indexed = productSlots_[slot];
      return !indexed || take(*indexed);
    });
    return result;
  }
  for (const auto& [id, indexed] : byId_) {
    if (!take(indexed)) break;
  }
  return result;
}

}  // namespace tamberlo
