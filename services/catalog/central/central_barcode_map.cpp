/*
 * Finds central products by barcode even when leading zeros were dropped or added. The constructor
 * fills two sorted arrays, one with trimmed codes and normal forms, the other with the normal
 * forms short enough to be padded. A lookup expands the code into keys and takes the first key
 * that has a winner; among products sharing a key the lowest rank, the earliest in lookup order,
 * wins. Entries are views into product text, so the owners must live as long as the map.
 */
#include "services/catalog/central/central_barcode_map.hpp"

#include <algorithm>
#include <array>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

constexpr std::array<size_t, 4> kCentralPadWidths = {8, 12, 13, 14};

bool zerosOnly(std::string_view code) { return !code.empty() && code.find_first_not_of('0') == std::string_view::npos; }

std::string_view normalView(std::string_view trimmed) {
  if (zerosOnly(trimmed)) return trimmed;
  const size_t first = trimmed.find_first_not_of('0');
  return first == std::string_view::npos ? trimmed : trimmed.substr(first);
}

// The trimmed text as a view into `text`.
std::string_view trimmedView(std::string_view text) {
  // trimWhitespace returns a new string, and a view into it would dangle, so its text is located
  // in the original.
  const std::string trimmed = trimWhitespace(text);
  if (trimmed.empty()) return {};
  return text.substr(text.find(trimmed), trimmed.size());
}

bool isPadWidth(size_t width) {
  return std::find(kCentralPadWidths.begin(), kCentralPadWidths.end(), width) != kCentralPadWidths.end();
}

}  // namespace

std::string normalCentralBarcode(std::string_view trimmedCode) { return std::string(normalView(trimmedCode)); }

std::vector<std::string> centralBarcodeKeys(std::string_view code) {
  const std::string trimmed = trimWhitespace(code);
  if (trimmed.empty()) return {};
  std::vector<std::string> keys{trimmed};
  const std::string normal = normalCentralBarcode(trimmed);
  if (normal != trimmed) keys.push_back(normal);
  // Here "0123" gives "0123", "123", "00000123" and the fills to 12, 13 and 14.
  for (size_t width : kCentralPadWidths) {
    if (normal.size() < width) keys.push_back(std::string(width - normal.size(), '0') + normal);
  }
  return keys;
}

CentralBarcodeMap::CentralBarcodeMap(std::vector<std::shared_ptr<const void>> owners,
                                     std::vector<const CentralProduct*> ordered)
    : owners_(std::move(owners)), ordered_(std::move(ordered)) {
  exact_.reserve(ordered_.size() * 2);
  normals_.reserve(ordered_.size());
  for (uint32_t rank = 0; rank < ordered_.size(); ++rank) {
    const CentralProduct& product = *ordered_[rank];
    std::string_view codes[2] = {trimmedView(product.barcode), trimmedView(product.id)};
    for (size_t i = 0; i < 2; ++i) {
      const std::string_view code = codes[i];
      if (code.empty() || (i == 1 && code == codes[0])) continue;
      exact_.push_back({code, rank});
      const std::string_view normal = normalView(code);
      if (normal != code) exact_.push_back({normal, rank});
      if (normal.size() < kCentralPadWidths.back()) normals_.push_back({normal, rank});
    }
  }
  for (auto* entries : {&exact_, &normals_}) {
    // Ties on a key sort by rank, so of ("123", 4) and ("123", 1) unique keeps rank 1.
    std::sort(entries->begin(), entries->end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.rank < b.rank; });
    // The first product keeps a key.
    entries->erase(
        std::unique(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.key == b.key; }),
        entries->end());
    entries->shrink_to_fit();
  }
}

uint32_t CentralBarcodeMap::firstOf(const std::vector<Entry>& entries, std::string_view key) {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  // kNone is the largest uint32_t, so std::min in winner prefers a found rank.
  return it != entries.end() && it->key == key ? it->rank : kNone;
}

uint32_t CentralBarcodeMap::winner(std::string_view key) const {
  uint32_t best = firstOf(exact_, key);
  // Other keys can't be a padded form. "00000123" can: it is looked up as it stands and as "123",
  // and the lower rank wins.
  if (!isPadWidth(key.size()) || key.empty() || key[0] != '0') return best;
  // "0" and "000" both pad to eight zeros but keep their own normal forms, so each shorter length
  // is tried.
  if (zerosOnly(key)) {
    // Every shorter code of zeros pads to it.
    for (size_t zeros = 1; zeros < key.size(); ++zeros) best = std::min(best, firstOf(normals_, key.substr(0, zeros)));
    return best;
  }
  return std::min(best, firstOf(normals_, normalView(key)));
}

CentralBarcodeMap CentralBarcodeMap::of(CentralProductList products) {
  auto owned = std::make_shared<const CentralProductList>(std::move(products));
  std::vector<const CentralProduct*> ordered;
  for (const CentralProduct& product : *owned) ordered.push_back(&product);
  return CentralBarcodeMap({owned}, std::move(ordered));
}

// Key order comes before rank: with products "123" and "0123" in that order, "0123" finds the
// second through its first key, though the first product matches the later key "123".
const CentralProduct* CentralBarcodeMap::find(std::string_view code) const {
  for (const std::string& key : centralBarcodeKeys(code)) {
    const uint32_t rank = winner(key);
    if (rank != kNone) return ordered_[rank];
  }
  return nullptr;
}

const CentralProduct* CentralBarcodeMap::findAny(const std::vector<std::string>& codes) const {
  for (const std::string& code : codes) {
    if (const CentralProduct* found = find(code)) return found;
  }
  return nullptr;
}

size_t CentralBarcodeMap::memoryBytes() const {
  return (exact_.capacity() + normals_.capacity()) * sizeof(Entry) +
         ordered_.capacity() * sizeof(const CentralProduct*);
}

}  // namespace tamberlo
