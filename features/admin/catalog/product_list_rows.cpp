/*
 * Turns the product index and stock ledger into a flat list of entries, and answers each query
 * with positions in that list. Entries arrive either in slices through take, with finish then
 * making their keys, or in one pass through newestOf, which runs finish itself. Category options
 * and rows read those keys, so finish has to come before them. Sort orders are made on first use
 * and shared by later queries; a query filters along the stored order, so it sorts nothing itself
 * once that order exists.
 */
#include "features/admin/catalog/product_list_rows.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

namespace {

// The prefixes keep an id and a name with the same text apart: id "7" gives "id:7", name "7" gives
// "name:7". Blank text counts as absent, so an id of spaces falls through to the name.
std::string categoryKeyOf(const std::optional<std::string>& categoryId,
                          const std::optional<std::string>& categoryName) {
  const std::string id = trimWhitespace(categoryId.value_or(""));
  if (!id.empty()) return "id:" + id;
  const std::string name = trimWhitespace(categoryName.value_or(""));
  if (!name.empty()) return "name:" + name;
  return "uncategorized";
}

// Needs at least four characters, all ASCII digits: "1234" passes, while "123" and "12a4" do not.
bool productListDigitQuery(std::string_view text) {
  return text.size() >= 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Matches anywhere inside a key, not just at its start: "2345" finds "0012345".
bool holdsBarcodeDigits(const ProductListEntry& entry, const std::string& digits) {
  return std::any_of(entry.barcodeKeys.begin(), entry.barcodeKeys.end(),
                     [&](const std::string& key) { return key.find(digits) != std::string::npos; });
}

template <class Less>
std::vector<uint32_t> orderBy(const std::vector<ProductListEntry>& entries, Less less) {
  std::vector<uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  // Positions are sorted rather than entries, so nothing large moves. The stable sort leaves equal
  // values in entry order, which keeps the result the same from run to run.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(entries[a], entries[b]); });
  return order;
}

// Each key made once, not at every comparison.
template <class Key>
std::vector<uint32_t> byTextKey(const std::vector<ProductListEntry>& entries, Key key) {
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const ProductListEntry& entry : entries) keys.push_back(key(entry));
  std::vector<uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  // The keys stay where they are while positions move, so keys[a] still belongs to entry a.
  // Comparison is by bytes, with only ASCII case folded beforehand.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<uint32_t> ascendingOrder(const std::vector<ProductListEntry>& entries, ProductSort sort) {
  switch (sort) {
    case ProductSort::updatedAt:
      return orderBy(entries, [](const auto& a, const auto& b) { return a.updatedAt < b.updatedAt; });
    case ProductSort::name:
      return byTextKey(entries, [](const ProductListEntry& e) { return asciiLowerCase(e.name); });
    case ProductSort::cost:
      return orderBy(entries, [](const auto& a, const auto& b) { return a.cost < b.cost; });
    case ProductSort::price:
      return orderBy(entries, [](const auto& a, const auto& b) { return a.price < b.price; });
    case ProductSort::stock:
      return orderBy(entries, [](const auto& a, const auto& b) { return a.stock < b.stock; });
    case ProductSort::unit:
      return byTextKey(entries, [](const ProductListEntry& e) { return asciiLowerCase(e.unit); });
  }
  // Reached only by a value outside the enumerators; each listed sort returns above.
  return {};
}

}  // namespace

const char* productSortLabel(ProductSort sort) {
  switch (sort) {
    case ProductSort::updatedAt:
      return "วันที่แก้ไข";
    case ProductSort::name:
      return "ชื่อ";
    case ProductSort::cost:
      return "ราคาต้นทุน";
    case ProductSort::price:
      return "ราคาขาย";
    case ProductSort::stock:
      return "สต็อก";
    case ProductSort::unit:
      return "หน่วย";
  }
  return "";
}

bool productSortStartsAscending(ProductSort sort) { return sort == ProductSort::name || sort == ProductSort::unit; }

// Uses the same rule as finish, so a key made from a product can be compared with an entry's
// categoryKey.
std::string productCategoryKey(const Product& product) {
  return categoryKeyOf(product.categoryId, product.categoryName);
}

