#include "features/admin/price_tags/price_tag_form_preview.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/format/display_money.hpp"
#include "features/admin/price_tags/price_tag_canvas.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "services/print/barcode_modules.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPreviewBarcode = "2000000000008";
constexpr QRgb kPreviewBorder = 0xFFE0E0E0;
constexpr QRgb kPreviewDarkGrey = 0xFF424242;
constexpr QRgb kPreviewGrey = 0xFF757575;
constexpr double kPreviewInset = 6;
// The printed hot-sale tag's margin and gap, in mm.
constexpr double kHotSaleMarginMm = 2.87;
constexpr double kHotSaleGapMm = 0.635;

// A face of the shipped pair at a size in pixels, fractions kept.
QFont previewFont(const QPainter& painter, double px, int weight) {
  QFont font;
  font.setFamilies({"Noto Sans Thai", "Noto Sans"});
  font.setPointSizeF(std::max(1.0, px * 72.0 / painter.device()->logicalDpiY()));
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

Qt::Alignment previewAlign(PriceTagAlign align) {
  switch (align) {
    case PriceTagAlign::left:
      return Qt::AlignLeft;
    case PriceTagAlign::center:
      return Qt::AlignHCenter;
    case PriceTagAlign::right:
      return Qt::AlignRight;
  }
  return Qt::AlignLeft;
}

// One line cut with an ellipsis, or up to `lines` wrapped lines.
void previewText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, QRgb color,
                 Qt::Alignment align, int lines = 1, bool struck = false) {
  painter.save();
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(color));
  const QFontMetricsF metrics(font);
  if (lines <= 1) {
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (struck) {
      const double w = metrics.horizontalAdvance(shown);
      const double left = align & Qt::AlignHCenter ? box.center().x() - w / 2
                          : align & Qt::AlignRight ? box.right() - w
                                                   : box.left();
      painter.drawLine(QPointF(left, box.center().y()), QPointF(left + w, box.center().y()));
    }
  } else {
    const QRectF clip(box.left(), box.top(), box.width(), std::min(box.height(), lines * metrics.lineSpacing()));
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawText(clip, align | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
  }
  painter.restore();
}

void previewBars(QPainter& painter, const QRectF& box) {
  if (box.width() <= 0 || box.height() <= 0) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  drawBars(painter, box, barcodeModules(BarcodeSymbology::ean13, kPreviewBarcode));
  painter.restore();
}

void previewFrame(QPainter& painter, const QSizeF& content) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 18));
  painter.drawRoundedRect(QRectF(QPointF(0, 1.5), content), 4, 4);
  painter.setPen(QPen(QColor::fromRgba(kPreviewBorder), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), content).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QString previewMoney(const PriceTagFormConfig& form, double amount) {
  return (form.showBahtSign ? "฿" : "") + QString::fromStdString(formatDisplayMoney(amount));
}

}  // namespace

PriceTagFormTag::PriceTagFormTag(QWidget* parent) : QWidget(parent) {
  setObjectName("price_tag_print_preview");
  canvas_ = new PriceTagCanvas(form_, widthMm_, heightMm_, std::nullopt, {}, this);
  canvas_->hide();
}

QSizeF PriceTagFormTag::outerSize(double widthMm, double heightMm) {
  QSizeF size(widthMm * kPxPerMm, heightMm * kPxPerMm);
  if (size.width() > kMaxWidthPx) size *= kMaxWidthPx / size.width();
  return size;
}

QSizeF PriceTagFormTag::contentMm(const PriceTagFormConfig& form, double widthMm, double heightMm) {
  return swapsAxes(form.rotation) ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
}

bool PriceTagFormTag::compact(const PriceTagFormConfig& form, double contentHeightMm) {
  return form.layout == PriceTagLayoutStyle::compact || contentHeightMm <= 30;
}

void PriceTagFormTag::present(const PriceTagFormConfig& form, double widthMm, double heightMm) {
  form_ = form;
  widthMm_ = widthMm;
  heightMm_ = heightMm;
  const QSizeF mm = contentMm(form_, widthMm_, heightMm_);
  delete canvas_;
  canvas_ = new PriceTagCanvas(form_, mm.width(), mm.height(), std::nullopt, {}, this);
  canvas_->hide();
  setFixedSize(outerSize(widthMm_, heightMm_).toSize());
  update();
}

QSize PriceTagFormTag::sizeHint() const { return outerSize(widthMm_, heightMm_).toSize(); }

