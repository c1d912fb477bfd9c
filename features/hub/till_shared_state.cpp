/*
 * Supplies the settings the till starts with and the lookup of the signed-in shop's id. The
 * settings fill shopSettingsProvider when the shared state is built, so readers find usable values
 * before a shop's own arrive.
 */
#include "features/hub/till_shared_state.hpp"

namespace tamberlo {

ShopSettings builtInShopSettings() {
  ShopSettings settings;
  settings.storeId = "store_demo";
  settings.shopName = "TAMBERLO";
  settings.branchName = "สำนักงานใหญ่";
  settings.vatEnabled = false;
  // A fraction, 0.07 for 7 percent, unlike approxCostPercent below, which is a whole percentage.
  settings.vatRate = 0.07;
  settings.pricesIncludeVat = true;
  settings.pointsPerBaht = 0;
  settings.receiptFooter = "ขอบคุณที่อุดหนุนค่ะ";
  settings.approxCostPercent = 80;
  settings.printTaxOnSlip = true;
  settings.printLogoOnSlip = true;
  settings.printPromptPayOnSlip = false;
  settings.slipPrinter = SlipPrinterConfig{
      .paperSize = SlipPaperSize::mm58,
      .fontScale = SlipFontScale::normal,
      .openDrawerOnPrint = false,
      .cutAfterPrint = false,
      .device = PrinterDeviceConfig{.enabled = false, .linkType = PrinterLinkType::lan, .port = 9100}};
  settings.stickerPrinter.labelSize = StickerLabelSize::mm50x30;
  settings.stickerPrinter.device =
      PrinterDeviceConfig{.enabled = false, .linkType = PrinterLinkType::lan, .port = 9100};
  return settings;
}

// Reads the session on each call and returns a copy, which stays valid after the session changes.
std::string TillSharedState::sessionStoreId() const {
  const auto& session = sessionProvider.value();
  return session ? session->storeId : std::string();
}

}  // namespace tamberlo
