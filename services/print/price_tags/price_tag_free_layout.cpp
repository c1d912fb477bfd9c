#include <QPainter>

#include "domain/models/common/record_text.hpp"
#include "services/print/barcode_modules.hpp"
#include "services/print/price_tags/price_tag_free_fields.hpp"
#include "services/print/price_tags/price_tag_layouts.hpp"

namespace tamberlo {

void drawFreeTag(QPainter& painter, const QRectF& tagBox, const PriceTagContent& tag) {
  const Product& product = tag.product;
  const PriceTagFormConfig& form = tag.form;
  PriceTagFreeTexts texts{.shopName = tag.shopName,
                          .category = product.categoryName.value_or(""),
                          .productName = product.name,
                          .unit = trimWhitespace(product.unit).empty() ? std::string() : "/ " + product.unit,
                          .price = tagMoney(sellingPrice(product), form),
                          .barcode = firstBarcode(product)};
  if (form.showOriginalPrice && form.layout != PriceTagLayoutStyle::hotSale && onOffer(product)) {
    texts.originalPrice = tagMoney(product.price, form);
  }
  const std::vector<bool> modules = texts.barcode.empty() ? std::vector<bool>() : tagBarcode(texts.barcode, true);
  drawPriceTagFreeFields(painter, tagBox, form, tag.tagWidthMm, tag.tagHeightMm, texts,
                         [&modules](QPainter& p, const QRectF& box) { drawBars(p, box, modules); });
}

}  // namespace tamberlo
