/*
 * Declares a spinner of fixed size that keeps only a reference to its scheduler, which therefore
 * has to stay alive for as long as the widget can be shown.
 */
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// A circular progress spinner; it turns on the scheduler's ticks while shown.
class PosSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit PosSpinner(Scheduler& scheduler, int diameter = 18, double strokeWidth = 2, QWidget* parent = nullptr);
  ~PosSpinner() override;

  void setColor(const QColor& color);
  int angle() const { return angle_; }
  QSize sizeHint() const override { return QSize(diameter_, diameter_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void tick();

  Scheduler& scheduler_;
  int diameter_;
  double strokeWidth_;
  // While unset, the arc takes the palette's window text colour.
  std::optional<QColor> color_;
  // In degrees, from 0 to 342 in steps of 18.
  int angle_ = 0;
  TimerHandle timer_;
};

}  // namespace tamberlo
