/*
 * Builds the settings a shop starts from: the store id is taken exactly as given, and fields not
 * assigned here keep the defaults of ShopSettings.
 */
#include "services/settings/default_shop_profile.hpp"

namespace tamberlo {

ShopSettings defaultShopProfile(const std::string& storeId) {
  ShopSettings settings;
  settings.storeId = storeId;
  settings.shopName = "TAMBERLO";
  settings.branchName = "สำนักงานใหญ่";
  settings.receiptFooter = "ขอบคุณที่อุดหนุน";
  settings.paymentChannels = PaymentChannel::builtins();
  settings.serviceFees = ShopServiceFees{};
  settings.tillShiftIconId = "shift";
  settings.tillServicesIconId = "services";
  settings.sessionLockMinutes = 0;
  return settings;
}

}  // namespace tamberlo
