#pragma once

#include <functional>

#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/query.hpp"
#include "platform/cloud/transaction.hpp"
#include "platform/cloud/watch_event.hpp"
#include "platform/cloud/write_batch.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// The cloud document database. Every failure is a CloudException. A document
// larger than 1,048,576 bytes is refused with invalid-argument ("maximum
// size").
class CloudDocuments {
 public:
  virtual ~CloudDocuments() = default;

  virtual Future<DocumentSnapshot> get(const DocumentPath& path, ReadSource source = ReadSource::Default) = 0;
  virtual Future<void> set(const DocumentPath& path, CloudMap data, SetOptions options = {}) = 0;
  // Fails with not-found when the document does not exist; `fields` are
  // field paths whose values replace what they name, nothing else.
  virtual Future<void> update(const DocumentPath& path, CloudMap fields) = 0;
  virtual Future<void> remove(const DocumentPath& path) = 0;
  virtual Future<QuerySnapshot> query(const Query& query, ReadSource source = ReadSource::Default) = 0;

  // The current state first, then one event per change (of data or of the
  // from-cache and pending-writes flags) until the subscription ends.
  virtual Subscription watch(const DocumentPath& path,
                             std::function<void(const WatchEvent<DocumentSnapshot>&)> listener) = 0;
  virtual Subscription watch(const Query& query, std::function<void(const WatchEvent<QuerySnapshot>&)> listener) = 0;

  virtual WriteBatch batch() = 0;
  virtual Future<CloudValue> runTransaction(TransactionBody body, TransactionOptions options = {}) = 0;
};

}  // namespace tamberlo
