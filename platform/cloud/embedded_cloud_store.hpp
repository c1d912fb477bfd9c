#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/scheduler.hpp"
#include "platform/cloud/embedded_callables.hpp"
#include "platform/cloud/embedded_document_database.hpp"
#include "platform/cloud/embedded_user_directory.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// The embedded cloud's server side, shared by every client in the process
// (two tills, the till and its customer display): the documents, the user
// accounts and the callable functions. Its clock is the scheduler's.
class EmbeddedCloudStore {
 public:
  using ChangeListener = std::function<void(const WrittenDocuments& written)>;

  explicit EmbeddedCloudStore(Scheduler& scheduler, const std::string& databaseFile = ":memory:");

  Scheduler& scheduler() { return scheduler_; }
  // The server's time, which replaces server-time sentinels.
  DateTime serverTime() const { return scheduler_.wallNow().toUtc(); }

  StoredDocument read(const DocumentPath& path) const { return database_.read(path); }
  std::vector<std::pair<DocumentPath, StoredDocument>> list(const CollectionPath& collection) const {
    return database_.list(collection);
  }
  std::vector<DocumentSnapshot> query(const Query& query) { return database_.query(query); }
  // All writes or none (see EmbeddedDocumentDatabase::commit); then tells
  // every listener the documents written, and answers them.
  WrittenDocuments commit(const std::vector<WriteOperation>& writes, const std::vector<ReadPrecondition>& preconditions = {});
  Subscription listen(ChangeListener listener);

  EmbeddedUserDirectory& users() { return users_; }
  EmbeddedCallables& callables() { return callables_; }

 private:
  struct Listeners {
    uint64_t nextId = 0;
    std::map<uint64_t, std::shared_ptr<ChangeListener>> entries;
  };

  Scheduler& scheduler_;
  EmbeddedDocumentDatabase database_;
  EmbeddedUserDirectory users_;
  EmbeddedCallables callables_;
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace tamberlo
