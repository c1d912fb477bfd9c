/*
 * Paints a chip's pill and icon by hand while a child label draws the text. The same paddings feed
 * the size hints, the label's geometry and the icon's place, so what is measured matches what is
 * drawn. The height follows from the width left to the label, and a resize, or an icon that comes
 * or goes, places the label again.
 */
#include "ui/controls/pos_chip.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kIcon = 18;
constexpr int kIconGap = 8;
constexpr int kMinHeight = 36;

using namespace pos_colors;

}  // namespace

PosChip::PosChip(const QString& label, std::optional<MaterialIcon> icon, QColor iconColor, int maxLines,
                 QWidget* parent)
    : QAbstractButton(parent), icon_(icon), iconColor_(iconColor) {
  label_ = new ElidedLabel(label, maxLines, this);
  // The label covers much of the chip; presses on it have to fall through to the button.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  PosTheme::thai(color(kInk), 14, 600).applyTo(label_);
  label_->setTextColor(color(kInk));
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int PosChip::iconSpace() const { return icon_ ? kIcon + kIconGap : 0; }

QSize PosChip::sizeHint() const {
  const QSize text = label_->sizeHint();
  const int w = 2 * kPadX + iconSpace() + text.width();
  return QSize(w, heightForWidth(w));
}

QSize PosChip::minimumSizeHint() const {
  return QSize(2 * kPadX + iconSpace() + label_->minimumSizeHint().width(), kMinHeight);
}

int PosChip::heightForWidth(int width) const {
  // A chip 100 wide with an icon leaves 100 - 24 - 26 = 50 for the text. A label 40 high there
  // gives 52, while one 20 high gives 32 and is raised to 36.
  const int textWidth = std::max(1, width - 2 * kPadX - iconSpace());
  return std::max(kMinHeight, label_->heightForWidth(textWidth) + 2 * kPadY);
}

void PosChip::setGlyph(std::optional<MaterialIcon> icon) {
  if (icon == icon_) return;
  const bool spaceChanged = icon.has_value() != icon_.has_value();
  icon_ = icon;
  // Swapping one icon for another keeps the same 26 pixels before the label, so a repaint is
  // enough.
  if (spaceChanged) {
    placeLabel();
    updateGeometry();
  }
  update();
}

void PosChip::resizeEvent(QResizeEvent*) { placeLabel(); }

void PosChip::placeLabel() {
  const int x = kPadX + iconSpace();
  label_->setGeometry(x, kPadY, std::max(0, width() - x - kPadX), height() - 2 * kPadY);
}

void PosChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  p.fillPath(shape, isChecked() ? color(kBrandPale) : color(kWhite));
  if (underMouse() || isDown()) p.fillPath(shape, withOpacity(kInk, isDown() ? 0.10 : 0.05));
  p.setPen(QPen(hasFocus() ? color(kBrand) : color(kLine), 1));
  p.drawPath(shape);
  if (icon_) {
    paintMaterialIcon(p, *icon_, QRectF(kPadX, (height() - kIcon) / 2.0, kIcon, kIcon),
                      iconColor_.isValid() ? iconColor_ : color(kInk));
  }
}

}  // namespace tamberlo
