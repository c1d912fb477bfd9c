/*
 * Keeps one category order per shop in the preferences and reconciles it with the cloud document.
 * A save writes a pending record and then syncs: pending ids are pushed, the cloud is pulled, both
 * are merged, and the result is written back. The revision ties these steps together, since a step
 * that finishes after a newer save sees another revision and leaves the record alone. Local writes
 * and syncs wait in separate chains for each shop.
 */
#include "services/catalog/shop_category_order_store.hpp"

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

namespace {

constexpr const char* kOvertaken = "มีลำดับใหม่รอส่ง กรุณาซิงค์อีกครั้ง";
const ShopMapDoc kDoc{"shopCategoryOrder", "categoryOrder", "category_order_v1"};

}  // namespace

ShopCategoryOrderStore::ShopCategoryOrderStore(CloudSyncServices services, Preferences& preferences)
    : services_(services), preferences_(preferences), sync_(services), revisions_(services.clock) {}

std::string ShopCategoryOrderStore::keyOf(std::string_view storeId) {
  return std::string(pref_keys::kCategoryOrderPrefix) + ShopCloudSync::normalizeStoreId(storeId);
}

// An absent or empty entry is an empty order with nothing pending. Malformed JSON throws from the
// parser, so callers get an error and not an empty order.
ShopCategoryOrderStore::Record ShopCategoryOrderStore::load(const std::string& shop) const {
  const std::optional<std::string> text = preferences_.getString(keyOf(shop));
  if (!text || text->empty()) return {};
  const auto json = nlohmann::ordered_json::parse(*text);
  // A bare list is the older layout.
  if (json.is_array()) return {cleanOrderIds(json), "", false};
  if (!json.is_object() || !json.contains("order") || !json["order"].is_array()) {
    throw FormatError("ลำดับหมวดหมู่ในเครื่องไม่ถูกต้อง");
  }
  // Lenient beside the order itself: a revision that is not text becomes empty, and anything but
  // true counts as not pending.
  const auto& revision = json.value("revision", nlohmann::ordered_json());
  return {cleanOrderIds(json["order"]), revision.is_string() ? revision.get<std::string>() : std::string(),
          json.value("pending", nlohmann::ordered_json()) == true};
}

Future<void> ShopCategoryOrderStore::writeGuarded(std::string shop, Record record) {
  nlohmann::ordered_json json = {{"order", record.order}, {"revision", record.revision}, {"pending", record.pending}};
  const bool saved = co_await deletionGuardedSetString(services_.fence, preferences_, keyOf(shop), json.dump());
  // Throwing here keeps an unsaved order from passing as saved and stops the sync that would
  // follow.
  if (!saved) throw StateError("บันทึกลำดับหมวดหมู่ในเครื่องไม่สำเร็จ");
}

Future<std::vector<std::string>> ShopCategoryOrderStore::loadOrderedIds(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) co_return std::vector<std::string>();
  co_return load(shop).order;
}

Future<void> ShopCategoryOrderStore::saveOrderedIds(std::string storeId, std::vector<std::string> ids) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) co_return;
  // Marked pending from the start, so an order whose push fails is sent again by the next sync.
  const Record record{cleanOrderIds(nlohmann::ordered_json(ids)), revisions_.next(), true};
  // The write must finish before the pull, because syncOnce reads the record back to learn what to
  // push. A failed write reaches the caller.
  co_await localChain(shop).run<void>([this, shop, record] { return writeGuarded(shop, record); });
  const ShopCloudSyncResult result = co_await pullFromCloud(shop);
  if (!result.ok) services_.logger.debug("category order pending: " + result.message);
}

Future<ShopCloudSyncResult> ShopCategoryOrderStore::pullFromCloud(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  return synchronize(
      shop, [this, shop] { return pullCloud(shop); },
      [this, shop](std::vector<std::string> order) {
        return sync_.pushMapDoc(kDoc, {{"order", order}}, shop, {.throwOnFailure = true});
      });
}

