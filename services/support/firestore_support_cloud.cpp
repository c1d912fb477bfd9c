/*
 * Keeps each support ticket as one cloud document named by its key: a transaction creates it, a
 * server read confirms it, and a watch reports later changes. ticketPath builds the path for all
 * three, so the key alone finds the document.
 */
#include "services/support/firestore_support_cloud.hpp"

namespace tamberlo {

namespace {

DocumentPath ticketPath(const std::string& key) { return DocumentPath("systemSupportTickets/" + key); }

// The read and the write share one transaction, so a second send of a key finds the document,
// writes nothing and still completes without an error.
Future<CloudValue> createIfAbsent(Transaction& transaction, DocumentPath path, CloudMap record) {
  const DocumentSnapshot existing = co_await transaction.get(path);
  if (!existing.exists) {
    record["createdAt"] = CloudValue::serverTimestamp();
    record["updatedAt"] = CloudValue::serverTimestamp();
    transaction.set(path, std::move(record));
  }
  co_return CloudValue();
}

}  // namespace

Future<void> FirestoreSupportCloud::create(std::string key, CloudMap record) {
  DocumentPath path = ticketPath(key);
  // A transaction can run its function again on a conflict, so the lambda keeps its own path and
  // record and hands out copies.
  co_await documents_.runTransaction(
      [path, record](Transaction& transaction) { return createIfAbsent(transaction, path, record); });
}

Future<std::optional<CloudMap>> FirestoreSupportCloud::read(std::string key) {
  const DocumentSnapshot snapshot = co_await documents_.get(ticketPath(key), ReadSource::Server);
  if (!snapshot.exists) co_return std::nullopt;
  co_return snapshot.data;
}

Subscription FirestoreSupportCloud::watch(const std::string& key, std::function<void(const TicketEvent&)> listener) {
  return documents_.watch(ticketPath(key), [listener](const WatchEvent<DocumentSnapshot>& event) {
    if (event.isError()) {
      listener(TicketEvent::ofError(event.error()));
      return;
    }
    const DocumentSnapshot& snapshot = event.value();
    // The server's times are not settled while a write is pending; the snapshot after the server's
    // answer is delivered instead.
    if (snapshot.hasPendingWrites) return;
    listener(TicketEvent::ofValue(snapshot.exists ? std::optional<CloudMap>(snapshot.data) : std::nullopt));
  });
}

}  // namespace tamberlo
