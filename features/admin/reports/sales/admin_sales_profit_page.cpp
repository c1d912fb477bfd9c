/*
 * Shows the period's goods sales, cost and profit receipt by receipt, with counter services listed
 * apart. The constructor puts up the bar and note, then queues the remaining parts and a first
 * computation. Changes to sales, period, settings or catalogue go through schedule() to
 * recompute(), which waits for a catalogue copy before computeWith() starts a worker; typing in
 * the search field calls recompute() directly. The result reaches show(), which swaps figures_ and
 * refreshes the parts that exist. A part added later fills itself from figures_, so it doesn't
 * matter whether parts or results come first.
 */
#include "features/admin/reports/sales/admin_sales_profit_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "core/format/display_money.hpp"
#include "features/admin/reports/parts/report_card_grid.hpp"
#include "features/admin/reports/parts/report_data_row.hpp"
#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_figure_tile.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/parts/report_scroll_column.hpp"
#include "features/admin/reports/parts/report_tile_list.hpp"
#include "features/admin/reports/report_burst.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/off_loop.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kProfitGreen = 0xFF15803D;
constexpr QRgb kProfitRed = 0xFF9F1239;
constexpr QRgb kProfitAmber = 0xFFB45309;

QString profitMoney(double amount) { return qs(formatDisplayMoney(amount)); }
// A profit of exactly zero counts as green.
QColor profitColour(double profit) { return pos_colors::color(profit >= 0 ? kProfitGreen : kProfitRed); }

// "d/M/yyyy HH:mm" in shop time.
QString profitTime(const DateTime& instant) {
  // Only hour and minute are padded to two digits: hour 9, minute 5 reads 09:05, while day 3 stays
  // 3.
  const DateTime shop = reportShopTime(instant);
  return QString("%1/%2/%3 %4:%5")
      .arg(shop.day())
      .arg(shop.month())
      .arg(shop.year())
      .arg(shop.hour(), 2, 10, QChar('0'))
      .arg(shop.minute(), 2, 10, QChar('0'));
}

// The label is made without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* profitText(const QString& text, int size, int weight, QRgb colour, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

// "#,##0.#".
QString profitPercent(double value) {
  // Rounds to one decimal before formatting: 23.456 becomes 234.56, then 235, then 23.5.
  const double rounded = std::round(value * 10) / 10;
  return qs(formatDisplayMoney(rounded));
}

ReportTile receiptTile(const ProfitReceipt& receipt, bool open, const ReportCatalogFacts& costs, double approx) {
  const Sale& sale = *receipt.sale;
  // Counts goods lines, not units: one line with a quantity of 5 adds 1, and a counter service
  // adds nothing.
  int goods = 0;
  for (const CartLine& line : sale.lines) goods += line.isShopService() ? 0 : 1;
  ReportTile tile{.title = qs(sale.receiptNo),
                  .subtitle = profitTime(sale.createdAt) + QString(" · %1 รายการ").arg(goods),
                  .value = profitMoney(receipt.revenue()),
                  .notes = {{"กำไร " + profitMoney(receipt.profit()), profitColour(receipt.profit())}},
                  .chevron = true,
                  .open = open};
  // A closed tile ends here, so line costs are worked out only for receipts that are open.
  if (!open) return tile;
  for (const CartLine& line : sale.lines) {
    if (line.isShopService()) continue;
    tile.lines.push_back({.left = qs(line.name),
                          .leftNote = profitMoney(line.qty) + " " + qs(line.unit) + " × " + profitMoney(line.unitPrice),
                          .right = profitMoney(line.lineAmount()),
                          .rightNote = "ทุน " + profitMoney(profitLineCost(sale, line, costs, approx))});
  }
  tile.lines.push_back({.divider = true});
  // These totals are read from the receipt, not added up from the lines above, so they match the
  // amounts on the closed tile.
  tile.lines.push_back({.left = "ยอดขาย", .right = profitMoney(receipt.revenue())});
  tile.lines.push_back({.left = "ต้นทุน", .right = profitMoney(receipt.cost)});
  tile.lines.push_back(
      {.left = "กำไร", .right = profitMoney(receipt.profit()), .rightColour = profitColour(receipt.profit())});
  // On a bill mixing goods and services, the service amount is named here because its lines were
  // skipped above.
  if (sale.hasShopService()) {
    tile.lines.push_back({.left = "ไม่รวมบริการหน้าร้าน " + profitMoney(sale.shopServiceTotal()), .faded = true});
  }
  return tile;
}

