/*
 * Paints a sample price tag from a form and turns mouse presses and drags into select, move and
 * resize callbacks. Painting and hit testing resolve the same layout, whose boxes are fractions of
 * the tag, and scale it to the widget's pixels. The mouse handlers do not change the form: they
 * report fractional steps, and a changed form comes back through present().
 */
#include "features/admin/price_tags/price_tag_canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "domain/models/price_tags/price_tag_free_layout.hpp"
#include "services/print/barcode_modules.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/price_tags/price_tag_bars.hpp"
#include "services/print/price_tags/price_tag_free_fields.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr const char* kCanvasSampleBarcode = "2000000000008";
constexpr QRgb kCanvasOutline = 0xFFE0E0E0;

// Fills in sample texts that follow the form's options. With the baht sign on, a hotSale tag shows
// ฿55 and no original price, while other layouts show ฿129, plus ฿149 if the original price is on.
PriceTagFreeTexts canvasSampleTexts(const PriceTagFormConfig& form) {
  const std::string baht = form.showBahtSign ? "฿" : "";
  PriceTagFreeTexts texts{.shopName = "ร้านตัวอย่าง",
                          .category = "หมวดหมู่ตัวอย่าง",
                          .productName = "สินค้าตัวอย่าง",
                          .unit = "/ ขวด",
                          .price = baht + (form.layout == PriceTagLayoutStyle::hotSale ? "55" : "129"),
                          .barcode = kCanvasSampleBarcode,
                          .productNameLines = 4,
                          .otherLines = 2};
  if (form.showOriginalPrice && form.layout != PriceTagLayoutStyle::hotSale) texts.originalPrice = baht + "149";
  return texts;
}

}  // namespace

PriceTagCanvas::PriceTagCanvas(PriceTagFormConfig form, double widthMm, double heightMm,
                               std::optional<PriceTagField> selected, PriceTagCanvasCallbacks callbacks,
                               QWidget* parent)
    : QWidget(parent),
      form_(std::move(form)),
      widthMm_(widthMm),
      heightMm_(heightMm),
      selected_(selected),
      callbacks_(std::move(callbacks)) {
  const bool interactive = callbacks_.select || callbacks_.move || callbacks_.resize;
  // With no callback set, mouse events pass through to the widget behind, so the canvas can serve
  // as a plain preview.
  setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
}

// Leaves drag_ and dragField_ alone, so a form handed in during a drag does not interrupt it.
void PriceTagCanvas::present(PriceTagFormConfig form, std::optional<PriceTagField> selected) {
  form_ = std::move(form);
  selected_ = selected;
  update();
}

// Scales fractions to pixels: an x of 0.1 on a canvas 400 pixels wide gives 40. A field with no
// box gives an empty rectangle.
QRectF PriceTagCanvas::boxRect(PriceTagField field) const {
  const PriceTagBoxes boxes = PriceTagFreeLayout::resolve(form_, widthMm_, heightMm_);
  const PriceTagFieldBox* box = boxes.find(field);
  if (!box) return {};
  return QRectF(box->x * width(), box->y * height(), box->width * width(), box->height * height());
}

// Empty unless a visible field is selected and a resize callback exists. An empty rectangle
// contains no point, so a hit on the handle proves that both are there.
QRectF PriceTagCanvas::handleRect() const {
  if (!selected_ || !callbacks_.resize || !form_.isVisible(*selected_)) return {};
  const QRectF box = boxRect(*selected_);
  return QRectF(box.right() - kHandleSize, box.bottom() - kHandleSize, kHandleSize, kHandleSize);
}

std::optional<PriceTagField> PriceTagCanvas::fieldAt(QPointF point) const {
  const PriceTagBoxes boxes = PriceTagFreeLayout::resolve(form_, widthMm_, heightMm_);
  std::optional<PriceTagField> hit;
  // Later fields lie over earlier ones, so the last box under the point wins.
  for (const PriceTagField field : form_.resolvedFieldOrder()) {
    const PriceTagFieldBox* box = boxes.find(field);
    if (!box || !form_.isVisible(field)) continue;
    const QRectF rect(box->x * width(), box->y * height(), box->width * width(), box->height * height());
    if (rect.contains(point)) hit = field;
  }
  return hit;
}

