#pragma once

#include <functional>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

class TillProviders;

// The till's drawer action: opens the drawer wired to the shop's slip
// printer through the run's printer queue and answers the text to show.
// `isDemoScope` tells whether this device's shop scope is the demo shop.
std::function<Future<std::string>()> tillCashDrawer(TillProviders& hub, std::function<bool()> isDemoScope);

}  // namespace tamberlo
