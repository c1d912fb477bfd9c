#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/cloud/watch_event.hpp"

namespace tamberlo {

// The support tickets' documents, systemSupportTickets/<key>.
class FirestoreSupportCloud {
 public:
  using TicketEvent = WatchEvent<std::optional<CloudMap>>;

  explicit FirestoreSupportCloud(CloudDocuments& documents) : documents_(documents) {}

  // Writes the record, with the server's time as createdAt and updatedAt,
  // only when no such document exists: a re-send never overwrites a ticket
  // the support staff have changed.
  Future<void> create(std::string key, CloudMap record);
  // From the server, never the cache; none when there is no document.
  Future<std::optional<CloudMap>> read(std::string key);
  // The document's data (none when it is gone), leaving out snapshots that
  // still hold local writes.
  Subscription watch(const std::string& key, std::function<void(const TicketEvent&)> listener);

 private:
  CloudDocuments& documents_;
};

}  // namespace tamberlo
