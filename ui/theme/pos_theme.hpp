#pragma once

#include <QBrush>
#include <QLinearGradient>
#include <QPalette>
#include <QString>
#include <optional>

#include "ui/theme/pos_text_style.hpp"

class QApplication;

namespace tamberlo {

// The fifteen roles of the type scale.
enum class PosTextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

// The one light theme: brand red on cool grey pages, Thai text.
struct PosThemeData {
  QPalette palette;
  QString styleSheet;
  QFont font;
};

class PosTheme {
 public:
  // A new theme per call.
  static PosThemeData light();
  // Installs the theme on the application (style, palette, font, sheet).
  static void apply(QApplication& app);

  static PosTextStyle thai(std::optional<QColor> color = std::nullopt, std::optional<int> pixelSize = std::nullopt,
                           int weight = 400, std::optional<double> lineHeight = std::nullopt);
  static PosTextStyle textStyle(PosTextRole role);
  // App bar title, list tiles and notices share these.
  static PosTextStyle appBarTitle();
  static PosTextStyle listTileTitle();
  static PosTextStyle listTileSubtitle();

  // Diagonal brand gradients over a rectangle, top left to bottom right.
  static QLinearGradient buttonGradient(const QRectF& rect);
  static QLinearGradient headerGradient(const QRectF& rect);

  // What paints behind a filled button: the gradient while enabled and
  // brand red (its own colour, else the theme's), otherwise nothing (the
  // flat colours apply).
  static std::optional<QBrush> primaryButtonBackground(bool enabled, std::optional<QColor> ownBackground,
                                                       const QRectF& rect);

  // Width of the fallback presenter's notices: window width − 24 in 1..320.
  static double snackBarWidth(double windowWidth);
};

}  // namespace tamberlo
