#pragma once

#include <functional>
#include <vector>

#include "domain/models/promotions/promotion.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/promo/promotion_store.hpp"

namespace tamberlo {

// What the promotion rules are read from and stored in.
struct PromotionStores {
  TillSharedState& shared;
  // A new store for every session: asked again at each use.
  std::function<PromotionStore&()> promotions;
  // The signed-in shop's rules, kept across sessions.
  StateHolder<std::vector<Promotion>>& rules;
  const Clock& clock;
};

}  // namespace tamberlo
