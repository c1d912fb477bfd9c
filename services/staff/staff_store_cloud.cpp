// StaffStore's exchange with the shop's roster document shopStaff/{shop}.
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/staff/merge_cloud_roster.hpp"
#include "services/staff/staff_store.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kPinSchema = "staff_v2_hashed_pins";
constexpr const char* kOtherShop = "ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์";
constexpr const char* kBadCloudRoster = "รูปแบบรายชื่อพนักงานบนคลาวด์ไม่ถูกต้อง";

DocumentPath rosterPath(const std::string& shop) { return DocumentPath("shopStaff/" + shop); }

// A field that is missing or not an array gives an empty set, and elements that are not strings or
// are empty are passed over, so damaged entries cannot stop a pull or a push.
std::set<std::string> tombstonesOf(const Json& data) {
  std::set<std::string> ids;
  auto it = data.find("deletedStaffIds");
  if (it == data.end() || !it->is_array()) return ids;
  for (const auto& id : *it) {
    if (id.is_string() && !id.get<std::string>().empty()) ids.insert(id.get<std::string>());
  }
  return ids;
}

bool contains(const std::string& text, std::initializer_list<const char*> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](const char* p) { return text.find(p) != std::string::npos; });
}

}  // namespace

// The text is lowered first, so "UNAVAILABLE" and "unavailable" match alike. Permission words are
// tested before network words: a text holding both "permission-denied" and "timeout" gets the
// permission message.
std::string staffPullErrorMessage(const std::string& errorText) {
  std::string text = errorText;
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // the bytes of non-ASCII text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (contains(text, {"permission-denied", "permission_denied", "unauthenticated"})) {
    return "คลาวด์ยังไม่อนุญาตให้อ่านรายชื่อพนักงาน\nกดดึงรายชื่ออีกครั้ง หรือตรวจการยืนยันบัญชีและสิทธิ์ร้าน";
  }
  if (contains(text, {"unavailable", "network", "socket", "timeout"})) {
    return "เน็ตมีปัญหา — ดึงรายชื่อพนักงานจากคลาวด์ไม่ได้ชั่วคราว";
  }
  return "ดึงรายชื่อพนักงานจากคลาวด์ไม่สำเร็จ กรุณาลองใหม่";
}

// Each answer of pullFromCloud passes through here, failures included, so lastSyncResult() agrees
// with what the caller received.
StaffCloudSyncResult StaffStore::keep(StaffCloudSyncResult result) {
  lastSync_ = result;
  bump();
  return result;
}

Future<StaffCloudSyncResult> StaffStore::pullFromCloud(std::string storeId) {
  if (DemoShop::isDemo(storeId)) {
    co_await hydrate();
    restoreDemoRoster(storeId);
    co_return keep({true, "", 3});
  }
  const auto shop = normalizePhone(storeId);
  bool deviceOnly = false;
  try {
    // The && chain stops early: with an empty shop or no cloud the scope is not asked, deviceOnly
    // stays false and the checks further down give the reason.
    deviceOnly = !shop.empty() && cloud_ && co_await cloud_->scope.isDeviceOnly(shop);
  } catch (...) {
    co_return keep({false, staffPullErrorMessage(errorText(std::current_exception())), 0});
  }
  if (deviceOnly) {
    co_await hydrate();
    co_return keep({true, "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น", static_cast<int>(forStore(shop).size())});
  }
  if (shop.empty()) co_return keep({false, kNoShop, 0});
  if (!cloudExists()) co_return keep({false, "คลาวด์ยังไม่พร้อมบนเครื่องนี้", 0});
  // A missing App Check does not end the pull. It is only logged, and the server read decides.
  const bool appCheck = co_await cloud_->ensureAppCheckReady();
  if (!appCheck) logger_.debug("staff pull: App Check not ready; attempting server read");
  try {
    co_return keep(co_await pullNow(shop));
  } catch (const std::exception& error) {
    logger_.debug(std::string("staff pullFromCloud failed (") + typeid(error).name() + ")");
    co_return keep({false, staffPullErrorMessage(errorText(std::current_exception())), 0});
  }
}

