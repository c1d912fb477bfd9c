#pragma once

#include <QWidget>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// The customer display's screen while the shop session is restored: a
// white progress circle on dark red.
class CustomerDisplayWaitingScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFFB71C1C;

  explicit CustomerDisplayWaitingScreen(Scheduler& scheduler, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tamberlo
