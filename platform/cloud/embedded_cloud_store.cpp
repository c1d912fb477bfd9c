/*
 * Hands document work to the store's worker, either queued with a future for the answer or waited
 * for, and spreads each commit's result to the change listeners. Both kinds of commit take the
 * server time on the caller's side and tell the listeners before the caller gets the result.
 * Listeners sit in a shared block, so a queued commit can still reach them without touching the
 * store object.
 */
#include "platform/cloud/embedded_cloud_store.hpp"

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

EmbeddedCloudStore::EmbeddedCloudStore(Scheduler& scheduler, const std::string& databaseFile,
                                       EmbeddedStoreThread thread)
    : scheduler_(scheduler), work_(scheduler, databaseFile, thread) {}

Future<StoredDocument> EmbeddedCloudStore::readLater(DocumentPath path) {
  return work_.later<StoredDocument>(
      [path = std::move(path)](EmbeddedDocumentDatabase& database) { return database.read(path); });
}

Future<std::shared_ptr<EmbeddedQueryAnswer>> EmbeddedCloudStore::queryLater(Query query) {
  return work_.later<std::shared_ptr<EmbeddedQueryAnswer>>(
      [query = std::move(query)](EmbeddedDocumentDatabase& database) {
        // Shared so that passing the answer along copies a pointer and not the documents.
        auto answer = std::make_shared<EmbeddedQueryAnswer>();
        answer->docs = database.query(query, &answer->texts);
        return answer;
      });
}

Future<WrittenDocuments> EmbeddedCloudStore::commitLater(std::vector<WriteOperation> writes,
                                                         std::vector<ReadPrecondition> preconditions,
                                                         std::shared_ptr<const std::atomic<bool>> abandoned) {
  // The time is taken while the task is being built, not when it runs: a commit asked at 10:00:00
  // and served at 10:00:02 writes 10:00:00.
  Future<WrittenDocuments> written =
      work_.later<WrittenDocuments>([writes = std::move(writes), preconditions = std::move(preconditions), abandoned,
                                     time = serverTime()](EmbeddedDocumentDatabase& database) {
        // Checked before the commit begins: past it, the writes land.
        if (abandoned && *abandoned) {
          throw CloudException(cloud_code::kDeadlineExceeded, "the transaction ran past its time limit");
        }
        return database.commit(writes, preconditions, time);
      });
  // Captures the listener block and not `this`, so this step does not depend on the store's
  // lifetime.
  return written.then([listeners = listeners_](const WrittenDocuments& documents) {
    tell(listeners, documents);
    return documents;
  });
}

StoredDocument EmbeddedCloudStore::read(const DocumentPath& path) const {
  // Capturing by reference is enough because the call waits for the work to finish.
  return work_.now<StoredDocument>([&path](EmbeddedDocumentDatabase& database) { return database.read(path); });
}

std::vector<std::pair<DocumentPath, StoredDocument>> EmbeddedCloudStore::list(const CollectionPath& collection) const {
  return work_.now<std::vector<std::pair<DocumentPath, StoredDocument>>>(
      [&collection](EmbeddedDocumentDatabase& database) { return database.list(collection); });
}

WrittenDocuments EmbeddedCloudStore::commit(const std::vector<WriteOperation>& writes,
                                            const std::vector<ReadPrecondition>& preconditions) {
  WrittenDocuments written = work_.now<WrittenDocuments>([&, time = serverTime()](EmbeddedDocumentDatabase& database) {
    return database.commit(writes, preconditions, time);
  });
  tell(listeners_, written);
  return written;
}

void EmbeddedCloudStore::tell(std::shared_ptr<Listeners> listeners, const WrittenDocuments& written) {
  if (written.empty()) return;
  // A listener may subscribe or unsubscribe while it is being told, so the loop walks a copy. The
  // copied pointers also keep a callback alive while it removes itself.
  std::vector<std::pair<uint64_t, std::shared_ptr<ChangeListener>>> snapshot(listeners->entries.begin(),
                                                                             listeners->entries.end());
  for (auto& [id, listener] : snapshot) {
    // One removed by an earlier listener in this round is skipped; one added in this round first
    // hears the next commit.
    if (listeners->entries.count(id)) (*listener)(written);
  }
}

Subscription EmbeddedCloudStore::listen(ChangeListener listener) {
  const uint64_t id = ++listeners_->nextId;
  listeners_->entries.emplace(id, std::make_shared<ChangeListener>(std::move(listener)));
  // The subscription may outlive the store; ending it then does nothing.
  std::weak_ptr<Listeners> weak = listeners_;
  return Subscription([weak, id] {
    if (auto l = weak.lock()) l->entries.erase(id);
  });
}

}  // namespace tamberlo