// Uses the shared pull just to fetch the row: apply stores it, and the other callbacks do nothing,
// which leaves merging to syncOnce. The shared pointer keeps the holder alive for as long as the
// callback exists.
Future<std::optional<std::vector<std::string>>> ShopCategoryOrderStore::pullCloud(std::string shop) {
  auto data = std::make_shared<std::optional<nlohmann::ordered_json>>();
  ShopMapPull callbacks;
  callbacks.apply = [data](ShopDocRow row) {
    *data = std::move(row);
    return Future<void>::done();
  };
  callbacks.localMap = [] { return ShopDocRow::object(); };
  callbacks.pushLocal = [] { return Future<void>::done(); };
  const ShopCloudSyncResult result = co_await sync_.pullMapDoc(kDoc, shop, std::move(callbacks));
  if (!result.ok) throw StateError(result.message);
  // No document and a document without an order both mean the cloud has none, so the local order
  // stands and is pushed if it has ids.
  if (!*data || !(*data)->contains("order")) co_return std::nullopt;
  const auto& order = (**data)["order"];
  if (!order.is_array()) throw StateError("ลำดับหมวดหมู่บนคลาวด์ไม่ถูกต้อง");
  co_return cleanOrderIds(order);
}

Future<ShopCloudSyncResult> ShopCategoryOrderStore::synchronize(std::string storeId, Pull pull, Push push) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<ShopCloudSyncResult>::value({false, "ไม่พบรหัสร้าน", 0});
  // Syncs need a chain apart from the local one: syncOnce waits for local steps, and in a shared
  // chain they would queue behind the sync waiting for them.
  return syncJobs_[shop].run<ShopCloudSyncResult>([this, shop, pull, push] { return syncOnce(shop, pull, push); });
}

Future<void> ShopCategoryOrderStore::clearPending(std::string shop, std::string revision) {
  Record fresh = load(shop);
  // A save made during the push has a new revision. Its pending mark must stay, as the cloud has
  // not received that order.
  if (fresh.revision != revision) co_return;
  fresh.pending = false;
  co_await writeGuarded(shop, fresh);
}

Future<bool> ShopCategoryOrderStore::writeMerged(std::string shop, std::string revision,
                                                 std::vector<std::string> merged) {
  const Record fresh = load(shop);
  // False means a save came in after the sync read its record, and writing the merge would
  // overwrite it.
  if (fresh.pending || fresh.revision != revision) co_return false;
  co_await writeGuarded(shop, Record{merged, revision, false});
  co_return true;
}

Future<ShopCloudSyncResult> ShopCategoryOrderStore::syncOnce(std::string shop, Pull pull, Push push) {
  std::exception_ptr failure;
  try {
    const Record before = load(shop);
    if (before.pending) {
      // Pushed before the pull because the merge puts the cloud first; pulling first would let the
      // old cloud order override the new one.
      co_await push(before.order);
      co_await localChain(shop).run<void>([this, shop, before] { return clearPending(shop, before.revision); });
    }
    const Record local = load(shop);
    // Still pending means another save landed during the push, so this round ends with an error
    // and the newer order waits for the next.
    if (local.pending) throw StateError(kOvertaken);
    const std::optional<std::vector<std::string>> cloud = co_await pull();
    std::vector<std::string> merged = local.order;
    if (cloud && !cloud->empty()) {
      // The cloud's order first, then the local ids it lacks.
      nlohmann::ordered_json both = *cloud;
      for (const auto& id : local.order) both.push_back(id);
      // Cleaning drops the repeats behind the cloud's ids: cloud b, a and local a, c give b, a, c.
      // That differs from the cloud, so it is pushed below.
      merged = cleanOrderIds(both);
    }
    if (!merged.empty() && (!cloud || *cloud != merged)) co_await push(merged);
    const bool written = co_await localChain(shop).run<bool>(
        [this, shop, revision = local.revision, merged] { return writeMerged(shop, revision, merged); });
    if (!written) co_return ShopCloudSyncResult{false, kOvertaken, 0};
    co_return ShopCloudSyncResult{true, "", 0};
  } catch (...) {
    failure = std::current_exception();
  }
  // Errors from storage, parsing or the cloud end up here as a failed result, so callers check ok
  // and need not catch them.
  co_return ShopCloudSyncResult{false, ShopCloudSync::cloudErrorMessage(failure), 0};
}

}  // namespace tamberlo
