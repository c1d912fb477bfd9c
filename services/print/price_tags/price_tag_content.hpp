#pragma once

#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "domain/models/price_tags/price_tag_form_config.hpp"
#include "services/print/pdf/pdf_text.hpp"
#include "services/print/price_tags/price_tag_bars.hpp"

namespace tamberlo {

// Tags set their lines closer than the A4 documents: 1.15 times the size,
// as the member card does.
inline constexpr double kTagLineHeight = 1.15;

// A text style of a tag.
inline PdfTextStyle tagText(double size, bool bold, QColor color = Qt::black) {
  return {size, bold, color, kTagLineHeight};
}

// What one tag shows, for the layouts to place. Sizes of the tag are in
// millimetres, before margins, already swapped for a quarter turn.
struct PriceTagContent {
  const PriceTagFormConfig& form;
  const Product& product;
  std::string shopName;
  double tagWidthMm = 0;
  double tagHeightMm = 0;
  TagDotGrid dots;
};

// The trimmed shop name, or "ร้านค้า" when blank.
std::string tagShopName(const std::string& shopName);
// promoPrice while a promotion with a price above 0 is on, else price.
double sellingPrice(const Product& product);
// A promotion that lowers the price: 0 < promoPrice < price.
bool onOffer(const Product& product);
// "#,##0.##", with "฿" in front when the form shows it.
std::string tagMoney(double amount, const PriceTagFormConfig& form);
// A whole price without decimals or grouping (1500), else tagMoney.
std::string hotSalePrice(double amount, const PriceTagFormConfig& form);
// The first barcode, trimmed; empty when there is none.
std::string firstBarcode(const Product& product);
// The bars of a tag's barcode: EAN-13 and EAN-8 by length and digits when
// `retail`, else Code 128. An EAN whose check digit is wrong is drawn as
// Code 128 of the same text, which scanners still read as the product's.
std::vector<bool> tagBarcode(const std::string& text, bool retail);
PdfAlign tagAlign(const PriceTagFormConfig& form);

}  // namespace tamberlo
