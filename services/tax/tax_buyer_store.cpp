/*
 * Keeps a shop's tax buyers in the rows of ListStore, holding one buyer per tax id. saveForStore
 * and importFromSales clean their input, reuse the id of a buyer already held under the tax id,
 * and save through upsert. Saving and removing change the rows, notify listeners and then persist.
 * The one-per-tax-id rule is applied after a save and again in applyShopRules, and it relies on
 * the order of the rows.
 */
#include "services/tax/tax_buyer_store.hpp"

#include <set>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

// `lowered` must already be in lower case; only the field is lowered here.
bool containsText(const std::string& field, const std::string& lowered) {
  return asciiLowerCase(field).find(lowered) != std::string::npos;
}

}  // namespace

SerialChain& TaxBuyerStore::processWrites() {
  static SerialChain chain;
  return chain;
}

TaxBuyerStore::TaxBuyerStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                             const Clock& clock, Logger& logger, SerialChain& writes)
    : ListStore({.key = std::string(pref_keys::kTaxBuyers),
                 .orderBy = &TaxBuyer::updatedAt,
                 .document = {"shopTaxBuyers", "buyers", "taxBuyer", "tax_buyers_v1"},
                 .mergeTimeField = "updatedAt",
                 .shopWrites = &writes,
                 .logName = "tax buyer"},
                preferences, fence, sync, clock, logger),
      logger_(logger) {}

std::string TaxBuyerStore::newId() { return newListRowId("tb_", 8); }

std::optional<TaxBuyer> TaxBuyerStore::byId(const std::string& id, std::optional<std::string> storeId) const {
  return rowById(id, storeId);
}

std::optional<TaxBuyer> TaxBuyerStore::byTaxId(const std::string& storeId, const std::string& taxId) const {
  const std::string digits = TaxBuyer::normalizeTaxId(taxId);
  // Without this, an id that normalizes to nothing would match a buyer held without a tax id.
  if (digits.empty()) return std::nullopt;
  for (const auto& buyer : forStore(storeId)) {
    if (buyer.taxId == digits) return buyer;
  }
  return std::nullopt;
}

std::vector<TaxBuyer> TaxBuyerStore::search(const std::string& storeId, const std::string& query) const {
  const std::string q = asciiLowerCase(trimWhitespace(query));
  const std::string digits = keepAsciiDigits(query);
  auto buyers = forStore(storeId);
  if (q.empty()) return buyers;
  std::erase_if(buyers, [&](const TaxBuyer& b) {
    const bool text = containsText(b.name, q) || containsText(b.address, q) || containsText(b.branch, q) ||
                      b.phone.find(q) != std::string::npos || containsText(b.note, q);
    // The empty test matters: searching for an empty string succeeds at position 0, so a query
    // without digits would otherwise match every buyer.
    const bool taxId = !digits.empty() && b.taxId.find(digits) != std::string::npos;
    return !text && !taxId;
  });
  return buyers;
}

// Returns whether a row was dropped. Rows with tax ids A, B, A keep the first two; buyers without
// a tax id are left alone.
bool TaxBuyerStore::collapseDuplicateTaxIds(const std::string& shop) {
  std::set<std::string> seen;
  const size_t before = rows().size();
  // Rows are newest first, so the first of each tax id is the one kept.
  std::erase_if(rows(), [&](const TaxBuyer& b) {
    // The insert stands last so that it runs only for this shop's rows. Otherwise another shop's
    // buyer would mark a tax id as seen and this shop would lose its own.
    return belongsTo(b, shop) && !b.taxId.empty() && !seen.insert(b.taxId).second;
  });
  return rows().size() != before;
}

void TaxBuyerStore::applyShopRules(const std::string& shop) {
  std::erase_if(rows(), [&](const TaxBuyer& b) { return belongsTo(b, shop) && b.taxId.empty(); });
  collapseDuplicateTaxIds(shop);
}

Future<void> TaxBuyerStore::persist(std::string shop) {
  // One try covers both steps, so a failed local write also skips the push. The error ends in the
  // log, and upsert and remove carry on.
  try {
    co_await persistShopLocal(shop);
    co_await pushShop(shop);
  } catch (...) {
    logger_.debug("tax buyer persist failed: " + errorText(std::current_exception()));
  }
}

