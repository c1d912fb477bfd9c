#pragma once

#include <chrono>
#include <exception>
#include <functional>

#include "platform/async/future.hpp"
#include "ui/map/web_mercator.hpp"

namespace tamberlo {

class DeviceLocation;
class Scheduler;

// How a look for the device's position ended.
enum class ShopLocationFixEnd { found, serviceOff, refused, timedOut, failed, abandoned };

struct ShopLocationFix {
  ShopLocationFixEnd end = ShopLocationFixEnd::abandoned;
  GeoPoint point;            // when found
  std::exception_ptr error;  // when failed
};

inline constexpr std::chrono::seconds kShopLocationFixLimit{15};

// The device's position for the shop's location: location services off or
// the permission refused (asked once when denied) end it early, and the
// position is waited for at most 15 s. `stillAllowed` is asked after every
// wait; a false answer abandons the look. Never fails.
Future<ShopLocationFix> findShopLocationFix(DeviceLocation& location, Scheduler& scheduler,
                                            std::function<bool()> stillAllowed);

}  // namespace tamberlo
