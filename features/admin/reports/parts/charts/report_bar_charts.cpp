/*
 * Draws two kinds of report bar chart with Qt Charts and lays their texts over the bars as
 * separate scene items. Each constructor scales the values to shares of the largest and puts them
 * in stacked bar sets; hidden axes map those shares straight onto the plot area. Pixel positions
 * depend on the widget's size, so each resize sets the plot area and bar width again. The
 * horizontal chart also places its texts then, while the column chart marks its texts stale and
 * places those in the exposed strip when it paints.
 */
#include "features/admin/reports/parts/charts/report_bar_charts.hpp"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QPaintEvent>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/format/display_money.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr double kColumnGap = 6;
constexpr double kValueBand = 18;  // above the bars, for the value
constexpr double kLabelBand = 36;  // below them, for label and sub-label
constexpr QRgb kStubGrey = 0xFFCBD5E1;
constexpr QRgb kTrackGrey = 0xFFEEF2F6;

// All margins are zero because both charts set their plot area in widget pixels themselves. The
// view that is given the chart takes ownership of it.
QChart* bareChart() {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setBackgroundRoundness(0);
  return chart;
}

// Hidden axes: the bars fill the plot area, the texts are our own.
void attachHiddenAxes(QChart* chart, QAbstractBarSeries* series, int count, Qt::Orientation valueAxis) {
  // Category names must be unique, so the index serves as the name; two columns with the same
  // label would otherwise collapse into one category.
  auto* categories = new QBarCategoryAxis;
  for (int i = 0; i < count; ++i) categories->append(QString::number(i));
  auto* values = new QValueAxis;
  // The values arrive as shares, so a fixed range makes a share of 1 fill the plot exactly,
  // whatever the data.
  values->setRange(0, 1);
  for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{categories, values}) {
    axis->setVisible(false);
    axis->setGridLineVisible(false);
  }
  const bool vertical = valueAxis == Qt::Vertical;
  chart->addAxis(categories, vertical ? Qt::AlignBottom : Qt::AlignLeft);
  chart->addAxis(values, vertical ? Qt::AlignLeft : Qt::AlignBottom);
  // An axis can only be attached when both it and the series belong to the chart, so callers add
  // the series before they call this.
  series->attachAxis(categories);
  series->attachAxis(values);
}

QGraphicsSimpleTextItem* chartText(QChart* chart, const QString& text, int size, int weight, QRgb colour) {
  // The chart as parent puts the item in its scene and deletes it with the chart; the z value
  // below lifts it over the bars.
  auto* item = new QGraphicsSimpleTextItem(text, chart);
  item->setFont(PosTheme::thai(std::nullopt, size, weight).font());
  item->setBrush(pos_colors::color(colour));
  item->setZValue(10);
  return item;
}

// The full text's width is measured once, from the item's own layout of
// it: a text that fits is shaped once, not again to measure it, which a
// long range does for hundreds.
void centreText(QGraphicsSimpleTextItem* item, double centreX, double top, double maxWidth) {
  // Slot 0 holds the full text, which the shown text can't give back once it has been cut; slot 1
  // keeps the full text's width from the first call on.
  const QString full = item->data(0).toString();
  if (!item->data(1).isValid()) {
    item->setText(full);
    item->setData(1, item->boundingRect().width());
  }
  const double fullWidth = item->data(1).toDouble();
  // A very narrow column still gets 8 px of room, so the elision is never asked for a zero or
  // negative width.
  const double room = std::max(8.0, maxWidth);
  if (fullWidth <= room) {
    // Only needed after an earlier, narrower placement cut the text; otherwise it would lay out
    // the same text again.
    if (item->text() != full) item->setText(full);
    item->setPos(centreX - fullWidth / 2, top);
    return;
  }
  const QFontMetricsF metrics(item->font());
  item->setText(metrics.elidedText(full, Qt::ElideRight, room));
  // The cached width belongs to the full text, so the cut one is measured anew for centring.
  item->setPos(centreX - metrics.horizontalAdvance(item->text()) / 2, top);
}

// A top-to-bottom gradient of one colour whose opacity fades, or of two colours.
QLinearGradient fadingGradient(QRgb top, double topOpacity, double bottomOpacity,
                               std::optional<QRgb> bottom = std::nullopt) {
  QLinearGradient gradient(0, 0, 0, 1);
  // The gradient's 0 to 1 spans the box of each bar, so a short bar shows the whole fade just as a
  // tall one does.
  gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
  QColor from = pos_colors::color(top);
  from.setAlphaF(topOpacity);
  QColor to = pos_colors::color(bottom.value_or(top));
  to.setAlphaF(bottomOpacity);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  return gradient;
}

