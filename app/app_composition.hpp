#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/auth_composition.hpp"
#include "app/customer_display_windows.hpp"
#include "app/member_cloud_composition.hpp"
#include "app/page_services_composition.hpp"
#include "app/route_pages.hpp"
#include "app/sale_completion_composition.hpp"
#include "app/shop_services_composition.hpp"
#include "app/shop_settings_composition.hpp"
#include "app/till_page_composition.hpp"
#include "app/workspace_page_composition.hpp"
#include "core/cloud/cloud_access_refresher.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "core/storage/prefs_brand_migration.hpp"
#include "domain/models/common/build_settings.hpp"
#include "domain/models/platform_admin/super_admin_session.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/settings/shop/admin_orders_page.hpp"
#include "features/admin/settings/shop/shop_location_map_picker.hpp"
#include "features/till/header/till_header_services.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "platform/async/qt_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/files/app_support_directory.hpp"
#include "platform/http/qt_http_client.hpp"
#include "platform/log/stderr_logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/hardware/qt_device_location.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_settings_store.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/price_check/price_check_catalog_sync.hpp"
#include "services/price_check/price_check_providers.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "services/settings/till_menu.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/system/qt_file_dialogs.hpp"
#include "ui/system/qt_pdf_print_dialog.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {

class AppRouter;

// The composition root of the program: builds the platform objects, the
// shared state and the start-up of either entry point, and owns them for
// the whole run.
class AppComposition {
 public:
  // `assetsRoot` holds the "assets" folder (data/ beside the program).
  // Throws StoreOpenError, having written nothing, when a store of the
  // data folder cannot take its file into use.
  AppComposition(QString assetsRoot, AppSupportDirectory appSupport);
  ~AppComposition();

  // The main window's start-up; its last step shows the window.
  Future<void> runMain();
  // The customer display's own entry point.
  Future<void> runCustomerDisplay();

  QWidget* window() const { return window_.get(); }
  // What the till page's pay-sheet opener gives the sheet.
  PaySheetServices paySheetServices() { return pageServices_.paySheetServices(); }
  // The sales, period and supplements of every report, made at first use.
  ReportDataHolders& reportData();
  // What pages pick and save the user's files through.
  FileDialogs& fileDialogs() { return fileDialogs_; }
  // What pages print a PDF document or price tags through.
  PdfPrintDialog& pdfPrintDialog() { return pdfPrintDialog_; }
  PriceCheckProviders& priceChecks() { return priceChecks_; }

 private:
  Future<void> loadIconFont();
  QWidget* buildSessionBootstrap(bool customerDisplayOnly);
  QWidget* buildMainApp();
  void showRoot(QWidget* root, const QString& title);
  void bootstrapEdcTerminals();
  void pushAccountPrivacy(QWidget* from, AuthPages::Go go);
  AuthPages authPages();
  // What the record stores' cloud calls go through.
  CloudSyncServices recordCloud();
  // What the list and entry stores' cloud calls go through.
  StoreCloud storeCloud();
  // What the page services, the till page and the workspace pages are built over.
  PageServicesParts pageServicesParts();
  TillPageParts tillPageParts();
  WorkspacePageParts workspacePageParts();

  QtScheduler scheduler_;
  StderrLogger logger_;
  SystemClock clock_;
  AssetBundle assets_;
  // Created and kept owner-only before any file in it is opened.
  AppSupportDirectory appSupport_;
  // The data folder's stores, opened first: one that cannot take its file
  // into use ends the composition with a StoreOpenError before anything
  // else reads or writes.
  std::unique_ptr<SqlitePreferences> preferencesFile_;
  SqlitePreferences& preferences_;
  // The cloud on this device: the embedded database in the app-support folder.
  EmbeddedCloudStore cloudStore_;
  FileAccountDeletionFenceStorage scopeStorage_;
  FileAccountDeletionFenceStorage fenceStorage_;
  LocalShopCloudScope scope_;
  AccountDeletionLocalFence fence_;
  PrefsBrandMigration migration_;
  EmbeddedCloudClient cloudClient_;
  InProcessCloudApp cloudApp_;
  CloudStartup cloud_;
  CloudRetry cloudRetry_;
  // Card payments: one of each for the run.
  BeamBoltApi beamBolt_;
  EdcTerminalRegistry edcTerminals_;
  EdcSettingsStore edcSettings_;
  EdcChargeService edcCharges_;
  DeviceSettingsScope deviceScope_;
  ShopPasswordAuthService shopPassword_;
  SessionPersistence sessions_;
  QtUrlLauncher urlLauncher_;
  // Over the documents folder, modal over the main window.
  QtFileDialogs fileDialogs_;
  // What the record stores' cloud calls go through.
  CloudAccessRefresher cloudAccess_;
  ShopCloudSync shopCloudSync_;
  // One coupon store for the till, the completion and the settings.
  ReceiptCouponStore receiptCoupons_;
  DevicePaymentQrStore paymentQrs_;
  MemberCloudComposition memberCloud_;
  // Built with the parts above; what is built over it follows.
  ShopServicesComposition hub_;
  // Modal over the main window; pages rasterised by the hub's page source.
  QtPdfPrintDialog pdfPrintDialog_;
  DeviceMerchantQrStore merchantQrs_;
  // Product thumbnails of the pay sheet.
  QtHttpClient productImages_;
  // The till's and the pay sheet's keys and scans.
  TillKeyFilter tillKeys_;
  QtDeviceLocation deviceLocation_;
  // The shop map picker's tiles: the build's tile service through the HTTP client.
  ShopLocationMapTiles shopLocationMapTilesProvider_ = [this] {
    return MapTileSource{
        .http = &productImages_, .base = buildSettings().mapTileBase, .userAgent = buildSettings().mapUserAgent};
  };
  CustomerDisplayWindows customerDisplays_;
  ShopSettingsComposition shopSettings_;
  // What a completed sale reaches: its upload, stations, coupons and alerts.
  SaleCompletionComposition saleCompletion_;
  // The till screen's rail order; its shelf is the sign-in's.
  TillMenuProviders tillMenus_;
  StateHolder<std::optional<SuperAdminSession>> superAdminSession_;
  PriceCheckProviders priceChecks_;
  // Republishes the signed-in shop's price check while the main window runs.
  std::unique_ptr<PriceCheckCatalogSync> priceCheckSync_;
  // The one local shop account store, the catalogue load and the sign-in screens.
  std::unique_ptr<AuthComposition> auth_;
  // The workspace pages' registration, made with the main window.
  std::unique_ptr<WorkspacePageComposition> workspacePages_;
  // What the report supplements read through, and the report holders.
  std::optional<StoreCloud> reportCloud_;
  std::unique_ptr<ReportDataHolders> reportData_;
  // What the till's sheets and the workspace pages reach beyond the hub.
  PageServicesComposition pageServices_{pageServicesParts()};
  // The online-order inbox: nothing in this system fills it.
  StateHolder<std::vector<OnlineOrder>> onlineOrders_;
  // Follows the main window, so every page lays out again at each resize;
  // it outlives the window's widgets, which listen to it.
  WindowMetricsSource windowMetrics_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace tamberlo
