#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/counter_services/service_contact.hpp"
#include "domain/models/counter_services/shop_service_kind.hpp"
#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/hardware/thai_id_card_data.hpp"

class QWidget;

namespace tamberlo {

class TillProviders;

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

// Everything the counter-services overlay and its forms run on.
struct ShopServicesContext {
  TillProviders& hub;
  Scheduler& scheduler;
  ShopServicesHooks hooks;
  // The router's replace; none leaves the location alone.
  std::function<void(const std::string& location)> go;
};

}  // namespace tamberlo
