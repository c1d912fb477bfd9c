#pragma once

#include <memory>
#include <optional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/async/timer_handle.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/price_check/price_check_link_provider.hpp"
#include "services/price_check/price_check_store.hpp"

namespace tamberlo {

struct PriceCheckCatalogSources {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<ShopSettings>& shopSettings;
  CatalogProviders& catalog;
  PriceCheckLinkProvider& links;
  PriceCheckStore& store;
  Scheduler& scheduler;
  Logger& logger;
};

// Keeps the signed-in shop's price check in step with its catalogue for the
// main window's whole run: 3 s after the last change of the catalogue, the
// shop settings or the link it republishes, when the link is enabled and the
// catalogue differs from what it last published; a failure tries again
// after 30 s while the link stays enabled. Never two publications at once:
// a change during one leads to one more afterwards.
class PriceCheckCatalogSync {
 public:
  static constexpr std::chrono::milliseconds kDebounce{3000};
  static constexpr std::chrono::milliseconds kRetry{30000};

  explicit PriceCheckCatalogSync(PriceCheckCatalogSources sources);
  ~PriceCheckCatalogSync();
  PriceCheckCatalogSync(const PriceCheckCatalogSync&) = delete;
  PriceCheckCatalogSync& operator=(const PriceCheckCatalogSync&) = delete;

 private:
  void followShop();
  void seeLink(PriceCheckLinkProvider::Link link);
  void schedule();
  void retryLater();
  void sync();
  void published(const PriceCheckLink& publishedLink, const std::string& shopId);
  void finish();

  PriceCheckCatalogSources sources_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<std::string> watchedShop_;
  PriceCheckLinkProvider::Link link_;
  TimerHandle pending_;
  bool running_ = false;
  bool rerun_ = false;
  // Of this component's own last publication.
  std::string lastHash_;
  std::string lastName_;
  Subscription session_;
  Subscription ready_;
  Subscription revision_;
  Subscription settings_;
  Subscription linkWatch_;
};

}  // namespace tamberlo
