/*
 * Copies one shop's rows or settings between the device and its cloud document. Pushes ask
 * skipsPush first, check the payload's scope and size, and write through writeGuarded, or in a
 * transaction when the cloud's current map matters. Pulls ask refusal first, read from the server,
 * and only then take the local data: a list is merged here by row id, while a cloud map goes to
 * the store to merge. When the cloud has no data, a pull uploads the local data instead. Reads and
 * writes run through the retry service.
 */
#include "services/cloud_sync/shop_cloud_sync.hpp"

#include <set>
#include <unordered_map>

#include "core/cloud/pending_cloud_read.hpp"
#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/cloud_sync/shop_payload_scope.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

using namespace std::chrono_literals;

namespace {

constexpr int kPullAttempts = 2;
constexpr std::chrono::milliseconds kPullTimeout = 8s;
constexpr const char* kProductPatchesCollection = "shopProductPatches";

ShopCloudSyncResult succeeded(int count) { return {.ok = true, .message = "", .count = count}; }

// The rows in an insertion-ordered map by id: a later row of the same id
// replaces the earlier one in its place.
class RowsById {
 public:
  bool contains(const std::string& id) const { return index_.contains(id); }
  // Throws for an unknown id, so ask contains first.
  const ShopCloudSync::Row& at(const std::string& id) const { return rows_[index_.at(id)]; }
  void put(const std::string& id, ShopCloudSync::Row row) {
    if (const auto it = index_.find(id); it != index_.end()) {
      // Keeps the old position, so an update from the cloud does not reorder the list.
      rows_[it->second] = std::move(row);
      return;
    }
    // Taken before the push, while size() is still the new row's position; positions stay valid
    // because no row is removed.
    index_.emplace(id, rows_.size());
    rows_.push_back(std::move(row));
  }
  const std::vector<ShopCloudSync::Row>& rows() const { return rows_; }

 private:
  std::vector<ShopCloudSync::Row> rows_;
  std::unordered_map<std::string, size_t> index_;
};

// Equal dates keep the local row; a cloud row without a date never wins.
bool cloudRowIsNewer(const ShopListPull& callbacks, const ShopCloudSync::Row& local, const ShopCloudSync::Row& cloud) {
  if (!callbacks.updatedAtOf) return true;
  const std::optional<DateTime> cloudAt = callbacks.updatedAtOf(cloud);
  if (!cloudAt) return false;
  const std::optional<DateTime> localAt = callbacks.updatedAtOf(local);
  // A dated cloud row beats an undated local one. With local 10:00, a cloud 10:05 wins, and 10:00
  // or 09:55 loses.
  return !localAt || localAt->isBefore(*cloudAt);
}

// The demo shop's legacy id has no digits, so it is tested as given too.
bool isDemoShop(const std::string& shopId, const std::string& shop) {
  return DemoShop::isDemo(shopId) || DemoShop::isDemo(shop);
}

}  // namespace

std::string ShopCloudSync::normalizeStoreId(std::string_view shopId) { return normalizePhone(shopId); }

std::string ShopCloudSync::localNow() const { return services_.clock.now().toLocal().toIso8601String(); }

