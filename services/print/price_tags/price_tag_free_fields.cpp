#include "services/print/price_tags/price_tag_free_fields.hpp"

#include <QPainter>

#include "domain/models/price_tags/price_tag_free_layout.hpp"
#include "services/print/price_tags/price_tag_content.hpp"

namespace tamberlo {
namespace {

void drawFreeFieldBarcode(QPainter& painter, const QRectF& box, const PriceTagFormConfig& form,
                          const PriceTagFreeTexts& texts, const PriceTagBarsPainter& bars) {
  const double b = box.height();
  const double band = form.showBarcodeText ? 0.18 * b : 0;
  bars(painter, QRectF(box.left(), box.top(), box.width(), b - band));
  if (band > 0) {
    PdfText(texts.barcode, tagText(0.12 * b, false), std::nullopt, 1, PdfAlign::center)
        .drawFitted(painter, QRectF(box.left(), box.bottom() - band, box.width(), band));
  }
}

void drawFreeFieldPrice(QPainter& painter, const QRectF& box, const PriceTagFreeTexts& texts, PdfAlign align) {
  const double b = box.height();
  QRectF rest = box;
  if (texts.originalPrice) {
    const QRectF band(box.left(), box.top(), box.width(), 0.22 * b);
    PdfText(*texts.originalPrice, tagText(0.15 * b, false), std::nullopt, 1, align).drawFitted(painter, band, true);
    rest.setTop(band.bottom());
  }
  PdfText(texts.price, tagText(0.8 * b, true), std::nullopt, 1, align).drawFitted(painter, rest);
}

void drawFreeFieldText(QPainter& painter, const QRectF& box, const std::string& text, double size, bool bold,
                       std::optional<double> wrapWidth, int maxLines, PdfAlign align) {
  PdfText(text, tagText(size, bold), wrapWidth, maxLines, align).drawFitted(painter, box);
}

}  // namespace

void drawPriceTagFreeFields(QPainter& painter, const QRectF& tagBox, const PriceTagFormConfig& form, double widthMm,
                            double heightMm, const PriceTagFreeTexts& texts, const PriceTagBarsPainter& bars) {
  const PriceTagBoxes boxes = PriceTagFreeLayout::resolve(form, widthMm, heightMm);
  const PdfAlign align = tagAlign(form);
  painter.save();
  painter.setClipRect(tagBox, Qt::IntersectClip);
  for (const PriceTagField field : form.resolvedFieldOrder()) {
    const PriceTagFieldBox* fraction = boxes.find(field);
    if (!form.isVisible(field) || fraction == nullptr) continue;
    const QRectF box(tagBox.left() + fraction->x * tagBox.width(), tagBox.top() + fraction->y * tagBox.height(),
                     fraction->width * tagBox.width(), fraction->height * tagBox.height());
    const double b = box.height();
    switch (field) {
      case PriceTagField::barcode:
        if (!texts.barcode.empty()) drawFreeFieldBarcode(painter, box, form, texts, bars);
        break;
      case PriceTagField::price:
        drawFreeFieldPrice(painter, box, texts, align);
        break;
      case PriceTagField::shopName:
        drawFreeFieldText(painter, box, texts.shopName, 0.45 * b, true, std::nullopt, texts.otherLines, align);
        break;
      case PriceTagField::category:
        drawFreeFieldText(painter, box, texts.category, 0.45 * b, false, std::nullopt, texts.otherLines, align);
        break;
      case PriceTagField::productName:
        drawFreeFieldText(painter, box, texts.productName, 0.3 * b, true, box.width(), texts.productNameLines, align);
        break;
      case PriceTagField::unit:
        drawFreeFieldText(painter, box, texts.unit, 0.45 * b, false, std::nullopt, texts.otherLines, align);
        break;
    }
  }
  painter.restore();
}

}  // namespace tamberlo
