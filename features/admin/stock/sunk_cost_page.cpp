/*
 * Shows stock on hand grouped by how it last sold: a strip of range cards with totals above a
 * table of the chosen range's products. Catalogue or sales changes lead to a refresh, which
 * gathers products, then receipts, builds a report on a worker and hands it back for display.
 * Cards and table read the same report, and the selected index picks the range in both. At most
 * one build runs at a time, and callbacks check a shared alive flag before touching the page.
 */
#include "features/admin/stock/sunk_cost_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/admin/stock/stock_report_date.hpp"
#include "features/admin/stock/sunk_cost_range_card.hpp"
#include "features/admin/stock/sunk_cost_row.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/sync/sale_queue.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kSunkCostRowHeight = 60;

}  // namespace

QString AdminSunkCostPage::cardText(const SunkCostRange& range) {
  // Each arg fills the lowest marker left, so the order of the calls matters. The last percent
  // sign has no digit after it and stays as text: a share of 12.5 reads 12.50%.
  return QString("จำนวนชิ้น: %1\nต้นทุนรวม: %2\nสัดส่วน: %3%")
      .arg(qs(quantityUpToThreeDecimals(range.pieces)), qs(formatDisplayMoney(range.cost)))
      .arg(range.share, 0, 'f', 2);
}

// The base is initialised before the members, so services.back is read before services is moved
// from. The body must use services_, not the emptied parameter.
AdminSunkCostPage::AdminSunkCostPage(SunkCostPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(kTitle, {.onBack = services.back}), new QWidget, parent),
      services_(std::move(services)) {
  setObjectName("AdminSunkCostPage");
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);

  auto* strip = new QWidget;
  auto* cards = new QHBoxLayout(strip);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(10);
  for (size_t i = 0; i < kSunkCostBuckets.size(); ++i) {
    auto* card = new SunkCostRangeCard(kSunkCostBuckets[i].label, kSunkCostBuckets[i].marked);
    card->setObjectName(QString("sunkCostRange%1").arg(i));
    // Zero totals stand here until show() fills in the first report.
    card->setText(cardText({}));
    connect(card, &QAbstractButton::clicked, this, [this, i] { selectRange(i); });
    cards_.push_back(card);
    cards->addWidget(card);
  }
  cards->addStretch(1);
  stripScroll_ = new QScrollArea;
  auto* stripScroll = stripScroll_;
  stripScroll->setWidget(strip);
  stripScroll->setWidgetResizable(true);
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll->setFixedHeight(112 + 16);
  layout->addWidget(stripScroll);

  auto* table = new PosCard(pos_colors::kWhite, pos_colors::kLine, 12);
  table->setObjectName("sunkCostTable");
  auto* tableLayout = new QVBoxLayout(table);
  tableLayout->setContentsMargins(1, 1, 1, 1);
  tableLayout->setSpacing(0);
  auto* header = new SunkCostHeader(
      {.position = "ลำดับ", .product = "รายการ", .date = "ขายล่าสุด", .value = "ต้นทุนคงเหลือ", .stock = "จำนวนคงเหลือ"});
  header->setObjectName("sunkCostHeader");
  header->setFixedHeight(44);
  tableLayout->addWidget(header);
  list_ = new LazyRowList(kSunkCostRowHeight, [this](int row) { return buildRow(row); });
  list_->setObjectName("sunkCostList");
  empty_ = new PosWrappedLabel;
  empty_->setObjectName("sunkCostEmpty");
  empty_->setAlignment(Qt::AlignCenter);
  PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 14}.applyTo(empty_);
  stack_ = new QStackedWidget;
  // The order of these pages is relied on by showRange(): 0 is the list, 1 the empty text, 2 the
  // blank page.
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  stack_->addWidget(new QWidget);  // until the first report is in
  stack_->setCurrentIndex(2);
  tableLayout->addWidget(stack_, 1);
  layout->addWidget(table, 1);

  // Both sources end in refresh(), so a burst of changes during one build costs a single extra
  // build.
  bindToLifetime(this, services_.shared.catalog.catalogRevisionProvider.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, services_.sales.listen([this] { refresh(); }));
  // setChecked does not emit clicked, so this marks the card without running selectRange().
  cards_[selected_]->setChecked(true);
  // The first report starts on the next turn: opening the page stays one short turn.
  services_.scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto open = alive.lock(); open && *open) refresh();
  });
}

// Lowered before the members go, so a callback that still finds the flag sees false and leaves the
// page alone.
AdminSunkCostPage::~AdminSunkCostPage() { *alive_ = false; }

