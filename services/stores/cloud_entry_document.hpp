#pragma once

#include "platform/cloud/transaction.hpp"
#include "services/stores/entry_cloud.hpp"
#include "services/stores/entry_merge.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

struct EntryDocument {
  std::string collection;
  std::string schema;
  // The retry label of the push.
  std::string pushLabel;
  // Whether a pull attempt after a time-out joins the read still running
  // instead of issuing another.
  bool joinsRunningPull = false;
};

// The entry document on the cloud documents. A push writes back, as found,
// every stored entry whose record does not read, unless this device
// replaces it.
class CloudEntryDocument : public EntryCloud {
 public:
  CloudEntryDocument(StoreCloud cloud, EntryDocument document, EntryKind kind)
      : cloud_(std::move(cloud)), document_(std::move(document)), kind_(std::move(kind)) {}

  Future<nlohmann::ordered_json> push(const std::string& shop, nlohmann::ordered_json pending) override;
  Future<nlohmann::ordered_json> pull(const std::string& shop) override;
  Subscription watch(const std::string& shop, std::function<void(const nlohmann::ordered_json&)> onEntries,
                     std::function<void(std::exception_ptr)> onError) override;

 private:
  Future<void> requireCloud(std::string shop);
  Future<CloudValue> pushIn(Transaction& transaction, std::string shop, nlohmann::ordered_json pending);
  DocumentPath pathOf(const std::string& shop) const { return DocumentPath(document_.collection + "/" + shop); }

  StoreCloud cloud_;
  EntryDocument document_;
  EntryKind kind_;
};

}  // namespace tamberlo
