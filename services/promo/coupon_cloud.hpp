#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/cloud/cloud_path.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// Whether the coupons of a shop (in its normal form) go to the cloud: not
// without a shop, for the demo shop or on a device without a cloud client.
bool couponShopReachesCloud(const StoreCloud& cloud, const std::string& shop);

// The fields merged into the document under the retry wrapper, with the
// shop's scope checked.
Future<void> mergeCouponFields(const StoreCloud& cloud, DocumentPath path, const nlohmann::ordered_json& fields,
                               std::string label, std::string shop);

}  // namespace tamberlo