// Gives the result a pull ends with when it must not use the cloud, or nullopt to go ahead.
// Device-only and demo shops count as ok; a missing shop id or cloud client is a failure.
// Device-only is tested first, so such a shop is not told that the cloud is not ready.
Future<std::optional<ShopCloudSyncResult>> ShopCloudSync::refusal(const std::string& shopId, const std::string& shop) {
  const bool deviceOnly = co_await services_.scope.isDeviceOnly(shop);
  if (deviceOnly) {
    co_return ShopCloudSyncResult{.ok = true, .message = "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น", .count = 0};
  }
  if (isDemoShop(shopId, shop)) {
    co_return ShopCloudSyncResult{
        .ok = true, .message = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์", .count = 0};
  }
  if (shop.empty()) co_return ShopCloudSyncResult{.ok = false, .message = "ไม่พบรหัสร้าน", .count = 0};
  if (!available()) co_return ShopCloudSyncResult{.ok = false, .message = "คลาวด์ยังไม่พร้อมบนเครื่องนี้", .count = 0};
  co_return std::nullopt;
}

// The push side of the same rules. Device-only and demo shops are skipped even with
// throwOnFailure; a missing shop id or cloud client throws when the caller asked for it and is
// otherwise skipped without a debug line.
Future<bool> ShopCloudSync::skipsPush(const std::string& shopId, const std::string& shop, bool throwOnFailure) {
  const bool deviceOnly = co_await services_.scope.isDeviceOnly(shop);
  if (deviceOnly || isDemoShop(shopId, shop)) co_return true;
  if (!shop.empty() && available()) co_return false;
  if (throwOnFailure) throw StateError("คลาวด์ยังไม่พร้อม");
  co_return true;
}

Future<DocumentSnapshot> ShopCloudSync::readFromServer(const std::string& collection, const std::string& label,
                                                       const std::string& shop) {
  const DocumentPath path = CollectionPath(collection).doc(shop);
  CloudDocuments& documents = services_.cloud.documents;
  // Attempts after a time-out wait for the read still running.
  auto pending = std::make_shared<PendingCloudRead<DocumentSnapshot>>(
      [&documents, path] { return documents.get(path, ReadSource::Server); });
  // The closure shares ownership of the pending read, which must outlive this function. With 8 s
  // per attempt, an answer that takes 10 s can still serve the second attempt instead of being
  // asked for again.
  return services_.retry.call([pending] { return pending->call(); },
                              {.label = label + ".pull",
                               .maxAttempts = kPullAttempts,
                               .timeout = kPullTimeout,
                               .storeId = shop,
                               .refreshAccess = [this] { return services_.refreshCloudAccess(); }});
}

Future<void> ShopCloudSync::writeOnce(const std::string& collection, const std::string& shop, const Row& document,
                                      bool merge) {
  // Asked again in every attempt, right before the write, so a shop that stops being writable
  // between two attempts is not written by the retry.
  co_await services_.fence.assertCloudWritable(shop);
  co_await services_.cloud.documents.set(CollectionPath(collection).doc(shop), cloudMapFromJson(document),
                                         SetOptions{.merge = merge});
}

// Calls document once per attempt, so the caller decides whether a retry sends a fresh or a
// repeated one. The App Check answer is not examined: a false one does not stop the write.
Future<void> ShopCloudSync::writeGuarded(const std::string& collection, const std::string& label,
                                         const std::string& shop, std::function<Row()> document, bool merge) {
  co_await services_.appCheck.ensureAppCheckReady();
  co_await services_.retry.call(
      [this, collection, shop, document, merge] { return writeOnce(collection, shop, document(), merge); },
      {.label = label + ".push", .storeId = shop, .refreshAccess = [this] { return services_.refreshCloudAccess(); }});
}

Future<void> ShopCloudSync::pushListDoc(ShopListDoc doc, std::vector<Row> rows, std::string shopId,
                                        ShopPushOptions options) {
  const std::string shop = normalizeStoreId(shopId);
  // Stands outside the try: with throwOnFailure its StateError reaches the caller directly,
  // without a debug line.
  const bool skip = co_await skipsPush(shopId, shop, options.throwOnFailure);
  if (skip) co_return;
  std::exception_ptr failure;
  try {
    const std::vector<Row> scoped = ShopPayloadScope(shop, normalizeStoreId).rows(rows);
    // Sizes the list alone, without the frame fields around it; an oversized list throws here,
    // before App Check and the write.
    Row measured = Row::object();
    measured[doc.listField] = scoped;
    ensureCloudPayloadFits(measured);
    // The time of each attempt is its own.
    auto document = [this, doc, shop, scoped] {
      Row framed = Row::object();
      framed["storeId"] = shop;
      framed["updatedAt"] = localNow();
      framed[doc.listField] = scoped;
      framed["schema"] = doc.schema;
      return framed;
    };
    // No merge, so the document is replaced whole and rows dropped from the list vanish from the
    // cloud.
    co_await writeGuarded(doc.collection, doc.label, shop, document, false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  services_.logger.debug(doc.label + " push failed: " + safeCloudDiagnostic(errorText(failure)));
  if (options.throwOnFailure) std::rethrow_exception(failure);
}

Future<void> ShopCloudSync::pushMapDoc(ShopMapDoc doc, Row map, std::string shopId, ShopMapPushOptions options) {
  const std::string shop = normalizeStoreId(shopId);
  const bool skip = co_await skipsPush(shopId, shop, options.throwOnFailure);
  if (skip) co_return;
  std::exception_ptr failure;
  try {
    // Built once, unlike the list's frame: each retry sends the same document with the same time.
    const Row document = ShopPayloadScope(shop, normalizeStoreId).document(map, doc.schema, localNow());
    ensureCloudPayloadFits(document);
    co_await writeGuarded(
        doc.collection, doc.label, shop, [document] { return document; }, options.merge);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  services_.logger.debug(doc.label + " push failed: " + safeCloudDiagnostic(errorText(failure)));
  if (options.throwOnFailure) std::rethrow_exception(failure);
}

// The stamp, size check and fence sit inside the transaction body, because the document is known
// only after the cloud's map is read. The body may run more than once, on a retry or when
// Firestore reruns a contended transaction, so build must work from its argument alone and have no
// side effects.
Future<void> ShopCloudSync::pushMapDocOverCloud(ShopMapDoc doc, std::string shopId,
                                                std::function<Row(const Row& cloud)> build) {
  const std::string shop = normalizeStoreId(shopId);
  const bool skip = co_await skipsPush(shopId, shop, false);
  if (skip) co_return;
  std::exception_ptr failure;
  try {
    co_await services_.appCheck.ensureAppCheckReady();
    CloudDocuments& documents = services_.cloud.documents;
    TransactionBody body = [this, doc, shop, build](Transaction& transaction) {
      return writeMapIn(transaction, doc, shop, build);
    };
    co_await services_.retry.call([&documents, body] { return documents.runTransaction(body); },
                                  {.label = doc.label + ".push", .storeId = shop, .refreshAccess = [this] {
                                     return services_.refreshCloudAccess();
                                   }});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) services_.logger.debug(doc.label + " push failed: " + safeCloudDiagnostic(errorText(failure)));
}

Future<CloudValue> ShopCloudSync::writeMapIn(Transaction& transaction, ShopMapDoc doc, std::string shop,
                                             std::function<Row(const Row& cloud)> build) {
  const DocumentPath path = CollectionPath(doc.collection).doc(shop);
  const DocumentSnapshot snapshot = co_await transaction.get(path);
  const Row cloud = snapshot.exists ? cloudMapToJson(snapshot.data) : Row::object();
  const Row document = ShopPayloadScope(shop, normalizeStoreId).document(build(cloud), doc.schema, localNow());
  ensureCloudPayloadFits(document);
  // Asked after the read and the build, so that little time passes between the answer and the
  // write.
  co_await services_.fence.assertCloudWritable(shop);
  transaction.set(path, cloudMapFromJson(document));
  co_return CloudValue();
}

ShopCloudSyncResult ShopCloudSync::pullFailed(const std::string& label, const std::exception_ptr& error) {
  services_.logger.debug(label + " pull failed: " + safeCloudDiagnostic(errorText(error)));
  return {.ok = false, .message = cloudErrorMessage(error), .count = 0};
}

Future<ShopCloudSyncResult> ShopCloudSync::pullListDoc(ShopListDoc doc, std::string shopId, ShopListPull callbacks) {
  const std::string shop = normalizeStoreId(shopId);
  const std::optional<ShopCloudSyncResult> refused = co_await refusal(shopId, shop);
  if (refused) co_return *refused;
  const bool ready = co_await services_.appCheck.ensureAppCheckReady();
  if (!ready) {
    services_.logger.debug(doc.label + " pull: App Check not ready (" + services_.appCheck.appCheckStatus().code +
                           ") — trying Firestore anyway");
  }
  std::exception_ptr failure;
  try {
    const DocumentSnapshot snapshot = co_await readFromServer(doc.collection, doc.label, shop);
    // Taken only now, so rows changed while the read was out are merged too.
    const ShopPayloadScope scope(shop, normalizeStoreId);
    const std::vector<Row> local = scope.rows(callbacks.localRows());
    // An existing document without fields counts as missing, so the local rows are uploaded.
    if (snapshot.exists && !snapshot.data.empty()) {
      co_return co_await mergeListDoc(doc, shop, cloudMapToJson(snapshot.data), local, callbacks);
    }
    // Throwing turns a failed upload into a failed pull instead of a success with 0 rows.
    if (!local.empty()) co_await pushListDoc(doc, local, shop, {.throwOnFailure = true});
    co_return succeeded(0);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return pullFailed(doc.label, failure);
}

// Local rows go in first and keep their places; cloud rows replace or follow them. With local A
// (10:05) and B, and cloud A (10:00) and C, the result is the local A, then B, then C. The count
// is 2, the cloud's distinct ids. As B is missing in the cloud, the list is then pushed back.
Future<ShopCloudSyncResult> ShopCloudSync::mergeListDoc(const ShopListDoc& doc, const std::string& shop,
                                                        const Row& data, const std::vector<Row>& local,
                                                        const ShopListPull& callbacks) {
  const ShopPayloadScope scope(shop, normalizeStoreId);
  scope.validate(data);
  const auto field = data.find(doc.listField);
  // A missing or non-array list field ends the pull before apply, so a malformed document leaves
  // the local rows as they were.
  if (field == data.end() || !field->is_array()) {
    co_return ShopCloudSyncResult{.ok = false, .message = "รูปแบบข้อมูลบนคลาวด์ไม่ถูกต้อง", .count = 0};
  }
  RowsById merged;
  for (const Row& row : local) merged.put(ShopPayloadScope::rowId(row), row);
  std::set<std::string> cloudIds;
  for (Row& row : scope.rows(field->get<std::vector<Row>>())) {
    const std::string id = ShopPayloadScope::rowId(row);
    cloudIds.insert(id);
    if (!merged.contains(id) || cloudRowIsNewer(callbacks, merged.at(id), row)) merged.put(id, std::move(row));
  }
  // Applied before the push back, so the device has the merged rows even when that push fails.
  co_await callbacks.apply(merged.rows());
  bool localMissingInCloud = false;
  // Compares ids only: a local row that merely won on date does not start a push.
  for (const Row& row : local) localMissingInCloud |= !cloudIds.contains(ShopPayloadScope::rowId(row));
  if (localMissingInCloud) {
    // Taken from the merged rows, not just the local ones, because the push replaces the whole
    // document.
    std::vector<Row> ours;
    for (const Row& row : merged.rows()) {
      const auto storeId = row.find("storeId");
      if (storeId != row.end() && storeId->is_string() && normalizeStoreId(storeId->get<std::string>()) == shop) {
        ours.push_back(row);
      }
    }
    co_await pushListDoc(doc, ours, shop, {.throwOnFailure = true});
  }
  co_return succeeded(static_cast<int>(cloudIds.size()));
}

Future<ShopCloudSyncResult> ShopCloudSync::pullMapDoc(ShopMapDoc doc, std::string shopId, ShopMapPull callbacks) {
  const std::string shop = normalizeStoreId(shopId);
  const std::optional<ShopCloudSyncResult> refused = co_await refusal(shopId, shop);
  if (refused) co_return *refused;
  co_await services_.appCheck.ensureAppCheckReady();
  std::exception_ptr failure;
  try {
    // Only the read is labelled here, so its failure reads as the step's name, a colon and the
    // reason.
    const std::string step = doc.collection == kProductPatchesCollection ? "อ่านข้อมูลสินค้า" : "อ่านข้อมูลร้าน";
    const DocumentSnapshot snapshot = co_await cloudSyncStep<DocumentSnapshot>(
        step, [this, doc, shop] { return readFromServer(doc.collection, doc.label, shop); });
    const ShopPayloadScope scope(shop, normalizeStoreId);
    const Row local = callbacks.localMap();
    // Each map is validated before apply, so one that fails stops the pull with nothing handed to
    // the store.
    scope.validate(local);
    if (snapshot.exists && !snapshot.data.empty()) {
      const Row cloud = cloudMapToJson(snapshot.data);
      scope.validate(cloud);
      co_await callbacks.apply(cloud);
      co_return succeeded(1);
    }
    // A null or empty local map is not pushed, so a shop without settings starts no upload.
    if (local.is_object() && !local.empty()) co_await callbacks.pushLocal();
    co_return succeeded(0);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return pullFailed(doc.label, failure);
}

}  // namespace tamberlo
