#pragma once

#include <functional>

#include "services/price_check/price_check_api.hpp"
#include "services/price_check/price_check_link_provider.hpp"
#include "services/price_check/price_check_store.hpp"

namespace tamberlo {

// The price check's shared objects, one of each for the application's run,
// beside the hub's holders: the endpoint's client, the store with its short
// codes, and each shop's link.
class PriceCheckProviders {
 public:
  PriceCheckProviders(CloudFunctions& functions, CloudDocuments& documents, std::function<bool()> cloudAvailable,
                      LocalShopCloudScope& scope, Scheduler& scheduler)
      : api_(functions, scope, scheduler),
        store_(documents, std::move(cloudAvailable), scope, scheduler, api_),
        links_(store_) {}

  PriceCheckApi& priceCheckApiProvider() { return api_; }
  PriceCheckStore& priceCheckStoreProvider() { return store_; }
  PriceCheckLinkProvider& priceCheckLinkProvider() { return links_; }

 private:
  PriceCheckApi api_;
  PriceCheckStore store_;
  PriceCheckLinkProvider links_;
};

}  // namespace tamberlo
