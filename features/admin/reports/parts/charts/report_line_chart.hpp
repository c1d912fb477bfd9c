#pragma once

#include <QChartView>
#include <QString>
#include <vector>

class QGraphicsSimpleTextItem;

namespace tamberlo {

// The dashboard's line chart: five light grid lines, the values as a 3 px
// accent line over an accent area fading down to the base, a white and
// accent dot per point, the value over each point and the label under the
// chart. Qt Charts draws the series; the texts sit on its scene.
class ReportLineChart : public QChartView {
  Q_OBJECT

 public:
  static constexpr int kHeight = 220;

  ReportLineChart(std::vector<QString> labels, std::vector<double> values, QWidget* parent = nullptr);

  const std::vector<double>& values() const { return values_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTexts();

  std::vector<QString> labels_;
  std::vector<double> values_;
  double low_;
  double high_;
  std::vector<QGraphicsSimpleTextItem*> labelItems_;
  std::vector<QGraphicsSimpleTextItem*> valueItems_;
};

}  // namespace tamberlo
