#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/router/customer_display_launch.hpp"
#include "features/hub/member_store_holder.hpp"
#include "features/hub/till_cart_coupons.hpp"
#include "platform/async/future.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/print/receipts/payment_qr_picture.hpp"
#include "services/sound/sound_devices.hpp"
#include "services/staff/staff_store.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// The cloud the hub's record stores use, the list sync they share and the
// sign-in accounts the staff store mirrors into.
struct TillStoreCloud {
  StoreCloud cloud;
  ShopCloudSync& listSync;
  StaffStore::AccountStoreReader accounts;
};

// What the hub is built with beyond the device and the loop. Each part left
// out works as its own comment says.
struct ShopServicesParts {
  // Without them every clip and utterance ends in a debug line.
  SoundDevices sound;
  // Without one no customer display window opens.
  CustomerDisplayLauncher customerDisplay;
  // Without it the member store works offline.
  std::optional<MemberCloudHookup> memberCloud;
  // Without it the record stores wait for attachStoreCloud.
  std::optional<TillStoreCloud> storeCloud;
  // This till's device id; without it every shift counts as this till's.
  std::function<Future<std::string>()> tillDeviceId;
  // The payment QR pictures kept on this device; without it slips carry none.
  PaymentQrPictureLoader paymentQrPictures;
  // The coupon reads of the cart.
  TillCartCoupons cartCoupons;
};

}  // namespace tamberlo
