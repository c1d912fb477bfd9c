#pragma once

#include <functional>
#include <vector>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"
#include "features/admin/settings/shop/admin_orders_page.hpp"
#include "features/admin/settings/shop/shop_location_map_picker.hpp"
#include "features/hub/setting_checks.hpp"
#include "platform/log/logger.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/hardware/device_location.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/settings/delivery_courier_store.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "services/settings/shop_location_service.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo {

// What the shop settings pages reach beyond the back office's common sources.
struct ShopSettingsPageSources {
  // Made when a shop profile page opens.
  std::function<ShopSecurityServices()> security;
  // The shop logo's pictures.
  ProductImageCodec& codec;
  DeliverySettingsStore& delivery;
  // Made when the location page opens.
  std::function<ShopLocationService()> shopLocation;
  DeliveryCourierStore& couriers;
  DeviceLocation& location;
  const ShopLocationMapTiles& mapTiles;
  UrlLauncher& urls;
  StateHolder<std::vector<OnlineOrder>>& onlineOrders;
  SettingChecks checks;
  // Each asked when a page opens.
  std::function<StateHolder<bool>&()> isShopOwner;
  std::function<LocalCustomerDisplayBridge&()> display;
  Logger& logger;
};

// Registers the shop profile (and its old tax link), service fees, location,
// couriers, online order settings and the online orders page.
void registerShopSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                               ShopSettingsPageSources sources);

}  // namespace tamberlo
