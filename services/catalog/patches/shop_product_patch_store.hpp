#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/storage/durable_text_store.hpp"
#include "core/storage/serial_chain.hpp"
#include "domain/models/catalog/product.hpp"
#include "platform/cloud/transaction.hpp"
#include "services/catalog/patches/product_patch_set.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

// One product of a batch write, with upsert's two flags.
struct ProductPatchUpsert {
  Product product;
  bool stockAdjustment = false;
  bool vatConfigured = false;
};

// The products a batch write did not store, with the reason of the first.
struct ProductPatchUpsertResult {
  std::vector<std::string> refused;
  std::string message;
};

// The photo work of a push and a pull; without it photos travel inside the
// patches as they are.
struct ProductPatchPhotos {
  // The outgoing set: photos uploaded, replaced by thumbnail and id.
  std::function<Future<ProductPatchSet>(std::string shop, ProductPatchSet local)> prepare;
  // The cloud set with its full photos put back.
  std::function<Future<ProductPatchSet>(std::string shop, ProductPatchSet cloud, ProductPatchSet localBefore)> restore;
};

// A shop's own changes to its catalogue, one patch per product, kept on the
// device and in one cloud document per shop. Every operation reads the whole
// set and writes it back; the local read-modify-writes of one shop run one
// after another, and so do its pushes; pulls of one shop are shared.
class ShopProductPatchStore {
 public:
  ShopProductPatchStore(CloudSyncServices services, DurableTextStore& durable, Preferences& preferences,
                        ProductPatchPhotos photos = {});

  static std::string keyOf(std::string_view storeId);

  // Decoded off the loop: a large shop's set is tens of megabytes.
  Future<ProductPatchSet> loadAll(std::string storeId);
  // Completes once the patch is stored on the device, the push started
  // behind it; fails only when the device refuses the patch.
  Future<void> upsert(std::string storeId, Product product, bool stockAdjustment = false, bool vatConfigured = false);
  // Each product by upsert's rules, in one write of the set; completes once
  // the set is stored on the device, the push started behind it. Never
  // fails: what was not stored comes back refused. The set is read, changed
  // and encoded as one worker job and committed off the loop, so a save in
  // a large shop holds the loop for no part of it.
  Future<ProductPatchUpsertResult> upsertAll(std::string storeId, std::vector<ProductPatchUpsert> items);
  // As above, for items the caller keeps: shared with the job, not copied.
  Future<ProductPatchUpsertResult> upsertAll(std::string storeId,
                                             std::shared_ptr<const std::vector<ProductPatchUpsert>> items);
  Future<void> pushToCloud(std::string storeId, bool throwOnFailure = false);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);
  // The caller takes the product out of the index and pushes.
  Future<void> archive(std::string storeId, Product product);
  Future<void> restoreArchived(std::string storeId, Product product);
  Future<void> cacheCommittedStock(std::string storeId, ProductPatchSet committed);

  // None for a patch without an id or one that does not read as a product;
  // the reason goes to `failure` when given.
  static std::optional<Product> productFromPatch(const ProductPatch& patch, std::string* failure = nullptr);
  // A patch laid over a base product; stock and VAT only where the patch
  // says it manages them. Throws JsonTypeError for a value of the wrong kind.
  static Product merge(const Product& product, const ProductPatch& patch);

 private:
  template <class T>
  Future<T> onLocalChain(const std::string& shop, std::function<Future<T>()> job) {
    return localJobs_[shop].run<T>(std::move(job));
  }
  Future<ProductPatchSet> readLocal(std::string shop);
  // `stockEdited`: the products whose stored ledger level the set's stock
  // replaces; their rows go in the same commit.
  Future<void> writeLocal(std::string shop, ProductPatchSet set, std::vector<std::string> stockEdited);
  Future<void> saveAll(std::string shop, ProductPatchSet set, bool push, std::vector<std::string> stockEdited = {});
  Future<void> upsertLocal(std::string shop, Product product, bool stockAdjustment, bool vatConfigured);
  Future<ProductPatchUpsertResult> upsertAllLocal(std::string shop,
                                                  std::shared_ptr<const std::vector<ProductPatchUpsert>> items);
  // Stores an encoded set and drops the stock rows of `stockKeys` in the
  // same commit; the text it replaces is freed on a worker.
  Future<void> commitEncoded(std::string shop, std::string encoded, std::vector<std::string> stockKeys,
                             std::optional<std::string> marks);
  // The order of a write that sets the products' stock; none when it sets none.
  std::optional<int64_t> stockEditSequence(bool editsStock);
  // An encoded set with the marks of its stock edits (see stock_write_order)
  // and without their stored levels (`stockKeys`, made off the loop).
  Future<void> writeMarked(std::string shop, std::string encoded, std::vector<std::string> stockKeys,
                           std::optional<std::string> marks);
  // Throws StateError for a product deleted meanwhile.
  static void assignUpsert(ProductPatchSet& set, const Product& product, bool stockAdjustment, bool vatConfigured);
  Future<void> archiveLocal(std::string shop, Product product);
  Future<void> restoreLocal(std::string shop, Product product);
  Future<void> cacheLocal(std::string shop, ProductPatchSet committed);
  Future<bool> keepsOffCloud(std::string shop);
  Future<void> pushOnce(std::string shop);
  Future<void> transactOnce(std::string shop, ProductPatchSet outgoing);
  Future<CloudValue> pushTransaction(Transaction& transaction, std::string shop, ProductPatchSet outgoing);
  Future<ShopCloudSyncResult> pullOnce(std::string shop);
  Future<void> applyPulled(std::string shop, ShopDocRow data, ProductPatchSet localBefore);
  // True when the cloud lacks something of the device or holds it otherwise.
  Future<bool> saveMerged(std::string shop, ProductPatchSet restored);
  std::string utcNow() const;

  CloudSyncServices services_;
  DurableTextStore& durable_;
  Preferences& preferences_;
  ProductPatchPhotos photos_;
  ShopCloudSync sync_;
  std::unordered_map<std::string, SerialChain> localJobs_;
  std::unordered_map<std::string, SerialChain> pushes_;
  struct RunningPull {
    uint64_t id = 0;
    Future<ShopCloudSyncResult> result;
  };
  std::unordered_map<std::string, RunningPull> pulls_;
  uint64_t pullCount_ = 0;
};

}  // namespace tamberlo
