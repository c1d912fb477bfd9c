/*
 * Sizes and paints word-wrapped text with its own line breaks when the text is plain and cannot be
 * selected, and hands other cases to QLabel. The size queries and the list of shown lines first
 * compare the label's present state with a stored key; a difference drops the kept results, and
 * each is then worked out again when next asked for. Height and painting use the same wrapping and
 * the same text width, so the height given for a width matches the lines drawn at it.
 */
#include "ui/text/pos_wrapped_label.hpp"

#include <QColor>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include "ui/text/thai_line_breaks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

PosWrappedLabel::PosWrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

// AutoText counts as plain only when Qt finds no markup in it. A positive indent goes to QLabel
// because textWidthFor and the painting leave no room for one; the default of -1 passes.
bool PosWrappedLabel::thaiBreaks() const {
  if (!wordWrap() || text().isEmpty() || indent() > 0) return false;
  if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) return false;
  return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

// The frame is taken from the present geometry, so it holds for widths the label does not have
// yet. At 200 wide with contents of 190 and a margin of 4, an asked width of 120 leaves 120 - 10 -
// 8 = 102 for text.
int PosWrappedLabel::textWidthFor(int width) const {
  const int frame = QLabel::width() - contentsRect().width();
  return std::max(1, width - frame - 2 * margin());
}

int PosWrappedLabel::thaiHeightForWidth(int width) const {
  const QFontMetricsF metrics(font());
  const QStringList lines = thaiWrappedLines(text(), metrics, textWidthFor(width));
  const int frame = height() - contentsRect().height();
  // The lines are already broken, so no wrap flag is passed, and the very tall box leaves the
  // height unlimited.
  return fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), 0, lines.join('\n')).height() + frame + 2 * margin();
}

QStringList PosWrappedLabel::shownLines() const {
  if (!thaiBreaks()) return {text()};
  const int lineWidth = textWidthFor(width());
  if (!fresh()) return thaiWrappedLines(text(), QFontMetricsF(font()), lineWidth);
  // Checked after fresh(), which resets the width when the text or font changes; otherwise old
  // lines would pass for current ones at an unchanged width.
  if (shownWidth_ != lineWidth) {
    shownLines_ = thaiWrappedLines(text(), QFontMetricsF(font()), lineWidth);
    shownWidth_ = lineWidth;
  }
  return shownLines_;
}

// The preferred size stays QLabel's: layouts ask a wrapped label for its
// height at the width they give it.
QSize PosWrappedLabel::measuredSizeHint() const { return QLabel::sizeHint(); }

int PosWrappedLabel::measuredHeightForWidth(int width) const {
  return thaiBreaks() ? thaiHeightForWidth(width) : QLabel::heightForWidth(width);
}

QSize PosWrappedLabel::sizeHint() const {
  if (!fresh()) return measuredSizeHint();
  if (!sizeHint_) sizeHint_ = measuredSizeHint();
  return *sizeHint_;
}

QSize PosWrappedLabel::minimumSizeHint() const {
  if (!fresh()) return measuredMinimumSizeHint();
  // The size policy is not in the key, so a change of policy alone is caught here.
  if (!minimumSizeHint_ || minimumPolicy_ != sizePolicy()) {
    minimumSizeHint_ = measuredMinimumSizeHint();
    minimumPolicy_ = sizePolicy();
  }
  return *minimumSizeHint_;
}

int PosWrappedLabel::heightForWidth(int width) const {
  if (!fresh()) return measuredHeightForWidth(width);
  for (const auto& [w, h] : heights_) {
    if (w == width) return h;
  }
  const int height = measuredHeightForWidth(width);
  // The slots are reused in turn: a fifth distinct width overwrites the oldest of the four.
  heights_[nextHeight_] = {width, height};
  nextHeight_ = (nextHeight_ + 1) % heights_.size();
  return height;
}

void PosWrappedLabel::paintEvent(QPaintEvent* event) {
  if (!thaiBreaks()) return QLabel::paintEvent(event);
  QPainter painter(this);
  drawFrame(&painter);
  const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  style()->drawItemText(&painter, box, int(align), palette(), isEnabled(), shownLines().join('\n'), foregroundRole());
}

// True means the kept values are either current or emptied, so callers may fill and read them;
// false means they must measure directly.
bool PosWrappedLabel::fresh() const {
  // A label without text (a picture, or nothing) is measured as QLabel does.
  if (text().isEmpty()) return false;
  WrappedLabelMeasureKey key{text(),        font(),           textFormat(), alignment(),       wordWrap(),
                             margin(),      indent(),         frameWidth(), contentsMargins(), minimumSize(),
                             maximumSize(), layoutDirection()};
  if (key == key_) return true;
  key_ = std::move(key);
  sizeHint_.reset();
  minimumSizeHint_.reset();
  heights_.fill({kNoWidth, 0});
  shownWidth_ = kNoWidth;
  return true;
}

// The label has no parent yet, so the caller owns it until it is placed in one.
QLabel* posWrappedLabel(const QString& text, int size, QRgb color, int weight) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(QColor::fromRgba(color), size, weight).applyTo(label);
  return label;
}

}  // namespace tamberlo
