/*
 * Draws an app-bar icon button by hand: a rounded brand square with a centred icon. Hover is
 * tracked by the enter and leave events, which ask for the repaint that reads it. style() gives
 * QToolButtons a matching look through a style sheet instead, so a change of colours has to be
 * made in both places.
 */
#include "ui/app_bar/pos_app_bar_icon_button.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

using namespace pos_colors;

PosAppBarIconButton::PosAppBarIconButton(MaterialIcon glyph, std::function<void()> onPressed, const QString& tooltip,
                                         int iconSize, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), iconSize_(iconSize) {
  // The whole 44 pixel square takes presses, while the painted one is 36, inset by 4 on each side.
  setFixedSize(44, 44);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // An empty function would throw when called, so it isn't connected.
  if (onPressed) connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

QString PosAppBarIconButton::style() {
  return QStringLiteral(
      "QToolButton { background: #C51436; color: #FFFFFF; border: none; border-radius: 10px;"
      " padding: 0; min-width: 44px; max-width: 44px; min-height: 44px; max-height: 44px; }"
      "QToolButton:disabled { background: #E6EBF1; color: #536174; }"
      "QToolButton:hover { background: #B3112F; }");
}

void PosAppBarIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Painted before the square, which covers its middle and leaves a 4 pixel ring; focus takes
  // precedence over hover and press.
  if (hasFocus() || hovered_ || isDown()) {
    const QColor overlay = hasFocus() ? withOpacity(kInk, 0.22) : withOpacity(kBrand, 0.14);
    QPainterPath all;
    all.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(all, overlay);
  }
  const QRectF square(4, 4, 36, 36);
  QPainterPath path;
  path.addRoundedRect(square, 10, 10);
  p.fillPath(path, isEnabled() ? color(kBrand) : color(kDisabledFill));
  const QColor fg = isEnabled() ? color(kWhite) : color(kSlateDisabled);
  const QPointF c = square.center();
  // The square's centre is (22, 22), so an icon of size 24 starts at (10, 10).
  paintMaterialIcon(p, glyph_, QRectF(c.x() - iconSize_ / 2.0, c.y() - iconSize_ / 2.0, iconSize_, iconSize_), fg);
}

void PosAppBarIconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PosAppBarIconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace tamberlo