// A mixed bill appears here with only its service names and service total. There is no chevron,
// since these tiles do not open.
ReportTile serviceBillTile(const Sale& sale) {
  QStringList names;
  for (const CartLine& line : sale.lines) {
    if (line.isShopService()) names.push_back(qs(line.name));
  }
  return {.title = qs(sale.receiptNo),
          .subtitle = names.join(" · "),
          .value = profitMoney(sale.shopServiceTotal()),
          .notes = {{"ต้นทุน 0", QColor()}}};
}

}  // namespace

// The base is initialised before s_, so services.go is copied before services is moved from.
// figures_ starts as an empty object, not null, because figures(), toggle() and the parts
// dereference it without a check, possibly before the first result.
AdminSalesProfitPage::AdminSalesProfitPage(ReportPageServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar("สรุปยอดขาย · ต้นทุน · กำไร", {.onBack = [go = services.go] { go("/admin/reports"); }}),
          new QWidget, parent),
      s_(std::move(services)),
      figures_(freedOffLoop(s_.scheduler, SalesProfitFigures{})) {
  setObjectName("AdminSalesProfitPage");
  auto [scroll, column] = makeReportScrollColumn(QMargins(16, 12, 16, 16), 10);
  column_ = column;
  note_ = profitText("", 12, 600, pos_colors::kSlate, "profit_note");
  column_->addWidget(note_);
  showNote();
  auto* bodyColumn = new QVBoxLayout(body());
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->addWidget(scroll);
  // The page's first turn is its bar, frame and note; the rest follows a
  // part a turn, in the column's order, each shown and painted before the
  // next is made: the whole page at once is more than a frame.
  partsLeft_ = {[this] { addSelector(); }, [this] { addFigures(); }, [this] { addReceipts(); },
                [this] { addServices(); }};
  addPartNextTurn();
  // The first catalogue slice is a turn of its own too.
  schedule();
  // The four sources share one callback, so none of them needs its own refresh path; computeWith()
  // rereads their values anyway.
  auto later = [this] { schedule(); };
  watches_.push_back(s_.reports.periodReportSales().listen([later](const ReportSalesList&) { later(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([later](const ReportPeriod&) { later(); }));
  watches_.push_back(s_.shared.shopSettingsProvider.listen([later](const ShopSettings&) { later(); }));
  watches_.push_back(s_.shared.catalog.catalogRevisionProvider.listen([later](int64_t) { later(); }));
}

void AdminSalesProfitPage::addPartNextTurn() {
  // Qt's next pass shows, lays out and paints what was added; the next part
  // is made in a loop turn after that pass, never inside it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Qt drops the queued call if the page is destroyed first, but a function posted to the
        // scheduler has no such tie. It holds alive_ weakly and checks it before touching any
        // member.
        s_.scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
          if (!alive.lock() || partsLeft_.empty()) return;
          // The part is taken out of the queue before it runs, so the emptiness test below sees
          // only the parts still to come and ends the chain after the last one.
          const std::function<void()> part = std::move(partsLeft_.front());
          partsLeft_.pop_front();
          part();
          if (!partsLeft_.empty()) addPartNextTurn();
        });
      },
      Qt::QueuedConnection);
}

void AdminSalesProfitPage::addSelector() {
  // Neither widget is kept in a member: show() has nothing to refresh in them, as they work from
  // the shared reports.
  column_->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));
  column_->addWidget(new ReportDataStatus(s_.reports, false, std::nullopt));
}

void AdminSalesProfitPage::addFigures() {
  search_ = makeReportSearchField("ค้นหาเลขใบเสร็จ · สินค้า · สมาชิก", "profit_search");
  column_->addWidget(search_);
  // The signal can fire before the first result is back; computeWith() then takes the full path
  // with the typed text.
  connect(search_, &QLineEdit::textChanged, this, [this] { recompute(); });
  figureBox_ = new QVBoxLayout;
  column_->addLayout(figureBox_);
  heading_ = profitText("", 15, 700, pos_colors::kInk, "profit_heading");
  column_->addWidget(heading_);
  empty_ = reportEmptyCard("ขายที่หน้าขายแล้วสรุปจะโชว์ที่นี่\nกำไร = ยอดขาย − ต้นทุนสินค้า", "profit_empty");
  column_->addWidget(empty_);
  // Must come last: showFigures() uses figureBox_, heading_ and empty_. show() tests only
  // figureBox_, so the three have to be made in the same turn.
  showFigures();
}

void AdminSalesProfitPage::addReceipts() {
  receipts_ = new ReportTileList;
  receipts_->setObjectName("profit_receipts");
  receipts_->setMinimumHeight(460);
  receipts_->setOnTap([this](int row) { toggle(row); });
  column_->addWidget(receipts_, 1);
  // The rows are set before visibility is decided, so a list that becomes visible already has its
  // count.
  resetReceipts();
  receipts_->setVisible(!figures_->receipts.empty());
}

