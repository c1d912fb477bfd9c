#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/members/member_event_list.hpp"
#include "services/sync/till_sync_state.hpp"

namespace tamberlo {

// The till's settings before a shop's own are hydrated.
ShopSettings builtInShopSettings();

// What the screens share while the program runs: the session, the shop's
// settings, the members and their histories, the cart's delivery and mode,
// the counter-service requests and the catalogue. Plain holders only:
// nothing here builds a store. All of it belongs to the loop thread.
struct TillSharedState {
  StateHolder<std::optional<StoreSession>> sessionProvider;
  StateHolder<ShopSettings> shopSettingsProvider{builtInShopSettings()};
  StateHolder<std::vector<Member>> membersProvider;
  // Newest first, the events shared with the member store.
  StateHolder<MemberEventList<MemberPointsEvent>> memberPointsHistoryProvider;
  StateHolder<MemberEventList<MemberCreditEvent>> memberCreditHistoryProvider;
  StateHolder<std::vector<std::string>> promoGiftHintsProvider;
  StateHolder<std::optional<std::string>> tillFlashMessageProvider;
  StateHolder<double> deliveryFeeProvider{0.0};
  StateHolder<std::optional<double>> deliveryKmProvider;
  StateHolder<std::optional<std::string>> deliveryCourierIdProvider;
  StateHolder<std::optional<std::string>> deliveryCourierNameProvider;
  StateHolder<std::optional<double>> deliveryCommissionProvider;
  StateHolder<bool> wholesaleModeProvider{false};
  StateHolder<std::vector<ServiceRequestRecord>> serviceRequestsProvider;
  // True while the counter-services overlay covers the till.
  StateHolder<bool> shopServicesOverlayOpenProvider{false};
  // The till's manual sync: one value for the whole run, across shops.
  StateHolder<TillSyncUi> tillSyncUiProvider;

  // The catalogue index, ready flag, revision, load error and categories.
  CatalogProviders catalog;

  // The signed-in shop, or the empty id without a session.
  std::string sessionStoreId() const;
};

}  // namespace tamberlo
