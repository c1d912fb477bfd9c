#pragma once

#include <QPixmap>
#include <QWidget>

namespace tamberlo {

// The position editor's 5 mm grid and the tag's outline, laid over the
// canvas: every touch goes through to the canvas, and the lines are drawn
// afresh only when the scale or the size changes, never for a drag.
class PriceTagGrid : public QWidget {
 public:
  static constexpr double kStepMm = 5;

  explicit PriceTagGrid(double scale, QWidget* parent = nullptr);

  void setScale(double scale);
  double scale() const { return scale_; }
  int renders() const { return renders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_;
  QPixmap lines_;
  double linesScale_ = 0;
  int renders_ = 0;
};

}  // namespace tamberlo
