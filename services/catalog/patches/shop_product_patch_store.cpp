/*
 * Stores a shop's product patches as one encoded text in durable storage and reconciles that text
 * with a cloud document. Changes run as jobs on the shop's local chain: read the text, change the
 * set, encode it on a worker, commit it. A push has its own chain and reads the stored set when
 * its turn comes, then merges it with the cloud's inside a transaction. A pull merges the other
 * way, saves through the local chain and pushes again if the device holds something the cloud does
 * not. Writes that set stock also carry order marks and drop the ledger's stored levels in the
 * same commit.
 */
#include "services/catalog/patches/shop_product_patch_store.hpp"

#include <algorithm>
#include <set>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/catalog/patches/product_patch_merge.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/stock_levels/stock_write_order.hpp"

namespace tamberlo {

namespace {

// A push writes to this collection and a pull reads from it, one document per normalized shop id.
constexpr const char* kCollection = "shopProductPatches";
// Written into the document by each push and handed to the pull as the schema of the same
// document, so both sides must use this one constant.
constexpr const char* kSchema = "product_patches_v1";
constexpr const char* kShopMismatch = "ร้านสินค้าไม่ตรงกัน";

// True only for a JSON boolean true. A missing key, a null, the number 1 or the text "true" all
// read as false.
bool patchStoreFlag(const ProductPatch& patch, const char* key) {
  auto found = patch.find(key);
  return found != patch.end() && found->is_boolean() && found->get<bool>();
}

// Accepts a null pointer so callers can pass the result of a lookup straight in. A key holding
// JSON null counts as no value, but false and 0 count as values.
bool hasValue(const ProductPatch* patch, const char* key) {
  if (!patch) return false;
  auto found = patch->find(key);
  return found != patch->end() && !found->is_null();
}

// Every key of `over` laid onto `base`, in place.
void layOver(ProductPatch& base, const ProductPatch& over) {
  for (const auto& [key, value] : over.items()) base[key] = value;
}

// Ids are often normalized more than once: upsert does it, then pushToCloud and keyOf do it again.
// The result must therefore be stable when fed back in, or one shop would end up under two keys.
std::string normalized(std::string_view storeId) { return ShopCloudSync::normalizeStoreId(storeId); }

// The shared products whose stock the pull changed: the cloud's level
// replaces what the ledger stored for them.
std::vector<std::string> sharedStockMoved(const ProductPatchSet& before, const ProductPatchSet& after) {
  // Compares the stock values as JSON, with a missing one read as null. A managed product going
  // from 5 to 7 is listed, one staying at 5 is not, and one that was absent before is listed
  // whatever its stock. Products without the stockManaged flag are passed over.
  std::vector<std::string> moved;
  for (const auto& [id, patch] : after) {
    if (!patchStoreFlag(patch, "stockManaged")) continue;
    const ProductPatch* old = before.find(id);
    if (!old || old->value("stock", ProductPatch()) != patch.value("stock", ProductPatch())) moved.push_back(id);
  }
  return moved;
}

// The stamps and stock of the products whose stock the set now sets.
std::vector<StockEdit> stockEditsOf(const ProductPatchSet& set, const std::vector<std::string>& stockEdited) {
  // An id yields an edit only if its patch is in the set with a text updatedAt and a numeric
  // stock. Others are skipped without an error, so the result can be shorter than the list of ids.
  std::vector<StockEdit> edits;
  edits.reserve(stockEdited.size());
  for (const std::string& id : stockEdited) {
    const ProductPatch* patch = set.find(id);
    if (!patch) continue;
    const auto updatedAt = patch->find("updatedAt");
    const auto stock = patch->find("stock");
    if (updatedAt == patch->end() || !updatedAt->is_string() || stock == patch->end() || !stock->is_number()) continue;
    edits.push_back({id, updatedAt->get<std::string>(), stock->get<double>()});
  }
  return edits;
}

// The stored marks with the edits' at `seq`; none without a sequence or an edit.
std::optional<std::string> markedStockEdits(const std::shared_ptr<const std::string>& stored,
                                            std::optional<int64_t> seq, const ProductPatchSet& set,
                                            const std::vector<std::string>& stockEdited) {
  // An empty result tells writeMarked to stage nothing, which leaves the stored marks as they are.
  if (!seq) return std::nullopt;
  const std::vector<StockEdit> edits = stockEditsOf(set, stockEdited);
  if (edits.empty()) return std::nullopt;
  return withStockEditMarks(stored ? std::string_view(*stored) : std::string_view(), *seq, edits);
}

}  // namespace

ShopProductPatchStore::ShopProductPatchStore(CloudSyncServices services, DurableTextStore& durable,
                                             Preferences& preferences, ProductPatchPhotos photos)
    : services_(services), durable_(durable), preferences_(preferences), photos_(std::move(photos)), sync_(services) {}

// The single place where the storage key is made. Reads and commits use it directly, and
// archiveLocal builds the key of its deletion copy on top of it.
std::string ShopProductPatchStore::keyOf(std::string_view storeId) {
  return std::string(pref_keys::kProductPatchesPrefix) + normalized(storeId);
}

std::string ShopProductPatchStore::utcNow() const { return services_.clock.now().toUtc().toIso8601String(); }

// Does not go through the local chain, so jobs already running on it, such as restoreLocal and
// saveMerged, can call it without waiting behind themselves. A caller outside the chain gets a
// snapshot that a later job may replace, so it must not write that snapshot back.
Future<ProductPatchSet> ShopProductPatchStore::loadAll(std::string storeId) {
  const std::string shop = normalized(storeId);
  if (shop.empty()) co_return ProductPatchSet();
  co_return co_await readLocal(shop);
}

// Gives an empty set when nothing is stored, so callers need no separate case for a shop's first
// write.
Future<ProductPatchSet> ShopProductPatchStore::readLocal(std::string shop) {
  std::shared_ptr<const std::string> text = co_await durable_.readLargeDurableText(keyOf(shop));
  if (!text) co_return ProductPatchSet();
  // The text is freed on the worker with the last reference.
  Future<ProductPatchSet> decoded = runInBackground(services_.scheduler, [text = std::move(text)]() mutable {
    ProductPatchSet set = ProductPatchSet::decode(*text);
    text.reset();
    return set;
  });
  co_return co_await decoded;
}

// Takes a new number only when stock is being set, so a write of names or prices does not advance
// the order of stock writes.
std::optional<int64_t> ShopProductPatchStore::stockEditSequence(bool editsStock) {
  return editsStock ? nextStockWriteSequence(preferences_) : std::nullopt;
}

// The sequence number and the current marks are taken before the worker job starts, so the job
// itself never touches the preferences. Encoding the set, updating the marks and making the stock
// row keys then happen together off the loop, and writeMarked commits the three results.
Future<void> ShopProductPatchStore::writeLocal(std::string shop, ProductPatchSet set,
                                               std::vector<std::string> stockEdited) {
  struct Encoded {
    std::string set;
    std::optional<std::string> marks;
    std::vector<std::string> stockKeys;
  };
  const std::optional<int64_t> seq = stockEditSequence(!stockEdited.empty());
  Future<std::shared_ptr<Encoded>> encoding =
      runInBackground(services_.scheduler, [shop, set, stockEdited = std::move(stockEdited), seq,
                                            marks = preferences_.getSharedString(stockEditMarksKey(shop))] {
        return std::make_shared<Encoded>(Encoded{set.encode(), markedStockEdits(marks, seq, set, stockEdited),
                                                 StockLevelStore::keysFor(shop, stockEdited)});
      });
  std::shared_ptr<Encoded> encoded = co_await encoding;
  co_await writeMarked(shop, std::move(encoded->set), std::move(encoded->stockKeys), std::move(encoded->marks));
}

Future<void> ShopProductPatchStore::writeMarked(std::string shop, std::string encoded,
                                                std::vector<std::string> stockKeys, std::optional<std::string> marks) {
  // Staged first, so the commit of the set carries them (or an earlier one does).
  if (marks) co_await durable_.stageDurableText(stockEditMarksKey(shop), std::move(*marks));
  // The stock keys go with the set in one call, so the new stock and the removal of the levels it
  // replaces belong to the same commit.
  co_await durable_.writeDurableText(services_.scheduler, keyOf(shop), std::move(encoded), std::move(stockKeys));
}

// Stores a set that a chained job has already changed. An empty shop id returns without writing.
// On a failed write the preferences are reread and the original error is thrown on, so the caller
// never takes the change as stored.
Future<void> ShopProductPatchStore::saveAll(std::string shop, ProductPatchSet set, bool push,
                                            std::vector<std::string> stockEdited) {
  if (shop.empty()) co_return;
  std::exception_ptr failure;
  try {
    co_await writeLocal(shop, set, std::move(stockEdited));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The cached value must match what is stored again.
    try {
      // An error from the reload itself is dropped, so the caller sees why the save failed and not
      // why the recovery did.
      preferences_.reload();
    } catch (...) {
    }
    services_.logger.debug("product patches local save failed: " + errorTypeName(failure));
    std::rethrow_exception(failure);
  }
  if (push) co_await pushToCloud(shop);
}

// A blank shop or product id returns quietly: nothing is stored and nothing is pushed. Otherwise
// the read, change and write run as one chained job, so two quick edits in one shop cannot
// overwrite each other's patch.
Future<void> ShopProductPatchStore::upsert(std::string storeId, Product product, bool stockAdjustment,
                                           bool vatConfigured) {
  const std::string shop = normalized(storeId);
  if (shop.empty() || trimWhitespace(product.id).empty()) co_return;
  co_await onLocalChain<void>(shop, [this, shop, product, stockAdjustment, vatConfigured] {
    return upsertLocal(shop, product, stockAdjustment, vatConfigured);
  });
  // Answers once stored: a slow or absent cloud holds no caller. The push
  // runs on by itself; its failures stay in the store's log.
  pushToCloud(shop);
}

// Runs the batch path with a single item, so both entry points follow the same rules. The batch
// reports a refusal as data, and here it becomes a StateError, because upsert's caller has no
// result to look at.
Future<void> ShopProductPatchStore::upsertLocal(std::string shop, Product product, bool stockAdjustment,
                                                bool vatConfigured) {
  const ProductPatchUpsertResult result = co_await upsertAllLocal(
      shop, std::make_shared<const std::vector<ProductPatchUpsert>>(std::vector{ProductPatchUpsert{
                .product = product, .stockAdjustment = stockAdjustment, .vatConfigured = vatConfigured}}));
  if (!result.refused.empty()) throw StateError(result.message);
}

// The new patch is the product's full JSON and replaces the old patch. Only the markers handled
// below are carried over, so a new marker that must survive an edit has to be added here. The
// deleted check throws before the set is touched, which lets a batch skip the item and carry on
// with the same set.
void ShopProductPatchStore::assignUpsert(ProductPatchSet& set, const Product& product, bool stockAdjustment,
                                         bool vatConfigured) {
  const ProductPatch* existing = set.find(product.id);
  if (existing && patchStoreFlag(*existing, "deleted")) throw StateError("สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  ProductPatch patch = product.toJson();
  // A real stock adjustment gets a fresh id. Any other edit keeps the last one, so renaming a
  // product does not look like another adjustment.
  if (stockAdjustment)
    patch["stockAdjustmentId"] = newUuidV4();
  else if (hasValue(existing, "stockAdjustmentId"))
    patch["stockAdjustmentId"] = (*existing)["stockAdjustmentId"];
  // Once a product's stock is managed, an ordinary edit cannot switch that off. If the old patch
  // has no stockManagedSince, the new one holds null for it.
  if (existing && patchStoreFlag(*existing, "stockManaged")) {
    patch["stockManaged"] = true;
    patch["stockManagedSince"] = existing->value("stockManagedSince", ProductPatch());
  }
  // The flag is sticky: set by one upsert, it stays through later ones that pass false, and merge
  // goes on using the patch's VAT values.
  if (vatConfigured || (existing && patchStoreFlag(*existing, "vatConfigured"))) patch["vatConfigured"] = true;
  set.assign(product.id, std::move(patch));
}

Future<ProductPatchUpsertResult> ShopProductPatchStore::upsertAll(std::string storeId,
                                                                  std::vector<ProductPatchUpsert> items) {
  // Shared, not copied into the job: a large import's records are many,
  // and the last owner frees them on a worker.
  return upsertAll(std::move(storeId), freedOffLoop(services_.scheduler, std::move(items)));
}

// Turns every failure of the chained job into a result. If the write fails for a batch of three,
// all three ids come back refused with the one error text and no push starts. If only some items
// were refused, the rest are stored and the push goes ahead. An empty shop id or batch gives an
// empty result.
Future<ProductPatchUpsertResult> ShopProductPatchStore::upsertAll(
    std::string storeId, std::shared_ptr<const std::vector<ProductPatchUpsert>> held) {
  const std::string shop = normalized(storeId);
  if (shop.empty() || held->empty()) co_return ProductPatchUpsertResult{};
  ProductPatchUpsertResult result;
  std::exception_ptr failure;
  try {
    // The job gets its own reference to the items and this one is kept, because the failure path
    // below still needs their ids.
    result = co_await onLocalChain<ProductPatchUpsertResult>(shop,
                                                             [this, shop, held] { return upsertAllLocal(shop, held); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    ProductPatchUpsertResult refusedAll{.message = errorText(failure)};
    for (const ProductPatchUpsert& item : *held) refusedAll.refused.push_back(item.product.id);
    co_return refusedAll;
  }
  // The push runs on by itself; its failures stay in the store's log.
  pushToCloud(shop);
  co_return result;
}

// Reads the text once, applies all items in one worker job and commits once, whatever the size of
// the batch. The commit also happens when items were refused; it then holds the set without their
// changes. It must run on the shop's local chain, since another write between the read and the
// commit would be lost.
Future<ProductPatchUpsertResult> ShopProductPatchStore::upsertAllLocal(
    std::string shop, std::shared_ptr<const std::vector<ProductPatchUpsert>> items) {
  // The stock rows' keys are made with the set, off the loop: an import
  // edits the stock of every product it names.
  struct Changed {
    ProductPatchUpsertResult result;
    std::vector<std::string> stockKeys;
    std::string encoded;
    std::optional<std::string> marks;
  };
  std::shared_ptr<const std::string> text = co_await durable_.readLargeDurableText(keyOf(shop));
  const bool editsStock =
      std::any_of(items->begin(), items->end(), [](const ProductPatchUpsert& item) { return item.stockAdjustment; });
  // The captures are evaluated here, before the job is handed over, so the sequence number and
  // marks are read from the preferences on the calling side and not on the worker.
  Future<std::shared_ptr<Changed>> changing = runInBackground(
      services_.scheduler, [shop, text = std::move(text), items = std::move(items), seq = stockEditSequence(editsStock),
                            marks = preferences_.getSharedString(stockEditMarksKey(shop))]() mutable {
        ProductPatchSet set = text ? ProductPatchSet::decode(*text) : ProductPatchSet();
        // Lets go of this job's reference to the old text before the new one is built, so the job
        // does not keep both alive longer than it must.
        text.reset();
        auto changed = std::make_shared<Changed>();
        std::vector<std::string> stockEdited;
        // Items are applied in order to the same set, so a product named twice sees its own
        // earlier change: if the first entry adjusts stock and the second does not, the second
        // keeps the first's stockAdjustmentId. Blank ids are skipped and not reported as refused.
        for (const ProductPatchUpsert& item : *items) {
          if (trimWhitespace(item.product.id).empty()) continue;
          try {
            // Only a StateError refuses a single item. Any other exception ends the job before the
            // commit, so nothing of the batch is stored.
            assignUpsert(set, item.product, item.stockAdjustment, item.vatConfigured);
          } catch (const StateError& refusal) {
            // The message is that of the first refusal. With p1 and p3 refused, both ids are
            // listed but only p1's reason is kept.
            if (changed->result.refused.empty()) changed->result.message = refusal.what();
            changed->result.refused.push_back(item.product.id);
            continue;
          }
          // Reached only by items that were assigned, so a refused adjustment neither marks the
          // product nor drops its stored level.
          if (item.stockAdjustment) stockEdited.push_back(item.product.id);
        }
        changed->encoded = set.encode();
        changed->marks = markedStockEdits(marks, seq, set, stockEdited);
        changed->stockKeys = StockLevelStore::keysFor(shop, stockEdited);
        return changed;
      });
  std::shared_ptr<Changed> changed = co_await changing;
  co_await commitEncoded(shop, std::move(changed->encoded), std::move(changed->stockKeys), std::move(changed->marks));
  co_return changed->result;
}

Future<void> ShopProductPatchStore::commitEncoded(std::string shop, std::string encoded,
                                                  std::vector<std::string> stockKeys,
                                                  std::optional<std::string> marks) {
  // Held past the commit, which drops the store's copy on the loop.
  std::shared_ptr<const std::string> replaced = preferences_.getSharedString(keyOf(shop));
  std::exception_ptr failure;
  try {
    co_await writeMarked(shop, std::move(encoded), std::move(stockKeys), std::move(marks));
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after a failed commit as well as a good one, so the last reference to a large text is not
  // released on the loop in either case.
  if (replaced)
    runInBackground(services_.scheduler, [replaced = std::move(replaced)]() mutable {
      replaced.reset();
      return true;
    });
  if (failure) {
    // The same recovery as in saveAll: the cached text is reread, an error in doing so is ignored,
    // and the commit's own error is the one thrown.
    try {
      preferences_.reload();
    } catch (...) {
    }
    services_.logger.debug("product patches local save failed: " + errorTypeName(failure));
    std::rethrow_exception(failure);
  }
}

// The product's storeId is compared as it stands with the normalized shop id, so it must already
// be in normalized form. The check comes before the job is queued, and a mismatch leaves the store
// untouched.
Future<void> ShopProductPatchStore::archive(std::string storeId, Product product) {
  const std::string shop = normalized(storeId);
  if (shop.empty() || shop != product.storeId) throw StateError(kShopMismatch);
  co_await onLocalChain<void>(shop, [this, shop, product] { return archiveLocal(shop, product); });
}

Future<void> ShopProductPatchStore::archiveLocal(std::string shop, Product product) {
  ProductPatchSet set = co_await readLocal(shop);
  const ProductPatch record = product.toJson();
  // Keeps the whole product, image included, under its own key before the patch loses its image
  // fields. If this write throws, the product is not marked as deleted.
  co_await deletionGuardedSetString(services_.fence, preferences_, keyOf(shop) + "_deleted_" + product.id,
                                    record.dump());
  const std::string now = utcNow();
  ProductPatch patch = record;
  patch.erase("imageUrl");
  // The stored patch wins over the product passed in: a product named "A" with a patch naming it
  // "B" is archived as "B". The deletion fields must be set after this step, since a patch left by
  // restoreLocal holds deleted as false.
  if (const ProductPatch* existing = set.find(product.id)) layOver(patch, *existing);
  patch["deleted"] = true;
  patch["deletedAt"] = now;
  patch["updatedAt"] = now;
  // Done after the overlay, because the stored patch can bring its own image fields back in.
  patch.erase("imageUrl");
  patch.erase("imageCloudId");
  set.assign(product.id, std::move(patch));
  co_await saveAll(shop, set, false);
}

Future<void> ShopProductPatchStore::restoreArchived(std::string storeId, Product product) {
  const std::string shop = normalized(storeId);
  co_await onLocalChain<void>(shop, [this, shop, product] { return restoreLocal(shop, product); });
}

// Builds the patch from the given product alone, with nothing taken over from the archived patch.
// Deleted is written as an explicit false, which assignUpsert reads as not deleted and cacheLocal
// counts as a value, unlike a missing key.
Future<void> ShopProductPatchStore::restoreLocal(std::string shop, Product product) {
  ProductPatchSet set = co_await loadAll(shop);
  if (product.storeId != shop) throw StateError(kShopMismatch);
  ProductPatch patch = product.toJson();
  patch["deleted"] = false;
  patch["updatedAt"] = utcNow();
  set.assign(product.id, std::move(patch));
  co_await saveAll(shop, set, false);
}

Future<void> ShopProductPatchStore::cacheCommittedStock(std::string storeId, ProductPatchSet committed) {
  const std::string shop = normalized(storeId);
  co_await onLocalChain<void>(shop, [this, shop, committed] { return cacheLocal(shop, committed); });
}

// Each committed patch replaces the local one whole, except where the device has archived the
// product and the committed patch says nothing about deletion. Then it is laid over the local
// patch: local deleted with stock 5 and committed stock 3 gives deleted with stock 3. Every
// committed id counts as a stock edit.
Future<void> ShopProductPatchStore::cacheLocal(std::string shop, ProductPatchSet committed) {
  ProductPatchSet set = co_await loadAll(shop);
  // The committed stock replaces the levels the ledger stored.
  std::vector<std::string> stockEdited;
  for (const auto& [id, patch] : committed) {
    stockEdited.push_back(id);
    const ProductPatch* local = set.find(id);
    if (local && patchStoreFlag(*local, "deleted") && !hasValue(&patch, "deleted")) {
      // The device's own archive mark outlives the committed stock.
      ProductPatch kept = *local;
      layOver(kept, patch);
      // Set again after the overlay, because a committed patch may carry deleted as null, or a
      // deletedAt of its own, and either would have replaced the local value.
      kept["deleted"] = true;
      kept["deletedAt"] = local->value("deletedAt", ProductPatch());
      set.assign(id, std::move(kept));
    } else {
      set.assign(id, patch);
    }
  }
  co_await saveAll(shop, set, false, std::move(stockEdited));
}

// A patch with a blank id gives none and leaves `failure` unchanged, so an empty result with no
// text means the id was missing, not that reading failed.
std::optional<Product> ShopProductPatchStore::productFromPatch(const ProductPatch& patch, std::string* failure) {
  try {
    Product product = Product::fromJson(patch);
    if (trimWhitespace(product.id).empty()) return std::nullopt;
    return product;
  } catch (const std::exception& error) {
    if (failure) *failure = std::string("productFromPatch failed: ") + error.what();
    return std::nullopt;
  }
}

// Lays the patch over the product's JSON, then corrects the fields a patch may not decide freely.
// The id and storeId are those of the base product, so a patch cannot move a product to another
// shop.
Product ShopProductPatchStore::merge(const Product& product, const ProductPatch& patch) {
  ProductPatch json = product.toJson();
  layOver(json, patch);
  json["id"] = product.id;
  json["storeId"] = product.storeId;
  // Needs both the flag and a value. With a base stock of 10, a patch holding only stock 4 gives
  // 10; with stockManaged true as well it gives 4.
  const bool managed = patchStoreFlag(patch, "stockManaged") && hasValue(&patch, "stock");
  json["stock"] = managed ? patch["stock"] : ProductPatch(product.stock);
  const bool vat = patchStoreFlag(patch, "vatConfigured");
  // Each VAT field falls back by itself, so a patch with the flag and only hasVat still takes
  // vatExempt from the base product.
  json["hasVat"] = vat && hasValue(&patch, "hasVat") ? patch["hasVat"] : ProductPatch(product.hasVat);
  json["vatExempt"] = vat && hasValue(&patch, "vatExempt") ? patch["vatExempt"] : ProductPatch(product.vatExempt);
  return Product::fromJson(json);
}

// True means the shop must not be pushed. An empty id and the demo shop are answered at once,
// without asking the scope service.
Future<bool> ShopProductPatchStore::keepsOffCloud(std::string shop) {
  if (shop.empty() || DemoShop::isDemo(shop)) co_return true;
  co_return co_await services_.scope.isDeviceOnly(shop);
}

// Pushes queue on a chain separate from the local one, so a slow upload does not hold up saves on
// the device. By default a failed push ends here quietly; the pull passes `throwOnFailure` so that
// its own result shows the failure.
Future<void> ShopProductPatchStore::pushToCloud(std::string storeId, bool throwOnFailure) {
  const std::string shop = normalized(storeId);
  const bool off = co_await keepsOffCloud(shop);
  if (off) co_return;
  std::exception_ptr failure;
  try {
    co_await pushes_[shop].run<void>([this, shop] { return pushOnce(shop); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && throwOnFailure) std::rethrow_exception(failure);
}

Future<void> ShopProductPatchStore::pushOnce(std::string shop) {
  // Asked again because the push may have waited behind others, and the shop may have become
  // device-only in the meantime.
  const bool off = co_await keepsOffCloud(shop);
  if (off) co_return;
  // Read when the push runs, not when it was requested, so it includes saves made while it was
  // queued. An empty set is not sent.
  ProductPatchSet local = co_await loadAll(shop);
  if (local.empty()) co_return;
  if (!services_.cloudAvailable()) throw StateError("คลาวด์ยังไม่พร้อม");
  std::exception_ptr failure;
  try {
    co_await services_.appCheck.ensureAppCheckReady();
    ProductPatchSet outgoing = local;
    // Photos are prepared once, before the retried part, so a second attempt sends the same
    // prepared set without running the photo work again.
    if (photos_.prepare) outgoing = co_await photos_.prepare(shop, outgoing);
    co_await cloudSyncStep<void>("บันทึกข้อมูลสินค้าและสต็อก", [this, shop, outgoing] {
      return services_.retry.call([this, shop, outgoing] { return transactOnce(shop, outgoing); },
                                  {.label = "productPatches.push", .maxAttempts = 2, .refreshAccess = [this] {
                                     return services_.refreshCloudAccess();
                                   }});
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    services_.logger.debug("productPatches push failed: " + errorText(failure));
    std::rethrow_exception(failure);
  }
}

// The body holds its own copy of the outgoing set, so each run can start from the same input and
// merge it with a freshly read document.
Future<void> ShopProductPatchStore::transactOnce(std::string shop, ProductPatchSet outgoing) {
  TransactionBody body = [this, shop, outgoing](Transaction& transaction) {
    return pushTransaction(transaction, shop, outgoing);
  };
  Future<CloudValue> committed = services_.cloud.documents.runTransaction(std::move(body));
  co_await committed;
}

// Reads the cloud document, merges the outgoing patches into it and writes the result in the same
// transaction, so patches the cloud already holds take part in the merge instead of being
// overwritten blindly.
Future<CloudValue> ShopProductPatchStore::pushTransaction(Transaction& transaction, std::string shop,
                                                          ProductPatchSet outgoing) {
  const DocumentPath path = CollectionPath(kCollection).doc(shop);
  DocumentSnapshot snapshot = co_await transaction.get(path);
  // A large shop's set is read, merged and measured off the loop, and the
  // cloud's copy it was made from is freed there too.
  auto read = std::make_shared<const CloudMap>(std::move(snapshot.data));
  Future<std::shared_ptr<CloudMap>> merging = runInBackground(services_.scheduler, [read = std::move(read), outgoing] {
    const ProductPatch cloud = read->empty() ? ProductPatch::object() : cloudMapToJson(*read);
    ProductPatchSet cloudPatches;
    // The device's edits go onto the cloud's patches first, then shared stock is settled against
    // the cloud's set. saveMerged ends with the same stock step, again with the cloud's set last,
    // so both directions apply one rule.
    if (cloud.contains("patches")) cloudPatches = ProductPatchSet::fromObjectEntries(cloud["patches"]);
    const ProductPatchSet merged =
        mergeSharedStockPatches(mergeProductPatchEdits(cloudPatches, outgoing), cloudPatches);
    // Measured before it is built: a large shop's set never fits.
    ensureCloudPayloadBytesFit(std::string_view(R"({"patches":})").size() + merged.encodedSize());
    ProductPatch document = ProductPatch::object();
    document["patches"] = merged.toJson();
    return std::make_shared<CloudMap>(cloudMapFromJson(document));
  });
  std::shared_ptr<CloudMap> document = co_await merging;
  // Checked after the read and merge, right before the write, because the shop may have stopped
  // being writable while those were awaited.
  co_await services_.fence.assertCloudWritable(shop);
  (*document)["storeId"] = CloudValue(shop);
  (*document)["schema"] = CloudValue(std::string(kSchema));
  (*document)["updatedAt"] = CloudValue(utcNow());
  transaction.set(path, std::move(*document), SetOptions{.merge = true});
  co_return CloudValue();
}

// Joins a pull already running for the shop instead of starting a second one. The entry is
// registered before the work is queued, so a call made in between finds it. An empty shop id gets
// a failed result at once.
Future<ShopCloudSyncResult> ShopProductPatchStore::pullFromCloud(std::string storeId) {
  const std::string shop = normalized(storeId);
  if (shop.empty()) return Future<ShopCloudSyncResult>::value(ShopCloudSyncResult{false, "ไม่พบรหัสร้าน", 0});
  if (auto running = pulls_.find(shop); running != pulls_.end()) return running->second.result;
  Promise<ShopCloudSyncResult> result;
  const uint64_t pull = ++pullCount_;
  pulls_.insert_or_assign(shop, RunningPull{pull, result.future()});
  services_.scheduler.microtask([this, shop, result, pull] {
    Future<ShopCloudSyncResult> pulled = pullOnce(shop);
    pulled.onComplete([this, shop, result, pull](const Future<ShopCloudSyncResult>& done) {
      auto entry = pulls_.find(shop);
      // The id check lets a pull remove only its own entry. Removal comes before the result is
      // forwarded, so a caller that pulls again on completion starts a new pull and does not get
      // the finished one.
      if (entry != pulls_.end() && entry->second.id == pull) pulls_.erase(entry);
      done.forwardTo(result);
    });
  });
  return result.future();
}

// Takes a snapshot of the device's set and hands the sync three callbacks: a summary for its shop
// check, applyPulled for the cloud's data, and a push for when the local set should go up. The
// snapshot only serves the photo restore; saveMerged reads the set again.
Future<ShopCloudSyncResult> ShopProductPatchStore::pullOnce(std::string shop) {
  const ProductPatchSet localBefore = co_await loadAll(shop);
  // The shop-scope check reads only the storeId values: a large set stands
  // in by one patch per distinct value, gathered off the loop.
  Future<std::shared_ptr<ShopDocRow>> summarizing = runInBackground(
      services_.scheduler, [localBefore] { return std::make_shared<ShopDocRow>(localBefore.storeIdSummary()); });
  std::shared_ptr<ShopDocRow> summary = co_await summarizing;
  ShopMapPull callbacks;
  callbacks.localMap = [summary] { return *summary; };
  callbacks.apply = [this, shop, localBefore](ShopDocRow data) {
    return applyPulled(shop, std::move(data), localBefore);
  };
  callbacks.pushLocal = [this, shop] { return pushToCloud(shop, true); };
  co_return co_await sync_.pullMapDoc(ShopMapDoc{kCollection, "productPatches", kSchema}, shop, std::move(callbacks));
}

// Data without a patches object leaves the device as it is. Entries with a blank id or a value
// that is not an object are dropped, and the rest are still applied.
Future<void> ShopProductPatchStore::applyPulled(std::string shop, ShopDocRow data, ProductPatchSet localBefore) {
  if (!data.contains("patches") || !data["patches"].is_object()) co_return;
  ProductPatchSet cloud;
  for (const auto& [id, patch] : data["patches"].items()) {
    if (!trimWhitespace(id).empty() && patch.is_object()) cloud.assign(id, patch);
  }
  ProductPatchSet restored = cloud;
  // Photos are restored before the local chain is entered, so saves in the shop do not wait for
  // that work.
  if (photos_.restore) {
    restored = co_await cloudSyncStep<ProductPatchSet>(
        "คืนรูปสินค้าจากคลาวด์", [this, shop, cloud, localBefore] { return photos_.restore(shop, cloud, localBefore); });
  }
  const bool pushBack =
      co_await onLocalChain<bool>(shop, [this, shop, restored] { return saveMerged(shop, restored); });
  // Started once the chained job has finished, so further saves can run during the push. A failure
  // here fails the pull, although the merged set is already stored.
  if (pushBack) co_await pushToCloud(shop, true);
}

Future<bool> ShopProductPatchStore::saveMerged(std::string shop, ProductPatchSet restored) {
  // Read again inside the chained job, because edits may have been saved while the cloud and the
  // photos were being fetched. Merging an older snapshot would lose them.
  const ProductPatchSet localNow = co_await loadAll(shop);
  struct Merged {
    ProductPatchSet set;
    bool pushBack = false;
    std::vector<std::string> sharedStockMoved;
  };
  Future<std::shared_ptr<Merged>> merging = runInBackground(services_.scheduler, [localNow, restored] {
    auto out = std::make_shared<Merged>();
    out->set = mergeSharedStockPatches(mergeProductPatchEdits(localNow, restored), restored);
    out->sharedStockMoved = sharedStockMoved(localNow, out->set);
    // Walks the device's products only: with A and B here and A alone in the cloud, B calls for a
    // push, while a product only the cloud has does not. It relies on the merge keeping each local
    // id, and one difference is enough to stop.
    for (const auto& [id, patch] : localNow) {
      const ProductPatch* cloudPatch = restored.find(id);
      // Key order counts: the cloud holds the text it was sent.
      if (!cloudPatch || out->set.find(id)->dump() != cloudPatch->dump()) {
        out->pushBack = true;
        break;
      }
    }
    return out;
  });
  const std::shared_ptr<Merged> done = co_await merging;
  const ProductPatchSet merged = done->set;
  const bool pushBack = done->pushBack;
  const std::vector<std::string> moved = done->sharedStockMoved;
  // The moved ids go along as stock edits, so the merged stock is marked and the ledger levels it
  // replaces are dropped in the commit that stores it.
  co_await cloudSyncStep<void>("บันทึกสินค้าในเครื่อง",
                               [this, shop, merged, moved] { return saveAll(shop, merged, false, moved); });
  co_return pushBack;
}

}  // namespace tamberlo
