#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tamberlo {

// The one action a notice may carry (in this system, an undo).
struct SnackBarAction {
  QString label;
  std::function<void()> onPressed;
};

// A notice as screens describe it; the presenter decides the rest.
struct SnackBar {
  QString text;
  std::optional<SnackBarAction> action;
  std::chrono::milliseconds duration{4000};
  std::optional<QColor> background;
  std::optional<double> elevation;
  std::optional<double> cornerRadius;
  std::optional<QColor> borderColor;
  std::optional<QMargins> padding;
  std::optional<QColor> closeIconColor;
  bool frosted = false;  // blurs what lies behind the card

  // A notice with just a text.
  static SnackBar plain(const QString& text, std::chrono::milliseconds duration = std::chrono::seconds(4)) {
    SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    return bar;
  }
};

// The frosted variant used for the till's short sync messages.
SnackBar frostedSnackBar(const QString& text, std::chrono::milliseconds duration = std::chrono::seconds(3));

}  // namespace tamberlo
