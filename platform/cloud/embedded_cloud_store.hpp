#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/embedded_callables.hpp"
#include "platform/cloud/embedded_document_database.hpp"
#include "platform/cloud/embedded_store_work.hpp"
#include "platform/cloud/embedded_user_directory.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// A query's documents, decoded and as their stored texts, which a client's
// cache keeps: both made off the loop, which only moves them.
struct EmbeddedQueryAnswer {
  std::vector<DocumentSnapshot> docs;
  std::vector<StoredText> texts;
};

// The embedded cloud's server side, shared by every client in the process
// (two tills, the till and its customer display): the documents, the user
// accounts and the callable functions. Its clock is the scheduler's. The
// documents' SQLite work runs where `thread` says (see EmbeddedStoreThread):
// the program keeps it off the loop.
class EmbeddedCloudStore {
 public:
  using ChangeListener = std::function<void(const WrittenDocuments& written)>;

  explicit EmbeddedCloudStore(Scheduler& scheduler, const std::string& databaseFile = ":memory:",
                              EmbeddedStoreThread thread = EmbeddedStoreThread::Loop);

  Scheduler& scheduler() { return scheduler_; }
  // The server's time, which replaces server-time sentinels.
  DateTime serverTime() const { return scheduler_.wallNow().toUtc(); }

  // Answered on the loop, in the order asked. A commit writes all of
  // `writes` or none (see EmbeddedDocumentDatabase::commit), at the server
  // time it was asked at, then tells every listener the documents written
  // before it answers them. With `abandoned` set by the time the commit's
  // turn comes, nothing is written and it fails deadline-exceeded.
  Future<StoredDocument> readLater(DocumentPath path);
  Future<std::shared_ptr<EmbeddedQueryAnswer>> queryLater(Query query);
  Future<WrittenDocuments> commitLater(std::vector<WriteOperation> writes,
                                       std::vector<ReadPrecondition> preconditions = {},
                                       std::shared_ptr<const std::atomic<bool>> abandoned = nullptr);

  // The same, waited for: for setting up and looking into a store.
  StoredDocument read(const DocumentPath& path) const;
  std::vector<std::pair<DocumentPath, StoredDocument>> list(const CollectionPath& collection) const;
  WrittenDocuments commit(const std::vector<WriteOperation>& writes,
                          const std::vector<ReadPrecondition>& preconditions = {});

  Subscription listen(ChangeListener listener);

  EmbeddedUserDirectory& users() { return users_; }
  EmbeddedCallables& callables() { return callables_; }

 private:
  struct Listeners {
    uint64_t nextId = 0;
    std::map<uint64_t, std::shared_ptr<ChangeListener>> entries;
  };
  static void tell(std::shared_ptr<Listeners> listeners, const WrittenDocuments& written);

  Scheduler& scheduler_;
  mutable EmbeddedStoreWork work_;
  EmbeddedUserDirectory users_;
  EmbeddedCallables callables_;
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace tamberlo
