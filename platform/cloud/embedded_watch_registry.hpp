#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/embedded_call_gate.hpp"
#include "platform/cloud/query.hpp"
#include "platform/cloud/watch_event.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// The watches of one embedded client. Each tells its listener the current
// state first, then every state that differs from the last one told; every
// event arrives on a later turn of the loop. The readers answer on the loop,
// in the order asked.
class EmbeddedWatchRegistry {
 public:
  using DocumentReader = std::function<Future<DocumentSnapshot>(const DocumentPath&)>;
  using QueryReader = std::function<Future<QuerySnapshot>(const Query&)>;

  EmbeddedWatchRegistry(EmbeddedCallGate& gate, DocumentReader readDocument, QueryReader readQuery);

  Subscription watch(const DocumentPath& path, std::function<void(const WatchEvent<DocumentSnapshot>&)> listener);
  Subscription watch(const Query& query, std::function<void(const WatchEvent<QuerySnapshot>&)> listener);

  // Looks again at the watches that writes to `written` may concern.
  void refresh(const std::vector<DocumentPath>& written);
  void refreshAll();
  // Tells every watch of an error; the watches go on.
  void raiseError(const CloudException& error);

 private:
  template <class Target, class Snapshot>
  struct Watch {
    Target target;
    std::function<void(const WatchEvent<Snapshot>&)> listener;
    bool started = false;            // the first state has been taken
    std::optional<Snapshot> last{};  // the last state told
  };
  template <class Target, class Snapshot>
  using Watches = std::map<uint64_t, std::shared_ptr<Watch<Target, Snapshot>>>;

  template <class Target, class Snapshot>
  Subscription add(Watches<Target, Snapshot>& watches, Target target,
                   std::function<void(const WatchEvent<Snapshot>&)> listener);
  template <class Target, class Snapshot>
  void look(Watches<Target, Snapshot>& watches, uint64_t id);
  template <class Target, class Snapshot>
  void lookAt(Watches<Target, Snapshot>& watches, const std::vector<DocumentPath>* written);
  template <class Target, class Snapshot>
  void tell(const std::shared_ptr<Watch<Target, Snapshot>>& watch, WatchEvent<Snapshot> event);

  Future<DocumentSnapshot> read(const DocumentPath& path) const { return readDocument_(path); }
  Future<QuerySnapshot> read(const Query& query) const { return readQuery_(query); }

  // Shared with the subscriptions, which may outlive the registry.
  struct State {
    uint64_t nextId = 0;
    Watches<DocumentPath, DocumentSnapshot> documents;
    Watches<Query, QuerySnapshot> queries;
  };

  EmbeddedCallGate& gate_;
  DocumentReader readDocument_;
  QueryReader readQuery_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tamberlo
