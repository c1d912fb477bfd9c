#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/transaction.hpp"
#include "platform/time/date_time.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/cloud_sync/shop_cloud_sync_result.hpp"

namespace tamberlo {

// A shop's list of rows kept as the cloud document `<collection>/{storeId}`.
// The label names the store in debug lines and retry labels.
struct ShopListDoc {
  std::string collection;
  std::string listField;
  std::string label;
  std::string schema;  // kind and version, such as "expenses_v1"
};

// A shop's map of settings kept as the cloud document `<collection>/{storeId}`.
struct ShopMapDoc {
  std::string collection;
  std::string label;
  std::string schema;  // written by pushMapDoc; a pull leaves the push to the store
};

using ShopDocRow = nlohmann::ordered_json;

struct ShopPushOptions {
  bool throwOnFailure = false;
};
struct ShopMapPushOptions {
  bool merge = false;
  bool throwOnFailure = false;
};
struct ShopListPull {
  // Receives the merged rows: local rows first in their order, then the
  // cloud's new rows in cloud order.
  std::function<Future<void>(std::vector<ShopDocRow>)> apply;
  // The store's rows now; asked only after the cloud read returns.
  std::function<std::vector<ShopDocRow>()> localRows;
  // A row's last change; when given, a cloud row replaces a local one only
  // when it is strictly newer.
  std::function<std::optional<DateTime>(const ShopDocRow&)> updatedAtOf;
};
struct ShopMapPull {
  std::function<Future<void>(ShopDocRow)> apply;  // the cloud map; merging is the store's
  std::function<ShopDocRow()> localMap;
  std::function<Future<void>()> pushLocal;  // the store's own push
};

// The one generic way a store copies a shop's rows or settings to the cloud
// and back: it owns the document frame, the merge by row id and the failure
// texts; the stores own the rows. Holds no state between calls.
class ShopCloudSync {
 public:
  using Row = ShopDocRow;

  explicit ShopCloudSync(CloudSyncServices services) : services_(services) {}

  // The normal form of shop ids in documents and comparisons.
  static std::string normalizeStoreId(std::string_view shopId);
  // Whether the process's cloud client exists.
  bool available() const { return services_.cloudAvailable(); }
  // The loop the pushes answer on; stores that work off it answer there too.
  Scheduler& scheduler() const { return services_.scheduler; }

  // Replaces the document with the rows that have an id. Demo and device-only
  // shops are skipped silently; other failures leave a debug line and are
  // swallowed unless throwOnFailure.
  Future<void> pushListDoc(ShopListDoc doc, std::vector<Row> rows, std::string shopId, ShopPushOptions options = {});
  // Reads the document from the server, merges it with the local rows by id,
  // applies the result and pushes it back when a local row was missing in the
  // cloud. Failures come back as a result, not an exception.
  Future<ShopCloudSyncResult> pullListDoc(ShopListDoc doc, std::string shopId, ShopListPull callbacks);
  Future<void> pushMapDoc(ShopMapDoc doc, Row map, std::string shopId, ShopMapPushOptions options = {});
  // Writes the map that `build` makes of the cloud's document as it is now
  // (an empty object when there is none), read and written in one
  // transaction: what the cloud holds that the store must keep is never
  // replaced by a write made from an older read, and since a transaction
  // needs the server, no such write waits offline to land later. Skips and
  // failures as pushMapDoc's, never thrown.
  Future<void> pushMapDocOverCloud(ShopMapDoc doc, std::string shopId, std::function<Row(const Row& cloud)> build);
  Future<ShopCloudSyncResult> pullMapDoc(ShopMapDoc doc, std::string shopId, ShopMapPull callbacks);

  // One Thai sentence for any sync failure.
  static std::string cloudErrorMessage(const std::exception_ptr& error);

 private:
  Future<std::optional<ShopCloudSyncResult>> refusal(const std::string& shopId, const std::string& shop);
  Future<bool> skipsPush(const std::string& shopId, const std::string& shop, bool throwOnFailure);
  Future<DocumentSnapshot> readFromServer(const std::string& collection, const std::string& label,
                                          const std::string& shop);
  Future<void> writeGuarded(const std::string& collection, const std::string& label, const std::string& shop,
                            std::function<Row()> document, bool merge);
  Future<void> writeOnce(const std::string& collection, const std::string& shop, const Row& document, bool merge);
  Future<CloudValue> writeMapIn(Transaction& transaction, ShopMapDoc doc, std::string shop,
                                std::function<Row(const Row& cloud)> build);
  Future<ShopCloudSyncResult> mergeListDoc(const ShopListDoc& doc, const std::string& shop, const Row& data,
                                           const std::vector<Row>& local, const ShopListPull& callbacks);
  ShopCloudSyncResult pullFailed(const std::string& label, const std::exception_ptr& error);
  std::string localNow() const;

  CloudSyncServices services_;
};

}  // namespace tamberlo
