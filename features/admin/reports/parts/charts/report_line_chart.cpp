/*
 * Draws a series of values as a line over a filled area, with a dot, a number and a label per
 * point. The constructor works out the value range and builds the series, axes and text items
 * once; a resize only sets the plot area and moves the texts. Qt Charts places the points through
 * the axes while placeTexts computes the same positions by hand, so the axis ranges and its
 * formulas have to change together. Labels and values are paired by index and must be equally
 * long.
 */
#include "features/admin/reports/parts/charts/report_line_chart.hpp"

#include <QAreaSeries>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kLineAccent = 0xFFC51436;
constexpr double kLineBase = 168;  // the zero level's y when all values are positive
constexpr double kLineTop = 24;    // the highest grid line
constexpr double kLineSpan = 130;  // from the lowest to the highest value

// Rounds to a whole number and groups thousands the English way whatever the system's locale:
// 1234.5 becomes 1,235.
QString lineChartNumber(double value) {
  return QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(value)));
}

}  // namespace

ReportLineChart::ReportLineChart(std::vector<QString> labels, std::vector<double> values, QWidget* parent)
    : QChartView(new QChart, parent), labels_(std::move(labels)), values_(std::move(values)) {
  setObjectName("sales_line_chart");
  setRenderHint(QPainter::Antialiasing);
  setFixedHeight(kHeight);
  setFrameShape(QFrame::NoFrame);
  setPosTransparent(this);
  chart()->legend()->hide();
  chart()->setBackgroundVisible(false);
  chart()->setMargins(QMargins(0, 0, 0, 0));
  chart()->layout()->setContentsMargins(0, 0, 0, 0);
  // The range always includes 0 and reaches up to at least 1, so high_ - low_ can be divided by:
  // all zeros give 0 to 1, and {-50, 100} keeps -50 to 100.
  low_ = std::min(0.0, values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end()));
  high_ = std::max(1.0, values_.empty() ? 1.0 : *std::max_element(values_.begin(), values_.end()));
  if (labels_.empty()) return;
  const QColor accent = pos_colors::color(kLineAccent);
  auto* upper = new QLineSeries;
  auto* lower = new QLineSeries;
  auto* halos = new QScatterSeries;
  auto* dots = new QScatterSeries;
  for (size_t i = 0; i < values_.size(); ++i) {
    upper->append(static_cast<double>(i), values_[i]);
    // The lower edge lies at low_ rather than 0, so the area reaches the base of the plot when
    // there are minus values too.
    lower->append(static_cast<double>(i), low_);
    halos->append(static_cast<double>(i), values_[i]);
    dots->append(static_cast<double>(i), values_[i]);
  }
  auto* area = new QAreaSeries(upper, lower);
  // The area draws its edges but never owns them.
  upper->setParent(area);
  lower->setParent(area);
  QLinearGradient fill(0, 0, 0, 1);
  fill.setCoordinateMode(QGradient::ObjectBoundingMode);
  QColor top = accent;
  top.setAlphaF(0.24);
  QColor bottom = accent;
  bottom.setAlphaF(0.015);
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  area->setBrush(fill);
  area->setPen(Qt::NoPen);
  // The line is a series of its own on a copy of the points, because `upper` serves only as the
  // area's edge and isn't added to the chart.
  auto* line = new QLineSeries;
  line->append(upper->points());
  line->setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  halos->setMarkerSize(10);
  halos->setColor(Qt::white);
  halos->setBorderColor(Qt::white);
  dots->setMarkerSize(7);
  dots->setColor(accent);
  dots->setBorderColor(accent);
  auto* x = new QValueAxis;
  // Half a step of margin on both sides centres each point in its slice of the width, where
  // placeTexts puts the texts; four points give -0.5 to 3.5.
  x->setRange(-0.5, static_cast<double>(values_.size()) - 0.5);
  x->setVisible(false);
  x->setGridLineVisible(false);
  auto* y = new QValueAxis;
  // The plot runs from the top grid line to the base; the values use the
  // lower 130 px of it.
  y->setRange(low_, low_ + (high_ - low_) * (kLineBase - kLineTop) / kLineSpan);
  y->setTickCount(5);
  y->setLabelsVisible(false);
  y->setLineVisible(false);
  y->setGridLineColor(pos_colors::color(0xFFE5E9F0));
  chart()->addAxis(x, Qt::AlignBottom);
  chart()->addAxis(y, Qt::AlignLeft);
  // Series are drawn in the order they are added: the line covers the area's edge, and the larger
  // white halos come before the dots, so a ring shows around each.
  for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{area, line, halos, dots}) {
    chart()->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  const QFont font = PosTheme::thai(std::nullopt, 11, 600).font();
  for (size_t i = 0; i < labels_.size(); ++i) {
    auto* label = new QGraphicsSimpleTextItem(labels_[i], chart());
    label->setFont(font);
    label->setBrush(pos_colors::color(pos_colors::kSlate));
    labelItems_.push_back(label);
    auto* value = new QGraphicsSimpleTextItem(lineChartNumber(values_[i]), chart());
    value->setFont(font);
    value->setBrush(pos_colors::color(pos_colors::kInk));
    value->setZValue(10);
    valueItems_.push_back(value);
  }
}

void ReportLineChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  placeTexts();
}

void ReportLineChart::placeTexts() {
  // The constructor stops early without labels, so there are no items to place.
  if (labels_.empty()) return;
  chart()->setPlotArea(QRectF(0, kLineTop, width(), kLineBase - kLineTop));
  const double step = static_cast<double>(width()) / labels_.size();
  for (size_t i = 0; i < labels_.size(); ++i) {
    const double x = (i + 0.5) * step;
    // Matches the y axis: in a range of 0 to 100 the value 50 lies at 168 - 65 = 103 and its
    // number at 83, while 100 lies at 38.
    const double y = kLineBase - (values_[i] - low_) / (high_ - low_) * kLineSpan;
    const QFontMetricsF metrics(labelItems_[i]->font());
    labelItems_[i]->setPos(x - metrics.horizontalAdvance(labelItems_[i]->text()) / 2, 190);
    valueItems_[i]->setPos(x - metrics.horizontalAdvance(valueItems_[i]->text()) / 2, y - 20);
  }
}

}  // namespace tamberlo
