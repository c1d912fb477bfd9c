#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/auth_composition.hpp"
#include "app/member_cloud_composition.hpp"
#include "app/sale_completion_composition.hpp"
#include "app/shop_services_composition.hpp"
#include "app/shop_settings_composition.hpp"
#include "core/io/file_dialogs.hpp"
#include "features/admin/catalog/product_edit_page.hpp"
#include "features/admin/members/member_pages_services.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"
#include "features/till/history/sales_history_services.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/http/http_client.hpp"
#include "platform/time/clock.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_settings_store.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/system/file_dialog_image_picker.hpp"

namespace tamberlo {

class AppRouter;

// What the page services are made of: the composition's parts, and the
// ones made later (the sign-in, the reports, the window) through calls.
struct PageServicesParts {
  ShopServicesComposition& hub;
  Scheduler& scheduler;
  Clock& clock;
  const AssetBundle& assets;
  DevicePaymentQrStore& paymentQrs;
  DeviceMerchantQrStore& merchantQrs;
  EdcChargeService& edcCharges;
  EdcTerminalRegistry& edcTerminals;
  EdcSettingsStore& edcSettings;
  BeamBoltApi& beamBolt;
  TillKeyFilter& keys;
  HttpClient& images;
  MemberCloudComposition& memberCloud;
  ShopSettingsComposition& shopSettings;
  SaleCompletionComposition& saleCompletion;
  FileDialogs& fileDialogs;
  PdfPrintDialog& printDialog;
  std::function<AuthComposition&()> auth;
  std::function<ReportDataHolders&()> reports;
  std::function<QWidget*()> window;
};

// What the till's sheets and the workspace pages reach beyond the hub,
// made afresh for each page that opens.
class PageServicesComposition {
 public:
  explicit PageServicesComposition(PageServicesParts parts);
  ~PageServicesComposition();

  // What the till page's pay-sheet opener gives the sheet.
  PaySheetServices paySheetServices();
  // What the sales history and its bill pages reach.
  SalesHistoryServices salesHistoryServices();
  // What the members, points and credit pages reach beyond the hub.
  MemberPagesServices memberPagesServices();
  // What the payment settings pages reach, with their way back.
  PaymentSettingsServices paymentSettingsServices(std::function<void()> back);
  // What the product editor reaches, wherever it is opened from.
  ProductEditServices productEditServices();
  Future<void> openShopProductEditor(QWidget* context, const std::string& productId);
  // The member picker's way to a member's points page.
  std::function<Future<void>(QWidget*, std::string)> memberPointsSheet();
  // The router the pay sheet opens the payment settings on.
  void usePaymentSettingsRouter(AppRouter& router) { paymentSettingsRouter_ = &router; }

 private:
  PageServicesParts parts_;
  AppRouter* paymentSettingsRouter_ = nullptr;
  // The transfer QR picture's codec and picker (made at first use, over the window).
  ProductImageCodec paymentQrCodec_;
  std::unique_ptr<FileDialogImagePicker> paymentQrPicker_;
};

}  // namespace tamberlo
