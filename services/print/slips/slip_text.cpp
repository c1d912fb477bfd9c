#include "services/print/slips/slip_text.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <atomic>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

// 72 dots per inch in dots per metre.
constexpr int kDotsPerMetre = 2835;
constexpr double kUnlimitedWidth = 1e7;

const QPaintDevice* measuringDevice() {
  static const QImage device = dotCanvas(1, 1);
  return &device;
}

void requireSlipFaces() {
  // Documents are drawn on workers too.
  static std::atomic<bool> present = false;
  if (present) return;
  const QStringList families = QFontDatabase::families();
  if (!families.contains(kSlipThaiFamily) || !families.contains(kSlipLatinFamily)) {
    throw StateError("ไม่พบฟอนต์ของแอป (Noto Sans Thai) สำหรับพิมพ์สลิป");
  }
  present = true;
}

}  // namespace

QFont slipFont(double pointSize, int weight) {
  requireSlipFaces();
  QFont font;
  font.setFamilies({kSlipThaiFamily, kSlipLatinFamily});
  font.setPointSizeF(pointSize);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  // Unhinted outlines keep fractional sizes and advances as they are.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QImage dotCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(kDotsPerMetre);
  image.setDotsPerMeterY(kDotsPerMetre);
  image.fill(Qt::white);
  return image;
}

StrutText::StrutText(std::string_view text, double size, int weight, double strut, std::optional<double> maxWidth,
                     std::optional<int> maxLines, bool centre)
    : lineHeight_(strut * size) {
  QString content = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  content.replace(QChar('\n'), QChar::LineSeparator);
  constexpr double k = kSlipLayoutScale;
  const QFont font = slipFont(size * k, weight);
  layout_ = std::make_unique<QTextLayout>(content, font, measuringDevice());
  QTextOption option;
  option.setWrapMode(maxWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setAlignment(centre ? Qt::AlignHCenter : Qt::AlignLeft);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);

  // The strut's baseline: the face's ascent in proportion to the line height.
  const QFontMetricsF metrics(font, measuringDevice());
  const double baseline = k * lineHeight_ * metrics.ascent() / (metrics.ascent() + metrics.descent());
  double widest = 0;
  bool wrapped = false;
  layout_->beginLayout();
  for (int index = 0; !maxLines || index < *maxLines; ++index) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(maxWidth ? *maxWidth * k : kUnlimitedWidth);
    line.setPosition(QPointF(0, index * lineHeight_ * k + baseline - line.ascent()));
    widest = std::max(widest, line.naturalTextWidth() / k);
    const int end = line.textStart() + line.textLength();
    if (end > 0 && end < content.size() && content.at(end - 1) != QChar::LineSeparator) wrapped = true;
  }
  layout_->endLayout();
  width_ = maxWidth && wrapped ? *maxWidth : std::min(widest, maxWidth.value_or(widest));
}

void StrutText::draw(QPainter& painter, QPointF topLeft) const {
  painter.save();
  painter.translate(topLeft);
  painter.scale(1 / kSlipLayoutScale, 1 / kSlipLayoutScale);
  layout_->draw(&painter, QPointF(0, 0));
  painter.restore();
}

}  // namespace tamberlo
