#include "services/sync/sale_row_store.hpp"

#include <memory>
#include <utility>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "services/sync/stored_sale.hpp"

namespace tamberlo {

namespace {

using Batch = std::vector<std::pair<std::string, std::string>>;

const std::string kRowWriteFailed = "บันทึกประวัติขายในเครื่องไม่สำเร็จ";

}  // namespace

std::string SaleRowStore::keyFor(const SaleKey& key) {
  return pref_keys::perShop(pref_keys::kSaleRowPrefix, key.storageSuffix());
}

bool SaleRowStore::isRow(std::string_view prefKey) { return prefKey.starts_with(pref_keys::kSaleRowPrefix); }

SaleRowStore::Stored SaleRowStore::read(const SaleKey& key) const {
  const auto text = preferences_.getString(keyFor(key));
  if (!text) return {.present = preferences_.containsKey(keyFor(key))};
  SaleRow sale = decodeStoredSale(*text);
  if (sale && !(SaleKey::of(*sale) == key)) sale = nullptr;
  return {.present = true, .sale = std::move(sale)};
}


std::vector<std::string> SaleRowStore::keys() const {
  return preferences_.keysWithPrefix(pref_keys::kSaleRowPrefix);
}

Preferences::TextPage SaleRowStore::readPage(int64_t from, size_t limit) const {
  return preferences_.stringsWithPrefix(pref_keys::kSaleRowPrefix, from, limit);
}

std::vector<SaleRowStore::Decoded> SaleRowStore::decode(
    const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<Decoded> sales;
  sales.reserve(rows.size());
  for (const auto& [prefKey, text] : rows) {
    SaleRow sale = decodeStoredSale(text);
    if (!sale) continue;
    SaleKey key = SaleKey::of(*sale);
    if (keyFor(key) == prefKey) sales.push_back({std::move(key), std::move(sale)});
  }
  return sales;
}

// Every row goes through the fence's chain; the last one's write commits
// what the fence let through, so no fence change can fall between a row's
// check and its commit. When the fence refuses that last row, the rows it let
// through go round again.
Future<std::vector<bool>> SaleRowStore::write(const std::vector<SaleRow>& given) {
  const std::vector<SaleRow> rows = given;
  std::vector<bool> refused(rows.size(), false);
  std::vector<size_t> pending;
  for (size_t i = 0; i < rows.size(); ++i) pending.push_back(i);
  while (!pending.empty()) {
    auto batch = std::make_shared<Batch>();
    std::vector<Future<bool>> guarded;
    for (size_t n = 0; n < pending.size(); ++n) {
      const bool last = n + 1 == pending.size();
      std::string key = keyFor(SaleKey::of(*rows[pending[n]]));
      std::function<Future<bool>(const std::string&)> store = [this, batch, last, key](const std::string& text) {
        batch->emplace_back(key, text);
        return Future<bool>::value(!last || preferences_.setStrings(*batch));
      };
      guarded.push_back(fence_.guardedText<bool>(key, rows[pending[n]]->toJson().dump(), std::move(store)));
    }
    std::vector<size_t> letThrough;
    bool committed = false;
    for (size_t n = 0; n < pending.size(); ++n) {
      bool stored = false;
      try {
        stored = co_await guarded[n];
      } catch (const AccountDeletionException& e) {
        if (e.code() != "store_deleted") throw;
        refused[pending[n]] = true;
        continue;
      }
      if (!stored) throw StateError(kRowWriteFailed);
      letThrough.push_back(pending[n]);
      committed = n + 1 == pending.size();
    }
    pending = committed ? std::vector<size_t>() : std::move(letThrough);
  }
  co_return refused;
}

bool SaleRowStore::remove(const SaleKey& key) { return preferences_.remove(keyFor(key)); }

}  // namespace tamberlo