void AdminSalesProfitPage::addServices() {
  services_ = new QWidget;
  auto* serviceColumn = new QVBoxLayout(services_);
  serviceColumn->setContentsMargins(0, 8, 0, 0);
  serviceColumn->addWidget(
      profitText("บริการหน้าร้าน · ไม่รวมในรายงานและภาษี", 15, 700, pos_colors::kInk, "profit_services_heading"));
  auto* open = makePosButton(PosButtonKind::outlined, "เปิดรายงานบริการหน้าร้าน");
  open->setObjectName("profit_open_services");
  // The lambda copies push instead of capturing the page, so it uses no page members.
  connect(open, &QPushButton::clicked, this, [push = s_.push] { push("/admin/reports/shop-services"); });
  serviceColumn->addWidget(open, 0, Qt::AlignLeft);
  servicesLine_ = profitText("", 12, 600, pos_colors::kSlate, "profit_services_line");
  serviceColumn->addWidget(servicesLine_);
  serviceList_ = new ReportTileList;
  serviceList_->setObjectName("profit_service_bills");
  serviceList_->setMinimumHeight(300);
  serviceColumn->addWidget(serviceList_);
  column_->addWidget(services_);
  // show() tests only services_ before using serviceList_ and servicesLine_, so keep the making of
  // all three in this one turn.
  resetServices();
  showServices();
}

void AdminSalesProfitPage::schedule() {
  postOncePerBurst(s_.scheduler, scheduled_, alive_, [this] { recompute(); });
}

void AdminSalesProfitPage::recompute() {
  std::weak_ptr<bool> alive = alive_;
  // Keeps computing() true while the catalogue copy is pending, before work_ has anything to run.
  waitingFacts_ = true;
  costCopy_.of(s_.scheduler, s_.shared.catalog)
      .onComplete([this, alive](const Future<SharedReportCatalogFacts>& facts) {
        if (alive.lock()) computeWith(facts.get());
      });
}

// Sales, period, settings and search text are read here, after the catalogue copy has arrived, so
// changes made during the wait are included. costs_ and approxCostPercent_ are kept because open
// receipts work out their line costs from them later.
void AdminSalesProfitPage::computeWith(SharedReportCatalogFacts facts) {
  waitingFacts_ = false;
  costs_ = std::move(facts);
  approxCostPercent_ = s_.shared.shopSettingsProvider.value().approxCostPercent;
  SalesProfitInputs inputs{.sales = s_.reports.periodReportSales().value(),
                           .period = s_.reports.reportPeriod().value(),
                           .search = search_ ? search_->text().toStdString() : std::string(),
                           .costs = costs_,
                           .approxCostPercent = approxCostPercent_};
  // A keystroke filters the receipts already costed; anything else costs
  // them again.
  const bool sameBase = base_ && baseSales_ == inputs.sales && basePeriod_ == inputs.period &&
                        baseCosts_ == inputs.costs && baseApprox_ == inputs.approxCostPercent;
  // base_ is null until a full computation has returned, so a search before then costs everything.
  // After that, changing only the text from "12" to "123" filters the same base, while a new
  // period fails the test.
  if (sameBase) {
    // The worker holds its own share of the base and a copy of the text, so it reads no page
    // members while the loop goes on. The base fields stay untouched, as they still describe
    // base_.
    work_.run(
        [&scheduler = s_.scheduler, base = base_, search = inputs.search]() -> SharedProfitFigures {
          return freedOffLoop(scheduler, searchSalesProfit(base, search));
        },
        [this](SharedProfitFigures figures) { show(std::move(figures)); },
        [](std::exception_ptr error) { std::rethrow_exception(error); });
    return;
  }
  work_.run([&scheduler = s_.scheduler,
             inputs]() -> SharedProfitFigures { return freedOffLoop(scheduler, computeSalesProfit(inputs)); },
            [this, inputs](SharedProfitFigures figures) {
              // These five fields change together, since the sameBase test relies on them
              // describing base_. They come from the captured inputs, not from the current state,
              // which may have moved on during the work. base_ is copied before figures is moved
              // from below.
              base_ = figures->base;
              baseSales_ = inputs.sales;
              basePeriod_ = inputs.period;
              baseCosts_ = inputs.costs;
              baseApprox_ = inputs.approxCostPercent;
              show(std::move(figures));
            },
            [](std::exception_ptr error) { std::rethrow_exception(error); });
}

