/*
 * Copies shop settings with changes and compares them. Equality and the hash both draw their
 * values from one shared list, so they cannot drift apart. That list is a selection: some members
 * take part in a reduced form, and others, such as the receipt header, do not take part. The
 * remaining functions answer small questions about the tax name and the shop's location.
 */
#include "domain/models/shop/shop_settings.hpp"

#include <cmath>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

// Stands in for the display images in equality and the hash, which saves going through their full
// contents. Adding, removing or reordering images of different sizes shows up; swapping one for
// another of the same byte length does not.
std::vector<std::size_t> byteLengths(const std::vector<ShopSettings::Bytes>& images) {
  std::vector<std::size_t> out;
  out.reserve(images.size());
  for (const auto& image : images) out.push_back(image.size());
  return out;
}

// Calls f with the values that equality and the hash are defined over, in
// their order.
template <class F>
auto withEqualityValues(const ShopSettings& s, F&& f) {
  // The order matters to the hash, and a value added here counts for equality and the hash at
  // once. The temporary list of lengths lives until f returns, so f may use its arguments by
  // reference but must not return a reference to them.
  return f(s.storeId, s.shopName, s.address, s.phone, s.taxId, s.branchName, s.taxCompanyName, s.vatEnabled, s.vatRate,
           s.pricesIncludeVat, s.printTaxOnSlip, s.printLogoOnSlip, s.printPromptPayOnSlip, s.promptPayId,
           s.promptPayName, s.receiptFooter, s.approxCostPercent, s.pointsPerBaht, s.logoBytes,
           byteLengths(s.customerDisplayImages), s.slipPrinter.paperSize, s.slipPrinter.fontScale,
           s.slipPrinter.device.enabled, s.slipPrinter.device.linkType, s.stickerPrinter.labelSize,
           s.stickerPrinter.device.enabled, s.stickerPrinter.device.linkType, s.idCardReader.device.enabled,
           s.idCardReader.device.macAddress, s.paymentChannels, s.serviceFees, s.onlineOrdersEnabled, s.lineId,
           s.liffId, s.lineChannelAccessToken, s.tillShiftIconId, s.tillServicesIconId, s.shopLat, s.shopLng,
           s.sessionLockMinutes);
}

}  // namespace

ShopSettings ShopSettings::copyWith(const Patch& p) const {
  // Starts from default settings, not from a copy, so each field has to be assigned below; one
  // that is left out would silently return to its default in every copy.
  ShopSettings s;
  s.storeId = p.storeId.value_or(storeId);
  s.shopName = p.shopName.value_or(shopName);
  s.address = p.address.value_or(address);
  s.phone = p.phone.value_or(phone);
  s.taxId = p.taxId.value_or(taxId);
  s.branchName = p.branchName.value_or(branchName);
  // Clearing wins over a new logo, and a new logo wins over the current one. The flag is needed
  // because an absent logo in the patch means keep, not remove.
  s.logoBytes = p.clearLogo ? std::nullopt : p.logoBytes ? p.logoBytes : logoBytes;
  s.customerDisplayImages =
      p.clearCustomerDisplayImages ? std::vector<Bytes>{} : p.customerDisplayImages.value_or(customerDisplayImages);
  s.vatEnabled = p.vatEnabled.value_or(vatEnabled);
  s.vatRate = p.vatRate.value_or(vatRate);
  s.pricesIncludeVat = p.pricesIncludeVat.value_or(pricesIncludeVat);
  s.promptPayId = p.promptPayId.value_or(promptPayId);
  s.promptPayName = p.promptPayName.value_or(promptPayName);
  s.pointsPerBaht = p.pointsPerBaht.value_or(pointsPerBaht);
  s.receiptHeader = p.receiptHeader.value_or(receiptHeader);
  s.receiptFooter = p.receiptFooter.value_or(receiptFooter);
  s.approxCostPercent = p.approxCostPercent.value_or(approxCostPercent);
  s.taxCompanyName = p.taxCompanyName.value_or(taxCompanyName);
  s.printTaxOnSlip = p.printTaxOnSlip.value_or(printTaxOnSlip);
  s.printLogoOnSlip = p.printLogoOnSlip.value_or(printLogoOnSlip);
  s.printPromptPayOnSlip = p.printPromptPayOnSlip.value_or(printPromptPayOnSlip);
  s.slipPrinter = p.slipPrinter.value_or(slipPrinter);
  s.stickerPrinter = p.stickerPrinter.value_or(stickerPrinter);
  s.idCardReader = p.idCardReader.value_or(idCardReader);
  s.paymentChannels = p.paymentChannels.value_or(paymentChannels);
  s.serviceFees = p.serviceFees.value_or(serviceFees);
  s.onlineOrdersEnabled = p.onlineOrdersEnabled.value_or(onlineOrdersEnabled);
  s.lineId = p.lineId.value_or(lineId);
  s.liffId = p.liffId.value_or(liffId);
  s.lineChannelAccessToken = p.lineChannelAccessToken.value_or(lineChannelAccessToken);
  s.tillShiftIconId = p.tillShiftIconId.value_or(tillShiftIconId);
  s.tillServicesIconId = p.tillServicesIconId.value_or(tillServicesIconId);
  // Clearing drops both coordinates. Otherwise each one is replaced on its own, so a patch with
  // only a latitude keeps the current longitude.
  s.shopLat = p.clearShopLocation ? std::nullopt : p.shopLat ? p.shopLat : shopLat;
  s.shopLng = p.clearShopLocation ? std::nullopt : p.shopLng ? p.shopLng : shopLng;
  s.sessionLockMinutes = p.sessionLockMinutes.value_or(sessionLockMinutes);
  return s;
}

std::string ShopSettings::taxDisplayName() const {
  std::string company = trimWhitespace(taxCompanyName);
  // A company name made only of blanks counts as missing, and the shop name is then returned
  // untrimmed.
  return company.empty() ? shopName : company;
}

bool ShopSettings::hasShopLocation() const {
  // Half a location, or one with NaN or infinity, does not count.
  return shopLat && shopLng && std::isfinite(*shopLat) && std::isfinite(*shopLng);
}

bool ShopSettings::operator==(const ShopSettings& o) const {
  // The outer call holds this object's values while the inner call supplies the other's. Both come
  // from the same list, so the packs have equal length and pair up by position, and the fold stops
  // at the first difference.
  return withEqualityValues(*this, [&](const auto&... mine) {
    return withEqualityValues(o, [&](const auto&... theirs) { return ((mine == theirs) && ...); });
  });
}

std::size_t ShopSettings::hash() const {
  // Using the same list as operator== is what guarantees that equal settings hash alike.
  return withEqualityValues(*this, [](const auto&... values) { return hashOf(values...); });
}

}  // namespace tamberlo