// The first call starts the walk and later calls resume it. After `done` the walk is gone, so
// another call would start over and append every product a second time. `stale` leaves the entries
// taken so far in place, so a restart needs a fresh catalogue object.
ProductListCatalog::Taken ProductListCatalog::take(const CatalogIndex& index, const StockLedger& ledger, size_t count,
                                                   std::chrono::steady_clock::time_point until) {
  if (!walk_) {
    walk_ = std::make_unique<Walk>(index);
    entries_.reserve(index.length());
  }
  // Tested before the saved iterator is used. Length is the only change noticed here; keeping to
  // one revision is left to the caller.
  if (index.length() != walk_->length) return Taken::stale;
  // The clock is read every 64 products: a slow machine copies fewer a turn.
  for (size_t taken = 0; walk_->at != walk_->products.end() && taken < count; ++walk_->at, ++taken) {
    // The first clock reading comes after 63 copies, so even a call whose time has already passed
    // makes progress. The break skips the loop's increment, so the product not yet copied is the
    // first of the next call.
    if (taken % 64 == 63 && std::chrono::steady_clock::now() >= until) break;
    const Product& p = *walk_->at;
    entries_.push_back(ProductListEntry{.id = p.id,
                                        .name = p.name,
                                        .categoryId = p.categoryId,
                                        .categoryName = p.categoryName,
                                        .unit = p.unit,
                                        .barcodes = p.barcodes,
                                        .price = p.price,
                                        .cost = p.cost,
                                        .stock = ledger.of(p.id),
                                        .updatedAt = p.updatedAt ? p.updatedAt->microsecondsSinceEpoch() : 0,
                                        .hasVat = p.hasVat,
                                        .hasImage = p.imageUrl && !p.imageUrl->empty()});
  }
  if (walk_->at != walk_->products.end()) return Taken::more;
  // Drops the view and iterator, so the finished catalogue no longer refers to the index.
  walk_.reset();
  return Taken::done;
}

std::shared_ptr<ProductListCatalog> ProductListCatalog::newestOf(const CatalogIndex& index, const StockLedger& ledger,
                                                                 int64_t revision, size_t count) {
  // Pairs each edit time with a pointer, so ranking copies no product. The pointers serve only
  // within this call, during which the index must not change.
  std::vector<std::pair<int64_t, const Product*>> stamped;
  stamped.reserve(index.length());
  for (const Product& p : index.products())
    stamped.emplace_back(p.updatedAt ? p.updatedAt->microsecondsSinceEpoch() : 0, &p);
  // Keeps the sort's middle within the range: a count of 256 over 40 products keeps 40.
  const size_t kept = std::min(count, stamped.size());
  auto newer = [](const auto& a, const auto& b) { return a.first > b.first; };
  // Orders just the first `kept` places and leaves the rest unsorted. Products with equal times
  // may come in any order.
  std::partial_sort(stamped.begin(), stamped.begin() + std::ptrdiff_t(kept), stamped.end(), newer);
  auto catalog = std::make_shared<ProductListCatalog>(revision);
  for (size_t i = 0; i < kept; ++i) {
    const Product& p = *stamped[i].second;
    catalog->entries_.push_back(ProductListEntry{.id = p.id,
                                                 .name = p.name,
                                                 .categoryId = p.categoryId,
                                                 .categoryName = p.categoryName,
                                                 .unit = p.unit,
                                                 .barcodes = p.barcodes,
                                                 .price = p.price,
                                                 .cost = p.cost,
                                                 .stock = ledger.of(p.id),
                                                 .updatedAt = stamped[i].first,
                                                 .hasVat = p.hasVat,
                                                 .hasImage = p.imageUrl && !p.imageUrl->empty()});
  }
  catalog->finish();
  return catalog;
}

// Run it once per catalogue: barcodeKeys is appended to, so a second run would double the keys.
void ProductListCatalog::finish() {
  for (ProductListEntry& entry : entries_) {
    entry.categoryLabel = trimWhitespace(entry.categoryName.value_or(""));
    entry.categoryKey = categoryKeyOf(entry.categoryId, entry.categoryName);
    // The line break between fields stops a search from matching across the end of one and the
    // start of the next.
    entry.searchText = asciiLowerCase(entry.name) + "\n" + asciiLowerCase(entry.id);
    for (const std::string& code : entry.barcodes) {
      const std::string trimmed = trimWhitespace(code);
      if (trimmed.empty()) continue;
      entry.searchText += "\n" + asciiLowerCase(trimmed);
      entry.barcodeKeys.push_back(trimmed);
      entry.barcodeKeys.emplace_back(CatalogIndex::normalizeBarcode(trimmed));
    }
  }
}

