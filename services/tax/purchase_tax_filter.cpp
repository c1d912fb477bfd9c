/*
 * Selects and orders purchase-tax entries, and suggests suppliers while a tax id is typed.
 * Filtering collects the positions of the entries that pass, sorts small precomputed keys, and
 * writes the sorted positions back; the variant that returns entries copies them by those
 * positions. comparePurchaseTaxEntryOrder and PurchaseTaxSortKey each spell out the order by
 * creation time and id, so a change to one must be made in the other.
 */
#include "services/tax/purchase_tax_filter.hpp"

#include <algorithm>
#include <set>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

constexpr size_t kSupplierSuggestions = 5;

int threeWay(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

CivilDate storedDay(const DateTime& time) { return {time.year(), time.month(), time.day()}; }

std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// Both end days count as inside. The all-time test must come first, because start and end are
// dereferenced after it.
bool inPeriod(const PurchaseTaxEntry& entry, const ReportPeriod& period) {
  if (period.isAllTime()) return true;
  const CivilDate day = storedDay(entry.invoiceDate);
  return !(day < *period.start()) && !(*period.end() < day);
}

bool purchaseTaxHolds(std::string_view text, const std::string& search) {
  return text.find(search) != std::string_view::npos;
}

// Expects a search already trimmed and lowercased, as filterPurchaseTaxIndices prepares it. Each
// field is searched on its own, so a query cannot run across two of them.
bool matches(const PurchaseTaxEntry& entry, const std::string& search) {
  if (search.empty()) return true;
  return purchaseTaxHolds(asciiLowerCase(entry.supplierName), search) ||
         purchaseTaxHolds(asciiLowerCase(entry.invoiceNo), search) || purchaseTaxHolds(entry.supplierTaxId, search) ||
         purchaseTaxHolds(asciiLowerCase(entry.description), search) || purchaseTaxHolds(entry.branchCode, search);
}

int64_t createdMs(const PurchaseTaxEntry& entry) {
  return entry.createdAt ? entry.createdAt->millisecondsSinceEpoch() : 0;  // none counts as the epoch
}

// What the two orders compare, worked out once per entry rather than at each comparison.
struct PurchaseTaxSortKey {
  int64_t day = 0;  // 0 for the entry order
  int64_t created = 0;
  // Points into the caller's entries, so a key must not outlive them.
  const std::string* id = nullptr;
  size_t index = 0;
  // Day 20000 created at 5 sorts before day 20001 created at 1; on the same day the earlier
  // creation goes first, then the smaller id.
  bool operator<(const PurchaseTaxSortKey& other) const {
    if (day != other.day) return day < other.day;
    if (created != other.created) return created < other.created;
    return *id < *other.id;
  }
};

}  // namespace

int comparePurchaseTaxEntryOrder(const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) {
  if (const int byTime = threeWay(createdMs(a), createdMs(b))) return byTime;
  return threeWay(a.id, b.id);
}

std::vector<size_t> filterPurchaseTaxIndices(const std::vector<PurchaseTaxEntry>& entries, const ReportPeriod& period,
                                             std::string_view search, PurchaseTaxSort sort) {
  const std::string query = asciiLowerCase(trimWhitespace(search));
  std::vector<size_t> listed;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (inPeriod(entries[i], period) && matches(entries[i], query)) listed.push_back(i);
  }
  std::vector<PurchaseTaxSortKey> keys;
  keys.reserve(listed.size());
  for (size_t i : listed) {
    const PurchaseTaxEntry& entry = entries[i];
    const int64_t day =
        sort == PurchaseTaxSort::invoiceDate
            ? daysFromCivil(entry.invoiceDate.year(), entry.invoiceDate.month(), entry.invoiceDate.day())
            : 0;
    keys.push_back({.day = day, .created = createdMs(entry), .id = &entry.id, .index = i});
  }
  std::stable_sort(keys.begin(), keys.end());
  // There is one key per listed position, so the list can be overwritten in place: positions 0, 2,
  // 5 may become 5, 0, 2.
  for (size_t i = 0; i < keys.size(); ++i) listed[i] = keys[i].index;
  return listed;
}

std::vector<PurchaseTaxEntry> filterPurchaseTaxEntries(const std::vector<PurchaseTaxEntry>& entries,
                                                       const ReportPeriod& period, std::string_view search,
                                                       PurchaseTaxSort sort) {
  std::vector<PurchaseTaxEntry> listed;
  for (size_t i : filterPurchaseTaxIndices(entries, period, search, sort)) listed.push_back(entries[i]);
  return listed;
}

std::vector<PurchaseTaxEntry> purchaseTaxSuppliersByTaxId(const std::vector<PurchaseTaxEntry>& entries,
                                                          std::string_view typed, std::string_view excludedId) {
  // Both sides are reduced to digits: a typed "0-105" becomes "0105" and finds a stored
  // "0-1055-12345". A typed "0-1" leaves two digits and suggests nothing.
  const std::string digits = digitsOf(typed);
  if (digits.size() < 3) return {};
  std::vector<PurchaseTaxEntry> earlier;
  for (const PurchaseTaxEntry& entry : entries) {
    if (entry.id != excludedId && digitsOf(entry.supplierTaxId).starts_with(digits)) earlier.push_back(entry);
  }
  // The swapped arguments reverse the order. This sort must run before the loop below, which keeps
  // the first entry it meets for a supplier and branch.
  std::stable_sort(earlier.begin(), earlier.end(), [](const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) {
    return comparePurchaseTaxEntryOrder(b, a) < 0;
  });
  std::vector<PurchaseTaxEntry> suggestions;
  std::set<std::string> seen;
  for (const PurchaseTaxEntry& entry : earlier) {
    if (suggestions.size() == kSupplierSuggestions) break;
    // The colon keeps the two parts apart: id "12" with branch "3" and id "1" with branch "23"
    // stay different.
    if (seen.insert(entry.supplierTaxId + ":" + entry.branchCode).second) suggestions.push_back(entry);
  }
  return suggestions;
}

}  // namespace tamberlo
