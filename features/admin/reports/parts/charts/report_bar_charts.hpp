#pragma once

#include <QChartView>
#include <QColor>
#include <QString>
#include <vector>

class QGraphicsSimpleTextItem;
class QScrollArea;

namespace tamberlo {

// One column of a report bar chart; the value's text is the caller's.
struct ReportBarColumn {
  double value = 0;
  QString valueText;
  QString label;
  QString subLabel;
};

// How a column chart draws. The overview's: a bar per column of value ÷
// the largest value, 4 % at least, in the brand gradient, 0 or below a grey
// stub. The dashboard's (`magnitudes`): a bar as high as the value's size
// (a minus value too), 2 px at least, fading accent, the marked column in
// the strong accent.
struct ReportColumnChartStyle {
  int height = 180;
  bool magnitudes = false;
  int marked = -1;
};

// Vertical bars of equal columns, 6 px apart: the value's text in tiny
// bold grey over each bar, the label and the grey sub-label under it. Qt
// Charts draws the bars; the texts sit on the chart's scene over them. A
// long range scrolls, so a column's texts are made and placed when a paint
// first reaches it at the chart's size, not for every column at once.
class ReportColumnChart : public QChartView {
  Q_OBJECT

 public:
  explicit ReportColumnChart(std::vector<ReportBarColumn> columns, ReportColumnChartStyle style = {},
                             QWidget* parent = nullptr);

  const std::vector<ReportBarColumn>& columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A column's three texts, made on first need; `placedFor` is the layout
  // they were last placed in.
  struct ColumnTexts {
    QGraphicsSimpleTextItem* value = nullptr;
    QGraphicsSimpleTextItem* label = nullptr;
    QGraphicsSimpleTextItem* subLabel = nullptr;
    int placedFor = -1;
  };

  void layOutPlot();
  void placeTextsBetween(double left, double right);
  void placeColumnTexts(size_t column);

  std::vector<ReportBarColumn> columns_;
  ReportColumnChartStyle style_;
  std::vector<double> heights_;
  std::vector<ColumnTexts> texts_;
  QRectF plot_;
  int layout_ = 0;  // counts the chart's sizes
};

// A chart at least `minColumnWidth` per column wide, scrolling sideways
// when that is wider than the page.
QScrollArea* reportScrollingChart(QChartView* chart, size_t columns, int minColumnWidth = 64);

// One horizontal bar.
struct ReportBarEntry {
  QString label;
  double value = 0;
  QColor colour;
};

// One line per entry: the label in a 72 px box, a 14 px bar whose filled
// part is value ÷ the largest value (2 % to 100 %) over a light track, and
// the value right-aligned in a 72 px box, 8 px between lines.
class ReportHorizontalBars : public QChartView {
  Q_OBJECT

 public:
  explicit ReportHorizontalBars(std::vector<ReportBarEntry> entries, QWidget* parent = nullptr);

  const std::vector<double>& fills() const { return fills_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTexts();

  std::vector<ReportBarEntry> entries_;
  std::vector<double> fills_;
  std::vector<QGraphicsSimpleTextItem*> labels_;
  std::vector<QGraphicsSimpleTextItem*> values_;
};

}  // namespace tamberlo