Future<TaxBuyer> TaxBuyerStore::upsert(TaxBuyer buyer) {
  co_await hydrate();
  // Normalized first, because the duplicate pass and the final lookup both go by this shop id.
  buyer.storeId = normalizePhone(buyer.storeId);
  putRow(buyer);
  collapseDuplicateTaxIds(buyer.storeId);
  notify();
  co_await persist(buyer.storeId);
  // The row is looked up again because the duplicate pass or other work during the awaits may have
  // changed or removed it; if it is gone, the caller gets the buyer that was saved.
  co_return byId(buyer.id, buyer.storeId).value_or(buyer);
}

Future<void> TaxBuyerStore::remove(std::string id, std::optional<std::string> storeId) {
  co_await hydrate();
  auto found = byId(id, storeId);
  if (!found) co_return;
  std::erase_if(rows(), [&](const TaxBuyer& b) { return b.id == found->id && b.storeId == found->storeId; });
  notify();
  co_await persist(found->storeId);
}

Future<TaxBuyer> TaxBuyerStore::saveForStore(TaxBuyerForm form) {
  co_await hydrate();
  const std::string taxId = TaxBuyer::normalizeTaxId(form.taxId);
  if (taxId.empty()) throw StateError(kNeedsTaxId);
  const std::string name = trimWhitespace(form.name);
  if (name.empty()) throw StateError(kNeedsName);
  TaxBuyer buyer;
  buyer.storeId = normalizePhone(form.storeId);
  // A known tax id keeps its buyer's id, so saving the form again updates that buyer. The form's
  // values replace the held ones, empty ones included.
  auto known = byTaxId(buyer.storeId, taxId);
  buyer.id = known ? known->id : newId();
  buyer.name = name;
  buyer.taxId = taxId;
  buyer.address = trimWhitespace(form.address);
  buyer.branch = trimWhitespace(form.branch);
  buyer.phone = trimWhitespace(form.phone);
  buyer.note = trimWhitespace(form.note);
  buyer.updatedAt = clock().now();
  co_return co_await upsert(buyer);
}

Future<int> TaxBuyerStore::importFromSales(std::vector<TaxInvoiceSaleBuyer> records, std::string storeId) {
  co_await hydrate();
  const std::string shop = normalizePhone(storeId);
  // Counts new buyers only; filling in an address does not raise it.
  int added = 0;
  for (const auto& record : records) {
    const std::string digits = TaxBuyer::normalizeTaxId(record.buyerTaxId.value_or(""));
    // A normalized id of nine characters is skipped and one of ten goes on; a sale without a tax
    // id drops out here too.
    if (digits.size() < 10) continue;
    const std::string name = trimWhitespace(record.buyerName.value_or(""));
    if (name.empty()) continue;
    const std::string address = trimWhitespace(record.buyerAddress.value_or(""));
    // Looked up afresh for each record, after the previous save was awaited, so two sales to the
    // same new buyer add one: the second finds the first's row.
    auto known = byTaxId(shop, digits);
    if (!known) {
      TaxBuyer buyer;
      buyer.id = newId();
      buyer.storeId = shop;
      buyer.name = name;
      buyer.taxId = digits;
      buyer.address = address;
      buyer.updatedAt = clock().now();
      co_await upsert(buyer);
      ++added;
    } else if (trimWhitespace(known->address).empty() && !address.empty()) {
      // For a buyer already held, the import only fills a blank address; the name, phone and note
      // stay as they were.
      TaxBuyer filled = *known;
      filled.address = address;
      filled.updatedAt = clock().now();
      co_await upsert(filled);
    }
  }
  co_return added;
}

Future<TaxBuyerCloudSyncResult> TaxBuyerStore::pullFromCloud(std::string storeId) {
  const std::string shop = normalizePhone(storeId);
  // Checked before hydrate, so a call without a shop loads nothing, yet its failure is still
  // recorded and announced.
  if (shop.empty()) {
    lastPull_ = TaxBuyerCloudSyncResult{false, kNoShop, 0};
    notify();
    co_return lastPull_;
  }
  co_await hydrate();
  auto result = co_await pullShop(shop);
  // A message from the pull itself is kept, and the empty-cloud text is left out while the device
  // still holds buyers for the shop.
  if (result.ok && result.count == 0 && result.message.empty() && forStore(shop).empty()) {
    result.message = kCloudEmpty;
  }
  lastPull_ = result;
  notify();
  co_return lastPull_;
}

}  // namespace tamberlo