void AdminSalesProfitPage::toggle(int row) {
  // Rows index the receipts now shown, so a negative row or one past the end is ignored.
  if (row < 0 || row >= static_cast<int>(figures_->receipts.size())) return;
  const std::string& id = figures_->receipts[row].sale->id;
  // erase() returns 0 when the receipt was closed, and only then is it inserted. Sale ids are
  // stored, not rows, because a search can move a receipt to another row.
  if (!open_.erase(id)) open_.insert(id);
  // Before the list exists only the choice is recorded; the tile reads it through isOpen() when it
  // is built.
  if (!receipts_) return;
  receipts_->tiles().changed(row);
  // An open tile has more lines than a closed one, so the list is laid out again after the row
  // changes.
  receipts_->doItemsLayout();
}

void AdminSalesProfitPage::show(SharedProfitFigures figures) {
  // The tile builders index figures_ by row. Until the resets below, the lists still have the old
  // counts, and a shorter result could be read past its end.
  figures_ = std::move(figures);
  // The lists count the new rows before anything lays them out.
  if (receipts_) resetReceipts();
  if (services_) resetServices();
  showNote();
  if (figureBox_) showFigures();
  if (receipts_) receipts_->setVisible(!figures_->receipts.empty());
  if (services_) showServices();
}

void AdminSalesProfitPage::showNote() {
  // Reads the setting itself because the constructor calls this before computeWith() has filled
  // approxCostPercent_. Rounding affects only the text: 72.5 shows as 73, while costing uses the
  // unrounded value.
  const double approx = s_.shared.shopSettingsProvider.value().approxCostPercent;
  note_->setText(
      "ยอดขายและกำไรไม่รวมบริการหน้าร้าน (เติมเงิน · โอน · ชำระบิล) เพื่อใช้ยื่นภาษี · ต้นทุนจากราคาต้นทุนสินค้า · "
      "ถ้าไม่มีใช้ประมาณการ " +
      QString::number(static_cast<long long>(std::round(approx))) + "%");
}

void AdminSalesProfitPage::showFigures() {
  // takeAt() gives up the layout item, and deleting that item does not delete its widget, so both
  // are deleted here.
  while (QLayoutItem* item = figureBox_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const SalesProfitFigures& f = *figures_;
  const int count = static_cast<int>(f.receipts.size());
  // The grid is rebuilt for each result. The margin is shown only when revenue is above zero;
  // otherwise the tile says there are no sales yet.
  auto* grid = new ReportCardGrid(
      {new ReportFigureTile("ยอดขาย", profitMoney(f.revenue), QString("%1 ใบเสร็จ").arg(count),
                            pos_colors::color(pos_colors::kBrand)),
       new ReportFigureTile("จำนวนบิล", QString::number(count), "ไม่นับบิลยกเลิก"),
       new ReportFigureTile("ต้นทุน", profitMoney(f.cost), "รวมต้นทุนสินค้า", pos_colors::color(kProfitAmber)),
       new ReportFigureTile("กำไร", profitMoney(f.profit()),
                            f.revenue > 0 ? "มาร์จิ้น " + profitPercent(f.margin()) + "%" : QString("ยังไม่มียอดขาย"),
                            profitColour(f.profit()))},
      150, 2);
  grid->setObjectName("profit_figures");
  figureBox_->addWidget(grid);
  heading_->setText(count > 0 ? "รายละเอียดตามใบเสร็จ" : "ยังไม่มีใบเสร็จในช่วงนี้");
  empty_->setVisible(count == 0);
}

void AdminSalesProfitPage::resetReceipts() {
  receipts_->tiles().reset(static_cast<int>(figures_->receipts.size()), [this](int row) {
    const ProfitReceipt& receipt = figures_->receipts[row];
    // Stands in while costs_ is still null. Being const like *costs_, it lets the choice below
    // bind a reference without copying the catalogue.
    static const ReportCatalogFacts noCosts;
    return receiptTile(receipt, isOpen(receipt.sale->id), costs_ ? *costs_ : noCosts, approxCostPercent_);
  });
}

void AdminSalesProfitPage::resetServices() {
  // The builder reads figures_ when a row is asked for, so this reset must follow every change of
  // figures_.
  serviceList_->tiles().reset(static_cast<int>(figures_->serviceBills.size()),
                              [this](int row) { return serviceBillTile(*figures_->serviceBills[row]); });
}

void AdminSalesProfitPage::showServices() {
  const SalesProfitFigures& f = *figures_;
  // Hides the whole section, heading and button included, when the period has no service bills.
  services_->setVisible(!f.serviceBills.empty());
  servicesLine_->setText("รวม " + profitMoney(f.serviceTotal) +
                         QString(" · %1 บิล · ต้นทุน 0 (ไม่นำเข้ากำไรสินค้าและภาษี)").arg(f.serviceBills.size()));
}

}  // namespace tamberlo
