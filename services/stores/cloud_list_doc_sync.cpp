/*
 * Keeps a shop's list in step with one cloud document that a push overwrites whole. A pull reads
 * the document from the server, merges its rows with the local ones, hands the result to the
 * caller's apply and pushes it back when the cloud lacked a local row. Both directions refuse rows
 * that name another shop. Pull failures come back as a failed result with a message, while push
 * failures are logged and thrown only on request.
 */
#include "services/stores/cloud_list_doc_sync.hpp"

#include <set>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/auth/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

std::string idOf(const Json& row) {
  auto it = row.find("id");
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A value with no storeId passes as the shop's own; one whose storeId is not a string counts as
// foreign. `shop` must already be normalized, since only the stored id is normalized here.
bool namesOtherShop(const Json& value, const std::string& shop) {
  auto it = value.find("storeId");
  if (it == value.end()) return false;
  return !it->is_string() || normalizePhone(it->get<std::string>()) != shop;
}

// Local rows first in their order; a cloud row replaces its local row when
// there is no merge time, or when its time is known and the local one's is
// unknown or earlier; cloud-only rows go last.
ListDocSync::Rows mergeRows(const ListDocSync::Rows& local, const ListDocSync::Rows& cloud,
                            const ListDocSync::TimeOf& timeOf) {
  ListDocSync::Rows merged;
  std::map<std::string, size_t> at;
  for (const auto& row : local) {
    auto id = idOf(row);
    // Rows without an id cannot be matched and are dropped; of local duplicates the first stays.
    if (id.empty() || at.contains(id)) continue;
    at[id] = merged.size();
    merged.push_back(row);
  }
  for (const auto& row : cloud) {
    auto id = idOf(row);
    auto found = at.find(id);
    if (found == at.end()) {
      at[id] = merged.size();
      merged.push_back(row);
      continue;
    }
    if (!timeOf) {
      merged[found->second] = row;
      continue;
    }
    auto cloudTime = timeOf(row);
    auto localTime = timeOf(merged[found->second]);
    // Equal times keep the local row. With local A at 10:00 and B at 9:00, and cloud B at 9:30, A
    // at 9:00 and a new C, the result is local A, cloud B, cloud C.
    if (cloudTime && (!localTime || localTime->isBefore(*cloudTime))) merged[found->second] = row;
  }
  return merged;
}

}  // namespace

std::string listSyncErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    // The text of a StateError is passed on as it is, which is how messages such as
    // kOtherShopMessage reach the pull result.
    return e.what();
  } catch (const CloudException& e) {
    return "ซิงค์คลาวด์ไม่สำเร็จ (" + e.code() + ")";
  } catch (...) {
    return "ซิงค์คลาวด์ไม่สำเร็จ";
  }
}

Future<void> CloudListDocSync::pushListDoc(const ListDocument& document, Rows rows, const std::string& storeId,
                                           bool throwOnFailure) {
  // Demo ids are tested in raw form before the phone is normalized, since normalizing may leave
  // nothing of them.
  if (DemoShop::isDemo(storeId)) co_return;
  const std::string shop = normalizePhone(storeId);
  // Copied ahead of the first co_await, because the caller's reference need not outlive a
  // suspension and the label is used afterwards.
  const ListDocument doc = document;
  if (shop.empty() || !cloud_.appExists()) {
    if (throwOnFailure) throw StateError(kCloudNotReady);
    co_return;
  }
  try {
    const bool deviceOnly = co_await cloud_.scope.isDeviceOnly(shop);
    if (deviceOnly) co_return;
    co_await pushNow(doc, std::move(rows), shop);
  } catch (...) {
    cloud_.logger.debug(doc.label + " push failed: " + errorText(std::current_exception()));
    if (throwOnFailure) throw;
  }
}

Future<void> CloudListDocSync::pushNow(ListDocument document, Rows rows, std::string shop) {
  Json list = Json::array();
  for (auto& row : rows) {
    // One foreign row fails the whole push before anything is sent; a row without an id is merely
    // left out.
    if (!row.is_object() || namesOtherShop(row, shop)) throw StateError(kOtherShopMessage);
    if (idOf(row).empty()) continue;
    row["storeId"] = shop;
    list.push_back(std::move(row));
  }
  Json body = Json::object();
  body["storeId"] = shop;
  body["updatedAt"] = cloud_.clock.now().toLocal().toIso8601String();
  body[document.listField] = std::move(list);
  body["schema"] = document.schema;
  co_await cloud_.ensureAppCheckReady();
  const DocumentPath path(document.collection + "/" + shop);
  const CloudMap data = cloudMapFromJson(body);
  CloudRetryOptions options{.label = document.label + ".push", .storeId = shop, .refreshAccess = cloud_.refreshAccess};
  co_await cloud_.retry.call([this, path, data, shop] { return writeDocument(path, data, shop); }, options);
}