// Gives a divisor above zero: {20, 50} yields 50, while an empty list or {-5, 0} yields 1.
double largestOr1(const std::vector<double>& values) {
  const double top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  return top > 0 ? top : 1;
}

}  // namespace

ReportColumnChart::ReportColumnChart(std::vector<ReportBarColumn> columns, ReportColumnChartStyle style,
                                     QWidget* parent)
    : QChartView(bareChart(), parent), columns_(std::move(columns)), style_(style) {
  setRenderHint(QPainter::Antialiasing);
  // Bars and texts move together on every resize: keeping a spatial index
  // of hundreds of them costs more than the paint's scan of them.
  scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
  setFixedHeight(style_.height);
  setFrameShape(QFrame::NoFrame);
  setPosTransparent(this);
  // With magnitudes a minus value counts by its size, so -80 next to 40 sets the scale to 80.
  std::vector<double> values;
  values.reserve(columns_.size());
  for (const ReportBarColumn& column : columns_)
    values.push_back(style_.magnitudes ? std::abs(column.value) : column.value);
  const double scale = largestOr1(values);
  // Three sets stacked, each column filled in one of them: Qt Charts gives a
  // set one brush, so the looks are sets.
  auto* filled = new QBarSet("value");
  auto* stubs = new QBarSet("stub");
  auto* marked = new QBarSet("marked");
  filled->setBrush(style_.magnitudes ? fadingGradient(0xFFC51436, 0.38, 0.12)
                                     : fadingGradient(0xFFE11D48, 1, 1, pos_colors::kBrandDeep));
  stubs->setBrush(pos_colors::color(kStubGrey));
  marked->setBrush(fadingGradient(0xFFFF3D56, 1, 1, 0xFFC90024));
  for (QBarSet* set : {filled, stubs, marked}) set->setPen(Qt::NoPen);
  for (size_t i = 0; i < columns_.size(); ++i) {
    const double value = values[i];
    // With magnitudes, 110 of 112 parts follow the value and 2 are the foot: half the largest
    // gives 57 / 112 = 0.509, and the largest gives 1. Otherwise, at a scale of 200, a value of 50
    // gives 0.25, 4 is lifted from 0.02 to 0.04, and 0 or below gets 0.04 as well.
    const double share = style_.magnitudes ? std::clamp(value / scale * 110 / 112 + 2.0 / 112, 0.0, 1.0)
                                           : (value > 0 ? std::clamp(value / scale, 0.04, 1.0) : 0.04);
    // Kept because the value's text sits on top of the bar, and its place is worked out from this
    // share long after the sets are filled.
    heights_.push_back(share);
    // Each column adds an entry to all three sets, zero where it isn't drawn in that set, so an
    // index means the same column in each of them.
    const bool isMarked = static_cast<int>(i) == style_.marked;
    const bool isStub = !style_.magnitudes && value <= 0;
    *filled << (!isMarked && !isStub ? share : 0);
    *stubs << (isStub ? share : 0);
    *marked << (isMarked ? share : 0);
  }
  texts_.resize(columns_.size());
  // Only the looks this chart uses: every bar is an item of Qt Charts.
  auto* series = new QStackedBarSeries;
  series->append(filled);
  // Appending hands a set to the series. The one left out has no owner yet, so it is deleted here.
  // With magnitudes no column is a stub, and that set would hold only zeros.
  if (style_.magnitudes) {
    delete stubs;
    series->append(marked);
  } else {
    delete marked;
    series->append(stubs);
  }
  chart()->addSeries(series);
  attachHiddenAxes(chart(), series, static_cast<int>(columns_.size()), Qt::Vertical);
}

void ReportColumnChart::resizeEvent(QResizeEvent* event) {
  // The base class fits the chart to the new view size first; the plot area is then set on the
  // resized chart.
  QChartView::resizeEvent(event);
  layOutPlot();
}

// The event's rectangle is in viewport pixels and the columns are laid out in scene coordinates,
// hence the mapping. In a scroll area the exposed part is a slice of a wide chart, so only the
// columns in it cost text work.
void ReportColumnChart::paintEvent(QPaintEvent* event) {
  // The texts the paint reaches are placed before it draws them.
  const QRectF exposed = mapToScene(event->rect()).boundingRect();
  placeTextsBetween(exposed.left(), exposed.right());
  QChartView::paintEvent(event);
}

