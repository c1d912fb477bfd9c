/*
 * Assembles the services that the pay sheet, sales history, payment settings, product editor and
 * member pages work with. Each builder returns a fresh struct that mixes the hub's parts with the
 * objects in `parts_`; what is called directly is read while the struct is built, what sits in a
 * lambda is read when the page calls it. Many of those lambdas capture `this`, so this object must
 * outlive the pages. The builders also feed each other: the pay sheet's member picker reaches the
 * member pages' services through memberPointsSheet, and the return page asks for the sales history
 * services again.
 */
#include <QApplication>
#include <QClipboard>
#include <algorithm>

#include "app/page_services_composition.hpp"
#include "app/till_state_access_over.hpp"

#include "app/app_router.hpp"
#include "app/bill_services_composition.hpp"
#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "app/till_screen_sources.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "features/customer_display/member_join_qr_dialog.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/history/sale_return_page.hpp"
#include "features/till/members/member_picker.hpp"
#include "services/print/member_cards/member_card_pdf.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/scan/till_scan_sheet.hpp"
#include "ui/system/file_dialog_image_picker.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

// The codec reads the scheduler from `parts_`, since the parameter has been moved from by then;
// `parts_` must therefore be initialised first.
PageServicesComposition::PageServicesComposition(PageServicesParts parts)
    : parts_(std::move(parts)), paymentQrCodec_(parts_.scheduler) {}

PageServicesComposition::~PageServicesComposition() = default;

PaySheetServices PageServicesComposition::paySheetServices() {
  ShopServicesComposition& hub = parts_.hub;
  // The cart, customer display, sound and speech providers are called here, so building the struct
  // already reaches those hub parts; the member card printer waits until a card is printed.
  return {.shared = hub,
          .cart = hub.tillCartProvider(),
          .customerDisplay = hub.customerDisplayBridgeProvider(),
          .sound = hub.posSoundServiceProvider(),
          .speech = hub.thaiSpeechProvider(),
          .isShopOwner = hub.isShopOwnerProvider(),
          .logger = hub.logger(),
          .scheduler = parts_.scheduler,
          .paymentQrs = parts_.paymentQrs,
          .merchantQrs = parts_.merchantQrs,
          .edcCharges = parts_.edcCharges,
          .edcTerminals = parts_.edcTerminals,
          .beamBolt = parts_.beamBolt,
          .keys = parts_.keys,
          .images = &parts_.images,
          // Only over a till whose user may open the settings: without the
          // right the route would lead back to a second till.
          .openPaymentSettings = [this](QWidget*) -> Future<void> {
            // Router and right are checked at the press, not when the sheet is built, so a change
            // of staff in between counts. A missing router or right gives a finished future, and
            // the sheet needs no case of its own for it.
            if (!paymentSettingsRouter_ ||
                !parts_.hub.staffPermissionsProvider().value().contains(StaffPermission::settings)) {
              return Future<void>::done();
            }
            return paymentSettingsRouter_->push("/admin/settings/payments");
          },
          .memberPicker =
              [this](QWidget* context) {
                // This picker listens to the customer display and can open the points sheet; the
                // sales history's picker is opened without these options.
                return openMemberPicker(context, memberPickerSources(parts_.hub, parts_.scheduler),
                                        {.listenCustomerDisplay = true, .pointsSheet = memberPointsSheet()});
              },
          .memberJoinUrl = [this](std::string storeId) { return parts_.memberCloud.joins().joinUrl(storeId); },
          .memberJoinQr = showMemberJoinQrDialog,
          .printMemberCard =
              [this](const Member& member, const ShopSettings& settings) {
                return parts_.hub.memberCardSlipPrinterProvider().print(member, settings);
              }};
}

