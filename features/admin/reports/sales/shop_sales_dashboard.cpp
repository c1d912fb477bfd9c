/*
 * Shows the sales dashboard and keeps it current. A new period goes through watchRange, which
 * swaps the sales source and its listeners; changes in sales, catalog, categories or settings all
 * end in schedule, which leads to recompute. That waits for a copy of the catalog facts,
 * computeWith gathers the inputs and hands them to a worker, and show stores the result and
 * rebuilds cards, chart and lists from it. Loading state and messages take their own path through
 * showState, and a change of chart style redraws the stored figures without computing.
 */
#include "features/admin/reports/sales/shop_sales_dashboard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

#include "core/format/display_money.hpp"
#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/parts/charts/report_bar_charts.hpp"
#include "features/admin/reports/parts/charts/report_line_chart.hpp"
#include "features/admin/reports/parts/report_card_grid.hpp"
#include "features/admin/reports/parts/report_data_row.hpp"
#include "features/admin/reports/parts/report_panel.hpp"
#include "features/admin/reports/parts/report_stat_card.hpp"
#include "features/admin/reports/report_burst.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/period/pos_period_selector.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kDashboardDeepOrange = 0xFFE65100;

QString dashboardBaht(double amount) { return "฿" + qs(formatDisplayMoney(amount)); }
QString dashboardWhole(double value) {
  return QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(value)));
}

// Created without a parent; the layout it is added to gives it one. The key becomes the object
// name.
QLabel* dashboardText(const QString& text, int size, int weight, QRgb colour, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

// Matches by prefix because the titles arrive with " · " and the period caption appended.
// Rewording a title in listsGrid without changing it here makes its panel fall back to the chart
// icon, which the chart panel itself gets this way.
const char* dashboardPanelIcon(const QString& title) {
  if (title.startsWith("สินค้าขายดี")) return "local_fire_department";
  if (title.startsWith("ช่องทางชำระเงิน")) return "payments";
  if (title.startsWith("ยอดขายตามหมวดหมู่")) return "category";
  return "show_chart";
}

QWidget* dashboardPanel(const QString& title, QWidget* body, const char* key) {
  auto* panel = new ReportPanel(title, std::nullopt, dashboardPanelIcon(title), body);
  panel->setObjectName(key);
  return panel;
}

QWidget* dashboardRows(std::vector<QWidget*> rows, const QString& empty) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // The vector is taken by value so that a note can stand in as the only row when there is nothing
  // to list.
  if (rows.empty()) rows.push_back(reportEmptyText(empty, "dashboard_list_empty"));
  for (QWidget* row : rows) column->addWidget(row);
  return box;
}

// A one-day period on the shop's calendar day, taken from the clock through reportShopDay.
DashboardChartPeriod dashboardToday(const Clock& clock) {
  const CivilDate today = reportShopDay(clock.now());
  return DashboardChartPeriod::fromCalendar(ReportPeriod(today, today, "day"));
}

}  // namespace

ShopSalesDashboard::ShopSalesDashboard(ReportPageServices& services, QWidget* parent)
    : QWidget(parent), s_(services), chart_(dashboardToday(services.clock)) {
  setObjectName("ShopSalesDashboard");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(12);
  auto* header = new QHBoxLayout;
  header->addWidget(dashboardText("แดชบอร์ดการขาย", 20, 800, pos_colors::kInk, "dashboard_title"), 1);
  refresh_ = makeReportRefreshButton("dashboard_refresh");
  refresh_->setToolTip("รีเฟรชยอดขาย");
  connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
  header->addWidget(refresh_);
  column->addLayout(header);
  const CivilDate today = reportShopDay(s_.clock.now());
  picker_ = new PosPeriodSelector(s_.clock, chart_.calendar(),
                                  {.onChanged = [this](const ReportPeriod& period) { setPeriod(period); },
                                   .lastDate = today,
                                   .keyPrefix = "dashboard"});
  column->addWidget(picker_);
  progress_ = new QProgressBar;
  progress_->setObjectName("dashboard_progress");
  // An equal minimum and maximum of 0 makes QProgressBar a busy indicator without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  column->addWidget(progress_);
  message_ = dashboardText("", 12, 600, kDashboardDeepOrange, "dashboard_message");
  column->addWidget(message_);
  // Holds only what show() rebuilds; the header, picker, progress bar and message sit outside it
  // and survive each redraw.
  content_ = new QVBoxLayout;
  content_->setSpacing(12);
  column->addLayout(content_);
  column->addStretch(1);
  // Besides the sales, the figures depend on catalog costs, category names and the approximate
  // cost percent, so a change in any of these asks for a recompute.
  auto later = [this] { schedule(); };
  watches_.push_back(s_.shared.catalog.catalogRevisionProvider.listen([later](int64_t) { later(); }));
  watches_.push_back(s_.shared.catalog.categoriesProvider.listen([later](const auto&) { later(); }));
  watches_.push_back(s_.shared.shopSettingsProvider.listen([later](const ShopSettings&) { later(); }));
  // Comes last because it calls showState, which needs progress_, refresh_ and message_ to exist.
  watchRange();
}

