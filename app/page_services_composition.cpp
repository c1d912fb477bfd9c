#include <QApplication>
#include <QClipboard>

#include "app/app_composition.hpp"
#include "app/app_router.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "features/customer_display/member_join_qr_dialog.hpp"
#include "features/till/history/sale_return_page.hpp"
#include "features/till/members/member_picker.hpp"
#include "services/print/member_cards/member_card_pdf.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/scan/till_scan_sheet.hpp"
#include "ui/system/file_dialog_image_picker.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

PaySheetServices AppComposition::paySheetServices() {
  return {
      .hub = hub_,
      .scheduler = scheduler_,
      .paymentQrs = paymentQrs_,
      .merchantQrs = merchantQrs_,
      .edcCharges = edcCharges_,
      .edcTerminals = edcTerminals_,
      .beamBolt = beamBolt_,
      .keys = tillKeys_,
      .images = &productImages_,
      // Only over a till whose user may open the settings: without the
      // right the route would lead back to a second till.
      .openPaymentSettings = [this](QWidget*) -> Future<void> {
        if (!paymentSettingsRouter_ || !hub_.staffPermissionsProvider().value().contains(StaffPermission::settings)) {
          return Future<void>::done();
        }
        return paymentSettingsRouter_->push("/admin/settings/payments");
      },
      .memberPicker =
          [this](QWidget* context) {
            return openMemberPicker(context, hub_, scheduler_,
                                    {.listenCustomerDisplay = true, .pointsSheet = memberPointsSheet()});
          },
      .memberJoinUrl = [this](std::string storeId) { return memberCloud_.joins().joinUrl(storeId); },
      .memberJoinQr = showMemberJoinQrDialog,
      .printMemberCard =
          [this](const Member& member, const ShopSettings& settings) {
            return hub_.memberCardSlipPrinterProvider().print(member, settings);
          }};
}

SalesHistoryServices AppComposition::salesHistoryServices() {
  ReportDataHolders& reports = reportData();
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .sales = reports.reportSales(),
          .cloudState = reports.reportSalesState(),
          .refresh = [this] { return reportData().reportSalesSource().refresh(); },
          .memberPicker = [this](QWidget* context) { return openMemberPicker(context, hub_, scheduler_); },
          .printDialog = &pdfPrintDialog_,
          .files = &fileDialogs_,
          .assets = &assets_,
          .returnPage =
              [this](QWidget* context, std::string receiptNo) {
                return pushPosPage<bool>(context,
                                         [this, receiptNo] {
                                           return new SaleReturnPage(
                                               {.history = salesHistoryServices(), .patches = auth_->patches()},
                                               receiptNo, "");
                                         })
                    .then([](const std::optional<bool>&) {});
              }};
}

PaymentSettingsServices AppComposition::paymentSettingsServices(std::function<void()> back) {
  if (!paymentQrPicker_) paymentQrPicker_ = std::make_unique<FileDialogImagePicker>(window_.get());
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .persistShopSettings =
              [this](ShopSettings next) { return shopSettings_.hydration().persistShopSettings(std::move(next)); },
          .edcSettings = edcSettings_,
          .beamBolt = beamBolt_,
          .merchantQrs = merchantQrs_,
          .paymentQrs = paymentQrs_,
          .imagePicker = *paymentQrPicker_,
          .imageCodec = paymentQrCodec_,
          .beamSignUpUrl = buildSettings().beamMerchantSignUpUrl,
          .copyText = [](const std::string& text) { QApplication::clipboard()->setText(qs(text)); },
          .back = std::move(back)};
}

// Only the session shop's products, for staff with the products right.
Future<void> AppComposition::openShopProductEditor(QWidget* context, const std::string& productId) {
  const auto& session = hub_.sessionProvider.value();
  const Product* current = hub_.catalog.catalogIndexProvider().byId(productId);
  if (!session || !current || current->storeId != session->storeId ||
      !hub_.staffPermissionsProvider().value().contains(StaffPermission::products)) {
    return Future<void>::done();
  }
  return openProductEditor(context, productEditServices(), *current).then([](bool) {});
}

ProductEditServices AppComposition::productEditServices() {
  return {
      .hub = hub_,
      .patches = auth_->patches(),
      .alerts = saleCompletion_.alerts(),
      .scheduler = scheduler_,
      .codec = auth_->photoCodec(),
      .picker = std::make_shared<FileDialogImagePicker>(window_.get()),
      .pictures = &productImages_,
      .systemCategories = [this] { return auth_->shelf().systemCategories(); },
      .hydratePlatform = [this] { return auth_->platformStoreProvider().hydrate(); },
      .lookupCentral =
          [this](const std::string& code) { return auth_->centralImages().lookupCentralProductByBarcode(code); },
      .contributeToCentral =
          [this](Product product) { return auth_->centralImages().contributeProductEditToCentral(std::move(product)); },
      .scanBarcode = [](QWidget* context) { return openBarcodeScanner(context); }};
}

MemberPagesServices AppComposition::memberPagesServices() {
  return {.hub = hub_,
          .printPointsSlip =
              [this](const MemberPointsEvent& event, const Member& member, const ShopSettings& settings) {
                return hub_.memberPointsSlipPrinterProvider().print(event, member, settings);
              },
          .printCardSlip =
              [this](const Member& member, const ShopSettings& settings) {
                return hub_.memberCardSlipPrinterProvider().print(member, settings);
              },
          .previewCardPdf =
              [this](std::vector<Member> members, const ShopSettings& settings) {
                return MemberCardPdf::previewPrint(
                    std::move(members), settings,
                    [this](const Member& member) { return memberCloud_.pointCards().prepare(member); },
                    pdfPrintDialog_);
              },
          .joinUrl = [this](std::string storeId) { return memberCloud_.joins().joinUrl(storeId); },
          .files = textFilesThrough(fileDialogs_)};
}

std::function<Future<void>(QWidget*, std::string)> AppComposition::memberPointsSheet() {
  return [this](QWidget* context, std::string memberId) {
    return openMemberPointsSheet(context, memberPagesServices(), std::move(memberId));
  };
}

}  // namespace tamberlo
