#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/counter_services/service_contact.hpp"
#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/counter_services/shop_service_kind.hpp"
#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/hub/till_shared_state.hpp"
#include "features/till/parts/till_display_feed.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/hardware/thai_id_card_data.hpp"

class QWidget;

namespace tamberlo {

class PosSoundService;

// What the counter services reach beyond the till's holders, given by the
// composition root: the saved-contact picker of the back office and the ID
// card read. One that is not given answers none, or fails the read.
struct ShopServicesHooks {
  std::function<Future<std::optional<ServiceContact>>(QWidget* context, ShopServiceKind kind)> pickContact;
  std::function<Future<ThaiIdCardData>(const ThaiIdCardReaderConfig& config)> readCard;

  Future<std::optional<ServiceContact>> openContactPicker(QWidget* context, ShopServiceKind kind) const {
    return pickContact ? pickContact(context, kind) : Future<std::optional<ServiceContact>>::value({});
  }
};

// Everything the counter-services overlay and its forms run on: the session,
// settings and overlay flag among the shared holders, the customer display,
// the user's rights, the tap sound, the keeping of a recorded request (with
// its contact), the time, the log and the loop.
struct ShopServicesContext {
  TillSharedState& shared;
  TillDisplayFeed display;
  StateHolder<StaffPermissionSet>& permissions;
  std::function<PosSoundService&()> sound;
  std::function<void(const ServiceRequestRecord& request)> recordRequest;
  Clock& clock;
  Logger& logger;
  Scheduler& scheduler;
  ShopServicesHooks hooks;
  // The router's replace; none leaves the location alone.
  std::function<void(const std::string& location)> go;
};

}  // namespace tamberlo
