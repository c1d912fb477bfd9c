#include "features/till/header/till_cash_drawer.hpp"

#include "features/hub/till_providers.hpp"
#include "services/print/escpos/cash_drawer_service.hpp"

namespace tamberlo {

std::function<Future<std::string>()> tillCashDrawer(TillProviders& hub, std::function<bool()> isDemoScope) {
  return [&hub, isDemoScope = std::move(isDemoScope)] {
    CashDrawerService drawer(hub.escPosTransportProvider(), isDemoScope);
    return drawer.open(hub.shopSettingsProvider.value().slipPrinter.device).then([](const CashDrawerResult& result) {
      return result.message;
    });
  };
}

}  // namespace tamberlo
