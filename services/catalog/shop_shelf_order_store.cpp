/*
 * Keeps the product order of a shop's shelves in one preferences record and reconciles it with the
 * cloud. Revisions and pending marks are held per shelf key, so an edit to one shelf does not
 * resend the others. A save updates its shelf in the local chain and then syncs: pending shelves
 * are pushed, the cloud is pulled, shelves the cloud lacks are pushed, and the merge is written if
 * no save came between. Local steps load the record afresh inside the chain, so none works from an
 * outdated copy.
 */
#include "services/catalog/shop_shelf_order_store.hpp"

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

namespace {

constexpr const char* kShelfOrderOvertaken = "มีลำดับใหม่รอส่ง กรุณาซิงค์อีกครั้ง";
constexpr const char* kFormat = "shelf_order_local_v2";
constexpr const char* kBad = "ลำดับสินค้าไม่ถูกต้อง";
const ShopMapDoc kShelfOrderDoc{"shopShelfOrder", "shelfOrder", "shelf_order_v1"};

// Null means the key is absent, which differs from a present but empty list. The pointer goes into
// the given orders and holds until they change.
const std::vector<std::string>* listOf(const ShelfOrders& orders, const std::string& key) {
  for (const auto& [k, ids] : orders) {
    if (k == key) return &ids;
  }
  return nullptr;
}

// A known key keeps its position and a new one goes to the end, so re-saving a shelf does not
// reorder the keys.
void setList(ShelfOrders& orders, const std::string& key, std::vector<std::string> ids) {
  for (auto& [k, list] : orders) {
    if (k == key) {
      list = std::move(ids);
      return;
    }
  }
  orders.emplace_back(key, std::move(ids));
}

}  // namespace

ShopShelfOrderStore::ShopShelfOrderStore(CloudSyncServices services, Preferences& preferences)
    : services_(services), preferences_(preferences), sync_(services), revisions_(services.clock) {}

std::string ShopShelfOrderStore::keyOf(std::string_view storeId) {
  return std::string(pref_keys::kShelfOrderPrefix) + ShopCloudSync::normalizeStoreId(storeId);
}

// Stricter than the category store's load: a revision or pending key that is not text throws and
// is not replaced by a default.
ShopShelfOrderStore::Record ShopShelfOrderStore::load(const std::string& shop) const {
  const std::optional<std::string> text = preferences_.getString(keyOf(shop));
  if (!text || text->empty()) return {};
  const auto json = nlohmann::ordered_json::parse(*text);
  if (!json.is_object()) throw FormatError(kBad);
  // Without the format mark the whole object is the older orders map.
  if (json.value("format", nlohmann::ordered_json()) != kFormat) return {cleanShelfOrders(json), {}, {}};
  // A marked record without orders yields null here, which cleanShelfOrders rejects, while missing
  // revisions or pending marks below count as empty.
  Record record{cleanShelfOrders(json.value("orders", nlohmann::ordered_json())), {}, {}};
  const auto revisions = json.value("revisions", nlohmann::ordered_json::object());
  const auto pending = json.value("pending", nlohmann::ordered_json::array());
  if (!revisions.is_object() || !pending.is_array()) throw FormatError(kBad);
  for (const auto& [key, revision] : revisions.items()) {
    if (!revision.is_string()) throw FormatError(kBad);
    record.revisions[key] = revision.get<std::string>();
  }
  for (const auto& key : pending) {
    if (!key.is_string()) throw FormatError(kBad);
    const std::string text = key.get<std::string>();
    // Keeps each pending key once, so a push does not carry the same shelf twice.
    if (std::find(record.pending.begin(), record.pending.end(), text) == record.pending.end()) {
      record.pending.push_back(text);
    }
  }
  return record;
}

Future<void> ShopShelfOrderStore::write(std::string shop, Record record) {
  nlohmann::ordered_json json = {{"format", kFormat},
                                 {"orders", shelfOrdersJson(record.orders)},
                                 {"revisions", record.revisions},
                                 {"pending", record.pending}};
  const bool saved = co_await deletionGuardedSetString(services_.fence, preferences_, keyOf(shop), json.dump());
  if (!saved) throw StateError("บันทึกลำดับสินค้าในเครื่องไม่สำเร็จ");
}

Future<ShelfOrders> ShopShelfOrderStore::loadAll(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) co_return ShelfOrders();
  co_return load(shop).orders;
}

Future<void> ShopShelfOrderStore::saveOrderedIds(std::string storeId, std::string shelfKey,
                                                 std::vector<std::string> ids) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  const std::string key = trimWhitespace(shelfKey);
  if (shop.empty() || key.empty()) co_return;
  // Loading, changing and writing run as one step in the chain. Two shelves saved at once would
  // otherwise both start from the same record, and the later write would lose the other's change.
  co_await localJobs_[shop].run<void>([this, shop, key, ids] { return saveLocal(shop, key, ids); });
  // Reached after the local write has succeeded. A failed sync is just logged, since the shelf
  // stays pending for a later one.
  const ShopCloudSyncResult result = co_await pullFromCloud(shop);
  if (!result.ok) services_.logger.debug("shelf order pending: " + result.message);
}

// Expects to run inside the shop's local chain. An empty id list is stored as an empty list, which
// the shelf reads as no saved order.
Future<void> ShopShelfOrderStore::saveLocal(std::string shop, std::string shelfKey, std::vector<std::string> ids) {
  Record record = load(shop);
  setList(record.orders, shelfKey, cleanOrderIds(nlohmann::ordered_json(ids)));
  // A new revision even for an unchanged list, so a sync already under way can tell that a save
  // took place.
  record.revisions[shelfKey] = revisions_.next();
  if (std::find(record.pending.begin(), record.pending.end(), shelfKey) == record.pending.end()) {
    record.pending.push_back(shelfKey);
  }
  co_await write(shop, std::move(record));
}

