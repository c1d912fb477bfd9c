#pragma once

#include <QWidget>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

class AssetBundle;

// Shown while the previous session is restored: the brand logo over a
// progress circle, centred on white.
class SplashScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLogoSize = 96;
  static constexpr int kGap = 24;
  static constexpr int kSpinnerSize = 28;
  static constexpr double kSpinnerStroke = 2.6;

  SplashScreen(Scheduler& scheduler, const AssetBundle& assets, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tamberlo
