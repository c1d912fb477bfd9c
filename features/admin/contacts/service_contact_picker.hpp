#pragma once

#include <optional>
#include <string>

#include "domain/models/counter_services/service_contact.hpp"
#include "domain/models/counter_services/shop_service_kind.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

class ServiceContactStore;

// "เลือกผู้ติดต่อ": the shop's saved contacts of one service kind, searched and
// following the store (none listed for an empty shop id);
// answers the one tapped, none on back. Without a navigator answers none.
Future<std::optional<ServiceContact>> showServiceContactPicker(QWidget* context, ServiceContactStore& store,
                                                               const std::string& storeId, ShopServiceKind kind);

}  // namespace tamberlo
