#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <string>

#include "features/hub/held_bills.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/catalog/catalog_bootstrap.hpp"
#include "services/catalog/catalog_bootstrap_coordinator.hpp"
#include "services/catalog/central/platform_store.hpp"
#include "services/catalog/shelf_state.hpp"
#include "services/cloud_sync/shop_cloud_sync_result.hpp"
#include "services/members/member_store.hpp"
#include "services/notifications/notification_store.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "services/shift/shift_store.hpp"
#include "services/staff/staff_store.hpp"
#include "services/stores/after_sales_store.hpp"
#include "services/stores/expense_store.hpp"
#include "services/stores/stock_withdraw_store.hpp"
#include "services/sync/sale_queue.hpp"
#include "services/tax/service_contact_store.hpp"
#include "services/tax/tax_buyer_store.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo {

// The till's stores a sign-in reaches, each made when first reached.
struct AuthStores {
  std::function<MemorySaleQueue&()> sales;
  std::function<HeldBillsNotifier&()> heldBills;
  std::function<TillController&()> cart;
  std::function<StaffStore&()> staff;
  std::function<ShopNotificationLog&()> log;
  std::function<ReceiptPrinter&()> receiptPrinter;
  // The shop's records pulled in the background after sign-in.
  std::function<MemberStore&()> members;
  std::function<TaxBuyerStore&()> taxBuyers;
  std::function<ServiceContactStore&()> contacts;
  std::function<ShiftStore&()> shifts;
  std::function<ExpenseStore&()> expenses;
  std::function<AfterSalesStore&()> afterSales;
  std::function<StockWithdrawStore&()> withdrawals;
  std::function<NotificationStore&()> notifications;
};

// What the sign-in screens and the demo day read and call: the till's
// shared state and stores, and the services of sign-in, settings and
// catalogue.
struct AuthContext {
  using ShopPull = std::function<Future<ShopCloudSyncResult>(std::string storeId)>;

  TillSharedState& shared;
  AuthStores stores;
  ShelfState& shelf;
  CatalogBootstrapCoordinator& coordinator;
  CatalogBootstrap& catalog;
  ShopSettingsHydration& settings;
  ShopAuthStore& accounts;
  SessionPersistence& sessions;
  PlatformStore& platform;
  LocalShopCloudScope& scope;
  UrlLauncher& launcher;
  const AssetBundle& assets;
  Scheduler& scheduler;
  // The demo day reads the time only here.
  const Clock& clock;
  Logger& logger;
  // The record pulls that take only a shop id.
  ShopPull pullCouriers;
  ShopPull pullShelfOrder;
  ShopPull pullCategoryOrder;
  // Ends the shop session on this device (cart, session, ready flag, stored session).
  std::function<void()> signOutShop;
  // The uid of the cloud owner signed in now; empty without one.
  std::function<std::string()> currentOwnerUid;
};

// How a screen moves: `go` replaces the location, `push` puts a page on top.
struct AuthNavigation {
  std::function<void(const std::string& location)> go;
  std::function<void(const std::string& location, QVariant extra)> push;
  // Opens the account privacy page over the page `from`.
  std::function<void(QWidget* from)> pushAccountPrivacy;
};

// The demo sign-in's fresh start: expired demo sales and held bills go, the
// cart empties and the till shelf forgets the previous shop.
void resetTillForDemo(AuthContext& context, const std::string& demoId);
// The till shelf and pricing mode as a new shop starts them.
void resetTillShelf(AuthContext& context);

}  // namespace tamberlo
