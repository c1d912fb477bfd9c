/*
 * Runs one look for the device's position as a coroutine and turns each outcome into a
 * ShopLocationFix value. The service check comes first, then the permission, then the timed wait,
 * so the time limit doesn't count the user's answer to the permission question. A false
 * stillAllowed after a wait ends in the default value, abandoned.
 */
#include "features/admin/settings/shop/shop_location_fix.hpp"

#include "core/error_text.hpp"
#include "platform/async/scheduler.hpp"
#include "services/hardware/device_location.hpp"

namespace tamberlo {

Future<ShopLocationFix> findShopLocationFix(DeviceLocation& location, Scheduler& scheduler,
                                            std::function<bool()> stillAllowed) {
  if (!location.serviceEnabled()) co_return ShopLocationFix{.end = ShopLocationFixEnd::serviceOff};
  std::exception_ptr failure;
  // A fix carries its error as a value; none of these is an exception to throw.
  // NOLINTBEGIN(bugprone-throw-keyword-missing)
  try {
    Future<LocationPermission> checked = location.checkPermission();
    LocationPermission permission = co_await checked;
    if (!stillAllowed()) co_return ShopLocationFix{};
    // Only denied leads to a question; another state that isn't granted goes straight to refused
    // below.
    if (permission == LocationPermission::denied) {
      Future<LocationPermission> asked = location.requestPermission();
      permission = co_await asked;
      if (!stillAllowed()) co_return ShopLocationFix{};
    }
    if (permission != LocationPermission::granted) co_return ShopLocationFix{.end = ShopLocationFixEnd::refused};
    Future<DevicePosition> fix =
        withTimeout(scheduler, location.currentPosition(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(kShopLocationFixLimit), "shop location");
    const DevicePosition here = co_await fix;
    if (!stillAllowed()) co_return ShopLocationFix{};
    co_return ShopLocationFix{.end = ShopLocationFixEnd::found, .point = {here.lat, here.lng}};
  } catch (...) {
    failure = std::current_exception();
  }
  // A wait that throws skips the checks in the try block, so the question is repeated here: a
  // withdrawn caller gets abandoned, not timedOut or failed.
  if (!stillAllowed()) co_return ShopLocationFix{};
  if (isTimeoutError(failure)) co_return ShopLocationFix{.end = ShopLocationFixEnd::timedOut};
  co_return ShopLocationFix{.end = ShopLocationFixEnd::failed, .error = failure};
  // NOLINTEND(bugprone-throw-keyword-missing)
}

}  // namespace tamberlo