void PriceTagFormTag::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QSizeF outer = size();
  const bool swap = swapsAxes(form_.rotation);
  const QSizeF content = swap ? outer.transposed() : outer;
  const QSizeF mm = contentMm(form_, widthMm_, heightMm_);
  // Turned clockwise about the box so that the content fills it.
  switch (form_.rotation) {
    case PriceTagRotation::degree0:
      break;
    case PriceTagRotation::degree90:
      painter.translate(outer.width(), 0);
      break;
    case PriceTagRotation::degree180:
      painter.translate(outer.width(), outer.height());
      break;
    case PriceTagRotation::degree270:
      painter.translate(0, outer.height());
      break;
  }
  painter.rotate(degrees(form_.rotation));
  if (form_.freeLayout) {
    canvas_->resize(content.toSize());
    canvas_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.setPen(QPen(QColor::fromRgba(kPreviewBorder), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(0, 0), content).adjusted(0.5, 0.5, -0.5, -0.5));
  } else if (form_.layout == PriceTagLayoutStyle::hotSale) {
    drawHotSale(painter, content, mm);
  } else {
    drawStacked(painter, content, mm.height());
  }
}

void PriceTagFormTag::drawStacked(QPainter& painter, const QSizeF& content, double contentHeightMm) const {
  previewFrame(painter, content);
  const bool small = compact(form_, contentHeightMm);
  const bool focus = !small && form_.layout == PriceTagLayoutStyle::priceFocus;
  const auto pick = [small, focus](double compactSize, double focusSize, double otherSize) {
    return small ? compactSize : focus ? focusSize : otherSize;
  };
  const Qt::Alignment align = previewAlign(form_.align);
  const QRectF inner =
      QRectF(QPointF(0, 0), content).adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
  struct Row {
    PriceTagField field;
    double height;
  };
  const QFont shop = previewFont(painter, pick(8, 9, 9), 400);
  const QFont category = previewFont(painter, pick(7.5, 8.5, 8.5), 400);
  const QFont name = previewFont(painter, pick(10, 11, 12), 800);
  const QFont price = previewFont(painter, pick(14, 22, 18), 900);
  const QFont oldPrice = previewFont(painter, small ? 8 : 9, 400);
  const QFont unit = previewFont(painter, pick(8, 9, 9), 400);
  const QFont digits = previewFont(painter, small ? 7 : 8, 400);
  const double barHeight = small ? 14 : 18;
  const double priceLine = pick(14, 22, 18) * 1.05;
  std::vector<Row> rows;
  double fixed = 0;
  for (const PriceTagField field : form_.resolvedFieldOrder()) {
    if (!form_.isVisible(field)) continue;
    double h = 0;
    switch (field) {
      case PriceTagField::shopName:
        h = QFontMetricsF(shop).height();
        break;
      case PriceTagField::category:
        h = QFontMetricsF(category).height();
        break;
      case PriceTagField::productName:
        h = 0;
        break;
      case PriceTagField::price:
        h = priceLine + (form_.showOriginalPrice ? QFontMetricsF(oldPrice).height() : 0);
        break;
      case PriceTagField::unit:
        h = QFontMetricsF(unit).height();
        break;
      case PriceTagField::barcode:
        h = 2 + barHeight + (form_.showBarcodeText ? QFontMetricsF(digits).height() : 0);
        break;
    }
    fixed += h;
    rows.push_back({field, h});
  }
  double y = inner.top();
  painter.save();
  painter.setClipRect(inner, Qt::IntersectClip);
  for (Row& row : rows) {
    if (row.field == PriceTagField::productName) row.height = std::max(0.0, inner.height() - fixed);
    const QRectF box(inner.left(), y, inner.width(), row.height);
    switch (row.field) {
      case PriceTagField::shopName:
        previewText(painter, box, "ร้านตัวอย่าง", shop, kPreviewDarkGrey, align);
        break;
      case PriceTagField::category:
        previewText(painter, box, "เครื่องดื่ม", category, kPreviewGrey, align);
        break;
      case PriceTagField::productName:
        previewText(painter, box, "สินค้าตัวอย่าง", name, 0xFF000000, align, small ? 2 : 3);
        break;
      case PriceTagField::price: {
        QRectF line = box;
        if (form_.showOriginalPrice) {
          const double h = QFontMetricsF(oldPrice).height();
          previewText(painter, QRectF(box.left(), box.top(), box.width(), h), previewMoney(form_, 149), oldPrice,
                      kPreviewGrey, align, 1, true);
          line.setTop(box.top() + h);
        }
        previewText(painter, line, previewMoney(form_, 129), price, 0xFF000000, align);
        break;
      }
      case PriceTagField::unit:
        previewText(painter, box, "/ ขวด", unit, kPreviewDarkGrey, align);
        break;
      case PriceTagField::barcode: {
        previewBars(painter, QRectF(box.left(), box.top() + 2, box.width(), barHeight));
        if (form_.showBarcodeText) {
          previewText(painter, QRectF(box.left(), box.top() + 2 + barHeight, box.width(), box.height() - 2 - barHeight),
                      kPreviewBarcode, digits, 0xFF000000, Qt::AlignHCenter);
        }
        break;
      }
    }
    y += row.height;
  }
  painter.restore();
}

