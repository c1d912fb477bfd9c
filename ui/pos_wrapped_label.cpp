/*
 * Makes a word-wrapping label styled through PosTheme::thai; it has no parent, so the caller must
 * place or delete it.
 */
#include "ui/pos_wrapped_label.hpp"

#include <QColor>
#include <QLabel>

#include "ui/pos_theme.hpp"

namespace tamberlo {

QLabel* posWrappedLabel(const QString& text, int size, QRgb color, int weight) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  PosTheme::thai(QColor::fromRgba(color), size, weight).applyTo(label);
  return label;
}

}  // namespace tamberlo
