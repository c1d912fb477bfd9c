#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/auth_composition.hpp"
#include "app/page_services_composition.hpp"
#include "app/route_pages.hpp"
#include "app/sale_completion_composition.hpp"
#include "app/shop_services_composition.hpp"
#include "app/shop_settings_composition.hpp"
#include "app/till_page_composition.hpp"
#include "core/io/file_dialogs.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/settings/shop/admin_orders_page.hpp"
#include "features/admin/settings/shop/shop_location_map_picker.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/http/http_client.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/hardware/device_location.hpp"
#include "services/price_check/price_check_providers.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "services/settings/till_menu.hpp"
#include "services/staff/staff_save_service.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "services/stock/stock_count_service.hpp"
#include "services/support/firestore_support_cloud.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo {

class AppRouter;

// What the workspace pages of every feature area are built over.
struct WorkspacePageParts {
  ShopServicesComposition& hub;
  Scheduler& scheduler;
  Clock& clock;
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  LocalShopCloudScope& scope;
  FileDialogs& fileDialogs;
  PdfPrintDialog& printDialog;
  HttpClient& http;
  ShopSettingsComposition& shopSettings;
  SaleCompletionComposition& saleCompletion;
  TillMenuProviders& tillMenus;
  ReceiptCouponStore& receiptCoupons;
  PriceCheckProviders& priceChecks;
  ShopPasswordAuthService& shopPassword;
  SessionPersistence& sessions;
  CloudDocuments& documents;
  CloudSyncServices recordCloud;
  DeviceLocation& location;
  const ShopLocationMapTiles& mapTiles;
  UrlLauncher& urls;
  StateHolder<std::vector<OnlineOrder>>& onlineOrders;
  AuthComposition& auth;
  PageServicesComposition& pageServices;
  std::function<ReportDataHolders&()> reports;
  TillPageParts tillPage;
  std::function<void(QWidget* from, AuthPages::Go go)> pushAccountPrivacy;
};

// Registers every feature area's workspace pages on the main window's
// router, and keeps what those pages make at first use.
class WorkspacePageComposition {
 public:
  explicit WorkspacePageComposition(WorkspacePageParts parts);
  ~WorkspacePageComposition();

  // Each feature area registers its own pages over what it reaches.
  void registerPages(AppRouter& router);

 private:
  BackOfficePageSources backOfficeSources(AppRouter& router);
  void registerSalesAndStockPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                                  const std::function<ReportDataHolders&()>& reports);
  void registerPeopleAndSettingsPages(AppRouter& router, WorkspacePageRegistry& pages,
                                      const BackOfficePageSources& base);
  // The stock count's services; its draft store is made at the first count page.
  StockCountService stockCounts();
  StaffSaveService staffSave();

  WorkspacePageParts parts_;
  // Made at the first stock count page.
  std::unique_ptr<ShopStockCountDraftStore> stockCountDrafts_;
  // The support pages' cloud, made when the first opens.
  std::unique_ptr<FirestoreSupportCloud> supportCloud_;
};

}  // namespace tamberlo
