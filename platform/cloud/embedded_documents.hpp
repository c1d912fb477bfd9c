#pragma once

#include <functional>
#include <memory>

#include "platform/cloud/cloud_documents.hpp"
#include "platform/cloud/embedded_call_gate.hpp"
#include "platform/cloud/embedded_client_cache.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/cloud/embedded_usage.hpp"
#include "platform/cloud/embedded_watch_registry.hpp"

namespace tamberlo {

class EmbeddedTransaction;

// One client's view of the embedded store's documents. Online, every call
// reaches the store; offline, default reads come from this client's cache
// and writes wait there (see EmbeddedFaults::setOffline).
class EmbeddedDocuments : public CloudDocuments {
 public:
  EmbeddedDocuments(EmbeddedCloudStore& store, EmbeddedCallGate& gate, EmbeddedUsage& usage);
  ~EmbeddedDocuments() override;

  Future<DocumentSnapshot> get(const DocumentPath& path, ReadSource source = ReadSource::Default) override;
  Future<void> set(const DocumentPath& path, CloudMap data, SetOptions options = {}) override;
  Future<void> update(const DocumentPath& path, CloudMap fields) override;
  Future<void> remove(const DocumentPath& path) override;
  Future<QuerySnapshot> query(const Query& query, ReadSource source = ReadSource::Default) override;
  Subscription watch(const DocumentPath& path,
                     std::function<void(const WatchEvent<DocumentSnapshot>&)> listener) override;
  Subscription watch(const Query& query, std::function<void(const WatchEvent<QuerySnapshot>&)> listener) override;
  WriteBatch batch() override;
  Future<CloudValue> runTransaction(TransactionBody body, TransactionOptions options = {}) override;

  // Test hook: the next transaction, after its body and before its commit,
  // waits for `hook` (a write of another client lands there).
  void beforeNextTransactionCommit(std::function<Future<void>()> hook) { commitHook_ = std::move(hook); }
  void raiseWatchError(const CloudException& error) { watches_.raiseError(error); }

 private:
  struct TransactionRun;

  Future<void> commit(std::vector<WriteOperation> writes);
  Future<CloudValue> attempts(std::shared_ptr<TransactionRun> run);
  // False when a document read has changed since.
  Future<bool> tryCommit(EmbeddedTransaction& transaction, const TransactionRun& run);

  Future<DocumentSnapshot> serverDocument(const DocumentPath& path);
  Future<QuerySnapshot> serverQuery(const Query& query);
  QuerySnapshot takeAnswer(EmbeddedQueryAnswer& found);
  DocumentSnapshot localDocument(const DocumentPath& path) const;
  QuerySnapshot localQuery(const Query& query) const;
  // What a watch sees now: the store online, the cache offline.
  Future<DocumentSnapshot> watchedDocument(const DocumentPath& path);
  Future<QuerySnapshot> watchedQuery(const Query& query);
  void remember(const WrittenDocuments& written);

  void storeChanged(const WrittenDocuments& written);
  void connectivityChanged(bool offline);
  void sendPending();

  EmbeddedCloudStore& store_;
  EmbeddedCallGate& gate_;
  EmbeddedUsage& usage_;
  EmbeddedClientCache cache_;
  EmbeddedWatchRegistry watches_;
  std::function<Future<void>()> commitHook_;
  Subscription storeSubscription_;
};

}  // namespace tamberlo
