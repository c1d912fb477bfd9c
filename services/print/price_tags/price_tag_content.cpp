#include "services/print/price_tags/price_tag_content.hpp"

#include <cmath>

#include "core/format/display_money.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/barcode_modules.hpp"

namespace tamberlo {

std::string tagShopName(const std::string& shopName) {
  const std::string trimmed = trimWhitespace(shopName);
  return trimmed.empty() ? "ร้านค้า" : trimmed;
}

double sellingPrice(const Product& product) {
  return product.enablePromo && product.promoPrice > 0 ? product.promoPrice : product.price;
}

bool onOffer(const Product& product) {
  return product.enablePromo && product.promoPrice > 0 && product.promoPrice < product.price;
}

std::string tagMoney(double amount, const PriceTagFormConfig& form) {
  return (form.showBahtSign ? "฿" : "") + formatDisplayMoney(amount);
}

std::string hotSalePrice(double amount, const PriceTagFormConfig& form) {
  if (std::isfinite(amount) && amount == std::floor(amount) && std::fabs(amount) < 1e15) {
    return (form.showBahtSign ? "฿" : "") + std::to_string(static_cast<long long>(amount));
  }
  return tagMoney(amount, form);
}

std::string firstBarcode(const Product& product) {
  return product.barcodes.empty() ? std::string() : trimWhitespace(product.barcodes.front());
}

std::vector<bool> tagBarcode(const std::string& text, bool retail) {
  const BarcodeSymbology symbology = retail ? retailSymbology(text) : BarcodeSymbology::code128;
  if (symbology == BarcodeSymbology::code128) return barcodeModules(symbology, text);
  try {
    return barcodeModules(symbology, text);
  } catch (const InvalidArgumentError&) {
    return barcodeModules(BarcodeSymbology::code128, text);
  }
}

PdfAlign tagAlign(const PriceTagFormConfig& form) {
  switch (form.align) {
    case PriceTagAlign::left:
      return PdfAlign::left;
    case PriceTagAlign::center:
      return PdfAlign::center;
    case PriceTagAlign::right:
      return PdfAlign::right;
  }
  return PdfAlign::left;
}

}  // namespace tamberlo
