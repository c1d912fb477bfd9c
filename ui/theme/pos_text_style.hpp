#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace tamberlo {

// A text style of the theme: the Thai family with its fallbacks, and what a
// caller chose of colour, size, weight and line height (absent: inherited).
struct PosTextStyle {
  std::optional<QColor> color;
  std::optional<int> pixelSize;
  int weight = 400;
  std::optional<double> lineHeight;

  QFont font(const QFont& base = QFont()) const;
  // Puts the font and the colour on a widget (a label, in practice); the
  // colour is for the enabled states, so a disabled widget looks disabled.
  void applyTo(QWidget* widget) const;
  PosTextStyle withWeight(int w) const;
};

}  // namespace tamberlo
