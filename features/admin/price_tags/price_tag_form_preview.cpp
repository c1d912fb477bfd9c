/*
 * Shows how a tag form will look in print, with made-up product data under a caption. present()
 * stores the form and label size, makes a fresh hidden canvas and fixes the widget's size;
 * painting then takes one of two paths. A fixed layout is drawn by the PDF page code through a
 * scaled painter, while a free layout is rendered from the hidden canvas through a painter turned
 * by the form's rotation.
 */
#include "features/admin/price_tags/price_tag_form_preview.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "features/admin/price_tags/price_tag_canvas.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPreviewBarcode = "2000000000008";
constexpr QRgb kPreviewBorder = 0xFFE0E0E0;
// The dot grid the sample's barcode is laid on.
constexpr int kPreviewDpi = 203;

// Draws a faint shadow 1.5 px lower and then the white box over it, so only a thin edge shows
// below. The half-pixel inset lays the 1 px border on whole pixels instead of blurring it over
// two.
void previewFrame(QPainter& painter, const QSizeF& content) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 18));
  painter.drawRoundedRect(QRectF(QPointF(0, 1.5), content), 4, 4);
  painter.setPen(QPen(QColor::fromRgba(kPreviewBorder), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), content).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace

Product PriceTagFormTag::sampleProduct(const PriceTagFormConfig& form) {
  Product product;
  product.name = "สินค้าตัวอย่าง";
  product.categoryName = "เครื่องดื่ม";
  product.unit = "ขวด";
  product.barcodes = {kPreviewBarcode};
  if (form.layout == PriceTagLayoutStyle::hotSale) {
    product.price = 55;
  } else {
    product.price = 149;
    product.enablePromo = true;
    product.promoPrice = 129;
  }
  return product;
}

PriceTagFormTag::PriceTagFormTag(QWidget* parent) : QWidget(parent) {
  setObjectName("price_tag_print_preview");
  canvas_ = new PriceTagCanvas(form_, widthMm_, heightMm_, std::nullopt, {}, this);
  // The canvas stays hidden because it is only a source for render() in drawFree(); shown, it
  // would paint itself over the tag without the rotation.
  canvas_->hide();
}

// Scales both sides together, so the proportions hold: 50 x 30 mm gives 160 x 96 px, while 120 x
// 60 mm gives 384 x 192 and is brought down to 320 x 160. Only the width is capped.
QSizeF PriceTagFormTag::outerSize(double widthMm, double heightMm) {
  QSizeF size(widthMm * kPxPerMm, heightMm * kPxPerMm);
  if (size.width() > kMaxWidthPx) size *= kMaxWidthPx / size.width();
  return size;
}

QSizeF PriceTagFormTag::contentMm(const PriceTagFormConfig& form, double widthMm, double heightMm) {
  return swapsAxes(form.rotation) ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
}

void PriceTagFormTag::present(const PriceTagFormConfig& form, double widthMm, double heightMm) {
  form_ = form;
  widthMm_ = widthMm;
  heightMm_ = heightMm;
  const QSizeF mm = contentMm(form_, widthMm_, heightMm_);
  // The canvas takes its size in mm only when constructed, and a rotation can swap that size, so a
  // new one replaces it each time.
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
  if (form_.freeLayout) {
    drawFree(painter, outer);
    return;
  }
  // The frame is drawn before the painter is scaled, so its border and shadow stay in pixels.
  previewFrame(painter, outer);
  // The PDF's own page, scaled from points to the box: the two never differ.
  const double scale = outer.width() / (widthMm_ * kPointsPerMm);
  painter.scale(scale, scale);
  // The page gets the label's unturned size along with the form.
  PriceTagPdf::drawPage(painter, form_, sampleProduct(form_), "ร้านตัวอย่าง", widthMm_, heightMm_, kPreviewDpi);
}

void PriceTagFormTag::drawFree(QPainter& painter, const QSizeF& outer) const {
  // A quarter turn swaps the sides: a 160 x 96 box holds content 96 wide and 160 high, which fills
  // the box again once turned.
  const QSizeF content = swapsAxes(form_.rotation) ? outer.transposed() : outer;
  // Turned clockwise about the box so that the content fills it.
  switch (form_.rotation) {
    case PriceTagRotation::degree0:
      break;
    case PriceTagRotation::degree90:
      // Turning about the origin would swing the content out of the box, so the origin moves
      // first. For the 160 x 96 box at 90 degrees, the content point (x, y) lands at (160 - y, x),
      // which stays inside for x up to 96 and y up to 160.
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
  // The canvas draws at whatever size it has, so it must be resized before render().
  canvas_->resize(content.toSize());
  canvas_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  // The outline comes last and without a fill, so it lies over the canvas and leaves its picture
  // visible. It is drawn in the turned coordinates, hence the content's size and not the outer
  // one.
  painter.setPen(QPen(QColor::fromRgba(kPreviewBorder), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(QPointF(0, 0), content).adjusted(0.5, 0.5, -0.5, -0.5));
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
