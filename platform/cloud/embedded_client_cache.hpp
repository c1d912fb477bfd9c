#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/embedded_document_database.hpp"
#include "platform/cloud/write_operation.hpp"

namespace tamberlo {

// What one client has seen of the store, and the writes it made while
// offline, which wait for the store in order. A document seen is kept as its
// stored text and decoded when an offline read needs it: a till that has
// read a year of receipts keeps their texts, not every decoded field.
class EmbeddedClientCache {
 public:
  struct PendingWrite {
    std::vector<WriteOperation> writes;
    Promise<void> done;
  };

  // The document as last seen: its stored text, none when it does not exist.
  void remember(const DocumentPath& path, StoredText text);
  void remember(const DocumentPath& path, const StoredDocument& document);
  bool knows(const DocumentPath& path) const { return documents_.count(path) > 0; }

  void addPending(std::vector<WriteOperation> writes, Promise<void> done);
  std::deque<PendingWrite> takePending() { return std::exchange(pending_, {}); }

  // The document as this device sees it: the server state last seen with the
  // waiting writes on top (server times estimated as `now`); none when the
  // device knows nothing of it. Always from the cache.
  std::optional<DocumentSnapshot> local(const DocumentPath& path, const DateTime& now) const;
  // The documents of `collection` the device knows to exist, as above.
  std::vector<DocumentSnapshot> localCollection(const CollectionPath& collection, const DateTime& now) const;

 private:
  std::map<DocumentPath, StoredText> documents_;
  std::deque<PendingWrite> pending_;
};

}  // namespace tamberlo
