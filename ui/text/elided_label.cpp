/*
 * Shows text wrapped to the label's width, cutting it with an ellipsis after a maximum number of
 * lines. elidedLines does the breaking for both measuring and painting, so the height asked for
 * matches the lines drawn. Nothing is cached: each measurement or paint breaks the text again from
 * the current font and width.
 */
#include "ui/text/elided_label.hpp"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace tamberlo {

ElidedLines elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
  ElidedLines out;
  if (text.isEmpty() || width <= 0) return out;
  const QFontMetrics fm(font);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<std::pair<int, int>> spans;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    spans.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  // A maximum of 0 or less means no limit.
  const size_t shown = maxLines > 0 ? std::min(spans.size(), static_cast<size_t>(maxLines)) : spans.size();
  for (size_t i = 0; i < shown; ++i) {
    const bool last = i + 1 == shown && shown < spans.size();
    if (last) {
      // The last visible line takes the remaining text, not just its own span, so that there is
      // something to cut. With five lines and a maximum of 2, the second starts at its own first
      // character and runs to the end before eliding.
      const QString rest = text.mid(spans[i].first).simplified();
      out.lines << fm.elidedText(rest, Qt::ElideRight, width);
      out.elided = true;
    } else {
      out.lines << text.mid(spans[i].first, spans[i].second).trimmed();
    }
  }
  return out;
}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(text), maxLines_(maxLines) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag, layouts would not call heightForWidth and wrapped text would get the height
  // of the size hint.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // New text can need a different number of lines, so the layout must measure again; colour and
  // alignment need just a repaint.
  updateGeometry();
  update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void ElidedLabel::setTextColor(const QColor& color) {
  color_ = color;
  update();
}

int ElidedLabel::heightForWidth(int width) const {
  // At least one line, so an empty label keeps its row instead of collapsing.
  const int lines = std::max<qsizetype>(1, elidedLines(text_, font(), width, maxLines_).lines.size());
  return QFontMetrics(font()).lineSpacing() * lines;
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  // The spare pixel keeps rounding from wrapping text at its own preferred width.
  const int single = fm.horizontalAdvance(text_) + 1;
  return QSize(single, heightForWidth(single));
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics fm(font());
  // Room for three ellipses on one line, so a layout may squeeze the label far below its text
  // width.
  return QSize(fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.lineSpacing());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(color_.value_or(palette().color(QPalette::WindowText)));
  const QFontMetrics fm(font());
  const QStringList lines = elidedLines(text_, font(), width(), maxLines_).lines;
  const int total = fm.lineSpacing() * static_cast<int>(lines.size());
  // Centres the block: two lines of 16 in a height of 50 start at 9 and 25. In a label too short,
  // y turns negative and top and bottom are clipped alike.
  int y = (height() - total) / 2;
  for (const QString& line : lines) {
    const QRect row(0, y, width(), fm.lineSpacing());
    // Just the horizontal part of the alignment is used; vertically the block stays centred.
    painter.drawText(row, static_cast<int>((alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
    y += fm.lineSpacing();
  }
}

void ElidedLabel::changeEvent(QEvent* event) {
  // A new font changes line breaks and line height, so the size hints are out of date.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace tamberlo
