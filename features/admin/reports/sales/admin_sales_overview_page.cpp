/*
 * Shows the product sales report of the chosen period and exports its bills as CSV. A change of
 * sales, period, settings, members, catalogue or shifts leads to a recompute, which waits for the
 * catalogue facts, gathers its inputs on the loop and computes the figures on a worker. The cards
 * are then built at once and the panels in later turns, from the figures kept in `figures_`. Late
 * callbacks check the liveness flag, and the panel chain also checks a show count, so that nothing
 * is added to a page that is gone or has been redrawn.
 */
#include "features/admin/reports/sales/admin_sales_overview_page.hpp"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_text.hpp"
#include "core/format/display_money.hpp"
#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/parts/charts/report_bar_charts.hpp"
#include "features/admin/reports/parts/report_card_grid.hpp"
#include "features/admin/reports/parts/report_data_row.hpp"
#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_file_stamp.hpp"
#include "features/admin/reports/parts/report_intro.hpp"
#include "features/admin/reports/parts/report_notice.hpp"
#include "features/admin/reports/parts/report_panel.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/parts/report_scroll_column.hpp"
#include "features/admin/reports/parts/report_stat_card.hpp"
#include "features/admin/reports/report_burst.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/reports/sales_csv.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QString overviewMoney(double amount) { return qs(formatDisplayMoney(amount)); }

// "d MMM HH:mm" in shop time, en_US.
QString overviewShiftTime(const DateTime& instant) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const DateTime shop = reportShopTime(instant);
  // Day and year-free month come first, hour and minute are padded to two digits: five past nine
  // on 3 March reads "3 Mar 09:05".
  return QString("%1 %2 %3:%4")
      .arg(shop.day())
      .arg(months[shop.month() - 1])
      .arg(shop.hour(), 2, 10, QChar('0'))
      .arg(shop.minute(), 2, 10, QChar('0'));
}

// Matches the exact label text used in cards(), so a reworded label silently falls to the default
// icon. The bills card relies on that default, because its label may carry a changing count of
// voided bills.
const char* overviewCardIcon(const QString& label) {
  if (label == "ยอดขาย") return "bar_chart";
  if (label == "รอซิงก์") return "cloud_sync";
  if (label == "ต้นทุน") return "inventory_2";
  if (label == "กำไร") return "trending_up";
  if (label == "มาร์จิ้น") return "pie_chart";
  return "receipt";
}

// Matches the panel titles in the same way; the shift panel has no case here and takes the
// default.
const char* overviewPanelIcon(const QString& title) {
  if (title == "ยอดขายตามช่วงวันที่") return "show_chart";
  if (title == "ช่องทางชำระเงิน") return "payments";
  if (title == "สินค้าขายดี") return "local_fire_department";
  if (title == "เงินเซนต์สมาชิก") return "account_balance_wallet";
  return "schedule";
}

QWidget* overviewStatCard(const QString& label, const QString& value) {
  return new ReportStatCard(label, value, overviewCardIcon(label), label == "ยอดขาย");
}

QWidget* overviewSection(const QString& title, const QString& subtitle, QWidget* content, const char* key) {
  auto* panel = new ReportPanel(title, subtitle, overviewPanelIcon(title), content);
  panel->setObjectName(key);
  return panel;
}

// Takes over the parts: adding them to the layout makes them children of the box, so deleting a
// panel deletes its rows with it.
QWidget* overviewColumn(const std::vector<QWidget*>& parts) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  for (QWidget* part : parts) column->addWidget(part);
  return box;
}

QLabel* overviewNote(const QString& text, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 12, 600).applyTo(label);
  return label;
}

}  // namespace