// Reads its range from chart_, so chart_ must be set before the call. The old listeners are
// cleared before sales_ is replaced, so they go before the source they listen to.
void ShopSalesDashboard::watchRange() {
  rangeWatches_.clear();
  // The old range's source goes once nothing holds it.
  sales_ = s_.reports.dashboardSales({chart_.start(), chart_.endExclusive()});
  // A state change touches only the progress bar, button and message; new sales lead to a
  // recompute.
  rangeWatches_.push_back(sales_->state().listen([this](const ReportSalesState&) { showState(); }));
  rangeWatches_.push_back(sales_->sales().listen([this](const ReportSalesList&) { schedule(); }));
  // Shows the new source's present state at once and asks for figures without waiting for its
  // first change.
  showState();
  schedule();
}

// The picker's own onChanged lands here too. The period is written back to the picker as chart_
// holds it, so a caller that sets the period from code keeps the picker in step.
void ShopSalesDashboard::setPeriod(const ReportPeriod& period) {
  chart_ = DashboardChartPeriod::fromCalendar(period);
  picker_->setPeriod(chart_.calendar());
  watchRange();
}

void ShopSalesDashboard::setChartStyle(DashboardChartStyle style) {
  style_ = style;
  // Before the first result only the style is stored, and the first show() uses it. Afterwards
  // show() receives a copy, as it assigns its parameter to figures_.
  if (figures_) show(*figures_);
}

void ShopSalesDashboard::refresh() {
  // The button is disabled during a load, but a direct call is not, so a running load is checked
  // for here as well.
  if (sales_ && !sales_->state().value().loading) sales_->refresh();
}

void ShopSalesDashboard::showState() {
  const ReportSalesState& state = sales_->state().value();
  progress_->setVisible(state.loading);
  refresh_->setEnabled(!state.loading);
  message_->setText(state.message ? qs(*state.message) : QString());
  message_->setVisible(state.message.has_value());
}

// Several triggers can arrive together, such as a new range and its first sales; they are meant to
// share one recompute, with scheduled_ as the mark kept between calls.
void ShopSalesDashboard::schedule() {
  postOncePerBurst(s_.scheduler, scheduled_, alive_, [this] { recompute(); });
}

void ShopSalesDashboard::recompute() {
  // The facts may arrive after the widget is gone. alive_ is destroyed with it, so lock() then
  // fails and the callback leaves this untouched.
  std::weak_ptr<bool> alive = alive_;
  // Makes computing() true from here on, before the worker has started; computeWith clears it just
  // before starting the work.
  waitingFacts_ = true;
  catalogCopy_.of(s_.scheduler, s_.shared.catalog)
      .onComplete([this, alive](const Future<SharedReportCatalogFacts>& facts) {
        if (alive.lock()) computeWith(facts.get());
      });
}