Future<ShopCloudSyncResult> ShopShelfOrderStore::pullFromCloud(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  return synchronize(
      shop, [this, shop] { return pullCloud(shop); },
      [this, shop](ShelfOrders orders) {
        // Sent with the merge option because syncOnce passes some of the shelves, either the
        // pending ones or those the cloud lacks, and not the full set.
        return sync_.pushMapDoc(kShelfOrderDoc, {{"orders", shelfOrdersJson(orders)}}, shop,
                                {.merge = true, .throwOnFailure = true});
      });
}

Future<std::optional<ShelfOrders>> ShopShelfOrderStore::pullCloud(std::string shop) {
  auto data = std::make_shared<std::optional<nlohmann::ordered_json>>();
  ShopMapPull callbacks;
  callbacks.apply = [data](ShopDocRow row) {
    *data = std::move(row);
    return Future<void>::done();
  };
  callbacks.localMap = [] { return ShopDocRow::object(); };
  callbacks.pushLocal = [] { return Future<void>::done(); };
  const ShopCloudSyncResult result = co_await sync_.pullMapDoc(kShelfOrderDoc, shop, std::move(callbacks));
  if (!result.ok) throw StateError(result.message);
  // No row at all means no cloud orders. A row whose orders are missing or malformed throws
  // instead, which ends the sync before anything is merged.
  if (!*data) co_return std::nullopt;
  co_return cleanShelfOrders((*data)->value("orders", nlohmann::ordered_json()));
}

Future<ShopCloudSyncResult> ShopShelfOrderStore::synchronize(std::string storeId, Pull pull, Push push) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<ShopCloudSyncResult>::value({false, "ไม่พบรหัสร้าน", 0});
  // One sync per shop at a time, in a chain apart from the local steps that syncOnce itself waits
  // for.
  return syncJobs_[shop].run<ShopCloudSyncResult>([this, shop, pull, push] { return syncOnce(shop, pull, push); });
}

Future<void> ShopShelfOrderStore::clearPushed(std::string shop, Record pushed) {
  Record fresh = load(shop);
  // A mark goes when its shelf was in the push and still has the pushed revision. If x and y were
  // pushed and x was saved again meanwhile, y is cleared and x stays pending.
  std::erase_if(fresh.pending, [&](const std::string& key) {
    const bool wasPushed = std::find(pushed.pending.begin(), pushed.pending.end(), key) != pushed.pending.end();
    return wasPushed && fresh.revisions[key] == pushed.revisions[key];
  });
  co_await write(shop, std::move(fresh));
}

Future<bool> ShopShelfOrderStore::writeMerged(std::string shop, Record seen, ShelfOrders merged) {
  Record fresh = load(shop);
  // The whole revision map is compared, so a save to any shelf since the sync read its record
  // stops the write, even for a shelf the merge did not change.
  if (!fresh.pending.empty() || fresh.revisions != seen.revisions) co_return false;
  co_await write(shop, Record{std::move(merged), fresh.revisions, {}});
  co_return true;
}

Future<ShopCloudSyncResult> ShopShelfOrderStore::syncOnce(std::string shop, Pull pull, Push push) {
  std::exception_ptr failure;
  try {
    const Record before = load(shop);
    if (!before.pending.empty()) {
      ShelfOrders outgoing;
      for (const auto& key : before.pending) {
        const auto* ids = listOf(before.orders, key);
        // A pending key without a list is sent as an empty one, so the mark can still be cleared.
        outgoing.emplace_back(key, ids ? *ids : std::vector<std::string>());
      }
      co_await push(outgoing);
      co_await localJobs_[shop].run<void>([this, shop, before] { return clearPushed(shop, before); });
    }
    const Record local = load(shop);
    // Marks left now belong to shelves saved during the push. Going on would let the pulled cloud
    // lists replace them.
    if (!local.pending.empty()) throw StateError(kShelfOrderOvertaken);
    const std::optional<ShelfOrders> cloud = co_await pull();
    ShelfOrders merged = local.orders;
    ShelfOrders localOnly;
    if (cloud) {
      // The cloud's list replaces a shelf's whole list, without mixing ids as the category order
      // does. Local x: 1, 2 and y: 3 with cloud x: 2, 1 and z: 4 give x: 2, 1, y: 3 and z: 4.
      for (const auto& [key, ids] : *cloud) setList(merged, key, ids);
    }
    for (const auto& [key, ids] : local.orders) {
      // Shelves the cloud has never had, such as y in that example, are collected for a second
      // push. With no cloud row, every local shelf goes.
      if (!cloud || !listOf(*cloud, key)) localOnly.emplace_back(key, ids);
    }
    if (!localOnly.empty()) co_await push(localOnly);
    const bool written =
        co_await localJobs_[shop].run<bool>([this, shop, local, merged] { return writeMerged(shop, local, merged); });
    // The pushes already made stand; the failed result tells the caller that a newer save still
    // waits for a sync.
    if (!written) co_return ShopCloudSyncResult{false, kShelfOrderOvertaken, 0};
    co_return ShopCloudSyncResult{true, "", 0};
  } catch (...) {
    failure = std::current_exception();
  }
  // Failures of storage, parsing or the cloud leave as a result with a message. Pending marks not
  // yet cleared stay in the record for the next attempt.
  co_return ShopCloudSyncResult{false, ShopCloudSync::cloudErrorMessage(failure), 0};
}

}  // namespace tamberlo
