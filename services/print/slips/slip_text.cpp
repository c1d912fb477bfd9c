#include "services/print/slips/slip_text.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <atomic>

#include "core/shell_errors.hpp"
#include "services/print/text/line_break_places.hpp"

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

// The lines of a Thai paragraph, each ended by a line separator: Qt then
// only draws them, so no line ends where its own breaking (with or without
// libthai found) would put it.
QString withThaiLineEnds(const QString& content, const std::vector<qsizetype>& starts) {
  QString shown;
  shown.reserve(content.size() + static_cast<qsizetype>(starts.size()));
  for (size_t i = 0; i < starts.size(); ++i) {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : content.size();
    const QString line = content.mid(starts[i], end - starts[i]);
    shown += line;
    if (i + 1 < starts.size() && !line.endsWith(QChar::LineSeparator)) shown += QChar::LineSeparator;
  }
  return shown;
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
  const QFontMetricsF metrics(font, measuringDevice());
  // Thai lines end between dictionary words; other text as Qt breaks it.
  const bool thaiLines = maxWidth && containsThai(content);
  if (thaiLines) {
    thaiStarts_ = wrappedLineStarts(
        content, lineBreakPlaces(content), *maxWidth * k,
        [&](qsizetype start, qsizetype end) { return metrics.horizontalAdvance(content.mid(start, end - start)); });
  }
  const QString shown = thaiLines ? withThaiLineEnds(content, thaiStarts_) : content;
  layout_ = std::make_unique<QTextLayout>(shown, font, measuringDevice());
  QTextOption option;
  option.setWrapMode(maxWidth && !thaiLines ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setAlignment(centre ? Qt::AlignHCenter : Qt::AlignLeft);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);

  // The strut's baseline: the face's ascent in proportion to the line height.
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
    if (end > 0 && end < shown.size() && shown.at(end - 1) != QChar::LineSeparator) wrapped = true;
  }
  layout_->endLayout();
  // A shown Thai line that ends at a separator of its own was wrapped.
  const size_t shownThaiLines = std::min(thaiStarts_.size(), static_cast<size_t>(layout_->lineCount()));
  for (size_t i = 0; i + 1 < thaiStarts_.size() && i < shownThaiLines; ++i) {
    if (content.at(thaiStarts_[i + 1] - 1) != QChar::LineSeparator) wrapped = true;
  }
  thaiStarts_.resize(shownThaiLines);
  width_ = maxWidth && wrapped ? *maxWidth : std::min(widest, maxWidth.value_or(widest));
}

std::vector<qsizetype> StrutText::lineStarts() const {
  if (!thaiStarts_.empty()) return thaiStarts_;
  std::vector<qsizetype> starts;
  starts.reserve(static_cast<size_t>(layout_->lineCount()));
  for (int index = 0; index < layout_->lineCount(); ++index) starts.push_back(layout_->lineAt(index).textStart());
  return starts;
}

void StrutText::draw(QPainter& painter, QPointF topLeft) const {
  painter.save();
  painter.translate(topLeft);
  painter.scale(1 / kSlipLayoutScale, 1 / kSlipLayoutScale);
  layout_->draw(&painter, QPointF(0, 0));
  painter.restore();
}

}  // namespace tamberlo
