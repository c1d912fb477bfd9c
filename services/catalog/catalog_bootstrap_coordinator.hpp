#pragma once

#include <optional>
#include <string>

#include "domain/models/staff/staff_role.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// Who a catalogue load is for: the same staff member of the same shop.
struct CatalogSessionKey {
  std::optional<StaffRole> staffRole;
  std::string staffId;
  std::string storeId;

  static std::optional<CatalogSessionKey> of(const std::optional<StoreSession>& session);
  bool operator==(const CatalogSessionKey&) const = default;
};

class CatalogBootstrapCoordinator;

// One catalogue load. A load checks it is still current after every wait and
// stops silently when it is not.
struct CatalogBootstrapRun {
  const CatalogBootstrapCoordinator* coordinator = nullptr;
  int generation = -1;  // -1: begun under another session, never current

  bool isCurrent() const;
};

// Numbers the loads: a new load, a change of session or the coordinator's end
// makes every earlier load stale.
class CatalogBootstrapCoordinator {
 public:
  explicit CatalogBootstrapCoordinator(StateHolder<std::optional<StoreSession>>& sessionProvider);
  ~CatalogBootstrapCoordinator() { dispose(); }
  CatalogBootstrapCoordinator(const CatalogBootstrapCoordinator&) = delete;
  CatalogBootstrapCoordinator& operator=(const CatalogBootstrapCoordinator&) = delete;

  CatalogBootstrapRun begin(const std::optional<StoreSession>& session);
  void sessionChanged(const std::optional<StoreSession>& session);
  void dispose();

  bool isCurrent(int generation) const { return !disposed_ && sessionKey_ && generation == generation_; }

 private:
  std::optional<CatalogSessionKey> sessionKey_;
  int generation_ = 0;
  bool disposed_ = false;
  Subscription sessionSubscription_;
};

}  // namespace tamberlo
