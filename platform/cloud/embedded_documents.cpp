/*
 * Serves one client's document reads, queries, watches, commits and transactions from the embedded
 * store, or from its own cache while the gate reports it offline. Online, calls go through the
 * gate to the store, and their answers are remembered in the cache on the way back. Offline, plain
 * writes wait in the cache and show up in local answers, while server reads and transactions fail.
 * On reconnecting, the waiting writes are sent first and the watches are refreshed after them. The
 * usage counters rise here, for reads as they are asked or answered and for writes once they are
 * committed.
 */
#include "platform/cloud/embedded_documents.hpp"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/async/off_loop.hpp"
#include "platform/cloud/embedded_query_engine.hpp"
#include "platform/cloud/embedded_transaction.hpp"

namespace tamberlo {
namespace {

// Up to this many documents, an answer is freed wherever its reader is.
constexpr size_t kAnswerFreedOnLoopLimit = 100;

CloudException offlineError(std::string_view what) {
  return CloudException(cloud_code::kUnavailable, std::string(what) + " needs the server and this client is offline");
}

std::vector<DocumentPath> pathsOf(const std::vector<WriteOperation>& writes) {
  std::vector<DocumentPath> paths;
  paths.reserve(writes.size());
  for (const auto& w : writes) paths.push_back(w.path);
  return paths;
}

// A path written twice in the commit is listed twice.
std::vector<DocumentPath> pathsOf(const WrittenDocuments& written) {
  std::vector<DocumentPath> paths;
  for (const auto& [path, document] : written) paths.push_back(path);
  return paths;
}

}  // namespace

// State that the attempts of one transaction and its time limit share. The result may be settled
// by either of them, and the flag has its own shared pointer so that the timer and the store can
// hold it without holding the whole run.
struct EmbeddedDocuments::TransactionRun {
  TransactionBody body;
  TransactionOptions options;
  Promise<CloudValue> result{};
  // Set on the loop at the time limit; the store looks before it commits.
  std::shared_ptr<std::atomic<bool>> pastDeadline = std::make_shared<std::atomic<bool>>(false);
};

// Store, gate and usage are kept by reference and must outlive this object. The callbacks set up
// here capture `this`.
EmbeddedDocuments::EmbeddedDocuments(EmbeddedCloudStore& store, EmbeddedCallGate& gate, EmbeddedUsage& usage)
    : store_(store),
      gate_(gate),
      usage_(usage),
      watches_(
          gate, [this](const DocumentPath& path) { return watchedDocument(path); },
          [this](const Query& query) { return watchedQuery(query); }) {
  storeSubscription_ = store_.listen([this](const WrittenDocuments& written) { storeChanged(written); });
  gate_.faults().onConnectivityChanged([this](bool offline) { connectivityChanged(offline); });
}

// The gate lives on after this object, so the handler that points back here has to be taken off
// it.
EmbeddedDocuments::~EmbeddedDocuments() { gate_.faults().onConnectivityChanged(nullptr); }

Future<DocumentSnapshot> EmbeddedDocuments::get(const DocumentPath& path, ReadSource source) {
  if (gate_.faults().offline()) {
    if (source == ReadSource::Server) return gate_.failLater<DocumentSnapshot>(offlineError("a server read"));
    return gate_.later<DocumentSnapshot>([this, path] {
      auto local = cache_.local(path, store_.serverTime());
      // A document the cache cannot answer for is an error, not a missing document: offline,
      // nobody can tell whether it exists.
      if (!local) throw offlineError("a document this device has not seen");
      return Future<DocumentSnapshot>::value(std::move(*local));
    });
  }
  return gate_.call<DocumentSnapshot>([this, path] {
    // Counted when asked, so a read of a missing document counts too.
    ++usage_.reads;
    return serverDocument(path);
  });
}

Future<void> EmbeddedDocuments::set(const DocumentPath& path, CloudMap data, SetOptions options) {
  return commit({WriteOperation::set(path, std::move(data), options)});
}

Future<void> EmbeddedDocuments::update(const DocumentPath& path, CloudMap fields) {
  return commit({WriteOperation::update(path, std::move(fields))});
}

Future<void> EmbeddedDocuments::remove(const DocumentPath& path) { return commit({WriteOperation::remove(path)}); }

Future<QuerySnapshot> EmbeddedDocuments::query(const Query& query, ReadSource source) {
  if (gate_.faults().offline()) {
    if (source == ReadSource::Server) return gate_.failLater<QuerySnapshot>(offlineError("a server query"));
    return gate_.later<QuerySnapshot>([this, query] { return Future<QuerySnapshot>::value(localQuery(query)); });
  }
  return gate_.callAnswering<QuerySnapshot>([this, query](const Promise<QuerySnapshot>& answer) {
    gate_.answerWhenDone(answer, store_.queryLater(query), [this](const std::shared_ptr<EmbeddedQueryAnswer>& found) {
      // An empty answer still counts as one read, and 250 documents count as 250. The count comes
      // before takeAnswer, which moves the documents out.
      usage_.reads += std::max<int64_t>(1, static_cast<int64_t>(found->docs.size()));
      return takeAnswer(*found);
    });
  });
}

Subscription EmbeddedDocuments::watch(const DocumentPath& path,
                                      std::function<void(const WatchEvent<DocumentSnapshot>&)> listener) {
  return watches_.watch(path, std::move(listener));
}

Subscription EmbeddedDocuments::watch(const Query& query,
                                      std::function<void(const WatchEvent<QuerySnapshot>&)> listener) {
  return watches_.watch(query, std::move(listener));
}

WriteBatch EmbeddedDocuments::batch() {
  // The batch calls back into this object, so it must not be committed once the object is gone.
  return WriteBatch([this](std::vector<WriteOperation> writes) { return commit(std::move(writes)); });
}

Future<void> EmbeddedDocuments::commit(std::vector<WriteOperation> writes) {
  if (gate_.faults().offline()) {
    Promise<void> done;
    // Taken before the writes are moved into the cache, as the refresh below still needs them.
    const auto paths = pathsOf(writes);
    cache_.addPending(std::move(writes), done);
    watches_.refresh(paths);
    // Stays open until sendPending has sent the writes and the store has answered, so a caller
    // that waits for it while offline waits for the reconnection.
    return done.future();
  }
  return gate_.call<void>([this, writes = std::move(writes)]() mutable {
    // Read before the move empties the vector; it is added to the usage only if the commit
    // succeeds.
    const auto count = static_cast<int64_t>(writes.size());
    return gate_.whenAnswered<void>(store_.commitLater(std::move(writes)),
                                    [this, count](const WrittenDocuments& written) {
                                      usage_.writes += count;
                                      remember(written);
                                    });
  });
}

Future<CloudValue> EmbeddedDocuments::runTransaction(TransactionBody body, TransactionOptions options) {
  if (gate_.faults().offline()) return gate_.failLater<CloudValue>(offlineError("a transaction"));
  auto run = std::make_shared<TransactionRun>(TransactionRun{.body = std::move(body), .options = options});
  const Promise<CloudValue> result = run->result;
  // One limit covers all attempts together. The flag is raised before the caller gets its error,
  // so a commit still waiting in the store can see that it is too late.
  TimerHandle deadline = gate_.scheduler().after(options.timeout, [result, pastDeadline = run->pastDeadline] {
    *pastDeadline = true;
    result.setError(CloudException(cloud_code::kDeadlineExceeded, "the transaction ran past its time limit"));
  });
  gate_.call<CloudValue>([this, run] { return attempts(run); }).forwardTo(result);
  // A transaction that ends in time takes its timer with it.
  result.future().onComplete([deadline](const Future<CloudValue>&) mutable { deadline.cancel(); });
  return result.future();
}

// Runs the body, then tries to commit, and starts over when a document it read has changed
// meanwhile. With maxAttempts 3 the body runs at most three times, and a third conflict throws
// aborted. The body must therefore bear being repeated. Only a conflict at commit is retried;
// other errors end the run.
Future<CloudValue> EmbeddedDocuments::attempts(std::shared_ptr<TransactionRun> run) {
  for (int attempt = 1;; ++attempt) {
    // New for each attempt, so reads, preconditions and writes of a failed attempt do not leak
    // into the next.
    EmbeddedTransaction transaction(store_, gate_, usage_);
    CloudValue value = co_await run->body(transaction);
    // The hook is cleared as it is taken, so it runs once and a retry does not meet it again.
    if (auto hook = std::exchange(commitHook_, nullptr)) co_await hook();
    // Past its time limit the caller has its answer; nothing is written.
    if (run->result.isDone()) co_return CloudValue();
    const bool committed = co_await tryCommit(transaction, *run);
    if (committed) co_return value;
    if (attempt >= run->options.maxAttempts) {
      throw CloudException(cloud_code::kAborted, "the transaction kept meeting concurrent writes");
    }
  }
}

// Answers false for a conflict, which the caller may retry, and lets every other error through.
// The database compares each read's version with the stored one and rolls back before it throws
// aborted, so a false answer means nothing was written.
Future<bool> EmbeddedDocuments::tryCommit(EmbeddedTransaction& transaction, const TransactionRun& run) {
  const auto count = static_cast<int64_t>(transaction.writes().size());
  using Outcome = std::optional<WrittenDocuments>;
  // An empty Outcome stands for the conflict: both the success and the error branch have to yield
  // the same type.
  const Future<Outcome> outcome =
      store_.commitLater(transaction.takeWrites(), transaction.preconditions(), run.pastDeadline)
          .then([](const WrittenDocuments& written) { return Outcome(written); })
          .onError([](std::exception_ptr error) -> Outcome {
            try {
              std::rethrow_exception(error);
            } catch (const CloudException& e) {
              if (e.code() == cloud_code::kAborted) return std::nullopt;
              throw;
            }
          });
  return gate_.whenAnswered<bool>(outcome, [this, count](const Outcome& written) {
    if (!written) return false;
    usage_.writes += count;
    remember(*written);
    return true;
  });
}

// Leaves the read count to get, since watches come through here as well.
Future<DocumentSnapshot> EmbeddedDocuments::serverDocument(const DocumentPath& path) {
  return gate_.whenAnswered<DocumentSnapshot>(store_.readLater(path), [this, path](const StoredDocument& stored) {
    cache_.remember(path, stored);
    return DocumentSnapshot{.path = path, .exists = stored.exists, .data = stored.data};
  });
}

Future<QuerySnapshot> EmbeddedDocuments::serverQuery(const Query& query) {
  return gate_.whenAnswered<QuerySnapshot>(
      store_.queryLater(query),
      [this](const std::shared_ptr<EmbeddedQueryAnswer>& found) { return takeAnswer(*found); });
}

// The answer is this client's alone: its documents move into the snapshot,
// their texts into the cache. A large answer is freed on a worker by its
// last reader: freeing hundreds of decoded documents holds the loop.
QuerySnapshot EmbeddedDocuments::takeAnswer(EmbeddedQueryAnswer& found) {
  // The texts go into the cache while the documents still have their paths; only afterwards are
  // the documents moved out. Both lists run in step, one text for each document.
  for (size_t i = 0; i < found.docs.size(); ++i) cache_.remember(found.docs[i].path, std::move(found.texts[i]));
  // 100 documents are still freed here; from 101 on a worker does it.
  if (found.docs.size() <= kAnswerFreedOnLoopLimit) return QuerySnapshot{.docs = std::move(found.docs)};
  return QuerySnapshot{.docs = QueryDocuments(freedOffLoop(gate_.scheduler(), std::move(found.docs)))};
}

// Unlike get, a document the cache cannot answer for is given as missing and from the cache, so
// that a watch has a state to show.
DocumentSnapshot EmbeddedDocuments::localDocument(const DocumentPath& path) const {
  auto local = cache_.local(path, store_.serverTime());
  return local ? std::move(*local) : DocumentSnapshot{.path = path, .fromCache = true};
}

// Sees only what this client has cached, so the answer may lack documents the store holds.
QuerySnapshot EmbeddedDocuments::localQuery(const Query& query) const {
  QuerySnapshot answer{.docs = runQuery(query, cache_.localCollection(query.collection(), store_.serverTime())),
                       .fromCache = true};
  // Looks at the answered documents alone: a pending write to a document outside the answer does
  // not set it.
  answer.hasPendingWrites =
      std::any_of(answer.docs.begin(), answer.docs.end(), [](const DocumentSnapshot& d) { return d.hasPendingWrites; });
  return answer;
}

// Whether to ask the cache or the store is decided at each refresh, so a watch outlasts a change
// of connectivity.
Future<DocumentSnapshot> EmbeddedDocuments::watchedDocument(const DocumentPath& path) {
  if (gate_.faults().offline()) return Future<DocumentSnapshot>::value(localDocument(path));
  return serverDocument(path);
}

Future<QuerySnapshot> EmbeddedDocuments::watchedQuery(const Query& query) {
  if (gate_.faults().offline()) return Future<QuerySnapshot>::value(localQuery(query));
  return serverQuery(query);
}

// The documents as the commit left them, in order, so a path written twice
// keeps its last state; nothing is read back from the store.
void EmbeddedDocuments::remember(const WrittenDocuments& written) {
  for (const auto& [path, document] : written) cache_.remember(path, document);
}

void EmbeddedDocuments::storeChanged(const WrittenDocuments& written) {
  // Offline, this client hears nothing; it catches up when back online.
  if (gate_.faults().offline()) return;
  for (const auto& [path, document] : written) {
    // Only documents already known are updated, which keeps other clients' writes from filling
    // this cache.
    if (cache_.knows(path)) cache_.remember(path, document);
  }
  // Refreshed for unknown paths too, as a new document may belong in a watched query's answer. The
  // cache is brought up to date first.
  watches_.refresh(pathsOf(written));
}

void EmbeddedDocuments::connectivityChanged(bool offline) {
  if (offline) {
    watches_.refreshAll();
    return;
  }
  gate_.soon([this] {
    // The connection may have dropped again before this runs; the writes then stay pending.
    if (gate_.faults().offline()) return;
    // Sent ahead of the refresh, so that the watches' reads queue behind these writes and show
    // them.
    sendPending();
    watches_.refreshAll();
  });
}

// In the order they were made: the store's queue keeps it.
void EmbeddedDocuments::sendPending() {
  // Each offline commit is sent as a commit of its own and settles the future its caller was
  // given. If one fails, such as an update of a document deleted meanwhile, the others still go
  // through.
  for (auto& pending : cache_.takePending()) {
    const auto count = static_cast<int64_t>(pending.writes.size());
    gate_
        .whenAnswered<void>(store_.commitLater(std::move(pending.writes)),
                            [this, count](const WrittenDocuments& written) {
                              usage_.writes += count;
                              remember(written);
                            })
        .forwardTo(pending.done);
  }
}

}  // namespace tamberlo