void PriceTagFormTag::drawHotSale(QPainter& painter, const QSizeF& content, const QSizeF& mm) const {
  previewFrame(painter, content);
  const double s = content.width() / mm.width();
  const double pt = s * 25.4 / 72;
  const bool small = mm.height() <= 32;
  const double w = mm.width() - kHotSaleMarginMm;
  const double h = mm.height() - kHotSaleMarginMm;
  const double left = kHotSaleMarginMm / 2 * s;
  double top = kHotSaleMarginMm / 2 * s;
  const double inner = w * s;
  painter.save();
  painter.setClipRect(QRectF(QPointF(0, 0), content), Qt::IntersectClip);
  const double header = 0.15 * h * s;
  const double reserved = 0.38 * w * s;
  if (form_.showShopName) {
    previewText(painter, QRectF(left + reserved, top, inner - reserved, header), "ร้านตัวอย่าง",
                previewFont(painter, (small ? 6.5 : 7.5) * pt, 700), 0xFF000000, Qt::AlignHCenter);
  }
  top += header + kHotSaleGapMm * s;
  const double band = 0.14 * h * s;
  if (form_.showProductName) {
    previewText(painter, QRectF(left + 3 * pt, top + pt, inner - 6 * pt, band - 2 * pt), "สินค้าตัวอย่าง",
                previewFont(painter, (small ? 6.5 : 7.5) * pt, 700), 0xFF000000, Qt::AlignHCenter, 2);
  }
  top += band + kHotSaleGapMm * s;
  const double rest = content.height() - kHotSaleMarginMm / 2 * s - top;
  const double barcodeWidth = (w - kHotSaleGapMm) * 0.55 * s;
  if (form_.showBarcode) {
    const QRectF block(left + 3 * pt, top + 2 * pt, barcodeWidth - 6 * pt, rest - 4 * pt);
    double barsHeight = block.height();
    if (form_.showBarcodeText) {
      const QFont digits = previewFont(painter, (small ? 5.5 : 6.5) * pt, 400);
      const double digitsHeight = QFontMetricsF(digits).height();
      barsHeight = std::max(0.0, block.height() - pt - digitsHeight);
      // Shrunk to one line across the block.
      QFont fitted = digits;
      const double textWidth = QFontMetricsF(digits).horizontalAdvance(kPreviewBarcode);
      if (textWidth > block.width() && textWidth > 0) {
        fitted.setPointSizeF(digits.pointSizeF() * block.width() / textWidth);
      }
      previewText(painter, QRectF(block.left(), block.top() + barsHeight + pt, block.width(), digitsHeight),
                  kPreviewBarcode, fitted, 0xFF000000, Qt::AlignHCenter);
    }
    previewBars(painter, QRectF(block.left(), block.top(), block.width(), barsHeight));
  }
  if (form_.showPrice) {
    const double priceLeft = left + barcodeWidth + kHotSaleGapMm * s;
    const QString text = (form_.showBahtSign ? "฿" : "") + QString("55");
    previewText(painter, QRectF(priceLeft, top, left + inner - priceLeft, rest), text,
                previewFont(painter, (small ? 36 : 52) * pt, 700), 0xFF000000, Qt::AlignHCenter);
  }
  painter.restore();
}

PriceTagFormPreview::PriceTagFormPreview(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  caption_ = printer_settings_style::label("", 13, pos_colors::kSlate, 600);
  caption_->setObjectName("price_tag_preview_caption");
  caption_->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption_);
  tag_ = new PriceTagFormTag;
  layout->addWidget(tag_, 0, Qt::AlignHCenter);
}

void PriceTagFormPreview::present(const PriceTagFormConfig& form, double widthMm, double heightMm,
                                  const QString& sizeText) {
  caption_->setText("ตัวอย่างข้อมูลที่จะพิมพ์ · " + sizeText);
  tag_->present(form, widthMm, heightMm);
}

}  // namespace tamberlo