// Merges the cloud document into memory in a fixed order: tombstones, cloud rows, removal of rows
// the cloud no longer lists, then the local write, and last a push of what is still pending here.
// Exceptions are left to pullFromCloud, which turns them into a failed result.
Future<StaffCloudSyncResult> StaffStore::pullNow(std::string shop) {
  auto& documents = cloud_->documents;
  const auto path = rosterPath(shop);
  CloudRetryOptions options{.label = "staff.pull",
                            .maxAttempts = 2,
                            .timeout = std::chrono::milliseconds(8000),
                            .storeId = shop,
                            .refreshAccess = cloud_->refreshAccess};
  const DocumentSnapshot snapshot =
      co_await cloud_->retry.call([&documents, path] { return documents.get(path, ReadSource::Server); }, options);
  // With no document yet, a device that holds rows creates it from them. The push is asked to
  // throw, so a failure there is reported and not answered as success.
  if (!snapshot.exists) {
    const bool hasRows = !forStore(shop).empty();
    if (hasRows) co_await pushShop(shop, {}, true);
    co_return StaffCloudSyncResult{true, hasRows ? "" : "คลาวด์ยังไม่มีรายชื่อ — เพิ่มพนักงานที่เครื่องหลักก่อน", 0};
  }
  const Json data = cloudMapToJson(snapshot.data);
  // Thrown before any row or mark is touched, so a document of another shop leaves the roster here
  // as it was.
  if (!staffPayloadOfShop(data, shop)) throw StateError(kOtherShop);
  auto staff = data.find("staff");
  if (staff == data.end() || !staff->is_array()) {
    co_return StaffCloudSyncResult{false, "รูปแบบข้อมูลพนักงานบนคลาวด์ไม่ถูกต้อง", 0};
  }
  const auto tombstones = tombstonesOf(data);
  // A tombstone beats even an unsent edit. The dirty mark must go with the row, or the deleted id
  // would still count as pending in needPush.
  for (const auto& id : tombstones) {
    erase({shop, id});
    dirty_.erase({shop, id});
  }
  // The first roster received for a shop counts as a change even when it is empty, so the shop's
  // new place in known_ is followed by a local write.
  bool changed = !known_.contains(shop) || !tombstones.empty();
  known_.insert(shop);
  std::set<std::string> seen;
  for (const auto& element : *staff) {
    if (!element.is_object()) {
      // One bad element must not stop the roster's sync on every device.
      logger_.debug("staff pull skipped a roster element that is not an object (" + shop + ")");
      continue;
    }
    try {
      Json scoped = element;
      // The shop id is forced onto the element, so a differing storeId inside it cannot file the
      // row under another shop.
      scoped["storeId"] = shop;
      const auto row = ShopStaff::fromJson(scoped, clock_).copyWithStoreId(shop);
      if (row.id.empty() || tombstones.contains(row.id)) continue;
      const StaffKey key{shop, row.id};
      // Marked as seen before the pending check below, so a row with a local edit still counts as
      // listed by the cloud. The final count is of these ids: three listed rows, one of them
      // edited here, answer 3.
      seen.insert(row.id);
      // A pending local edit or deletion wins over the cloud's row; needPush sends it afterwards.
      if (deleted_.contains(key) || dirty_.contains(key)) continue;
      const auto* current = at(key);
      if (current && *current == row) continue;
      put(row);
      changed = true;
    } catch (const std::exception&) {
    }
  }
  // Example: the cloud lists A and B, the device holds A, C and D, and only D is dirty. C is
  // removed; D stays because the cloud has not received it yet.
  const auto removed = std::erase_if(rows_, [&](const Row& row) {
    return row.key.first == shop && !seen.contains(row.key.second) && !dirty_.contains(row.key);
  });
  const bool needPush = !keysOf(shop, dirty_).empty() || !keysOf(shop, deleted_).empty();
  if (changed || removed > 0) {
    bump();
    co_await writeLocal(shop);
    mirror(shop);
  }
  const bool collapsed = co_await collapseDuplicateOwners(shop);
  // The merge is already in memory and stored when this push runs, so a failure here fails the
  // pull's result but does not undo the merged rows.
  if (needPush || collapsed) co_await pushShop(shop, {}, true);
  co_return StaffCloudSyncResult{true, "", static_cast<int>(seen.size())};
}

Future<void> StaffStore::pushShop(std::string storeId, std::vector<std::string> deletedIds, bool throwOnFailure) {
  if (DemoShop::isDemo(storeId)) co_return;
  const auto shop = normalizePhone(storeId);
  if (shop.empty() || !cloudExists()) {
    if (throwOnFailure) throw StateError("คลาวด์ยังไม่พร้อม");
    co_return;
  }
  try {
    // Rows, dirty ids and deletions are gathered before the first co_await, so they describe one
    // moment. pushNow later compares memory with this snapshot to find edits made meanwhile.
    std::vector<ShopStaff> snapshot;
    for (const auto& row : rows_) {
      if (row.key.first == shop) snapshot.push_back(row.staff);
    }
    std::set<std::string> dirtyIds;
    for (const auto& key : keysOf(shop, dirty_)) dirtyIds.insert(key.second);
    std::set<std::string> deletions(deletedIds.begin(), deletedIds.end());
    for (const auto& key : keysOf(shop, deleted_)) deletions.insert(key.second);
    // Both must be empty to skip: after the last row is deleted, its tombstone still has to reach
    // the cloud.
    if (snapshot.empty() && deletions.empty()) {
      logger_.debug("staff push skipped: empty roster (" + shop + ")");
      co_return;
    }
    const bool deviceOnly = co_await cloud_->scope.isDeviceOnly(shop);
    if (deviceOnly) co_return;
    co_await cloud_->ensureAppCheckReady();
    co_await pushNow(shop, snapshot, dirtyIds, deletions);
  } catch (...) {
    // Marks are cleared only after the transaction succeeds, so a push that fails in it stays
    // pending for a later one.
    logger_.debug("staff pushToCloud failed (" + shop + "): " + errorText(std::current_exception()));
    if (throwOnFailure) throw;
  }
}

