#include <QPainter>
#include <algorithm>
#include <memory>

#include "domain/models/common/record_text.hpp"
#include "domain/models/price_tags/price_tag_hot_sale_layout.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/price_tags/price_tag_layouts.hpp"

namespace tamberlo {
namespace {

// The trimmed name and, when shown, the trimmed unit, joined by " · "; the
// name as stored when both are empty.
std::string hotSaleNameLine(const PriceTagContent& tag) {
  std::string line = trimWhitespace(tag.product.name);
  const std::string unit = tag.form.showUnit ? trimWhitespace(tag.product.unit) : std::string();
  if (!unit.empty()) line = line.empty() ? unit : line + " · " + unit;
  return line.empty() ? tag.product.name : line;
}

}  // namespace

void drawHotSaleTag(QPainter& painter, const QRectF& box, const PriceTagContent& tag) {
  const PriceTagHotSaleLayout geometry{tag.tagWidthMm, tag.tagHeightMm};
  const double mm = kPointsPerMm;
  const double gap = PriceTagHotSaleLayout::kGapMm * mm;
  const bool small = tag.tagHeightMm <= 32;
  const QRectF inner = box.adjusted(gap, gap, -gap, -gap);
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);

  double top = inner.top();
  const double headerHeight = geometry.headerHeightMm() * mm;
  if (tag.form.showShopName) {
    const double reserved = geometry.reservedHeaderWidthMm() * mm + gap;
    const QRectF band(inner.left() + reserved + 2, top, inner.width() - reserved - 4, headerHeight);
    PdfText(tag.shopName, tagText(small ? 6.5 : 7.5, true), std::nullopt, 1, PdfAlign::center)
        .drawFitted(painter, band);
  }
  top += headerHeight + gap;

  const double nameHeight = geometry.nameHeightMm() * mm;
  if (tag.form.showProductName) {
    const double wrap = std::max(1.0, (tag.tagWidthMm - PriceTagHotSaleLayout::kMarginsMm) * mm - 6);
    const QRectF band(inner.left() + 3, top + 1, inner.width() - 6, nameHeight - 2);
    PdfText(hotSaleNameLine(tag), tagText(small ? 6.5 : 7.5, true), wrap, 2, PdfAlign::center)
        .drawFitted(painter, band);
  }
  top += nameHeight + gap;

  const std::string code = tag.form.showBarcode ? firstBarcode(tag.product) : std::string();
  const std::vector<bool> modules = code.empty() ? std::vector<bool>() : tagBarcode(code, true);
  // A symbol that needs more than its share of the width takes it from the
  // price, which scales down to what is left.
  const double barcodeWidth = modules.empty()
                                  ? geometry.barcodeWidthMm() * mm
                                  : std::min(inner.width(), std::max(geometry.barcodeWidthMm() * mm,
                                                                     scannableBarsWidth(modules.size(), tag.dots) + 6));
  const QRectF barcodeArea = QRectF(inner.left(), top, barcodeWidth, inner.bottom() - top).adjusted(3, 2, -3, -2);
  if (!modules.empty()) {
    double barsHeight = barcodeArea.height();
    if (tag.form.showBarcodeText) {
      const PdfText text(code, tagText(small ? 5.5 : 6.5, false), std::nullopt, 1, PdfAlign::center);
      barsHeight = std::max(0.0, barsHeight - 1 - text.height());
      text.drawFitted(
          painter, QRectF(barcodeArea.left(), barcodeArea.top() + barsHeight + 1, barcodeArea.width(), text.height()));
    }
    drawTagBars(painter, QRectF(barcodeArea.left(), barcodeArea.top(), barcodeArea.width(), barsHeight), modules,
                tag.dots);
  }
  if (tag.form.showPrice) {
    const double left = inner.left() + barcodeWidth + gap;
    const QRectF priceArea(left, top, inner.right() - left, inner.bottom() - top);
    PdfText(hotSalePrice(sellingPrice(tag.product), tag.form), tagText(small ? 36.0 : 52.0, true), std::nullopt, 1,
            PdfAlign::center)
        .drawFitted(painter, priceArea);
  }
  painter.restore();
}

}  // namespace tamberlo