std::vector<ProductCategoryOption> ProductListCatalog::categoryOptions() const {
  std::map<std::string, std::string> labels;
  for (const ProductListEntry& entry : entries_) {
    // Entries sharing a key give one option, and the last entry's label wins. A category with an
    // id but no name gets the fallback label yet keeps its own key.
    labels[entry.categoryKey] = entry.categoryLabel.empty() ? "ไม่มีหมวดหมู่" : entry.categoryLabel;
  }
  std::vector<ProductCategoryOption> sorted;
  sorted.reserve(labels.size() + 1);
  for (auto& [key, label] : labels) sorted.push_back({key, label});
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
  // Added after sorting so that it stays first; its empty key is what productListRows reads as no
  // category filter.
  sorted.insert(sorted.begin(), ProductCategoryOption{"", "ทั้งหมด"});
  return sorted;
}

const std::vector<uint32_t>& ProductListCatalog::ascending(ProductSort sort) const {
  const size_t slot = size_t(sort);
  // Threads asking for the same sort wait for one to build it, then share the result. The entries
  // must be complete by then, as later ones would be missing from the order. The enum value is the
  // slot, so a new sort needs both arrays enlarged.
  std::call_once(sorted_[slot], [&] { orders_[slot] = ascendingOrder(entries_, sort); });
  return orders_[slot];
}

std::vector<uint32_t> productListRows(const ProductListCatalog& catalog, const ProductListQuery& query) {
  const auto& entries = catalog.entries();
  const std::string needle = asciiLowerCase(trimWhitespace(query.search));
  auto inCategory = [&](const ProductListEntry& entry) {
    return query.categoryKey.empty() || entry.categoryKey == query.categoryKey;
  };
  std::function<bool(const ProductListEntry&)> matches = [](const ProductListEntry&) { return true; };
  // An exact id takes the place of the text search, but the category filter still applies to it.
  if (query.exactId) {
    const std::string id = *query.exactId;
    matches = [id](const ProductListEntry& entry) { return entry.id == id; };
  } else if (!needle.empty()) {
    bool digitsHit = false;
    if (productListDigitQuery(needle)) {
      // Asked of the whole catalogue before any category filter, so the chosen category does not
      // change how the digits are read. With no barcode hit, the digits are searched as ordinary
      // text.
      digitsHit =
          std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return holdsBarcodeDigits(e, needle); });
    }
    if (digitsHit) {
      matches = [needle](const ProductListEntry& entry) { return holdsBarcodeDigits(entry, needle); };
    } else {
      matches = [needle](const ProductListEntry& entry) { return entry.searchText.find(needle) != std::string::npos; };
    }
  }
  const std::vector<uint32_t>& order = catalog.ascending(query.sort);
  // Holds positions in this catalogue's entries, so the rows mean nothing beside another
  // catalogue.
  std::vector<uint32_t> rows;
  auto keep = [&](uint32_t i) {
    if (inCategory(entries[i]) && matches(entries[i])) rows.push_back(i);
  };
  if (query.ascending) {
    for (uint32_t i : order) keep(i);
  } else {
    // Descending reads the ascending order backwards, which also reverses ties: prices 5, 5, 9 at
    // positions 0, 1, 2 come out as 2, 1, 0.
    for (auto it = order.rbegin(); it != order.rend(); ++it) keep(*it);
  }
  return rows;
}

std::vector<ProductCategoryOption> withChosenCategory(std::vector<ProductCategoryOption> options,
                                                      const std::string& chosen) {
  if (chosen.empty()) return options;
  const bool held = std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.key == chosen; });
  // Goes last, outside the label order, so a picker can still show the current choice.
  if (!held) options.push_back({chosen, "หมวดหมู่ที่เลือก (ไม่มีสินค้า)"});
  return options;
}

}  // namespace tamberlo
