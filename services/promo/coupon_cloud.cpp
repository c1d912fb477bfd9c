/*
 * Decides whether a shop's coupons go to the cloud and merges coupon fields into a cloud document
 * under the retry wrapper.
 */
#include "services/promo/coupon_cloud.hpp"

#include "core/demo_shop.hpp"
#include "platform/cloud/cloud_value_json.hpp"

namespace tamberlo {

bool couponShopReachesCloud(const StoreCloud& cloud, const std::string& shop) {
  return !shop.empty() && !DemoShop::isDemo(shop) && cloud.appExists();
}

Future<void> mergeCouponFields(const StoreCloud& cloud, DocumentPath path, const nlohmann::ordered_json& fields,
                               std::string label, std::string shop) {
  auto& documents = cloud.documents;
  // Path and converted data are captured by value, so a repeated attempt sends the same document.
  auto write = [&documents, path, data = cloudMapFromJson(fields)] {
    return documents.set(path, data, SetOptions{.merge = true});
  };
  return cloud.retry.call(write, {.label = std::move(label), .storeId = std::move(shop)});
}

}  // namespace tamberlo
