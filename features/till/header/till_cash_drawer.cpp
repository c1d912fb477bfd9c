#include "features/till/header/till_cash_drawer.hpp"

namespace tamberlo {

std::function<Future<std::string>()> tillCashDrawer(OpenCashDrawer open, const StateHolder<ShopSettings>& settings) {
  return [open = std::move(open), &settings] {
    return open(settings.value().slipPrinter.device).then([](const CashDrawerResult& result) {
      return result.message;
    });
  };
}

}  // namespace tamberlo