void AdminSunkCostPage::refresh() {
  // A change during a build builds once more when it is done.
  if (building_) {
    stale_ = true;
    return;
  }
  // Set before the first asynchronous step, so a change arriving between turns is noted in stale_
  // instead of starting a second build.
  building_ = true;
  stale_ = false;
  // Time and cost percentage are read once per build, so all rows of a report are worked out from
  // the same values.
  const DateTime now = services_.clock.now();
  const double approx = services_.shared.shopSettingsProvider.value().approxCostPercent;
  Scheduler& scheduler = services_.scheduler;
  std::weak_ptr<bool> alive = alive_;
  // The catalogue and the bills are copied a slice per turn; the report is
  // worked out on a worker and freed on one.
  auto products = gatherStockCatalogRows(scheduler, services_.shared.catalog.catalogIndexProvider(), services_.ledger);
  products.then([this, alive, &scheduler, now, approx](const std::shared_ptr<const StockCatalogRows>& rows) {
    if (alive.expired() || !*alive.lock()) return;
    services_.sales.receiptsInSlices().then(
        [this, alive, &scheduler, rows, now, approx](const std::shared_ptr<std::vector<SaleRow>>& sales) {
          if (alive.expired() || !*alive.lock()) return;
          if (!sales) {
            // The queue changed while it was copied.
            building_ = false;
            refresh();
            return;
          }
          // The work captures no page pointer, only shared data, plain values and the scheduler,
          // so it can finish after the page has closed. The scheduler has to outlive it.
          runInBackground(scheduler, [&scheduler, rows, sales, now, approx] {
            return std::shared_ptr<const SunkCostReport>(
                freedOffLoop(scheduler, buildSunkCostReport(*rows, sunkCostLastSales(*sales), now, approx)));
          }).then([this, alive](const std::shared_ptr<const SunkCostReport>& report) {
            if (alive.expired() || !*alive.lock()) return;
            building_ = false;
            show(report);
            // The finished report is shown even when it is already out of date; the next build
            // then replaces it.
            if (stale_) refresh();
          });
        });
  });
}

void AdminSunkCostPage::show(std::shared_ptr<const SunkCostReport> report) {
  report_ = std::move(report);
  // Cards and report ranges share the bucket order, so one index serves both.
  for (size_t i = 0; i < cards_.size(); ++i) cards_[i]->setText(cardText(report_->ranges[i]));
  showRange();
}

void AdminSunkCostPage::selectRange(size_t range) {
  if (range >= kSunkCostBuckets.size()) return;
  selected_ = range;
  // Every card is set, so a second click on the selected card leaves it checked.
  for (size_t i = 0; i < cards_.size(); ++i) cards_[i]->setChecked(i == selected_);
  stripScroll_->ensureWidgetVisible(cards_[selected_], 0, 0);
  showRange();
}

void AdminSunkCostPage::showRange() {
  // Before the first report a click only moves the selection; the blank page stays, and show()
  // later displays the range chosen by then.
  if (!report_) return;
  const SunkCostRange& range = report_->ranges[selected_];
  empty_->setText(QString("ไม่มีสินค้าในช่วง %1\nคำนวณจากบิลขายในเครื่อง + สต็อกคงเหลือ").arg(kSunkCostBuckets[selected_].label));
  // buildRow() reads report_ and selected_, so both must be in place before the list is told its
  // row count.
  list_->showRows(static_cast<int>(range.rows.size()));
  stack_->setCurrentIndex(range.rows.empty() ? 1 : 0);
}

QWidget* AdminSunkCostPage::buildRow(int row) {
  const SunkCostRow& item = report_->ranges[selected_].rows[static_cast<size_t>(row)];
  // The report is a snapshot while this lookup uses the current catalogue, so a product may be
  // gone by now. The row then keeps its reported name and has no picture.
  const Product* product = services_.shared.catalog.catalogIndexProvider().byId(item.productId);
  // Rows count from 0 and positions from 1, so row 0 shows "1.". Stock below zero is drawn in the
  // error colour; exactly zero is not.
  return new SunkCostRowView({.position = QString("%1.").arg(row + 1),
                              .product = qs(item.name),
                              .date = item.lastSale ? stockReportDate(*item.lastSale) : QString("ไม่เคยขาย"),
                              .value = qs(formatDisplayMoney(item.value)),
                              .stock = qs(quantityUpToThreeDecimals(item.stock))},
                             pos_colors::color(item.stock < 0 ? pos_colors::kError : pos_colors::kInk),
                             product ? product->imageUrl : std::nullopt, services_.pictures);
}

}  // namespace tamberlo