void ReportColumnChart::layOutPlot() {
  if (columns_.empty()) return;
  // At the default height of 180 the plot is 180 - 18 - 36 = 126 px high and runs from y 18 to
  // 144. The lower limit of 10 keeps the height positive in a very low widget.
  plot_ = QRectF(0, kValueBand, width(), std::max(10.0, height() - kValueBand - kLabelBand));
  chart()->setPlotArea(plot_);
  const double columnWidth = plot_.width() / columns_.size();
  // The cast relies on the constructor adding exactly one series, of this type.
  auto* series = static_cast<QStackedBarSeries*>(chart()->series().front());
  // The dashboard's bars are 24 px wide; the overview's fill their column.
  const double barWidth = style_.magnitudes ? std::min(24.0, columnWidth - kColumnGap) : columnWidth - kColumnGap;
  // The bar width is a share of the column, not pixels: in a 64 px column it is 58 / 64 = 0.906,
  // or 24 / 64 = 0.375 with magnitudes. The lower limit also catches columns of 6 px or less,
  // where taking off the gap leaves nothing.
  series->setBarWidth(std::clamp(barWidth / columnWidth, 0.05, 1.0));
  // A new number makes all placed texts stale at once, without touching the columns that no paint
  // reaches.
  ++layout_;
  // Texts placed for the last size are hidden until a paint places them
  // again, so none shows where its column was.
  for (ColumnTexts& texts : texts_) {
    for (QGraphicsSimpleTextItem* item : {texts.value, texts.label, texts.subLabel}) {
      if (item) item->hide();
    }
  }
}

void ReportColumnChart::placeTextsBetween(double left, double right) {
  // The plot is empty until the first layout, so an earlier paint places nothing and never divides
  // by a zero width.
  if (columns_.empty() || plot_.isEmpty()) return;
  const double columnWidth = plot_.width() / columns_.size();
  // Turns a scene x into a column index. The clamp works on the double, before the cast, because
  // the exposed strip may start left of the plot or end beyond it. With 10 columns of 64 px, x =
  // 200 gives 3 and x = 700 gives 9.
  const auto columnAt = [&](double x) {
    return static_cast<size_t>(std::clamp(std::floor((x - plot_.left()) / columnWidth), 0.0, columns_.size() - 1.0));
  };
  for (size_t i = columnAt(left), last = columnAt(right); i <= last; ++i) {
    // New slots hold -1 and the layout number never falls below 0, so a column without texts
    // counts as stale too.
    if (texts_[i].placedFor != layout_) placeColumnTexts(i);
  }
}

void ReportColumnChart::placeColumnTexts(size_t i) {
  ColumnTexts& texts = texts_[i];
  // The three items are made together, so one check stands for all. They start empty, with the
  // full text in slot 0, where centreText looks for it.
  if (!texts.value) {
    texts.value = chartText(chart(), "", 9, 700, pos_colors::kSlate);
    texts.value->setData(0, columns_[i].valueText);
    texts.label = chartText(chart(), "", 11, 700, pos_colors::kInk);
    texts.label->setData(0, columns_[i].label);
    texts.subLabel = chartText(chart(), "", 10, 400, pos_colors::kSlate);
    texts.subLabel->setData(0, columns_[i].subLabel);
  }
  const double columnWidth = plot_.width() / columns_.size();
  const double centre = plot_.left() + (i + 0.5) * columnWidth;
  // For a share of 0.5 in a plot from 18 to 144 the bar's top is 144 - 63 = 81, which puts the
  // value's text at y 66.
  const double barTop = plot_.bottom() - heights_[i] * plot_.height();
  centreText(texts.value, centre, barTop - 15, columnWidth);
  centreText(texts.label, centre, plot_.bottom() + 3, columnWidth);
  centreText(texts.subLabel, centre, plot_.bottom() + 19, columnWidth);
  // Undoes the hiding done by layOutPlot; the layout number stored next lets later paints skip
  // this column until the size changes.
  for (QGraphicsSimpleTextItem* item : {texts.value, texts.label, texts.subLabel}) item->show();
  texts.placedFor = layout_;
}

// The chart stretches with the page while there is room, and its minimum width forces scrolling
// when there isn't: 30 columns of 64 px need 1920 px. The chart's height must be fixed before the
// call, as both constructors do, because the scroll area's height is taken from it. The scroll
// area takes ownership of the chart and is returned without a parent.
QScrollArea* reportScrollingChart(QChartView* chart, size_t columns, int minColumnWidth) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chart->setMinimumWidth(minColumnWidth * static_cast<int>(std::max<size_t>(1, columns)));
  scroll->setWidget(chart);
  scroll->setFixedHeight(chart->height() + 14);
  setPosScrollTransparent(scroll);
  return scroll;
}

