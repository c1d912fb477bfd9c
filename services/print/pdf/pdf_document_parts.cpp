/*
 * Draws the smaller parts of a PDF page: images fitted to a box, rounded frames, a badge, a label
 * with its value and a pair of signature boxes. Texts are set up with their widths first, and
 * their measured sizes then place what stands beside or above them. Frames and images restore the
 * painter's state, so their pen, brush and hints do not leak into what is drawn next.
 */
#include "services/print/pdf/pdf_document_parts.hpp"

#include <QPainter>
#include <algorithm>
#include <memory>

namespace tamberlo {
namespace {

constexpr double kDocumentCornerRadius = 4;
constexpr double kSignBoxHeight = 78;
constexpr double kSignBoxPadding = 8;
constexpr double kSignBoxGap = 24;

void drawPdfSignBox(QPainter& painter, const QRectF& box, const std::string& caption, double frameWidth) {
  drawRoundedFrame(painter, box, frameWidth);
  const double inner = box.width() - 2 * kSignBoxPadding;
  const PdfTextStyle small{9, false, Qt::black};
  const PdfText title(caption, small, inner);
  const PdfText sign("ลงชื่อ ................................", small, inner);
  const PdfText date("วันที่ ....../....../..........", small, inner);
  const double left = box.left() + kSignBoxPadding;
  title.draw(painter, left, box.top() + kSignBoxPadding, inner);
  const double dateTop = box.bottom() - kSignBoxPadding - date.height();
  date.draw(painter, left, dateTop, inner);
  sign.draw(painter, left, dateTop - 4 - sign.height(), inner);
}

}  // namespace

// Missing, empty and undecodable bytes all give no logo, so callers have one case to handle.
std::optional<QImage> pdfLogo(const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (!bytes || bytes->empty()) return std::nullopt;
  QImage image = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()));
  if (image.isNull()) return std::nullopt;
  return image;
}

void drawContained(QPainter& painter, const QImage& image, const QRectF& box) {
  // Also keeps the divisions below from dividing by zero.
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
  // The smaller ratio keeps the whole image inside and its shape intact: 200 × 100 in a 50 × 50
  // box takes 0.25 and becomes 50 × 25, with 12.5 free above and below.
  const double scale = std::min(box.width() / image.width(), box.height() / image.height());
  const QSizeF size(image.width() * scale, image.height() * scale);
  const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                      size.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void drawRoundedFrame(QPainter& painter, const QRectF& box, double width) {
  painter.save();
  painter.setPen(QPen(Qt::black, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box, kDocumentCornerRadius, kDocumentCornerRadius);
  painter.restore();
}

PdfBadge::PdfBadge(const std::string& label) : text_(label, {12, true, Qt::black}) {}

void PdfBadge::draw(QPainter& painter, double left, double top) const {
  drawRoundedFrame(painter, QRectF(left, top, width(), height()), 1);
  text_.draw(painter, left + 10, top + 4, text_.width());
}

// The value gets the width the label leaves, but at least 1 point: a limit of 200 with a label of
// 60 leaves 140, a limit of 50 leaves 1. The label must stay declared before the value, whose
// width is computed from it.
PdfLabelValue::PdfLabelValue(const std::string& label, const std::string& value, std::optional<double> maxWidth)
    : label_(label + ": ", {10, true, Qt::black}),
      value_(value, {10, false, Qt::black},
             maxWidth ? std::optional<double>(std::max(1.0, *maxWidth - label_.width())) : std::nullopt) {}

// The taller text decides, with 2 points of space added.
double PdfLabelValue::height() const { return std::max(label_.height(), value_.height()) + 2; }

void PdfLabelValue::draw(QPainter& painter, double left, double top) const {
  label_.draw(painter, left, top, label_.width());
  value_.draw(painter, left + label_.width(), top, value_.width());
}

PdfBlock pdfSignatureRow(const std::string& left, const std::string& right, double width, double frameWidth) {
  // A width of 500 gives two boxes of 238, at 0 and at 262.
  const double boxWidth = (width - kSignBoxGap) / 2;
  // Captures by value, as the block may be drawn after this function has returned and the caller's
  // strings are gone.
  return {kSignBoxHeight, [=](QPainter& painter, double top) {
            drawPdfSignBox(painter, QRectF(0, top, boxWidth, kSignBoxHeight), left, frameWidth);
            drawPdfSignBox(painter, QRectF(boxWidth + kSignBoxGap, top, boxWidth, kSignBoxHeight), right, frameWidth);
          }};
}

}  // namespace tamberlo