SalesHistoryServices PageServicesComposition::salesHistoryServices() {
  ReportDataHolders& reports = parts_.reports();
  ShopServicesComposition& hub = parts_.hub;
  // The stores and document services behind lambdas are fetched at each call, and `refresh` asks
  // for the report holders again instead of keeping the reference read above. The sales and cloud
  // state are taken from the holders now.
  return {.shared = hub,
          .saleQueue = hub.saleQueueProvider(),
          .staffPermissions = hub.staffPermissionsProvider(),
          .logger = hub.logger(),
          .taxBuyers = [&hub]() -> TaxBuyerStore& { return hub.taxBuyerStoreProvider(); },
          .bills = [&hub] { return billManagementService(hub); },
          .documents = [this, &hub] { return financialDocumentService(hub, parts_.printDialog, parts_.fileDialogs); },
          .taxInvoices =
              [this, &hub] { return taxInvoiceService(hub, parts_.printDialog, parts_.fileDialogs, parts_.assets); },
          .scheduler = parts_.scheduler,
          .clock = parts_.clock,
          .sales = reports.reportSales(),
          .cloudState = reports.reportSalesState(),
          .refresh = [this] { return parts_.reports().reportSalesSource().refresh(); },
          .memberPicker =
              [this](QWidget* context) {
                return openMemberPicker(context, memberPickerSources(parts_.hub, parts_.scheduler));
              },
          .returnPage =
              [this](QWidget* context, std::string receiptNo) {
                // The receipt number is captured by value because the factory needs its own copy
                // when it builds the page. The page's bool answer is dropped: the caller learns
                // only that the page has finished.
                return pushPosPage<bool>(context,
                                         [this, receiptNo] {
                                           ShopServicesComposition& hub = parts_.hub;
                                           // Asking for salesHistoryServices inside its own
                                           // callback does not recurse without end, since the
                                           // inner call runs only when a return page is built. The
                                           // page and its flow are both given the hub's return
                                           // store, so what the flow records is in the store the
                                           // page reads.
                                           return new SaleReturnPage(
                                               {.history = salesHistoryServices(),
                                                .returns = hub.saleReturnStoreProvider(),
                                                .flow = SaleReturnFlow({.queue = hub.saleQueueProvider(),
                                                                        .store = hub.saleReturnStoreProvider(),
                                                                        .catalog = hub.catalog,
                                                                        .ledger = hub.stockLedgerProvider(),
                                                                        .patches = parts_.auth().patches()})},
                                               receiptNo, "");
                                         })
                    .then([](const std::optional<bool>&) {});
              }};
}

PaymentSettingsServices PageServicesComposition::paymentSettingsServices(std::function<void()> back) {
  // Made at the first call and kept, because the services receive the picker itself and not a
  // pointer that owns it. The window is therefore read only once, at that first call.
  if (!paymentQrPicker_) paymentQrPicker_ = std::make_unique<FileDialogImagePicker>(parts_.window());
  // The page, the channel save and the EDC save all get this one function, so their settings
  // changes go through the same hydration step. A settings write added here should use it too.
  auto persist = [this](ShopSettings next) {
    return parts_.shopSettings.hydration().persistShopSettings(std::move(next));
  };
  // The two save services take the session and settings holders, not today's values, so they can
  // read what is current when a save runs. `back` is moved in last and must not be used after
  // this.
  return {.shared = parts_.hub,
          .isShopOwner = parts_.hub.isShopOwnerProvider(),
          .checks = settingChecksOver(parts_.hub),
          .scheduler = parts_.scheduler,
          .clock = parts_.clock,
          .persistShopSettings = persist,
          .edcSettings = parts_.edcSettings,
          .beamBolt = parts_.beamBolt,
          .merchantQrs = parts_.merchantQrs,
          .paymentQrs = parts_.paymentQrs,
          .imagePicker = *paymentQrPicker_,
          .imageCodec = paymentQrCodec_,
          .channelSave = PaymentChannelSaveService({.session = parts_.hub.sessionProvider,
                                                    .settings = parts_.hub.shopSettingsProvider,
                                                    .isCurrentOwner = settingChecksOver(parts_.hub).isCurrentOwner,
                                                    .persistShopSettings = persist,
                                                    .merchantQrs = parts_.merchantQrs,
                                                    .pictures = parts_.paymentQrs}),
          .edcSave = EdcSettingsSaveService({.session = parts_.hub.sessionProvider,
                                             .settings = parts_.hub.shopSettingsProvider,
                                             .persistShopSettings = persist,
                                             .store = parts_.edcSettings}),
          .beamSignUpUrl = buildSettings().beamMerchantSignUpUrl,
          .copyText = [](const std::string& text) { QApplication::clipboard()->setText(qs(text)); },
          .back = std::move(back)};
}

// Only the session shop's products, for staff with the products right.
Future<void> PageServicesComposition::openShopProductEditor(QWidget* context, const std::string& productId) {
  const auto& session = parts_.hub.sessionProvider.value();
  const Product* current = parts_.hub.catalog.catalogIndexProvider().byId(productId);
  // The null checks come first because the later conditions read through both. A product of shop A
  // while the session is in shop B opens nothing, even for staff with the right; a refusal gives
  // the same finished future as a closed editor.
  if (!session || !current || current->storeId != session->storeId ||
      !parts_.hub.staffPermissionsProvider().value().contains(StaffPermission::products)) {
    return Future<void>::done();
  }
  // The product is handed over from the index entry checked above, and the editor's bool answer is
  // dropped.
  return openProductEditor(context, productEditServices(), *current).then([](bool) {});
}