void ShopSalesDashboard::computeWith(SharedReportCatalogFacts facts) {
  waitingFacts_ = false;
  // The names are copied into a map of their own so that the worker does not read the provider.
  // For a repeated id, emplace keeps the first name.
  auto names = std::make_shared<std::unordered_map<std::string, std::string>>();
  for (const Category& category : s_.shared.catalog.categoriesProvider.value())
    names->emplace(category.id, category.name);
  // Sales, period, time and percent are read only now, after the wait for the facts, so a period
  // changed in the meantime is the one computed.
  DashboardInputs inputs{.sales = sales_->sales().value(),
                         .chart = chart_,
                         .now = s_.clock.now(),
                         .catalog = std::move(facts),
                         .categories = std::move(names),
                         .approxCostPercent = s_.shared.shopSettingsProvider.value().approxCostPercent};
  // The job owns its inputs and does not capture the widget; only the result callback does.
  work_.run([inputs = std::move(inputs)] { return computeSalesDashboard(inputs); },
            [this](DashboardFigures figures) { show(std::move(figures)); },
            [](std::exception_ptr error) { std::rethrow_exception(error); });
}

void ShopSalesDashboard::show(DashboardFigures figures) {
  // Stored before anything is built, because chartPanel and listsGrid read figures_ and not the
  // parameter.
  figures_ = std::move(figures);
  // takeAt hands over only the layout item, so its widget is deleted separately, taking its
  // children along. It returns null once the layout is empty, which ends the loop.
  while (QLayoutItem* item = content_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const DashboardFigures& f = *figures_;
  // Marks both the cost and the gross profit, since the profit is derived from the cost.
  const QString estimate = f.estimated ? " (ประมาณ)" : "";
  auto* cards =
      new ReportCardGrid({new ReportStatCard("ยอดขายสินค้า", dashboardBaht(f.productSales), "bar_chart", true),
                          new ReportStatCard("จำนวนบิล", QString("%1 บิล").arg(f.bills), "receipt"),
                          new ReportStatCard("กำไรขั้นต้น" + estimate, dashboardBaht(f.grossProfit()), "trending_up"),
                          new ReportStatCard("เฉลี่ยต่อบิล", dashboardBaht(f.perBill()), "payments"),
                          new ReportStatCard("ต้นทุนสินค้า" + estimate, dashboardBaht(f.cost), "inventory_2"),
                          new ReportStatCard("VAT ขาย", dashboardBaht(f.vat), "account_balance"),
                          new ReportStatCard("ยอดบริการ", dashboardBaht(f.service), "swap_horiz"),
                          new ReportStatCard("บิลยกเลิก", QString("%1 บิล").arg(f.voided), "assignment_return")},
                         240, 4);
  cards->setObjectName("dashboard_cards");
  content_->addWidget(cards);
  content_->addWidget(chartPanel());
  content_->addWidget(listsGrid());
  content_->addWidget(
      dashboardText("กำไรขั้นต้นคำนวณจากยอดขายสินค้าไม่รวม VAT หักต้นทุนสินค้า ไม่รวมค่าใช้จ่ายร้าน · ยอดบริการแสดงแยกจากยอดขายสินค้า", 12,
                    500, pos_colors::kSlate, "dashboard_rule"));
}

QString ShopSalesDashboard::periodCaption() const {
  const CivilDate today = reportShopDay(s_.clock.now());
  // Both conditions are needed: a month or range that starts today keeps its own label.
  return chart_.unit() == DashboardChartUnit::day && chart_.calendar().start() == today ? QString("วันนี้")
                                                                                        : qs(chart_.label());
}

QWidget* ShopSalesDashboard::chartPanel() {
  const DashboardFigures& f = *figures_;
  const QString caption = periodCaption();
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* chips = new QWidget;
  auto* chipRow = new WrapLayout(chips, 8, 8);
  for (const auto& [style, text, key] : {std::tuple{DashboardChartStyle::bar, "กราฟแท่ง", "dashboard_chart_bar"},
                                         std::tuple{DashboardChartStyle::line, "กราฟเส้น", "dashboard_chart_line"}}) {
    auto* chip = new PosChip(text);
    chip->setObjectName(key);
    chip->setCheckable(true);
    // The whole panel is rebuilt on a style change, so the checked chip is set from style_ each
    // time.
    chip->setChecked(style_ == style);
    connect(chip, &QAbstractButton::clicked, this, [this, style = style] { setChartStyle(style); });
    chipRow->addWidget(chip);
  }
  column->addWidget(chips);
  column->addWidget(dashboardText(qs(chart_.groupingLabel()), 12, 600, pos_colors::kInk, "dashboard_grouping"));
  column->addWidget(dashboardText("แสดงเฉพาะช่วงที่มีรายการขายสินค้า", 11, 400, pos_colors::kSlate, "dashboard_chart_note"));
  if (f.points.empty()) {
    column->addWidget(reportEmptyText("ยังไม่มีรายการขายสินค้าในช่วงนี้", "sales_chart_empty"));
  } else if (style_ == DashboardChartStyle::bar) {
    std::vector<ReportBarColumn> columns;
    // Stays -1 when the period does not hold now, or when the current bucket is not among the
    // points.
    int marked = -1;
    for (size_t i = 0; i < f.points.size(); ++i) {
      const auto& [bucket, total] = f.points[i];
      if (f.current && *f.current == bucket) marked = static_cast<int>(i);
      columns.push_back({total, dashboardWhole(total), qs(chart_.bucketLabel(bucket)), QString()});
    }
    auto* chart = new ReportColumnChart(std::move(columns), {.height = 220, .magnitudes = true, .marked = marked});
    chart->setObjectName("sales_bar_chart");
    column->addWidget(reportScrollingChart(chart, f.points.size()));
  } else {
    // The two vectors run in parallel: label i belongs to value i, so both must be filled in the
    // same loop.
    std::vector<QString> labels;
    std::vector<double> values;
    for (const auto& [bucket, total] : f.points) {
      labels.push_back(qs(chart_.bucketLabel(bucket)));
      values.push_back(total);
    }
    auto* chart = new ReportLineChart(std::move(labels), std::move(values));
    column->addWidget(reportScrollingChart(chart, f.points.size()));
  }
  return dashboardPanel("ยอดขายสินค้า · " + caption, box, "dashboard_chart_panel");
}

// Rows keep the order in which the figures hold them; nothing is sorted or cut here.
QWidget* ShopSalesDashboard::listsGrid() {
  const DashboardFigures& f = *figures_;
  const QString caption = periodCaption();
  std::vector<QWidget*> top;
  top.reserve(f.topItems.size());
  for (const DashboardTopItem& item : f.topItems) {
    // formatDisplayMoney serves only as a number format here: this is a quantity, so it gets a
    // unit word and no "฿".
    top.push_back(new ReportDataRow(qs(item.name), "", qs(formatDisplayMoney(item.qty)) + " หน่วย"));
  }
  std::vector<QWidget*> categories;
  categories.reserve(f.categories.size());
  for (const DashboardCategory& category : f.categories) {
    categories.push_back(new ReportDataRow(qs(category.name), qs(formatDisplayMoney(category.qty)) + " หน่วย",
                                           dashboardBaht(category.amount)));
  }
  std::vector<QWidget*> payments;
  payments.reserve(f.payments.size());
  for (const DashboardPayment& payment : f.payments) {
    payments.push_back(new ReportDataRow(qs(payment.label), "", dashboardBaht(payment.amount)));
  }
  // dashboardRows receives copies of the vectors, but they hold plain pointers, so each row widget
  // still ends up in just one box.
  return new ReportCardGrid(
      {dashboardPanel("สินค้าขายดี · " + caption, dashboardRows(top, "ยังไม่มีรายการขายในช่วงนี้"), "dashboard_top"),
       dashboardPanel("ยอดขายตามหมวดหมู่ · " + caption, dashboardRows(categories, "ยังไม่มีรายการขายในช่วงนี้"),
                      "dashboard_categories"),
       dashboardPanel("ช่องทางชำระเงิน · " + caption, dashboardRows(payments, "ยังไม่มีรายการชำระเงิน"),
                      "dashboard_payments")},
      390, 2);
}

}  // namespace tamberlo
