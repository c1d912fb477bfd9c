/*
 * Measures and paints one line of text on a pale pill. The full text is kept and the cut is worked
 * out again from the current width at each paint, so a badge that grows shows more of it.
 */
#include "ui/controls/pos_pill_badge.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

constexpr int kBadgePadX = 7;
constexpr int kBadgePadY = 3;
constexpr qreal kBadgeRadius = 7;
const QColor kBadgeText(0x9F, 0x12, 0x39);

}  // namespace

PosPillBadge::PosPillBadge(QWidget* parent) : QWidget(parent) {
  setFont(posFont(11));
  setAttribute(Qt::WA_TranslucentBackground);
}

void PosPillBadge::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

QString PosPillBadge::shownText() const {
  return fontMetrics().elidedText(text_, Qt::ElideRight, std::max(0, width() - 2 * kBadgePadX));
}

QSize PosPillBadge::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // The spare pixel gives the text slightly more than its measured advance: an advance of 50 asks
  // for 65, which leaves shownText() 51 to fit it in.
  return {metrics.horizontalAdvance(text_) + 2 * kBadgePadX + 1, metrics.height() + 2 * kBadgePadY};
}

QSize PosPillBadge::minimumSizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // Room for the ellipsis alone, the least that still shows something was cut.
  return {metrics.horizontalAdvance(QStringLiteral("…")) + 2 * kBadgePadX, metrics.height() + 2 * kBadgePadY};
}

void PosPillBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  pill.addRoundedRect(QRectF(rect()), kBadgeRadius, kBadgeRadius);
  p.fillPath(pill, pos_colors::color(pos_colors::kBrandPale));
  p.setPen(kBadgeText);
  p.drawText(rect().adjusted(kBadgePadX, 0, -kBadgePadX, 0), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

}  // namespace tamberlo
