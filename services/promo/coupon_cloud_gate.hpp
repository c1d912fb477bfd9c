#pragma once

#include <string>

#include "core/demo_shop.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// Whether the coupons of a shop (in its normal form) go to the cloud: not
// without a shop, for the demo shop or on a device without a cloud client.
inline bool couponShopReachesCloud(const StoreCloud& cloud, const std::string& shop) {
  return !shop.empty() && !DemoShop::isDemo(shop) && cloud.appExists();
}

}  // namespace tamberlo
