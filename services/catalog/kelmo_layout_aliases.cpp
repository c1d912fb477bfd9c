/*
 * Computes the two hashed spellings of the partner shop's ids and translates between them. Adding
 * a product or category rebuilds its key, hashes it both ways and, if its present id is one of the
 * results, registers both spellings as aliases of that id. Lookups then go from any spelling to
 * the present id, and from the present id to the native spelling, called canonical. Saved orders
 * are rewritten through these lookups, with duplicates dropped.
 */
#include "services/catalog/kelmo_layout_aliases.hpp"

#include <algorithm>
#include <unordered_set>

#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/codec/utf8.hpp"

namespace tamberlo {
namespace {

// The low 29 bits.
constexpr uint32_t kWebMask = 0x1FFFFFFF;

std::vector<uint16_t> utf16Units(std::string_view text) {
  std::vector<uint16_t> units;
  for (char32_t c : decodeUtf8(text)) {
    if (c >= 0x10000) {
      // Characters above U+FFFF become a surrogate pair, as the hashes run over UTF-16 units.
      // U+1F600 leaves 0xF600 here and gives 0xD83D, 0xDE00.
      const char32_t v = c - 0x10000;
      units.push_back(uint16_t(0xD800 + (v >> 10)));
      units.push_back(uint16_t(0xDC00 + (v & 0x3FF)));
    } else {
      units.push_back(uint16_t(c));
    }
  }
  return units;
}

// The key a product's id is hashed from: its first barcode, else its name.
std::string kelmoProductKey(const std::string& barcode, const std::string& name) {
  const std::string code = trimWhitespace(barcode);
  // The prefixes keep a barcode "123" and a name "123" apart. Only ASCII letters are lowered, so
  // Thai names are hashed as written.
  return code.empty() ? "n:" + asciiLowerCase(trimWhitespace(name)) : "b:" + code;
}

std::string kelmoCategoryKey(const std::string& name) { return asciiLowerCase(trimWhitespace(name)); }

}  // namespace

bool isKelmoSession(std::optional<std::string> storeId, std::optional<std::string>) {
  return storeId && trimWhitespace(*storeId) == buildSettings().partnerShopCode;
}

std::string kelmoHex(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // The loop below would return an empty string for zero.
  if (value == 0) return "0";
  std::string out;
  // Takes the lowest four bits first and inserts in front: 419 builds "3", "a3", "1a3".
  for (; value > 0; value >>= 4) out.insert(out.begin(), kDigits[value & 0xF]);
  return out;
}

// Sums wrap at 32 bits and the cut to 30 bits comes only at the end. Shifts, order and mask must
// stay as they are, or ids already stored no longer match.
uint32_t KelmoLayoutAliases::nativeHash(std::string_view text) {
  uint32_t h = 0;
  for (uint16_t unit : utf16Units(text)) {
    h += unit;
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h & 0x3FFFFFFF;
}

uint32_t KelmoLayoutAliases::webHash(std::string_view text) {
  uint32_t h = 0;
  for (uint16_t unit : utf16Units(text)) {
    h = (h + unit) & kWebMask;
    // Keeps the low 19 bits so that the shift by 10 stays within 29; below, 26 bits go with 3 and
    // 14 with 15. Cutting at each step changes what the right shifts see, so the result is not
    // simply nativeHash with fewer bits.
    h = (h + ((h & 0x7FFFF) << 10)) & kWebMask;
    h ^= h >> 6;
  }
  h = (h + ((h & 0x3FFFFFF) << 3)) & kWebMask;
  h ^= h >> 11;
  h = (h + ((h & 0x3FFF) << 15)) & kWebMask;
  return h;
}

std::string stableKelmoProductId(const std::string& barcode, const std::string& name, const std::string& shopCode) {
  return "p_kelmo_" + shopCode + "_" + kelmoHex(KelmoLayoutAliases::nativeHash(kelmoProductKey(barcode, name)));
}

std::string stableKelmoCategoryId(const std::string& name, const std::string& shopCode) {
  return "c_kelmo_" + shopCode + "_" + kelmoHex(KelmoLayoutAliases::nativeHash(kelmoCategoryKey(name)));
}

// An alias claimed by two different ids is withdrawn for good: after A and then B claim it, a
// later claim by A is refused too, and lookups return it unchanged. Repeating the same id does no
// harm, which also covers equal native and web hashes.
void KelmoLayoutAliases::Aliases::add(const std::string& alias, const std::string& id) {
  if (ambiguous.contains(alias)) return;
  auto [at, inserted] = byAlias.try_emplace(alias, id);
  if (inserted || at->second == id) return;
  byAlias.erase(at);
  ambiguous.insert(alias);
}

void KelmoLayoutAliases::addForms(Aliases& aliases, const std::string& presentId, const std::string& prefix,
                                  const std::string& key) {
  if (!presentId.starts_with(prefix)) return;
  const std::string native = prefix + kelmoHex(nativeHash(key));
  const std::string web = prefix + kelmoHex(webHash(key));
  // The present id must still follow from the current barcode or name. A product without a barcode
  // that was renamed matches neither hash and gets no aliases.
  if (presentId != native && presentId != web) return;
  aliases.add(native, presentId);
  aliases.add(web, presentId);
  aliases.canonical[presentId] = native;
}

void KelmoLayoutAliases::addProduct(const Product& product, const std::string& shopCode) {
  // Only the first barcode enters the key, so reordering the barcodes changes which ids match.
  const std::string barcode = product.barcodes.empty() ? std::string() : product.barcodes.front();
  addForms(products_, product.id, "p_kelmo_" + shopCode + "_", kelmoProductKey(barcode, product.name));
}

void KelmoLayoutAliases::addCategory(const Category& category, const std::string& shopCode) {
  addForms(categories_, category.id, "c_kelmo_" + shopCode + "_", kelmoCategoryKey(category.name));
}

std::string KelmoLayoutAliases::productId(const std::string& id) const {
  auto found = products_.byAlias.find(id);
  return found == products_.byAlias.end() ? id : found->second;
}

std::string KelmoLayoutAliases::categoryId(const std::string& id) const {
  auto found = categories_.byAlias.find(id);
  return found == categories_.byAlias.end() ? id : found->second;
}

std::string KelmoLayoutAliases::canonicalCategoryId(const std::string& id) const {
  // Keyed by present id only, so an alias has to pass through categoryId first, as shelfOrders
  // does.
  auto found = categories_.canonical.find(id);
  return found == categories_.canonical.end() ? id : found->second;
}

std::string KelmoLayoutAliases::canonicalProductId(const std::string& id) const {
  auto found = products_.canonical.find(id);
  return found == products_.canonical.end() ? id : found->second;
}

std::vector<std::string> KelmoLayoutAliases::categoryOrder(const std::vector<std::string>& ids) const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const std::string& id : ids) {
    std::string mapped = categoryId(id);
    if (seen.insert(mapped).second) out.push_back(std::move(mapped));
  }
  return out;
}

std::map<std::string, std::vector<std::string>> KelmoLayoutAliases::shelfOrders(
    const std::map<std::string, std::vector<std::string>>& orders) const {
  // Ranks the stored keys that may land on one category. If the present id is the web spelling,
  // the native key ranks 2 and the web key 1; if it is the native one, the web key ranks 0. A key
  // without aliases maps to itself and ranks 2.
  auto priority = [this](const std::string& key) {
    if (key == canonicalCategoryId(categoryId(key))) return 2;
    return key == categoryId(key) ? 1 : 0;
  };
  std::vector<std::pair<int, const std::pair<const std::string, std::vector<std::string>>*>> ranked;
  ranked.reserve(orders.size());
  for (const auto& entry : orders) ranked.emplace_back(priority(entry.first), &entry);
  // Ascending, so the best-ranked order is written last and replaces the others whole; the lists
  // are not merged.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [rank, entry] : ranked) {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    for (const std::string& id : entry->second) {
      std::string mapped = productId(id);
      if (seen.insert(mapped).second) ids.push_back(std::move(mapped));
    }
    out[categoryId(entry->first)] = std::move(ids);
  }
  return out;
}

}  // namespace tamberlo
