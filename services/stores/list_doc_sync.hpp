#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/time/date_time.hpp"
#include "services/stores/list_document.hpp"
#include "services/stores/shop_cloud_sync_result.hpp"

namespace tamberlo {

// The two list-document calls the list stores make of the shop document
// sync.
class ListDocSync {
 public:
  using Rows = std::vector<nlohmann::ordered_json>;
  using Apply = std::function<Future<void>(const Rows& merged)>;
  using LocalRows = std::function<Rows()>;
  using TimeOf = std::function<std::optional<DateTime>(const nlohmann::ordered_json& row)>;

  virtual ~ListDocSync() = default;

  // Overwrites the shop's document with the rows. Failures are debug lines
  // unless `throwOnFailure`.
  virtual Future<void> pushListDoc(const ListDocument& document, Rows rows, const std::string& storeId,
                                   bool throwOnFailure = false) = 0;
  // Merges the shop's document into the local rows (by id; with `timeOf`, a
  // cloud row replaces a local one only when its time is known and the
  // local one's is unknown or earlier), hands the merge to `apply` and
  // pushes it back when the cloud lacks a local id. Never fails.
  virtual Future<ShopCloudSyncResult> pullListDoc(Apply apply, const ListDocument& document, LocalRows localRows,
                                                  const std::string& storeId, TimeOf timeOf) = 0;
};

}  // namespace tamberlo