Future<void> StaffStore::pushNow(std::string shop, std::vector<ShopStaff> snapshot, std::set<std::string> dirtyIds,
                                 std::set<std::string> deletions) {
  auto& documents = cloud_->documents;
  auto& fence = fence_;
  const Clock& clock = clock_;
  Logger& logger = logger_;
  // A transaction body can run more than once, so it works on copies of the snapshot and changes
  // no member. The inner lambda takes everything as parameters because a coroutine keeps its
  // parameters in its own frame, while captures live in the lambda object and could be gone after
  // a suspension.
  auto body = [&fence, &clock, &logger, shop, snapshot, dirtyIds, deletions](Transaction& transaction) {
    return [](Transaction& tx, AccountDeletionLocalFence& fence, const Clock& clock, Logger& logger, std::string shop,
              std::vector<ShopStaff> snapshot, std::set<std::string> dirtyIds,
              std::set<std::string> deletions) -> Future<CloudValue> {
      const auto path = rosterPath(shop);
      const DocumentSnapshot doc = co_await tx.get(path);
      const Json data = doc.exists ? cloudMapToJson(doc.data) : Json::object();
      if (doc.exists && !staffPayloadOfShop(data, shop)) throw StateError(kOtherShop);
      auto staff = data.find("staff");
      // An existing document without a readable list stops the push, so that list is not replaced
      // by this device's rows.
      if (doc.exists && (staff == data.end() || !staff->is_array())) throw StateError(kBadCloudRoster);
      auto tombstones = tombstonesOf(data);
      // Tombstones only grow: a document with a and b, pushed with deletion c, is written with a,
      // b and c.
      tombstones.insert(deletions.begin(), deletions.end());
      auto merged = mergeCloudRoster(doc.exists ? std::optional(dirtyIds) : std::nullopt,
                                     doc.exists ? *staff : Json::array(), tombstones, snapshot, shop);
      Json rows = Json::array();
      for (const auto& row : merged.rows) rows.push_back(row);
      // Elements this device cannot read go back as they were found.
      for (const auto& element : merged.unreadable) rows.push_back(element);
      if (!merged.unreadable.empty()) logger.debug("staff push kept unreadable roster elements (" + shop + ")");
      // Awaited between the read and the write, so if it throws, tx.set is not reached and nothing
      // is written.
      co_await fence.assertCloudWritable(shop);
      Json written = {{"storeId", shop},
                      {"updatedAt", clock.now().toLocal().toIso8601String()},
                      {"staff", rows},
                      {"deletedStaffIds", Json(std::vector<std::string>(tombstones.begin(), tombstones.end()))},
                      {"schema", kPinSchema}};
      tx.set(path, cloudMapFromJson(written), {.merge = true});
      // Only the readable rows are returned. The unreadable elements stay in the document and do
      // not enter memory.
      co_return cloudValueFromJson(Json(merged.rows));
    }(transaction, fence, clock, logger, shop, snapshot, dirtyIds, deletions);
  };
  const CloudValue result = co_await cloud_->retry.call([&documents, body] { return documents.runTransaction(body); },
                                                        CloudRetryOptions{.label = "staff.push"});
  const Json merged = cloudValueToJson(result);
  known_.insert(shop);
  // A mark is cleared only if the row still equals what was sent. If a name was sent as "A" and
  // changed to "B" during the push, the row stays dirty and "B" goes with a later push.
  for (const auto& row : snapshot) {
    const StaffKey key{shop, row.id};
    const auto* current = at(key);
    if (current && *current == row) dirty_.erase(key);
  }
  for (const auto& id : deletions) deleted_.erase({shop, id});
  std::set<std::string> mergedIds;
  std::vector<ShopStaff> mergedRows;
  for (const auto& json : merged) {
    try {
      Json scoped = json;
      scoped["storeId"] = shop;
      mergedRows.push_back(ShopStaff::fromJson(scoped, clock_).copyWithStoreId(shop));
      mergedIds.insert(mergedRows.back().id);
    } catch (const std::exception&) {
    }
  }
  // Relies on the marks cleared above: rows whose edit was sent now follow the merged roster,
  // while rows edited during the push are still dirty and are kept here and in the loop below.
  std::erase_if(rows_, [&](const Row& row) {
    return row.key.first == shop && !dirty_.contains(row.key) && !mergedIds.contains(row.key.second);
  });
  for (const auto& row : mergedRows) {
    if (!dirty_.contains({shop, row.id})) put(row);
  }
  bump();
  co_await writeLocal(shop);
  mirror(shop);
}

}  // namespace tamberlo
