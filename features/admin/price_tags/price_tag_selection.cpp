/*
 * Keeps the price-tag list in three collections: `selection_` as a vector whose order is the print
 * order, `pinned_` for scanned products and `hidden_` for ids left out of search hits. They hold
 * ids, not products, so rows() and jobs() look each product up in the catalogue passed in and skip
 * ids it no longer has. jobs() feeds labels(), which expands the copies.
 */
#include "features/admin/price_tags/price_tag_selection.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

// Thai has no case; Latin letters sort as lower case.
std::string priceTagSortKey(const std::string& name) {
  // Works byte by byte, so "Ab" becomes "ab". The unsigned char parameter matters because Thai
  // UTF-8 bytes would be negative as plain char, which std::tolower does not accept.
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

// A linear search, since the vector is kept in print order and not by id. The non-const overload
// lets callers erase the entry or change its copies.
std::vector<std::pair<std::string, int>>::iterator PriceTagSelection::find(const std::string& id) {
  return std::find_if(selection_.begin(), selection_.end(), [&](const auto& entry) { return entry.first == id; });
}

std::vector<std::pair<std::string, int>>::const_iterator PriceTagSelection::find(const std::string& id) const {
  return std::find_if(selection_.begin(), selection_.end(), [&](const auto& entry) { return entry.first == id; });
}

bool PriceTagSelection::isSelected(const std::string& id) const { return find(id) != selection_.end(); }

// Adds up the copies of every selected id, so 2 and 3 copies give 5. Ids that have left the
// catalogue still count here, though jobs() leaves them out.
int PriceTagSelection::labelCount() const {
  int total = 0;
  for (const auto& [id, copies] : selection_) total += copies;
  return total;
}

std::vector<PriceTagRow> PriceTagSelection::rows(const CatalogIndex& index, std::string_view query) const {
  // Maps each selected id to its 1-based place and its copies. Places come from `selection_`
  // itself: if the second of three products has left the catalogue, the remaining rows show 1 and
  // 3.
  std::unordered_map<std::string, std::pair<int, int>> chosen;
  for (size_t i = 0; i < selection_.size(); ++i)
    chosen[selection_[i].first] = {static_cast<int>(i) + 1, selection_[i].second};
  std::vector<PriceTagRow> rows;
  std::set<std::string> taken;
  auto add = [&](const Product& product) {
    // The first source to add a product wins, so one that is pinned, selected and found by the
    // query gives a single row.
    if (!taken.insert(product.id).second) return;
    const auto it = chosen.find(product.id);
    rows.push_back(it == chosen.end() ? PriceTagRow{product}
                                      : PriceTagRow{product, it->second.first, it->second.second});
  };
  for (const auto& id : pinned_) {
    if (const Product* product = index.byId(id)) add(*product);
  }
  for (const auto& [id, copies] : selection_) {
    if (const Product* product = index.byId(id)) add(*product);
  }
  const std::string trimmed = trimWhitespace(query);
  if (!trimmed.empty()) {
    for (const Product& hit : index.search(trimmed, kSearchLimit)) {
      // Hiding applies to search hits alone; a pinned or selected product is already in the list
      // by now.
      if (!hidden_.contains(hit.id)) add(hit);
    }
  }
  // Sorts light key and index pairs instead of whole rows, and lower-cases each name once. The
  // comparator reads `rows`, so rows may be moved out only after the sort.
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(priceTagSortKey(rows[i].product.name), i);
  // Two unselected products with equal keys stay in the order they were added, pinned ones before
  // search hits.
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    const PriceTagRow& ra = rows[a.second];
    const PriceTagRow& rb = rows[b.second];
    if (ra.selected() != rb.selected()) return ra.selected();
    if (ra.selected()) return ra.order < rb.order;
    return a.first < b.first;
  });
  std::vector<PriceTagRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& [key, i] : keys) sorted.push_back(std::move(rows[i]));
  return sorted;
}

void PriceTagSelection::toggle(const std::string& id) {
  const auto it = find(id);
  if (it != selection_.end()) {
    // Later products move up one place. Selecting the product again puts it last with one copy,
    // not back where it was.
    selection_.erase(it);
  } else {
    selection_.emplace_back(id, kMinCopies);
  }
}

void PriceTagSelection::setCopies(const std::string& id, int copies) {
  const auto it = find(id);
  // Zero does not unselect: 0 becomes 1 and 120 becomes 99.
  if (it != selection_.end()) it->second = std::clamp(copies, kMinCopies, kMaxCopies);
}

// Takes the product out of all the sources of rows(): unselected, unpinned and hidden, as it would
// otherwise come back at once through the current query.
void PriceTagSelection::remove(const std::string& id) {
  if (const auto it = find(id); it != selection_.end()) selection_.erase(it);
  std::erase(pinned_, id);
  hidden_.insert(id);
}

bool PriceTagSelection::scan(const CatalogIndex& index, std::string_view code) {
  const Product* product = index.byBarcode(trimWhitespace(code));
  if (!product) return false;
  // A scan overrides an earlier remove(), so the product can show up in searches again.
  hidden_.erase(product->id);
  if (std::find(pinned_.begin(), pinned_.end(), product->id) == pinned_.end()) pinned_.push_back(product->id);
  if (!isSelected(product->id)) selection_.emplace_back(product->id, kMinCopies);
  return true;
}

void PriceTagSelection::clear() {
  pinned_.clear();
  hidden_.clear();
  selection_.clear();
}

std::vector<PriceTagJob> PriceTagSelection::jobs(const CatalogIndex& index) const {
  std::vector<PriceTagJob> jobs;
  for (const auto& [id, copies] : selection_) {
    if (const Product* product = index.byId(id)) jobs.push_back({*product, copies});
  }
  return jobs;
}

std::vector<StickerPrintLabel> PriceTagSelection::labels(const std::vector<PriceTagJob>& jobs) {
  std::vector<StickerPrintLabel> labels;
  for (const auto& job : jobs) {
    // Clamped again because the jobs come from the caller. Three copies give labels 1, 2 and 3 of
    // 3; a job with 0 copies still gives one label.
    const int copies = std::clamp(job.copies, kMinCopies, kMaxCopies);
    for (int copy = 1; copy <= copies; ++copy) labels.push_back({job.product.name, copy, copies});
  }
  return labels;
}

}  // namespace tamberlo
