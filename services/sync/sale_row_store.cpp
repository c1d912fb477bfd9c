/*
 * Keeps each sale as one text in the preferences store, under a key made from the shared row
 * prefix and the sale key's suffix. Pages and scans hand out stored text, which the decode methods
 * turn back into sales, dropping any whose own key does not lead to the key it was found under.
 * Writes go through the deletion fence, while reads and removals go straight to the preferences.
 */
#include "services/sync/sale_row_store.hpp"

#include <map>
#include <utility>

#include "core/pref_keys.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "services/sync/stored_sale.hpp"

namespace tamberlo {

std::string SaleRowStore::keyFor(const SaleKey& key) {
  return pref_keys::perShop(pref_keys::kSaleRowPrefix, key.storageSuffix());
}

// Pads each literal true with a space, which JSON ignores, so it takes five characters like false:
// `{"a":true }` is as long as `{"a":false}`. Flipping a flag therefore leaves the row's length
// unchanged.
std::string SaleRowStore::textOf(const Sale& sale) {
  const std::string json = sale.toJson().dump();
  std::string text;
  text.reserve(json.size() + 8);
  bool inString = false;
  bool escaped = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    text.push_back(c);
    if (inString) {
      // The character after a backslash is skipped, so `\"` does not end the string while the
      // quote after `\\` does. A true inside a string stays unpadded.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == 'e' && i >= 3 && json.compare(i - 3, 4, "true") == 0) {
      // Outside a string an e ends true, false or a number's exponent.
      text.push_back(' ');
    }
  }
  return text;
}

bool SaleRowStore::isRow(std::string_view prefKey) { return prefKey.starts_with(pref_keys::kSaleRowPrefix); }

SaleRowStore::Stored SaleRowStore::read(const SaleKey& key) const {
  const auto text = preferences_.getString(keyFor(key));
  // A key can exist without readable text; it is then reported present with no sale, unlike an
  // absent key.
  if (!text) return {.present = preferences_.containsKey(keyFor(key))};
  SaleRow sale = decodeStoredSale(*text);
  if (sale && !(SaleKey::of(*sale) == key)) sale = nullptr;
  // The text is returned even when the sale was rejected.
  return {.present = true, .sale = std::move(sale), .text = *text};
}

std::vector<std::string> SaleRowStore::keys() const { return preferences_.keysWithPrefix(pref_keys::kSaleRowPrefix); }

Preferences::TextPage SaleRowStore::readPage(int64_t from, size_t limit) const {
  return preferences_.stringsWithPrefix(pref_keys::kSaleRowPrefix, from, limit);
}

std::vector<SaleRowStore::Decoded> SaleRowStore::decode(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<Decoded> sales;
  sales.reserve(rows.size());
  for (const auto& [prefKey, text] : rows) {
    // Rejected rows are skipped, so the result can be shorter than the input.
    if (auto row = decodeRow(prefKey, text)) sales.push_back(std::move(*row));
  }
  return sales;
}

std::optional<SaleRowStore::Decoded> SaleRowStore::decodeRow(std::string_view prefKey, std::string_view text) {
  SaleRow sale = decodeStoredSale(text);
  if (!sale) return std::nullopt;
  SaleKey key = SaleKey::of(*sale);
  if (keyFor(key) != prefKey) return std::nullopt;
  return Decoded{std::move(key), std::move(sale)};
}

std::vector<Preferences::TextScan> SaleRowStore::scans(int64_t from, size_t parts) const {
  return preferences_.textScans(pref_keys::kSaleRowPrefix, from, parts);
}

Future<std::vector<bool>> SaleRowStore::write(const std::vector<SaleRow>& rows, std::string failure) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(rows.size());
  for (const SaleRow& row : rows) entries.emplace_back(keyFor(SaleKey::of(*row)), textOf(*row));
  return deletionGuardedSetStrings(fence_, preferences_, std::move(entries), std::move(failure));
}

Future<std::vector<bool>> SaleRowStore::stageOver(const std::vector<Over>& rows, std::string failure) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::map<std::string, std::string, std::less<>> read;
  entries.reserve(rows.size());
  for (const Over& over : rows) {
    std::string key = keyFor(SaleKey::of(*over.row));
    // The key is copied here before the next line moves it.
    read.emplace(key, over.read);
    entries.emplace_back(std::move(key), textOf(*over.row));
  }
  // Captures the preferences by reference, so they must outlive the commit.
  CommitStrings staging = [&preferences = preferences_,
                           read = std::move(read)](std::vector<std::pair<std::string, std::string>> batch) {
    bool staged = true;
    // stageOver stands left of `&&`, so later rows are still staged after one fails; a single
    // failure makes the whole batch answer false.
    for (auto& [key, text] : batch) staged = preferences.stageOver(key, std::move(text), read.at(key)) && staged;
    return Future<bool>::value(staged);
  };
  return deletionGuardedCommitStrings(fence_, std::move(staging), std::move(entries), std::move(failure));
}

bool SaleRowStore::remove(const SaleKey& key) { return preferences_.remove(keyFor(key)); }

}  // namespace tamberlo
