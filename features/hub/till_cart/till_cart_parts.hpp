#pragma once

#include <functional>
#include <vector>

#include "core/till/till_priority.hpp"
#include "core/till/till_scheduler.hpp"
#include "domain/models/promotions/promotion.hpp"
#include "domain/models/sounds/pos_sound_event.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/hub/till_cart_coupons.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/sale/sale_completion_ports.hpp"

namespace tamberlo {

// The stores the cart reaches beyond the shared holders, read at the moment
// of use: some are made on their first read.
struct TillCartReach {
  std::function<const StaffPermissionSet&()> rights;
  std::function<const std::vector<Promotion>&()> promotions;
  std::function<TillPriorityController&()> priority;
  std::function<TillScheduler&()> tillScheduler;
  std::function<LocalCustomerDisplayBridge&()> display;
  // Never awaited: a scan must not wait for its clip.
  std::function<void(PosSoundEvent)> beep;
};

// What the till's cart is built with.
struct TillCartParts {
  TillSharedState& shared;
  TillCartReach reach;
  TillCartCoupons coupons;
  // The sale's ports beside the cart and its display, which the cart gives.
  SaleCompletionPorts sale;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
};

}  // namespace tamberlo