AdminSalesOverviewPage::AdminSalesOverviewPage(ReportPageServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar("รายงานยอดขาย", {.onBack = [go = services.go] { go("/admin/reports"); },
                                               .actions = {makeReportExportButton("overview_export", "Export CSV")}}),
          new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminSalesOverviewPage");
  // The button was made among the base class's arguments, before there was a page to connect it
  // to, so it is found again by its object name. Both strings have to change together.
  connect(findChild<QToolButton*>("overview_export"), &QToolButton::clicked, this, [this] { exportCsv(); });
  auto [scroll, column] = makeReportScrollColumn(QMargins(16, 12, 16, 24), 12);
  // The selector and the status line follow a turn after the push, so the
  // page's first turn is its bar and frame alone.
  s_.scheduler.post([this, column, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    // The report layout is already in the column when this runs, so the fixed places 0 and 1 put
    // the selector and the status line above it.
    column->insertWidget(0, new ReportPeriodSelector(s_.reports, s_.clock));
    column->insertWidget(1, new ReportDataStatus(s_.reports, false, std::nullopt));
  });
  report_ = new QVBoxLayout;
  report_->setSpacing(12);
  column->addLayout(report_);
  column->addStretch(1);
  auto* bodyColumn = new QVBoxLayout(body());
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->addWidget(scroll);

  auto later = [this] { schedule(); };
  watches_.push_back(s_.reports.periodReportSales().listen([later](const ReportSalesList&) { later(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([later](const ReportPeriod&) { later(); }));
  watches_.push_back(s_.shared.shopSettingsProvider.listen([later](const ShopSettings&) { later(); }));
  // Members are no input of the computation, but the credit panel reads their balances when it is
  // built, so a change has to redraw the report.
  watches_.push_back(s_.shared.membersProvider.listen([later](const std::vector<Member>&) { later(); }));
  // A new revision also makes `costCopy_` copy the facts again; the other watches reuse the copy
  // at hand.
  watches_.push_back(s_.shared.catalog.catalogRevisionProvider.listen([later](int64_t) { later(); }));
  watches_.push_back(s_.stores.shifts().listen(later));
  schedule();
}

// The callbacks written here ask only whether the flag still exists, which ends with the page. The
// value tells the same to code that would keep the flag itself alive.
AdminSalesOverviewPage::~AdminSalesOverviewPage() { *alive_ = false; }

// The watches come through here instead of calling recompute() directly, so that changes arriving
// together share one run.
void AdminSalesOverviewPage::schedule() {
  postOncePerBurst(s_.scheduler, scheduled_, alive_, [this] { recompute(); });
}

// Two calls may wait for the same facts at once. Each then starts its own computation, and the run
// counter in `work_` lets only the latest one reach the page.
void AdminSalesOverviewPage::recompute() {
  std::weak_ptr<bool> alive = alive_;
  // Raised before the facts are asked for: should a finished copy call back at once, computeWith()
  // still clears the flag last.
  waitingFacts_ = true;
  costCopy_.of(s_.scheduler, s_.shared.catalog)
      .onComplete([this, alive](const Future<SharedReportCatalogFacts>& facts) {
        if (alive.lock()) computeWith(facts.get());
      });
}

void AdminSalesOverviewPage::computeWith(SharedReportCatalogFacts facts) {
  waitingFacts_ = false;
  SalesOverviewInputs inputs;
  try {
    // Everything is read on the loop into one value that the worker then owns, so the computation
    // does not touch the holders or the shift store while they change.
    inputs = {.sales = s_.reports.periodReportSales().value(),
              .period = s_.reports.reportPeriod().value(),
              .costs = std::move(facts),
              .approxCostPercent = s_.shared.shopSettingsProvider.value().approxCostPercent,
              .now = s_.clock.now()};
    if (const std::optional<CashShift> open = s_.stores.shifts().active()) inputs.openShiftAt = open->openedAt;
  } catch (const std::exception& error) {
    showFailure(qs(error.what()));
    return;
  }
  work_.run([inputs = std::move(inputs)] { return computeSalesOverview(inputs); },
            [this](SalesOverviewFigures figures) {
              // show() builds widgets back on the loop, after the worker's own error path has
              // ended, so its exceptions need a catch of their own to end in the same failure
              // view.
              try {
                show(std::move(figures));
              } catch (const std::exception& error) {
                showFailure(qs(error.what()));
              }
            },
            [this](std::exception_ptr error) { showFailure(qs(errorText(error))); });
}

void AdminSalesOverviewPage::clearReport() {
  while (QLayoutItem* item = report_->takeAt(0)) {
    // takeAt() only detaches an item, so the widget and the item are deleted one by one. An item
    // without a widget gives null, on which delete does nothing.
    delete item->widget();
    delete item;
  }
}

void AdminSalesOverviewPage::dropFigures() {
  // They hold a copy of every product bill of the period: freeing a year of
  // them takes the loop too long.
  if (figures_) freedOffLoop(s_.scheduler, std::move(*figures_));
  // Moving the value out leaves the optional engaged with a moved-from object, so it still has to
  // be emptied.
  figures_.reset();
}

void AdminSalesOverviewPage::showFailure(const QString& message) {
  clearReport();
  dropFigures();
  // Stops a panel chain that is under way: its next turn finds the queue empty and adds nothing
  // below the message.
  panelsLeft_.clear();
  auto* title = new QLabel("เปิดรายงานไม่สำเร็จ");
  title->setObjectName("overview_failed");
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 22, 800).applyTo(title);
  report_->addWidget(title);
  auto* detail = overviewNote(message, "overview_failed_message");
  report_->addWidget(detail);
}

void AdminSalesOverviewPage::show(SalesOverviewFigures figures) {
  clearReport();
  dropFigures();
  // Stored before anything is built, because cards() and the panel builders read the figures from
  // this member.
  figures_ = std::move(figures);
  // Kept for the panels made in later turns, so that they label their buckets by one period even
  // if the picker moves meanwhile.
  shownPeriod_ = s_.reports.reportPeriod().value();
  const QString periodLabel = shownPeriod_.isAllTime() ? "ทั้งหมด" : qs(shownPeriod_.label());
  report_->addWidget(new ReportIntro("รายงานการขาย", "ภาพรวมยอดขายสินค้า · " + periodLabel));
  report_->addWidget(cards());
  // The note is there either way; only a period with service takings names their amount.
  report_->addWidget(overviewNote(figures_->service > 0 ? "ไม่รวมบริการหน้าร้าน " + overviewMoney(figures_->service) +
                                                              " บาท (เติมเงิน / โอน / ชำระบิล) — ไม่นำไปยื่นภาษี"
                                                        : "บริการหน้าร้านไม่รวมในยอดขาย กำไร และภาษี",
                                  "overview_service_note"));
  auto* profit = makePosButton(PosButtonKind::text, "ดูสรุปยอดขาย · ต้นทุน · กำไร");
  profit->setObjectName("overview_open_profit");
  connect(profit, &QPushButton::clicked, this, [push = s_.push] { push("/admin/reports/profit"); });
  report_->addWidget(profit, 0, Qt::AlignRight);
  // The panels follow one a turn, each laid out and painted before the
  // next is made: the whole report at once is more than a frame.
  panelsLeft_ = {[this] { return shiftPanel(); }, [this] { return periodPanel(); },
                 [this] {
                   // Both panels go into one grid, so they are made in the same turn.
                   return new ReportCardGrid({paymentPanel(), productPanel()}, 400, 2);
                 },
                 [this] { return creditPanel(); }};
  // The new count ends the chain of an earlier show: a turn posted with 4 finds `shown_` at 5 and
  // returns. Without it two chains would take panels from the same queue, and two could be built
  // without a paint between them.
  addPanelNextTurn(++shown_);
}

void AdminSalesOverviewPage::addPanelNextTurn(uint64_t shown) {
  // Qt's next pass shows and lays out what was added, and posts its paint
  // (and a chart's scene update) to the pass after; the next panel is made
  // in a loop turn after both, so no pass paints one panel while showing
  // the next.
  QMetaObject::invokeMethod(
      this, [this, shown] { afterPaintPass(shown); }, Qt::QueuedConnection);
}

void AdminSalesOverviewPage::afterPaintPass(uint64_t shown) {
  QMetaObject::invokeMethod(
      this,
      [this, shown] {
        // Qt drops a queued call when its receiver is destroyed, but this post is bound to no
        // receiver, so it has to carry the flag.
        s_.scheduler.post([this, shown, alive = std::weak_ptr<bool>(alive_)] {
          if (!alive.lock() || shown != shown_ || panelsLeft_.empty()) return;
          // The builder leaves the queue before it runs, so it runs once even if it throws, and
          // showFailure() can clear the queue without touching it.
          const std::function<QWidget*()> panel = std::move(panelsLeft_.front());
          panelsLeft_.pop_front();
          try {
            report_->addWidget(panel());
          } catch (const std::exception& error) {
            showFailure(qs(error.what()));
            return;
          }
          // The next turn is asked for only after this panel was added, which keeps the panels in
          // queue order and ends the chain with the last one.
          if (!panelsLeft_.empty()) addPanelNextTurn(shown);
        });
      },
      Qt::QueuedConnection);
}

QWidget* AdminSalesOverviewPage::cards() const {
  const SalesOverviewFigures& f = *figures_;
  // With 2 voided bills the label ends in "(ยกเลิก 2)"; with none it has no bracket.
  const QString billsLabel = f.voided > 0 ? QString("จำนวนบิล (ยกเลิก %1)").arg(f.voided) : QString("จำนวนบิล");
  auto* grid = new ReportCardGrid(
      {overviewStatCard("ยอดขาย", overviewMoney(f.sales)), overviewStatCard(billsLabel, QString::number(f.bills)),
       overviewStatCard("รอซิงก์", QString::number(f.pendingSync)), overviewStatCard("ต้นทุน", overviewMoney(f.cost)),
       overviewStatCard("กำไร", overviewMoney(f.profit())),
       overviewStatCard("มาร์จิ้น", qs(overviewMargin(f.sales, f.cost)))},
      240, 3);
  grid->setObjectName("overview_cards");
  return grid;
}

QWidget* AdminSalesOverviewPage::shiftPanel() const {
  ShiftStore& store = s_.stores.shifts();
  // The shifts are read from the store as the panel is built, while the open shift's sales come
  // from the computed figures.
  const std::optional<CashShift> open = store.active();
  std::vector<CashShift> history = store.history();
  // Keeps the first 8 in the store's order. `history` is a local copy, so the store's own list
  // stays whole.
  if (history.size() > 8) history.resize(8);
  QString subtitle;
  if (open) {
    subtitle = "กะเปิดอยู่ · " + overviewShiftTime(open->openedAt) + " · " + qs(open->openedByName);
  } else {
    subtitle = history.empty() ? "ยังไม่เปิดกะ — กดปุ่มธนบัตรที่หน้าขายเพื่อเปิดกะ" : "ไม่มีกะที่เปิดอยู่ · แสดงประวัติล่าสุด";
  }
  std::vector<QWidget*> rows;
  if (open) {
    // The figures may hold no summary for this shift, for instance when it was opened after the
    // inputs were read. An empty summary then fills the rows until the shift watch brings new
    // figures.
    const ShiftSalesSummary summary = figures_->openShift.value_or(ShiftSalesSummary{});
    rows.push_back(new ReportDataRow("เงินตั้งต้น", "", overviewMoney(open->openingCash)));
    rows.push_back(
        new ReportDataRow("ยอดขายกะนี้", QString("%1 บิล").arg(summary.salesCount), overviewMoney(summary.salesTotal)));
    rows.push_back(
        new ReportDataRow("เงินสด / พร้อมเพย์", overviewMoney(summary.cashSales), overviewMoney(summary.promptPaySales)));
    // An opening float of 1,000 and cash sales of 2,500 give 3,500. PromptPay takings are left
    // out, as they never reach the drawer.
    rows.push_back(new ReportDataRow("เงินสดที่ควรมี", "", overviewMoney(open->openingCash + summary.cashSales)));
    // The line parts the open shift from the past ones, so it is left out when no history follows.
    if (!history.empty()) {
      auto* divider = new QFrame;
      divider->setFrameShape(QFrame::HLine);
      QPalette line = divider->palette();
      line.setColor(QPalette::WindowText, pos_colors::color(pos_colors::kLine));
      divider->setPalette(line);
      rows.push_back(divider);
    }
  }
  // Past shifts show the totals held on the shift itself, so these rows do not depend on the
  // chosen period.
  for (const CashShift& shift : history) {
    rows.push_back(new ReportDataRow(overviewShiftTime(shift.openedAt) + " · " + qs(shift.openedByName),
                                     QString("%1 บิล · ").arg(shift.salesCount) + overviewMoney(shift.salesTotal),
                                     qs(overviewCashDifference(shift.cashDifference()))));
  }
  if (rows.empty()) rows.push_back(reportEmptyText("เมื่อปิดกะ ระบบจะบันทึกยอดขาย เงินสด และผลต่างให้อัตโนมัติ"));
  return overviewSection("สรุปกะ", subtitle, overviewColumn(rows), "overview_shift_panel");
}

QWidget* AdminSalesOverviewPage::periodPanel() const {
  const SalesOverviewFigures& f = *figures_;
  // Added up from the same buckets as the columns and the rows, so the subtitle's total agrees
  // with what is listed.
  double sum = 0;
  std::vector<ReportBarColumn> columns;
  std::vector<QWidget*> parts;
  for (const OverviewDaySales& day : f.days) {
    // A bucket at or below zero gets no amount on its column, but its row in the list below still
    // shows it.
    sum += day.total;
    columns.push_back({day.total, day.total > 0 ? overviewMoney(day.total) : QString(),
                       qs(overviewBucketLabel(shownPeriod_, day.bucket)),
                       qs(overviewBucketSubLabel(shownPeriod_, day.bucket))});
  }
  auto* chart = new ReportColumnChart(std::move(columns));
  chart->setObjectName("overview_period_chart");
  // Counted from `f.days`, since `columns` has been moved into the chart by now.
  parts.push_back(reportScrollingChart(chart, f.days.size()));
  std::vector<ReportDataRowItem> rows;
  rows.reserve(f.days.size());
  for (const OverviewDaySales& day : f.days) {
    rows.push_back({qs(overviewBucketDetail(shownPeriod_, day.bucket)), QString("%1 บิล").arg(day.bills),
                    overviewMoney(day.total)});
  }
  auto* list = new ReportDataRowList(std::move(rows));
  list->setObjectName("overview_period_rows");
  parts.push_back(list);
  // Decided by the count of active sales, not by the sum: bills that add up to 0 still show a
  // total.
  const QString subtitle =
      f.activeSales == 0 ? "ยังไม่มีบิลในเครื่อง — ขายที่หน้าขายแล้วข้อมูลจะโชว์ที่นี่ (เก็บไว้แม้รีเฟรช)" : "รวม " + overviewMoney(sum);
  return overviewSection("ยอดขายตามช่วงวันที่", subtitle, overviewColumn(parts), "overview_period_panel");
}

QWidget* AdminSalesOverviewPage::paymentPanel() const {
  const SalesOverviewFigures& f = *figures_;
  std::vector<QWidget*> parts;
  if (f.payments.empty()) {
    parts.push_back(reportEmptyText("ยังไม่มีข้อมูลช่องทางชำระ"));
  } else {
    std::vector<ReportBarEntry> entries;
    entries.reserve(f.payments.size());
    // A bar and its row further down take the same colour, so the rows serve as the chart's
    // legend. fromRgba() keeps the alpha byte, so a colour with alpha 0 would be invisible.
    for (const OverviewPaySales& pay : f.payments)
      entries.push_back({qs(pay.label), pay.total, QColor::fromRgba(pay.colour)});
    auto* bars = new ReportHorizontalBars(std::move(entries));
    bars->setObjectName("overview_payment_chart");
    parts.push_back(bars);
  }
  // Runs zero times when there are no payments, which leaves the empty text alone in the panel.
  for (const OverviewPaySales& pay : f.payments) {
    parts.push_back(new ReportDataRow(qs(pay.label), QString("%1 บิล").arg(pay.bills), overviewMoney(pay.total),
                                      QColor::fromRgba(pay.colour)));
  }
  const QString subtitle = f.activeSales == 0 ? "ยังไม่มีข้อมูล" : QString("%1 ช่องทาง").arg(f.payments.size());
  return overviewSection("ช่องทางชำระเงิน", subtitle, overviewColumn(parts), "overview_payment_panel");
}

QWidget* AdminSalesOverviewPage::productPanel() const {
  const SalesOverviewFigures& f = *figures_;
  std::vector<QWidget*> rows;
  rows.reserve(f.topProducts.size());
  int rank = 0;
  for (const OverviewProductSales& product : f.topProducts) {
    // The rank is the place in `topProducts`, counted from 1: the list is shown in the order and
    // length in which it was computed. The quantity is printed in the same number format as the
    // amounts.
    rows.push_back(new ReportDataRow(QString("%1. ").arg(++rank) + qs(product.name),
                                     overviewMoney(product.qty) + " " + qs(product.unit),
                                     overviewMoney(product.revenue)));
  }
  if (rows.empty()) rows.push_back(reportEmptyText("หลังชำระเงินจะเห็นอันดับสินค้าที่นี่"));
  const QString subtitle =
      f.topProducts.empty() ? "ยังไม่มีรายการขาย" : QString("Top %1 จากยอดในเครื่อง").arg(f.topProducts.size());
  return overviewSection("สินค้าขายดี", subtitle, overviewColumn(rows), "overview_product_panel");
}

QWidget* AdminSalesOverviewPage::creditPanel() const {
  const std::vector<Member>& members = s_.shared.membersProvider.value();
  // Points into the holder's own vector, which spares copying members. The pointers are used only
  // within this call, before the holder can be given a new list.
  std::vector<const Member*> holders;
  double total = 0;
  for (const Member& member : members) {
    // The total takes in each balance, the list only those above zero: 300, 200 and 0 give a total
    // of 500 and 2 holders.
    total += member.creditBalance;
    if (member.creditBalance > 0) holders.push_back(&member);
  }
  // Stable, so members with equal balances keep their order and do not swap places from one redraw
  // to the next.
  std::stable_sort(holders.begin(), holders.end(),
                   [](const Member* a, const Member* b) { return a->creditBalance > b->creditBalance; });
  constexpr size_t kShownHolders = 20;
  std::vector<QWidget*> rows;
  for (size_t i = 0; i < std::min(kShownHolders, holders.size()); ++i) {
    const Member& member = *holders[i];
    // A missing or empty name is replaced by the phone number, which then stands in both places of
    // the row.
    rows.push_back(new ReportDataRow(qs(member.name && !member.name->empty() ? *member.name : member.phone),
                                     qs(member.phone), overviewMoney(member.creditBalance),
                                     pos_colors::color(pos_colors::kBrand)));
  }
  // With 23 holders the panel has 20 rows and a note of 3 more. The subtitle still counts all 23.
  if (holders.size() > kShownHolders) {
    rows.push_back(overviewNote(QString("… และอีก %1 คน").arg(holders.size() - kShownHolders), "overview_credit_more"));
  }
  if (holders.empty()) rows.push_back(reportEmptyText("ไปหน้าสมาชิกเพื่อเติมเงินเซนต์ หรือชำระด้วยเงินเซนต์ที่หน้าขาย"));
  const QString subtitle = holders.empty()
                               ? "ยังไม่มียอดเงินเซนต์"
                               : "รวมคงเหลือ " + overviewMoney(total) + QString(" · %1 คน").arg(holders.size());
  return overviewSection("เงินเซนต์สมาชิก", subtitle, overviewColumn(rows), "overview_credit_panel");
}

// Waits in turn for the bills, the user's choice, the CSV text and the save. The page may be
// closed during each wait, so the local weak pointer is tested before `this` is used again.
Future<void> AdminSalesOverviewPage::exportCsv() {
  // The rows as they stand at the tap: the period's product bills.
  const SalesOverviewInputs inputs{.sales = s_.reports.periodReportSales().value(),
                                   .period = s_.reports.reportPeriod().value()};
  // Held in a local so that the file name fits the exported rows even if the picker moves while
  // the choice is open.
  const ReportPeriod period = inputs.period;
  std::weak_ptr<bool> alive = alive_;
  Future<SalesOverviewFigures> computed =
      runInBackground(s_.scheduler, [inputs] { return computeSalesOverview(inputs); });
  co_await computed.then([](const SalesOverviewFigures&) {});
  if (!alive.lock()) co_return;
  // Shares ownership of the rows, so they last through the waits below and on the worker even if
  // the page redraws with other figures.
  const std::shared_ptr<const std::vector<SaleRow>> rows = computed.get().productBills;
  if (rows->empty()) {
    showReportNotice(this, "ยังไม่มีใบเสร็จให้ Export");
    co_return;
  }
  // Counts the sale lines of the bills, so the user sees the size of each file before choosing: 3
  // bills of 2 lines each read as 3 receipts and 6 items.
  size_t lines = 0;
  for (const SaleRow& row : *rows) lines += row->lines.size();
  const QString receiptsSubtitle = QString("%1 ใบเสร็จ").arg(rows->size());
  const QString linesSubtitle = QString("%1 รายการสินค้า").arg(lines);
  Future<std::optional<std::string>> chosen =
      showPosSelectionPage<std::string>(this, "ส่งออกรายงานยอดขาย", [receiptsSubtitle, linesSubtitle](QWidget* page) {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        auto* heading = new QLabel("Export รายงานการขาย");
        PosTheme::thai(pos_colors::color(pos_colors::kInk), 16, 700).applyTo(heading);
        column->addWidget(heading);
        column->addWidget(overviewNote("ไฟล์ CSV เปิดด้วย Excel / Google Sheets ได้", "overview_export_hint"));
        const struct {
          const char* key;
          QString title;
          QString subtitle;
          std::string value;
        } choices[] = {{"overview_export_receipts", "สรุปตามใบเสร็จ", receiptsSubtitle, "receipts"},
                       {"overview_export_lines", "รายละเอียดสินค้าในใบเสร็จ", linesSubtitle, "lines"}};
        for (const auto& choice : choices) {
          auto* button = makePosButton(PosButtonKind::outlined, choice.title + "\n" + choice.subtitle);
          button->setObjectName(choice.key);
          button->setMinimumHeight(64);
          // `choices` is gone by the time a button is clicked, so the value is copied into the
          // handler. It is popped as a std::string, the type the selection page was opened for.
          QObject::connect(button, &QPushButton::clicked, button, [page, value = choice.value] {
            if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop(std::any(value));
          });
          column->addWidget(button);
        }
        column->addStretch(1);
        return list;
      });
  co_await chosen.then([](const std::optional<std::string>&) {});
  // No value means that no choice was made: the export ends without a notice.
  if (!alive.lock() || !chosen.get()) co_return;
  // Has to match the value given in `choices`; the other value selects the line export.
  const bool receipts = *chosen.get() == "receipts";
  const std::string stamp = reportFileStamp(s_.clock.now());
  const std::string fileName =
      std::string(receipts ? "sales-receipts-" : "sales-lines-") + period.fileLabel() + "-" + stamp + ".csv";
  // A year of receipts is written off the loop.
  Future<std::string> text = runInBackground(s_.scheduler, [rows, receipts] {
    return receipts ? SalesCsv::exportReceipts(*rows) : SalesCsv::exportLines(*rows);
  });
  co_await text.then([](const std::string&) {});
  if (!alive.lock()) co_return;
  Future<std::optional<std::string>> saved = s_.files.download(fileName, text.get());
  co_await saved.then([](const std::optional<std::string>&) {});
  // A failed save is not caught: it goes to the program's error reporting.
  if (!alive.lock() || !saved.get()) co_return;
  showReportNotice(
      this, receipts ? QString("Export สรุปใบเสร็จแล้ว %1 ใบ").arg(rows->size()) : QString("Export รายละเอียดสินค้าแล้ว"));
}

}  // namespace tamberlo
