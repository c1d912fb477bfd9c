#pragma once

#include <QString>
#include <QWidget>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

class AssetBundle;

// Shown while the previous session is restored: the brand logo over a
// progress circle, centred on white, and a line under it when the start
// says what it waits for.
class SplashScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLogoSize = 96;
  static constexpr int kGap = 24;
  static constexpr int kSpinnerSize = 28;
  static constexpr double kSpinnerStroke = 2.6;

  static constexpr int kCaptionGap = 16;

  SplashScreen(Scheduler& scheduler, const AssetBundle& assets, QWidget* parent = nullptr, const QString& caption = {});

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tamberlo
