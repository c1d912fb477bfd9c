/*
 * Listens to the session, catalogue, shop settings and link, and turns their changes into
 * publications through the store. followShop picks the shop and its link; changes then meet in
 * schedule, whose timer runs sync. sync encodes, compares and publishes, and finish ends the run.
 * Timers and future callbacks check alive_ before touching the object.
 */
#include "services/price_check/price_check_catalog_sync.hpp"

#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

PriceCheckCatalogSync::PriceCheckCatalogSync(PriceCheckCatalogSources sources) : sources_(sources) {
  session_ = sources_.session.listen([this](const auto&) { followShop(); });
  ready_ = sources_.catalog.catalogReadyProvider.listen([this](bool) { followShop(); });
  revision_ = sources_.catalog.catalogRevisionProvider.listen([this](int64_t) { schedule(); });
  settings_ = sources_.shopSettings.listen([this](const ShopSettings&) { schedule(); });
  followShop();
}

// A publication under way is not stopped here; its callbacks find alive_ false or gone and leave
// the members alone.
PriceCheckCatalogSync::~PriceCheckCatalogSync() {
  *alive_ = false;
  pending_.cancel();
}

void PriceCheckCatalogSync::followShop() {
  const auto& session = sources_.session.value();
  std::optional<std::string> shop;
  if (session && sources_.catalog.catalogReadyProvider.value()) shop = session->storeId;
  if (shop == watchedShop_) return;
  watchedShop_ = shop;
  // Dropped before the new shop's watch starts, so the old shop's link can no longer reach
  // seeLink.
  linkWatch_.cancel();
  if (!shop) {
    seeLink(nullptr);
    return;
  }
  StateHolder<PriceCheckLinkProvider::Link>& holder = sources_.links.linkOf(*shop);
  linkWatch_ = holder.listen([this](const PriceCheckLinkProvider::Link& link) { seeLink(link); });
  seeLink(holder.value());
}

void PriceCheckCatalogSync::seeLink(PriceCheckLinkProvider::Link link) {
  // Pointers are compared, not contents: a refreshed link with the same fields still gets past
  // this, clears the remembered values and schedules a sync.
  if (link == link_) return;
  link_ = std::move(link);
  lastHash_.clear();
  lastName_.clear();
  schedule();
}

void PriceCheckCatalogSync::schedule() {
  // Each change restarts the wait: changes at 0, 1 and 2 s give one sync at 5 s. A waiting retry
  // is replaced as well.
  pending_.cancel();
  if (!link_ || !link_->enabled) return;
  std::weak_ptr<bool> alive = alive_;
  pending_ = sources_.scheduler.after(kDebounce, [this, alive] {
    if (auto still = alive.lock(); still && *still) sync();
  });
}

void PriceCheckCatalogSync::retryLater() {
  if (!link_ || !link_->enabled) return;
  pending_.cancel();
  std::weak_ptr<bool> alive = alive_;
  pending_ = sources_.scheduler.after(kRetry, [this, alive] {
    if (auto still = alive.lock(); still && *still) sync();
  });
}

void PriceCheckCatalogSync::sync() {
  if (running_) {
    rerun_ = true;
    return;
  }
  const auto& session = sources_.session.value();
  if (!link_ || !link_->enabled || !session || session->storeId != link_->storeId ||
      !sources_.catalog.catalogReadyProvider.value()) {
    return;
  }
  running_ = true;
  const PriceCheckLinkProvider::Link link = link_;
  std::string name = trimWhitespace(sources_.shopSettings.value().shopName);
  if (name.empty()) name = session->storeName;
  // Until this object has published, the values in the link are compared instead, so a restart
  // with an unchanged catalogue and name publishes nothing.
  const std::string lastHash = lastHash_.empty() ? link->catalogSha256 : lastHash_;
  const std::string lastName = lastName_.empty() ? link->shopName : lastName_;
  std::weak_ptr<bool> alive = alive_;
  priceCheckCatalogOffLoop(sources_.scheduler, link->storeId, sources_.catalog.catalogIndexProvider().products())
      .then([this, alive, link, name, lastHash, lastName](const PriceCheckCatalog& catalog) -> Future<void> {
        if (catalog.catalogSha256 == lastHash && name == lastName) return Future<void>::done();
        if (auto still = alive.lock(); !still || !*still) return Future<void>::done();
        return sources_.store.publishCatalog(catalog, name, link->storeId)
            .then([this, alive, shopId = link->storeId](const PriceCheckLink& publishedLink) {
              if (auto still = alive.lock(); still && *still) published(publishedLink, shopId);
            });
      })
      .onComplete([this, alive](const Future<void>& done) {
        if (auto still = alive.lock(); !still || !*still) return;
        if (done.hasError()) {
          sources_.logger.debug("price check publish failed: " + safeCloudDiagnostic(errorText(done.exception())));
          retryLater();
        }
        // Runs after retryLater: if a change came in meanwhile, schedule() replaces the 30 s retry
        // with the 3 s wait.
        finish();
      });
}

void PriceCheckCatalogSync::published(const PriceCheckLink& publishedLink, const std::string& shopId) {
  // The shop may have changed during the publication, and its hash must not be held against the
  // new shop's link.
  if (!link_ || link_->storeId != shopId) return;
  lastHash_ = publishedLink.catalogSha256;
  lastName_ = publishedLink.shopName;
}

void PriceCheckCatalogSync::finish() {
  running_ = false;
  if (!rerun_) return;
  rerun_ = false;
  schedule();
}

}  // namespace tamberlo
