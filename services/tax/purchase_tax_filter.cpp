#include "services/tax/purchase_tax_filter.hpp"

#include <algorithm>
#include <set>

#include "domain/models/record_text.hpp"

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

bool inPeriod(const PurchaseTaxEntry& entry, const ReportPeriod& period) {
  if (period.isAllTime()) return true;
  const CivilDate day = storedDay(entry.invoiceDate);
  return !(day < *period.start()) && !(*period.end() < day);
}

bool matches(const PurchaseTaxEntry& entry, const std::string& search) {
  if (search.empty()) return true;
  for (const std::string& field : {asciiLowerCase(entry.supplierName), asciiLowerCase(entry.invoiceNo),
                                   entry.supplierTaxId, asciiLowerCase(entry.description), entry.branchCode}) {
    if (field.find(search) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int comparePurchaseTaxEntryOrder(const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) {
  const int64_t aCreated = a.createdAt ? a.createdAt->millisecondsSinceEpoch() : 0;
  const int64_t bCreated = b.createdAt ? b.createdAt->millisecondsSinceEpoch() : 0;
  if (const int byTime = threeWay(aCreated, bCreated)) return byTime;
  return threeWay(a.id, b.id);
}

int comparePurchaseTaxEntries(const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) {
  if (const int byDay = threeWay(storedDay(a.invoiceDate), storedDay(b.invoiceDate))) return byDay;
  return comparePurchaseTaxEntryOrder(a, b);
}

std::vector<PurchaseTaxEntry> filterPurchaseTaxEntries(const std::vector<PurchaseTaxEntry>& entries,
                                                       const ReportPeriod& period, std::string_view search,
                                                       PurchaseTaxSort sort) {
  const std::string query = asciiLowerCase(trimWhitespace(search));
  std::vector<PurchaseTaxEntry> listed;
  for (const PurchaseTaxEntry& entry : entries) {
    if (inPeriod(entry, period) && matches(entry, query)) listed.push_back(entry);
  }
  const auto compare = sort == PurchaseTaxSort::invoiceDate ? comparePurchaseTaxEntries : comparePurchaseTaxEntryOrder;
  std::stable_sort(listed.begin(), listed.end(),
                   [compare](const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) { return compare(a, b) < 0; });
  return listed;
}

std::vector<PurchaseTaxEntry> purchaseTaxSuppliersByTaxId(const std::vector<PurchaseTaxEntry>& entries,
                                                          std::string_view typed, std::string_view excludedId) {
  const std::string digits = digitsOf(typed);
  if (digits.size() < 3) return {};
  std::vector<PurchaseTaxEntry> earlier;
  for (const PurchaseTaxEntry& entry : entries) {
    if (entry.id != excludedId && digitsOf(entry.supplierTaxId).starts_with(digits)) earlier.push_back(entry);
  }
  std::stable_sort(earlier.begin(), earlier.end(), [](const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) {
    return comparePurchaseTaxEntryOrder(b, a) < 0;
  });
  std::vector<PurchaseTaxEntry> suggestions;
  std::set<std::string> seen;
  for (const PurchaseTaxEntry& entry : earlier) {
    if (suggestions.size() == kSupplierSuggestions) break;
    if (seen.insert(entry.supplierTaxId + ":" + entry.branchCode).second) suggestions.push_back(entry);
  }
  return suggestions;
}

}  // namespace tamberlo
