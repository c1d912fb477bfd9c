/*
 * Builds a QFont from a theme style over a base font and puts it on widgets.
 */
#include "ui/theme/pos_text_style.hpp"

#include <QWidget>

#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

QFont PosTextStyle::font(const QFont& base) const {
  QFont f = base;
  f.setFamilies(posFontFamilies());
  if (pixelSize) f.setPixelSize(*pixelSize);
  // Weight has no absent state, so the base's own is replaced, by 400 unless chosen.
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

void PosTextStyle::applyTo(QWidget* widget) const {
  widget->setFont(font(widget->font()));
  if (color) setPosTextColor(widget, *color);
}

PosTextStyle PosTextStyle::withWeight(int w) const {
  PosTextStyle s = *this;
  s.weight = w;
  return s;
}

}  // namespace tamberlo
