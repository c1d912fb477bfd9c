#pragma once

#include <QGradient>
#include <QMargins>
#include <QPixmap>
#include <QWidget>

namespace tamberlo {

// The brand panel: a gradient with two faint white waves, its child inside
// the padding, all clipped to the corner radius.
class PosGradientSurface : public QWidget {
  Q_OBJECT

 public:
  PosGradientSurface(QWidget* child, QMargins padding, double cornerRadius, QGradientStops gradient,
                     QWidget* parent = nullptr);

  // The waves, for any painter and rectangle.
  static void paintBrandWaves(QPainter& painter, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
  QGradientStops stops_;
  QPixmap surface_;  // the painted background at the current size
};

}  // namespace tamberlo
