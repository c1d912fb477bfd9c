/*
 * Builds the styled labels, cards, avatars and check boxes that the device settings share. Each
 * function returns a new widget without a parent, so the caller must put it in a layout or give it
 * a parent that will own it.
 */
#include "features/admin/settings/devices/printer_settings_style.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo::printer_settings_style {
QLabel* label(const QString& text, int pixelSize, QRgb color, int weight) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(QColor::fromRgba(color), pixelSize, weight).applyTo(label);
  return label;
}

QFrame* card(const QString& objectName) {
  auto* frame = new QFrame;
  frame->setObjectName(objectName);
  setPosBoxLook(frame, posCardLook(16));
  return frame;
}

QLabel* avatar(const QString& tag) {
  auto* badge = new QLabel(tag);
  badge->setAlignment(Qt::AlignCenter);
  // The radius of 22 below is half of this 44-pixel side, which makes the square a circle; change
  // them together. The size is fixed, so the tag must be short.
  badge->setFixedSize(44, 44);
  PosTheme::thai(QColor::fromRgba(pos_colors::kBrand), 12, 800).applyTo(badge);
  setPosBoxLook(badge, posPanelLook(pos_colors::kBrandPale, 22));
  return badge;
}

QCheckBox* toggle(const QString& title, const QString& objectName) {
  auto* box = new QCheckBox(title);
  box->setObjectName(objectName);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 600).applyTo(box);
  return box;
}

}  // namespace tamberlo::printer_settings_style
