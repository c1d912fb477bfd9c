/*
 * Gathers the composition's members into the bundles that the page services, the till page and the
 * workspace pages are built over. Nothing is created for the pages here: the bundles point at
 * objects the composition owns, so their users must not outlive it. The three differ in when they
 * may be called, which depends on how each one reaches auth_.
 */
#include "app/app_composition.hpp"

namespace tamberlo {

// Runs in the initializer of pageServices_, before the constructor's body has made auth_. Sign-in,
// reports and the window are therefore getters, to be called only later. Members named directly
// must stay declared above pageServices_.
PageServicesParts AppComposition::pageServicesParts() {
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .assets = assets_,
          .paymentQrs = paymentQrs_,
          .merchantQrs = merchantQrs_,
          .edcCharges = edcCharges_,
          .edcTerminals = edcTerminals_,
          .edcSettings = edcSettings_,
          .beamBolt = beamBolt_,
          .keys = tillKeys_,
          .images = productImages_,
          .memberCloud = memberCloud_,
          .shopSettings = shopSettings_,
          .saleCompletion = saleCompletion_,
          .fileDialogs = fileDialogs_,
          .printDialog = pdfPrintDialog_,
          .auth = [this]() -> AuthComposition& { return *auth_; },
          .reports = [this]() -> ReportDataHolders& { return reportData(); },
          .window = [this] { return window_.get(); }};
}

// Dereferences auth_ at once, so it may be called only after the constructor has finished.
TillPageParts AppComposition::tillPageParts() {
  return {.hub = hub_,
          .scheduler = scheduler_,
          .assets = assets_,
          .preferences = preferences_,
          .fence = fence_,
          .scope = scope_,
          .cloud = cloud_,
          .logger = logger_,
          .keys = tillKeys_,
          .tillMenus = tillMenus_,
          .deviceScope = deviceScope_,
          .images = productImages_,
          .location = deviceLocation_,
          .memberCloud = memberCloud_,
          .shopSettings = shopSettings_,
          .saleCompletion = saleCompletion_,
          .auth = *auth_,
          .pageServices = pageServices_};
}

// Called from buildMainApp, when auth_ exists, and includes the till page's bundle. Reports stay
// behind a getter, so registering the pages does not build them.
WorkspacePageParts AppComposition::workspacePageParts() {
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .preferences = preferences_,
          .fence = fence_,
          .scope = scope_,
          .fileDialogs = fileDialogs_,
          .printDialog = pdfPrintDialog_,
          .http = productImages_,
          .shopSettings = shopSettings_,
          .saleCompletion = saleCompletion_,
          .tillMenus = tillMenus_,
          .receiptCoupons = receiptCoupons_,
          .priceChecks = priceChecks_,
          .shopPassword = shopPassword_,
          .sessions = sessions_,
          .documents = cloudClient_.documents(),
          .recordCloud = recordCloud(),
          .location = deviceLocation_,
          .mapTiles = shopLocationMapTilesProvider_,
          .urls = urlLauncher_,
          .onlineOrders = onlineOrders_,
          .auth = *auth_,
          .pageServices = pageServices_,
          .reports = [this]() -> ReportDataHolders& { return reportData(); },
          .tillPage = tillPageParts(),
          .pushAccountPrivacy = [this](QWidget* from, AuthPages::Go go) { pushAccountPrivacy(from, std::move(go)); }};
}

}  // namespace tamberlo
