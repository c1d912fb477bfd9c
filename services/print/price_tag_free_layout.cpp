/*
 * Draws a price tag whose fields each have a box given as fractions of the tag. drawFreeTag takes
 * the fields in their resolved order, so where boxes overlap the later field is painted over the
 * earlier. Text sizes come from the box height, and drawFitted then shrinks what is still too
 * large. Barcode and price have helpers, as each may split its box in two.
 */
#include <QPainter>
#include <memory>

#include "domain/models/price_tag_free_layout.hpp"
#include "domain/models/record_text.hpp"
#include "services/print/barcode_modules.hpp"
#include "services/print/price_tag_layouts.hpp"

namespace tamberlo {
namespace {

// A box 50 high with the code shown gives the bars the top 41 and the code the bottom 9, at size
// 6. Without the code the bars take the full height; a product without a barcode leaves the box
// empty.
void drawFreeBarcode(QPainter& painter, const QRectF& box, const PriceTagContent& tag) {
  const std::string code = firstBarcode(tag.product);
  if (code.empty()) return;
  const double b = box.height();
  const double band = tag.form.showBarcodeText ? 0.18 * b : 0;
  drawBars(painter, QRectF(box.left(), box.top(), box.width(), b - band), tagBarcode(code, true));
  if (band > 0) {
    PdfText(code, tagText(0.12 * b, false), std::nullopt, 1, PdfAlign::center)
        .drawFitted(painter, QRectF(box.left(), box.bottom() - band, box.width(), band));
  }
}

void drawFreePrice(QPainter& painter, const QRectF& box, const PriceTagContent& tag, PdfAlign align) {
  const double b = box.height();
  const Product& product = tag.product;
  QRectF rest = box;
  // In a box 100 high the old price is struck through in the top 22 and the selling price gets the
  // other 78. Its size is still asked for as 80, so drawFitted does the shrinking.
  if (tag.form.showOriginalPrice && tag.form.layout != PriceTagLayoutStyle::hotSale && onOffer(product)) {
    const QRectF band(box.left(), box.top(), box.width(), 0.22 * b);
    PdfText(tagMoney(product.price, tag.form), tagText(0.15 * b, false), std::nullopt, 1, align).drawFitted(painter, band, true);
    rest.setTop(band.bottom());
  }
  PdfText(tagMoney(sellingPrice(product), tag.form), tagText(0.8 * b, true), std::nullopt, 1, align).drawFitted(painter, rest);
}

}  // namespace

void drawFreeTag(QPainter& painter, const QRectF& tagBox, const PriceTagContent& tag) {
  const PriceTagBoxes boxes = PriceTagFreeLayout::resolve(tag.form, tag.tagWidthMm, tag.tagHeightMm);
  const PdfAlign align = tagAlign(tag.form);
  const Product& product = tag.product;
  painter.save();
  // Intersecting keeps a clip the caller has already set, while a field box that reaches past the
  // tag is cut at its edge.
  painter.setClipRect(tagBox, Qt::IntersectClip);
  for (const PriceTagField field : tag.form.resolvedFieldOrder()) {
    const PriceTagFieldBox* fraction = boxes.find(field);
    if (!tag.form.isVisible(field) || fraction == nullptr) continue;
    // On a tag 200 wide that starts at 10, x 0.25 and width 0.5 give a box from 60 to 160.
    const QRectF box(tagBox.left() + fraction->x * tagBox.width(), tagBox.top() + fraction->y * tagBox.height(),
                     fraction->width * tagBox.width(), fraction->height * tagBox.height());
    const double b = box.height();
    switch (field) {
      case PriceTagField::barcode:
        drawFreeBarcode(painter, box, tag);
        break;
      case PriceTagField::price:
        drawFreePrice(painter, box, tag, align);
        break;
      case PriceTagField::shopName:
        PdfText(tag.shopName, tagText(0.45 * b, true), std::nullopt, 1, align).drawFitted(painter, box);
        break;
      case PriceTagField::category:
        PdfText(product.categoryName.value_or(""), tagText(0.45 * b, false), std::nullopt, 1, align).drawFitted(painter, box);
        break;
      case PriceTagField::productName:
        // The name alone wraps, to two lines at most, so its size is a smaller share of the height
        // than that of the other one-line texts.
        PdfText(product.name, tagText(0.3 * b, true), box.width(), 2, align).drawFitted(painter, box);
        break;
      case PriceTagField::unit: {
        // A unit of nothing but whitespace counts as none, so that no lone slash is printed.
        const bool hasUnit = !trimWhitespace(product.unit).empty();
        PdfText(hasUnit ? "/ " + product.unit : std::string(), tagText(0.45 * b, false), std::nullopt, 1, align)
            .drawFitted(painter, box);
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace tamberlo
