/*
 * Bundles the services the till page needs into one aggregate and declares the builder that turns
 * it into a widget. The struct owns nothing: its members are references, so a copy of it names the
 * same objects, and those must outlive the page built over them. Navigation is kept out of the
 * struct and reaches the builder as two functions taking a string.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/auth_composition.hpp"
#include "app/member_cloud_composition.hpp"
#include "app/page_services_composition.hpp"
#include "app/sale_completion_composition.hpp"
#include "app/shop_services_composition.hpp"
#include "app/shop_settings_composition.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/http/http_client.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "services/hardware/device_location.hpp"
#include "services/settings/till_menu.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "ui/images/asset_bundle.hpp"

namespace tamberlo {

// What the till page and its side screens are built over.
struct TillPageParts {
  // A reference member must be bound when the struct is initialised and cannot be pointed
  // elsewhere later, so the struct can be copied but not assigned.
  ShopServicesComposition& hub;
  Scheduler& scheduler;
  // The one part handed over as const.
  const AssetBundle& assets;
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  LocalShopCloudScope& scope;
  CloudStartup& cloud;
  Logger& logger;
  TillKeyFilter& keys;
  TillMenuProviders& tillMenus;
  DeviceSettingsScope& deviceScope;
  HttpClient& images;
  DeviceLocation& location;
  MemberCloudComposition& memberCloud;
  ShopSettingsComposition& shopSettings;
  SaleCompletionComposition& saleCompletion;
  AuthComposition& auth;
  PageServicesComposition& pageServices;
};

// The till page with every side screen it opens; `go` and `push` are the
// main window router's.
QWidget* buildTillPage(const TillPageParts& parts, std::function<void(const std::string&)> go,
                       std::function<void(const std::string&)> push);

}  // namespace tamberlo
