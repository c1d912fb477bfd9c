#include <QPainter>

#include "domain/models/common/record_text.hpp"
#include "services/print/price_tags/price_tag_free_fields.hpp"
#include "services/print/price_tags/price_tag_layouts.hpp"

namespace tamberlo {
namespace {

// A widened field box is laid on white, so that what lies under it leaves
// the bars clear.
void drawFreeTagBars(QPainter& painter, const QRectF& box, const QRectF& tagBox, const std::vector<bool>& modules,
                     const TagDotGrid& dots) {
  if (modules.empty()) return;
  const QRectF widened = freeTagBarsBox(box, tagBox, modules.size(), dots);
  if (widened != box) painter.fillRect(widened, Qt::white);
  drawTagBars(painter, widened, modules, dots);
}

}  // namespace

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
                         [&](QPainter& p, const QRectF& box) { drawFreeTagBars(p, box, tagBox, modules, tag.dots); });
}

}  // namespace tamberlo