Future<void> CloudListDocSync::writeDocument(DocumentPath path, CloudMap data, std::string shop) {
  // Sits inside the retried call, so each attempt asks the fence again before it writes.
  co_await cloud_.fence.assertCloudWritable(shop);
  co_await cloud_.documents.set(path, std::move(data));
}

Future<ShopCloudSyncResult> CloudListDocSync::pullListDoc(Apply apply, const ListDocument& document,
                                                          LocalRows localRows, const std::string& storeId,
                                                          TimeOf timeOf) {
  const std::string shop = normalizePhone(storeId);
  const ListDocument doc = document;
  try {
    const bool deviceOnly = !shop.empty() && co_await cloud_.scope.isDeviceOnly(shop);
    if (deviceOnly) co_return ShopCloudSyncResult{true, kDeviceOnlyMessage, 0};
    if (DemoShop::isDemo(storeId)) co_return ShopCloudSyncResult{true, kDemoMessage, 0};
    if (shop.empty()) co_return ShopCloudSyncResult::failure(kNoShopMessage);
    if (!cloud_.appExists()) co_return ShopCloudSyncResult::failure(kNoCloudMessage);
    co_return co_await pullNow(std::move(apply), doc, std::move(localRows), shop, std::move(timeOf));
  } catch (...) {
    auto error = std::current_exception();
    cloud_.logger.debug(doc.label + " pull failed: " + errorText(error));
    co_return ShopCloudSyncResult::failure(listSyncErrorMessage(error));
  }
}

Future<ShopCloudSyncResult> CloudListDocSync::pullNow(Apply apply, ListDocument document, LocalRows localRows,
                                                      std::string shop, TimeOf timeOf) {
  const DocumentPath path(document.collection + "/" + shop);
  CloudRetryOptions options{.label = document.label + ".pull",
                            .maxAttempts = 2,
                            .timeout = std::chrono::milliseconds(8000),
                            .storeId = shop,
                            .refreshAccess = cloud_.refreshAccess};
  auto& documents = cloud_.documents;
  const DocumentSnapshot snapshot =
      co_await cloud_.retry.call([&documents, path] { return documents.get(path, ReadSource::Server); }, options);
  if (!snapshot.exists) {
    // With no document yet, the local rows become the first one. throwOnFailure is set so that a
    // failed push surfaces as a failed pull.
    Rows local = localRows();
    if (!local.empty()) co_await pushListDoc(document, std::move(local), shop, true);
    co_return ShopCloudSyncResult{};
  }
  const Json data = cloudMapToJson(snapshot.data);
  auto list = data.find(document.listField);
  if (list == data.end() || !list->is_array()) co_return ShopCloudSyncResult::failure(kBadShapeMessage);
  if (namesOtherShop(data, shop)) throw StateError(kOtherShopMessage);
  const Rows cloudRows = shopRows(*list, shop);
  // Read only after the cloud answered, so that local changes made during the wait take part in
  // the merge.
  const Rows local = localRows();
  const Rows merged = mergeRows(local, cloudRows, timeOf);
  // The device gets the merged rows before the cloud does, so a push that fails below turns the
  // result into a failure after the rows were already handed over.
  co_await apply(merged);
  std::set<std::string> cloudIds;
  for (const auto& row : cloudRows) cloudIds.insert(idOf(row));
  bool localMissing = false;
  for (const auto& row : local) {
    auto id = idOf(row);
    if (!id.empty() && !cloudIds.contains(id)) localMissing = true;
  }
  // Sends the merged list, not just the missing rows, because a push replaces the whole document.
  // Local ids 1 and 2 with cloud ids 2 and 3 send 1, 2 and 3.
  if (localMissing) co_await pushListDoc(document, merged, shop, true);
  co_return ShopCloudSyncResult{true, "", static_cast<int>(cloudIds.size())};
}

ListDocSync::Rows CloudListDocSync::shopRows(const Json& list, const std::string& shop) const {
  Rows rows;
  for (const auto& element : list) {
    // Throwing here stops the pull before apply, so no part of a list with a foreign row reaches
    // the device.
    if (!element.is_object() || namesOtherShop(element, shop)) throw StateError(kOtherShopMessage);
    if (idOf(element).empty()) continue;
    Json row = element;
    row["storeId"] = shop;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tamberlo
