#pragma once

#include <QMarginsF>
#include <optional>

#include "ui/layout/window_metrics.hpp"

namespace tamberlo {

// The size rules every screen follows. A width or height that is not a
// number counts as large.
class PosResponsive {
 public:
  static constexpr double kPhoneWidth = 600;
  static constexpr double kThreeColumnWidth = 960;
  static constexpr double kWidePaddingWidth = 1024;
  static constexpr double kCompactHeight = 600;

  static bool isPhone(const WindowMetrics& metrics);
  static int columns(double width);
  // With a bounded layout height, that height decides; otherwise the window
  // less the keyboard and the top and bottom safe insets.
  static bool isCompactHeight(const WindowMetrics& metrics, std::optional<double> maxHeight = std::nullopt);
  static QMarginsF pagePadding(const WindowMetrics& metrics);
};

}  // namespace tamberlo
