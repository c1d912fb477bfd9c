/*
 * Creates a wrapping label without a parent and applies one text style to it, leaving the caller
 * to place and own it.
 */
#include "features/till/parts/till_wrapped_label.hpp"

#include <QLabel>

#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {

QLabel* wrappedLabel(const QString& text, int px, int weight, QRgb color) {
  auto* l = new PosWrappedLabel(text);
  PosTextStyle{.color = pos_colors::color(color), .pixelSize = px, .weight = weight}.applyTo(l);
  return l;
}

}  // namespace tamberlo
