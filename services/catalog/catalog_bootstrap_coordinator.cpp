/*
 * Hands out a growing generation number per catalogue load and compares it later, so a superseded
 * load finds out by asking rather than being cancelled.
 */
#include "services/catalog/catalog_bootstrap_coordinator.hpp"

namespace tamberlo {

std::optional<CatalogSessionKey> CatalogSessionKey::of(const std::optional<StoreSession>& session) {
  if (!session) return std::nullopt;
  return CatalogSessionKey{session->staffRole, session->staffId, session->storeId};
}

bool CatalogBootstrapRun::isCurrent() const { return coordinator && coordinator->isCurrent(generation); }

CatalogBootstrapCoordinator::CatalogBootstrapCoordinator(StateHolder<std::optional<StoreSession>>& sessionProvider)
    : sessionKey_(CatalogSessionKey::of(sessionProvider.value())),
      sessionSubscription_(
          sessionProvider.listen([this](const std::optional<StoreSession>& s) { sessionChanged(s); })) {}

CatalogBootstrapRun CatalogBootstrapCoordinator::begin(const std::optional<StoreSession>& session) {
  // A mismatched session gets -1, which never matches because generation_ counts up from 0; the
  // load already running stays current.
  if (disposed_ || CatalogSessionKey::of(session) != sessionKey_) return {this, -1};
  return {this, ++generation_};
}

void CatalogBootstrapCoordinator::sessionChanged(const std::optional<StoreSession>& session) {
  auto key = CatalogSessionKey::of(session);
  // An update that keeps role, staff id and shop leaves the running load current.
  if (key == sessionKey_) return;
  sessionKey_ = std::move(key);
  ++generation_;
}

void CatalogBootstrapCoordinator::dispose() {
  if (disposed_) return;
  disposed_ = true;
  ++generation_;
  // The listener captures this, so it must not outlive the coordinator.
  sessionSubscription_ = Subscription();
}

}  // namespace tamberlo
