#pragma once

#include <functional>
#include <string>

#include "domain/models/devices/printer_device_config.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"
#include "services/print/escpos/cash_drawer_service.hpp"

namespace tamberlo {

// Opens the drawer wired to a slip printer.
using OpenCashDrawer = std::function<Future<CashDrawerResult>(const PrinterDeviceConfig& slipPrinter)>;

// The till's drawer action: opens the drawer wired to the shop's slip
// printer of the settings current at the press and answers the text to show.
std::function<Future<std::string>()> tillCashDrawer(OpenCashDrawer open, const StateHolder<ShopSettings>& settings);

}  // namespace tamberlo