namespace {

constexpr double kBarLine = 14;
constexpr double kBarSpacing = 8;
constexpr double kBarTextBox = 72;

}  // namespace

ReportHorizontalBars::ReportHorizontalBars(std::vector<ReportBarEntry> entries, QWidget* parent)
    : QChartView(bareChart(), parent), entries_(std::move(entries)) {
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setPosTransparent(this);
  const int lines = static_cast<int>(entries_.size());
  // Each line takes 22 px: ten entries need 10 * 22 + 8 = 228, while up to six fit in the minimum
  // of 140.
  setFixedHeight(std::max(140, static_cast<int>(lines * (kBarLine + kBarSpacing) + kBarSpacing)));
  std::vector<double> values;
  values.reserve(entries_.size());
  for (const ReportBarEntry& entry : entries_) values.push_back(entry.value);
  const double scale = largestOr1(values);
  auto* series = new QHorizontalStackedBarSeries;
  auto* track = new QBarSet("track");
  track->setBrush(pos_colors::color(kTrackGrey));
  track->setPen(Qt::NoPen);
  // One set per entry, filled on its own line only, so each bar takes its
  // method's colour; the track fills the rest of the line.
  for (int i = 0; i < lines; ++i) {
    // The lower limit leaves a sliver for zero and negative values. With a largest value of 120,
    // an entry of 30 fills 0.25 and leaves 0.75 to the track.
    const double fill = std::clamp(entries_[i].value / scale, 0.02, 1.0);
    fills_.push_back(fill);
    auto* set = new QBarSet(entries_[i].label);
    set->setBrush(entries_[i].colour);
    set->setPen(Qt::NoPen);
    for (int j = 0; j < lines; ++j) *set << (j == i ? fill : 0);
    series->append(set);
    auto* label = chartText(chart(), "", 12, 600, pos_colors::kInk);
    label->setData(0, entries_[i].label);
    labels_.push_back(label);
    auto* value = chartText(chart(), "", 12, 700, pos_colors::kInk);
    value->setData(0, qs(formatDisplayMoney(entries_[i].value)));
    values_.push_back(value);
  }
  // The track tops each line up to exactly 1, and it is appended after the coloured sets so that
  // it stacks onto the end of the bar.
  for (int i = 0; i < lines; ++i) *track << 1 - fills_[i];
  series->append(track);
  chart()->addSeries(series);
  attachHiddenAxes(chart(), series, lines, Qt::Horizontal);
}

void ReportHorizontalBars::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  placeTexts();
}

void ReportHorizontalBars::placeTexts() {
  if (entries_.empty()) return;
  const double lineHeight = kBarLine + kBarSpacing;
  // Each side gives up 80 px to a text box and its gap, so a 400 px wide chart keeps 240 px for
  // the bars. The plot is exactly as high as its lines, which makes one category 22 px and lets
  // the texts below be placed by line height.
  const QRectF plot(kBarTextBox + 8, kBarSpacing / 2, std::max(10.0, width() - 2 * (kBarTextBox + 8)),
                    lineHeight * entries_.size());
  chart()->setPlotArea(plot);
  auto* series = static_cast<QHorizontalStackedBarSeries*>(chart()->series().front());
  series->setBarWidth(kBarLine / lineHeight);
  const QFontMetricsF metrics(labels_.front()->font());
  // With two entries the plot ends at y 48, so entry 0 is centred on 37 and entry 1 above it on
  // 15.
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The category axis runs bottom up.
    const double centreY = plot.bottom() - (i + 0.5) * lineHeight;
    QGraphicsSimpleTextItem* label = labels_[i];
    label->setText(metrics.elidedText(label->data(0).toString(), Qt::ElideRight, kBarTextBox));
    label->setPos(0, centreY - metrics.height() / 2);
    QGraphicsSimpleTextItem* value = values_[i];
    value->setText(metrics.elidedText(value->data(0).toString(), Qt::ElideRight, kBarTextBox));
    // Right alignment needs the width of the text as shown, so it is measured after the cut.
    value->setPos(width() - metrics.horizontalAdvance(value->text()), centreY - metrics.height() / 2);
  }
}

}  // namespace tamberlo
