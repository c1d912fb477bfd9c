#pragma once

#include <QString>
#include <string>

#include "ui/theme/pos_gradient_surface.hpp"

namespace tamberlo {

// The banner at the top of a report: the icon in a light square, a large
// bold white title and a small white subtitle over the brand gradient.
class ReportIntro : public PosGradientSurface {
  Q_OBJECT

 public:
  ReportIntro(const QString& title, const QString& subtitle, const std::string& icon = "insights",
              QWidget* parent = nullptr);
};

// An icon of the icon font, by name, on a tinted rounded square, for report
// parts.
QWidget* reportIconBox(const std::string& icon, QColor color, QColor fill, int box, int iconSize);

}  // namespace tamberlo