ProductEditServices PageServicesComposition::productEditServices() {
  ShopServicesComposition& hub = parts_.hub;
  // One patch store goes to both the saver and the archiver, so an edit and an archiving of the
  // same product land in the same place.
  ShopProductPatchStore& patches = parts_.auth().patches();
  // The picker is a new shared object for each call, so it lives as long as the services that hold
  // it, unlike the payment settings' picker, which this object keeps. The category, platform and
  // barcode lookups go through `parts_.auth()` at each call.
  return {
      .shared = hub,
      .access = staffAccessOver(hub),
      .ledger = hub.stockLedgerProvider(),
      .clock = hub.clock(),
      .inCart =
          [&hub](const std::string& productId) {
            // Reads the cart at each question, so lines added while the editor is open count. One
            // line with the product is enough, whatever its quantity; an empty cart answers false.
            const auto& lines = hub.tillCartProvider().state().lines;
            return std::any_of(lines.begin(), lines.end(),
                               [&](const CartLine& line) { return line.productId == productId; });
          },
      .saver = ProductSaveService({.catalog = hub.catalog,
                                   .ledger = hub.stockLedgerProvider(),
                                   .patches = patches,
                                   .alerts = parts_.saleCompletion.alerts(),
                                   .notifications = hub.shopNotificationLogProvider(),
                                   .sound = hub.posSoundServiceProvider(),
                                   .scheduler = parts_.scheduler,
                                   .clock = hub.clock(),
                                   .contributeToCentral =
                                       [this](Product product) {
                                         return parts_.auth().centralImages().contributeProductEditToCentral(
                                             std::move(product));
                                       }}),
      .archiver = ProductArchiveService(patches, hub.catalog,
                                        [&hub](const std::string& storeId) {
                                          // Asked with the shop's id at the time of the check: it
                                          // answers false after a sign-out or a change of shop, so
                                          // work begun for one shop can be told from the current
                                          // one.
                                          const auto& session = hub.sessionProvider.value();
                                          return session && session->storeId == storeId;
                                        }),
      .scheduler = parts_.scheduler,
      .codec = parts_.auth().photoCodec(),
      .picker = std::make_shared<FileDialogImagePicker>(parts_.window()),
      .pictures = &parts_.images,
      .systemCategories = [this] { return parts_.auth().shelf().systemCategories(); },
      .hydratePlatform = [this] { return parts_.auth().platformStoreProvider().hydrate(); },
      .lookupCentral =
          [this](const std::string& code) { return parts_.auth().centralImages().lookupCentralProductByBarcode(code); },
      .scanBarcode = [](QWidget* context) { return openBarcodeScanner(context); }};
}

MemberPagesServices PageServicesComposition::memberPagesServices() {
  ShopServicesComposition& hub = parts_.hub;
  // Only the `till` entry uses this access; memberImportOver takes its own from the same hub, so
  // the import's cart update and the pages work on the hub's till state.
  const TillStateAccess till = tillStateAccessOf(hub);
  return {.shared = hub,
          .access = staffAccessOver(hub),
          .till = till,
          .import = memberImportOver(hub, parts_.scheduler),
          .log = hub.shopNotificationLogProvider(),
          .scheduler = parts_.scheduler,
          .clock = hub.clock(),
          .printPointsSlip =
              [this](const MemberPointsEvent& event, const Member& member, const ShopSettings& settings) {
                return parts_.hub.memberPointsSlipPrinterProvider().print(event, member, settings);
              },
          .printCardSlip =
              [this](const Member& member, const ShopSettings& settings) {
                return parts_.hub.memberCardSlipPrinterProvider().print(member, settings);
              },
          .previewCardPdf =
              [this](std::vector<Member> members, const ShopSettings& settings) {
                // The list is taken by value and moved on, so the preview does not depend on the
                // page's own list. The point card of a member is prepared through the cloud's card
                // access when the PDF asks for it.
                return MemberCardPdf::previewPrint(
                    std::move(members), settings,
                    [this](const Member& member) { return parts_.memberCloud.pointCards().prepare(member); },
                    parts_.printDialog);
              },
          .joinUrl = [this](std::string storeId) { return parts_.memberCloud.joins().joinUrl(storeId); },
          .files = textFilesThrough(parts_.fileDialogs)};
}

std::function<Future<void>(QWidget*, std::string)> PageServicesComposition::memberPointsSheet() {
  // The member services are built when the sheet opens, not when this function is made, so
  // building the pay sheet does not build them as well. The id is moved through to the sheet,
  // which leaves the lambda nothing to keep but `this`.
  return [this](QWidget* context, std::string memberId) {
    return openMemberPointsSheet(context, memberPagesServices(), std::move(memberId));
  };
}

}  // namespace tamberlo