void PriceTagCanvas::drawBars(QPainter& painter, const QRectF& fieldBox) {
  if (fieldBox.width() <= 0 || fieldBox.height() <= 0) return;
  // Where the PDF prints the bars for a head of the common 203 dpi: whole
  // dots a module, on the dot grid, a narrow box widened.
  const std::vector<bool> modules = barcodeModules(BarcodeSymbology::ean13, kCanvasSampleBarcode);
  // Converts a printer dot to canvas pixels. A 40 mm tag drawn 400 pixels wide has 10 pixels per
  // mm, so a 203 dpi dot is about 1.25 pixels.
  const TagDotGrid grid{TagDotGrid{}.dotPoints * width() / (widthMm_ * kPointsPerMm)};
  const QRectF widened = freeTagBarsBox(fieldBox, QRectF(rect()), modules.size(), grid);
  // The widened part lies outside the field's own box, so whatever was drawn there earlier is
  // painted over before the bars go on.
  if (widened != fieldBox) painter.fillRect(widened, Qt::white);
  QRectF box = tagBarsBox(widened, modules.size(), grid);
  if (box.width() < widened.width()) box.moveLeft(onTagDotGrid(box.left(), grid));
  // The image is sized in device pixels to stay sharp: a 100 by 40 box at ratio 2 becomes 200 by
  // 80. The minimum of 1 by 1 keeps a tiny box from giving a null image.
  const qreal ratio = devicePixelRatioF();
  if (bars_.isNull() || barsBox_ != box.size()) {
    // Drawn afresh only when the bars' box changes, not on every move.
    bars_ = QImage((box.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it must be cleared before painting.
    bars_.fill(Qt::transparent);
    QPainter barsPainter(&bars_);
    // The namespace is needed because the member function of the same name hides the free one.
    tamberlo::drawBars(barsPainter, QRectF(QPointF(0, 0), QSizeF(bars_.size())), modules);
    // Set after painting, because the bars were laid out in raw pixels and a ratio set earlier
    // would scale the painter.
    bars_.setDevicePixelRatio(ratio);
    barsBox_ = box.size();
    ++barRenders_;
  }
  painter.drawImage(box.topLeft(), bars_);
}

void PriceTagCanvas::drawOutlines(QPainter& painter) const {
  for (const PriceTagField field : form_.resolvedFieldOrder()) {
    if (!form_.isVisible(field)) continue;
    const bool chosen = selected_ == field;
    const double pen = chosen ? 2 : 1;
    painter.setPen(QPen(QColor::fromRgba(chosen ? pos_colors::kBrand : kCanvasOutline), pen));
    painter.setBrush(Qt::NoBrush);
    // Insets by half the pen so the stroke stays inside the box: a 2 pixel pen moves each edge in
    // by 1.
    painter.drawRect(boxRect(field).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
  }
}

void PriceTagCanvas::drawHandle(QPainter& painter) const {
  const QRectF handle = handleRect();
  if (handle.isEmpty()) return;
  painter.fillRect(handle, QColor::fromRgba(pos_colors::kBrand));
  paintMaterialIcon(painter, "open_in_full", QRectF(handle.center() - QPointF(8, 8), QSizeF(16, 16)), Qt::white);
}

// Paints from back to front, with the handle last so that no outline covers it. Outlines appear
// only where fields can be selected.
void PriceTagCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  drawPriceTagFreeFields(painter, QRectF(rect()), form_, widthMm_, heightMm_, canvasSampleTexts(form_),
                         [this](QPainter& p, const QRectF& box) { drawBars(p, box); });
  if (callbacks_.select) drawOutlines(painter);
  drawHandle(painter);
}

void PriceTagCanvas::mousePressEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  drag_ = Drag::none;
  last_ = point;
  // Tested before the fields, because the handle sits inside the selected field's corner and would
  // otherwise start a move.
  if (handleRect().contains(point)) {
    drag_ = Drag::resize;
    dragField_ = *selected_;
  } else if (const auto field = fieldAt(point)) {
    if (callbacks_.select) callbacks_.select(*field);
    // Without a move callback the drag stays at none, so mouseMoveEvent() never calls an empty
    // function.
    if (callbacks_.move) drag_ = Drag::move;
    dragField_ = *field;
  }
  event->accept();
}

void PriceTagCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::none || width() <= 0 || height() <= 0) return;
  const QPointF point = event->position();
  // Each step is measured from the previous event, not from the press, so the receiver has to add
  // them up. Eight pixels to the right on a 400 pixel canvas gives 0.02.
  const PriceTagDelta delta{(point.x() - last_.x()) / width(), (point.y() - last_.y()) / height()};
  last_ = point;
  if (drag_ == Drag::resize) {
    callbacks_.resize(dragField_, delta);
  } else {
    callbacks_.move(dragField_, delta);
  }
}

void PriceTagCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // dragField_ may keep its old value, as it is read only during a drag.
  drag_ = Drag::none;
  event->accept();
}

}  // namespace tamberlo
