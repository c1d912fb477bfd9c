/*
 * Keeps document and query watches in two maps and tells their listeners what changed. A new watch
 * has its first look queued on the gate; look reads the target, drops an answer equal to the last
 * one, and otherwise has tell queue the listener call. After a write, refresh repeats the look for
 * the started watches it may concern. Pending callbacks hold a watch weakly, so erasing its map
 * entry silences them.
 */
#include "platform/cloud/embedded_watch_registry.hpp"

#include <algorithm>

namespace tamberlo {
namespace {

bool concerns(const DocumentPath& path, const std::vector<DocumentPath>& written) {
  return std::find(written.begin(), written.end(), path) != written.end();
}

// Goes by collection alone and ignores the filters, since a write can also move a document out of
// the result. Reads that turn out unchanged are dropped in look.
bool concerns(const Query& query, const std::vector<DocumentPath>& written) {
  return std::any_of(written.begin(), written.end(),
                     [&](const DocumentPath& p) { return p.parent() == query.collection(); });
}

CloudException asCloudError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e;
  } catch (const std::exception& e) {
    return CloudException(cloud_code::kInternal, e.what());
  }
}

}  // namespace

EmbeddedWatchRegistry::EmbeddedWatchRegistry(EmbeddedCallGate& gate, DocumentReader readDocument, QueryReader readQuery)
    : gate_(gate), readDocument_(std::move(readDocument)), readQuery_(std::move(readQuery)) {}

Subscription EmbeddedWatchRegistry::watch(const DocumentPath& path,
                                          std::function<void(const WatchEvent<DocumentSnapshot>&)> listener) {
  return add(state_->documents, path, std::move(listener));
}

Subscription EmbeddedWatchRegistry::watch(const Query& query,
                                          std::function<void(const WatchEvent<QuerySnapshot>&)> listener) {
  return add(state_->queries, query, std::move(listener));
}

template <class Target, class Snapshot>
Subscription EmbeddedWatchRegistry::add(Watches<Target, Snapshot>& watches, Target target,
                                        std::function<void(const WatchEvent<Snapshot>&)> listener) {
  // One counter serves both maps, so an id occurs in just one of them and the subscription can
  // erase it from both without knowing which.
  const uint64_t id = ++state_->nextId;
  watches.emplace(id, std::make_shared<Watch<Target, Snapshot>>(
                          Watch<Target, Snapshot>{.target = std::move(target), .listener = std::move(listener)}));
  // The first state is taken when it is told, so that it is the current one.
  gate_.soon([this, &watches, id] { look(watches, id); });
  std::weak_ptr<State> weak = state_;
  return Subscription([weak, id] {
    if (auto state = weak.lock()) {
      state->documents.erase(id);
      state->queries.erase(id);
    }
  });
}

template <class Target, class Snapshot>
void EmbeddedWatchRegistry::look(Watches<Target, Snapshot>& watches, uint64_t id) {
  auto it = watches.find(id);
  if (it == watches.end()) return;
  std::weak_ptr<Watch<Target, Snapshot>> weak = it->second;
  // Set before the read is issued, so a write that lands while the read is under way causes
  // another look instead of being skipped by lookAt.
  it->second->started = true;
  Future<Snapshot> now;
  // A reader that throws at once becomes a failed future, so it reaches the listener the same way
  // as a read that fails later.
  try {
    now = read(it->second->target);
  } catch (...) {
    now = Future<Snapshot>::error(std::current_exception());
  }
  // Gone with its subscription or with the registry: nothing more is told.
  now.onComplete([this, weak](const Future<Snapshot>& read) {
    const auto watch = weak.lock();
    if (!watch) return;
    if (read.hasError()) return tell(watch, WatchEvent<Snapshot>::ofError(asCloudError(read.exception())));
    if (watch->last && *watch->last == read.get()) return;
    // Stored when the event is queued, not when the listener runs, so two looks that find the same
    // state queue one event. An error leaves it as it was.
    watch->last = read.get();
    tell(watch, WatchEvent<Snapshot>::ofValue(read.get()));
  });
}

template <class Target, class Snapshot>
void EmbeddedWatchRegistry::tell(const std::shared_ptr<Watch<Target, Snapshot>>& watch, WatchEvent<Snapshot> event) {
  std::weak_ptr<Watch<Target, Snapshot>> weak = watch;
  gate_.soon([weak, event = std::move(event)] {
    // The locked pointer keeps the watch and its listener alive during the call, even if the
    // listener ends its own subscription.
    if (auto watch = weak.lock()) watch->listener(event);
  });
}

// A null `written` looks at every started watch. Listeners run on a later turn, so none of them
// can erase an entry while this loop walks the map.
template <class Target, class Snapshot>
void EmbeddedWatchRegistry::lookAt(Watches<Target, Snapshot>& watches, const std::vector<DocumentPath>* written) {
  // A watch not started yet takes the current state when it starts.
  for (const auto& [id, watch] : watches) {
    if (watch->started && (!written || concerns(watch->target, *written))) look(watches, id);
  }
}

void EmbeddedWatchRegistry::refresh(const std::vector<DocumentPath>& written) {
  lookAt(state_->documents, &written);
  lookAt(state_->queries, &written);
}

void EmbeddedWatchRegistry::refreshAll() {
  lookAt(state_->documents, nullptr);
  lookAt(state_->queries, nullptr);
}

// Also reaches watches that have not started; their first look still follows.
void EmbeddedWatchRegistry::raiseError(const CloudException& error) {
  for (const auto& [id, watch] : state_->documents) tell(watch, WatchEvent<DocumentSnapshot>::ofError(error));
  for (const auto& [id, watch] : state_->queries) tell(watch, WatchEvent<QuerySnapshot>::ofError(error));
}

}  // namespace tamberlo
