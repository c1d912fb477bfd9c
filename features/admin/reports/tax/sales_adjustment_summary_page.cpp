/*
 * Draws one sales adjustment report from a single shared summary: a paged document table, total
 * cards and per-product totals. A change of period, search text or sales data goes through
 * recompute(), which builds a new summary in the background and then calls render(). A change of
 * kind, page, permission or loading state calls render() alone, because the summary already holds
 * what is needed. The kind filter is applied on top of the summary in shownDocuments(), so it
 * narrows the table, the count line and the document export, but not the cards, the product table
 * or the tax export.
 */
#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/format/slip_money.hpp"
#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_scroll_column.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/background.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/period/pos_period_selector.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// Both tables use this page size, and so does the click handler that turns a table row back into a
// list index, so they cannot drift apart.
constexpr int kAdjustmentRows = SalesAdjustmentSummaryPage::kRowsPerPage;

// "#,##0.00"
QString adjustmentMoney(double amount) {
  // Grouping works on the unsigned whole part only, and the sign is put back in front: -1234.5
  // becomes "1234.50", splits into "1234" and ".50", and ends as "-1,234.50".
  const QString text = QString::number(std::fabs(amount), 'f', 2);
  const qsizetype dot = text.indexOf('.');
  return (amount < 0 ? "-" : "") + qs(groupThousands(text.left(dot).toStdString())) + text.mid(dot);
}
// Whole cents become baht only here, at display time: 123456 gives "1,234.56".
QString adjustmentAmount(int64_t cents) { return adjustmentMoney(static_cast<double>(cents) / 100.0); }

// "#,##0.######"
QString adjustmentQty(double qty) {
  // Fixed six decimals guarantee a dot, so stripping zeros stops there and never eats into the
  // whole part: 100 becomes "100.000000", then "100.", then "100", while 2.5 ends as "2.5".
  QString text = QString::number(std::fabs(qty), 'f', 6);
  while (text.endsWith('0')) text.chop(1);
  // A dot left at the end means that all decimals were zero.
  if (text.endsWith('.')) text.chop(1);
  const qsizetype dot = text.indexOf('.');
  const QString whole = dot < 0 ? text : text.left(dot);
  return (qty < 0 ? "-" : "") + qs(groupThousands(whole.toStdString())) + (dot < 0 ? QString() : text.mid(dot));
}

// The instant is moved to shop time before any field is read, so day and hour both follow the
// shop's clock. Day, month, hour and minute are padded to two digits, so 9:07 reads "09:07".
QString shopTimeText(const DateTime& instant) {
  const DateTime t = reportShopTime(instant);
  return QString("%1/%2/%3 %4:%5")
      .arg(t.day(), 2, 10, QChar('0'))
      .arg(t.month(), 2, 10, QChar('0'))
      .arg(t.year())
      .arg(t.hour(), 2, 10, QChar('0'))
      .arg(t.minute(), 2, 10, QChar('0'));
}

// Any status other than voided gets the credit note label, so a third kind of document would need
// its own branch here.
QString documentKind(const Sale& sale) { return sale.status == SaleStatus::voided ? "ยกเลิกทั้งบิล" : "ใบลดหนี้"; }

// Gives one text line per cart line. The quantity loses its sign, so a line of -2 reads as 2; the
// document kind tells which way the goods went.
QString documentItems(const Sale& sale) {
  QStringList lines;
  for (const CartLine& line : sale.lines)
    lines << qs(line.name) + " × " + adjustmentQty(std::fabs(line.qty)) + " " + qs(line.unit);
  return lines.join("\n");
}

// The return's reason wins over the cancel reason. An empty text counts as missing, and "-" keeps
// the cell from being blank.
QString documentReason(const Sale& sale) {
  if (sale.returnInfo && !sale.returnInfo->reason.empty()) return qs(sale.returnInfo->reason);
  if (sale.cancelReason && !sale.cancelReason->empty()) return qs(*sale.cancelReason);
  return "-";
}

// Rounds up and never goes below one page: 50 items give 1, 51 give 2, and 0 still gives 1.
// Callers subtract one from the result to get the last index, which therefore cannot be negative.
int pagesOf(size_t count) { return std::max(1, static_cast<int>((count + kAdjustmentRows - 1) / kAdjustmentRows)); }

// The object name is more than a label: the constructor finds the finished buttons again by it.
QToolButton* adjustmentBarButton(const char* name, const QIcon& icon, const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setIcon(icon);
  button->setAutoRaise(true);
  return button;
}

// Widths are matched to headings by position. The vertical scroll bar is off because
// fitTableHeight() makes the table as tall as its rows and leaves scrolling to the page around it.
QTableWidget* adjustmentTable(const QStringList& headings, const std::vector<int>& widths) {
  auto* table = new QTableWidget(0, static_cast<int>(headings.size()));
  table->setHorizontalHeaderLabels(headings);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setAlternatingRowColors(true);
  table->setWordWrap(true);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setPosCardTable(table);
  for (size_t i = 0; i < widths.size(); ++i) table->setColumnWidth(static_cast<int>(i), widths[i]);
  return table;
}

// Must run after the rows are in place and have their heights, since it adds up what the table
// holds at that moment. Two rows of 48 add 96 to the header height plus 4, and then comes room for
// the horizontal scroll bar, 16 pixels when it is not visible.
void fitTableHeight(QTableWidget* table) {
  int height = table->horizontalHeader()->height() + 4;
  for (int row = 0; row < table->rowCount(); ++row) height += table->rowHeight(row);
  table->setFixedHeight(height +
                        (table->horizontalScrollBar()->isVisible() ? table->horizontalScrollBar()->height() : 16));
}

// Numbers align right so that their decimals line up down the column.
QTableWidgetItem* adjustmentCell(const QString& text, bool numeric) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  return item;
}

}  // namespace

// The base class is built first, so the back action copies services.leave before services is moved
// into s_. Without an initial period, the default preset is worked out from s_.clock, which needs
// s_ to be set before period_; the order of the members in the class ensures that.
SalesAdjustmentSummaryPage::SalesAdjustmentSummaryPage(SalesAdjustmentSummaryPageServices services,
                                                       std::optional<ReportPeriod> initialPeriod,
                                                       std::string initialQuery, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar(
              "สรุปยกเลิกสินค้า / ใบลดหนี้",
              {.onBack = services.leave,
               .actions = {adjustmentBarButton("adjustments-refresh",
                                               materialIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22),
                                               "ซิงค์ประวัติ"),
                           adjustmentBarButton("adjustments-export",
                                               materialIcon("download", pos_colors::color(pos_colors::kInk), 22),
                                               "ส่งออกรายงาน CSV")}}),
          new QWidget, parent),
      s_(std::move(services)),
      period_(initialPeriod ? *initialPeriod : ReportPeriod::forPreset(s_.clock)) {
  setObjectName("SalesAdjustmentSummaryPage");
  // The two buttons were made inside the base class initializer, before this object had members to
  // keep them in, so they are looked up by name. The names must match those given above.
  refresh_ = findChild<QToolButton*>("adjustments-refresh");
  export_ = findChild<QToolButton*>("adjustments-export");
  // Only asks the source to refresh; the page itself changes when the listeners registered at the
  // end of the constructor fire.
  connect(refresh_, &QToolButton::clicked, this, [this] { s_.reports.reportSalesSource().refresh(); });
  buildExportMenu();

  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  // Sits beside the scroll area, not inside it, so render() can show one and hide the other.
  refused_ = posWrappedLabel("ไม่มีสิทธิ์ดูประวัติหรือรายงาน", 16, pos_colors::kSlate, 600);
  refused_->setObjectName("adjustments-refused");
  refused_->setAlignment(Qt::AlignCenter);
  outer->addWidget(refused_);
  auto [scroll, column] = makeReportScrollColumn(QMargins(16, 8, 16, 24), 10, true);
  scroll->setObjectName("adjustments-scroll");
  content_ = scroll;
  selector_ = new PosPeriodSelector(
      s_.clock, period_, {.onChanged = [this](const ReportPeriod& p) { setPeriod(p); }, .keyPrefix = "adjustments"});
  column->addWidget(selector_);
  column->addWidget(new ReportDataStatus(s_.reports, true, std::nullopt));
  column->addWidget(
      posWrappedLabel("กรองตามวันที่ยกเลิกบิล / วันที่ออกใบลดหนี้ หากไม่มีวันที่ยกเลิก ใช้วันที่ขายแทน", 12, pos_colors::kSlate));
  // The initial text is set before textChanged is connected, so it starts no run while later
  // widgets are still missing. The recompute() at the end of the constructor picks it up.
  query_ = new QLineEdit(qs(initialQuery));
  query_->setObjectName("adjustments-search");
  query_->setPlaceholderText("ค้นหาบิล / ใบลดหนี้ / สินค้า / เหตุผล");
  query_->setMinimumHeight(44);
  query_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  // New text changes which documents and products match, so both tables go back to their first
  // page. Each edit starts its own run, and recompute() drops the results of older ones.
  connect(query_, &QLineEdit::textChanged, this, [this] {
    page_ = 0;
    productPage_ = 0;
    recompute();
  });
  column->addWidget(query_);
  auto* chipRow = new QHBoxLayout;
  // The keys are the same strings that shownDocuments() compares with kind_; a key changed on one
  // side only would leave that chip with an empty list.
  for (const auto& [kind, label] :
       std::vector<std::pair<std::string, QString>>{{"all", "ทั้งหมด"}, {"voids", "ยกเลิกทั้งบิล"}, {"credits", "ใบลดหนี้"}}) {
    auto* chip = new PosChip(label);
    chip->setCheckable(true);
    chip->setObjectName(qs("adjustments-kind-" + kind));
    // The handler keeps its own copy of the key, because the list being looped over is gone once
    // the loop ends.
    connect(chip, &PosChip::clicked, this, [this, kind = kind] { setKind(kind); });
    chipRow->addWidget(chip);
    chips_.emplace_back(kind, chip);
  }
  chipRow->addStretch();
  column->addLayout(chipRow);
  countLine_ = posWrappedLabel("", 15, pos_colors::kInk, 700);
  countLine_->setObjectName("adjustments-count");
  column->addWidget(countLine_);
  hint_ = posWrappedLabel("เลื่อนตารางซ้าย–ขวา · แตะแถวเพื่อดูรายการครบ", 12, pos_colors::kSlate);
  column->addWidget(hint_);
  table_ = adjustmentTable({"วันที่และเวลา", "เลขที่เอกสาร", "รายการสินค้า / บริการ", "ประเภท", "บิลอ้างอิง", "ยอดรวม (บาท)",
                            "VAT (บาท)", "เหตุผล", "รายละเอียด"},
                           {145, 145, 280, 110, 160, 110, 95, 160, 110});
  table_->setObjectName("adjustments-table");
  // The clicked row counts within the page, so the page offset is added: row 3 on page index 1 is
  // document 53. The list is rebuilt at the click, and the bounds check ignores a row that no
  // longer has a document.
  connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
    const std::vector<SaleRow> shown = shownDocuments();
    const size_t at = static_cast<size_t>(currentPage() * kAdjustmentRows + row);
    if (at < shown.size()) showDocument(*shown[at]);
  });
  column->addWidget(table_);
  pager_ = documentPager();
  column->addWidget(pager_);
  empty_ = posWrappedLabel("ไม่มีข้อมูลในช่วงวันที่เลือก", 15, pos_colors::kSlate, 600);
  empty_->setObjectName("adjustments-empty");
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_);

  // An empty container for now; renderFigures() fills its layout and replaces the cards on every
  // render.
  auto* figures = new QWidget;
  figures_ = new QVBoxLayout(figures);
  figures_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(section("สรุปยอดยกเลิก / ใบลดหนี้", "ยอดรวมทั้งช่วงวันที่และการค้นหา", "adjustments-totals", figures));
  QWidget* productBox = productSection();
  column->addWidget(section("สรุปตามสินค้า", "รวมทั้งช่วงวันที่และการค้นหา", "adjustments-products-section", productBox));
  column->addStretch();
  outer->addWidget(scroll, 1);

  // Registered last, because render() touches nearly every widget built above. Permissions and
  // loading state only affect what is shown, so they redraw; new sales make the summary stale, so
  // they recompute.
  watches_.push_back(s_.access.permissions.listen([this](const auto&) { render(); }));
  watches_.push_back(s_.reports.reportSales().listen([this](const auto&) { recompute(); }));
  watches_.push_back(s_.reports.reportSalesState().listen([this](const auto&) { render(); }));
  // Starts the first summary, whose completion calls render().
  recompute();
}

SalesAdjustmentSummaryPage::~SalesAdjustmentSummaryPage() { *alive_ = false; }

// The menu is refilled each time it opens, so its count matches the documents shown at that moment
// and not those present when the page was built.
void SalesAdjustmentSummaryPage::buildExportMenu() {
  auto* menu = new QMenu(export_);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // Clearing deletes the actions the menu owns, and their connections with them, so repeated
    // openings do not pile up handlers.
    menu->clear();
    const std::vector<SaleRow> shown = shownDocuments();
    QAction* documents = menu->addAction(QString("เอกสารตามตัวกรอง %1 รายการ").arg(shown.size()));
    // A kind without matches disables only this entry. The tax summary ignores the kind and stays
    // available.
    documents->setEnabled(!shown.empty());
    connect(documents, &QAction::triggered, this, [this] { exportDocuments(); });
    connect(menu->addAction("สรุปภาษีทั้งช่วงวันที่และการค้นหา"), &QAction::triggered, this, [this] { exportTaxSummary(); });
  });
  export_->setMenu(menu);
  // The button has no action of its own; pressing it opens the menu at once.
  export_->setPopupMode(QToolButton::InstantPopup);
}

// Fills previous_, next_ and pageText_ as a side effect, which renderDocuments() later updates.
QWidget* SalesAdjustmentSummaryPage::documentPager() {
  auto* pager = new QWidget;
  auto* pagerRow = new QHBoxLayout(pager);
  previous_ = makePosButton(PosButtonKind::text, "");
  previous_->setIcon(materialIcon(MaterialIcon("chevron_left"), pos_colors::color(pos_colors::kBrand), 24));
  previous_->setObjectName("adjustments-previous");
  previous_->setToolTip("หน้าก่อน");
  next_ = makePosButton(PosButtonKind::text, "");
  next_->setIcon(materialIcon(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kBrand), 24));
  next_->setObjectName("adjustments-next");
  next_->setToolTip("หน้าถัดไป");
  pageText_ = posWrappedLabel("", 13, pos_colors::kInk, 600);
  pageText_->setObjectName("adjustments-page");
  // Steps from the page on screen, not from the stored page_, which may lie past the end after the
  // list shrank. With page_ at 5 and three pages, index 2 is showing and this button leads to 1.
  connect(previous_, &QPushButton::clicked, this, [this] { setPage(currentPage() - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { setPage(currentPage() + 1); });
  pagerRow->addStretch();
  pagerRow->addWidget(previous_);
  pagerRow->addWidget(pageText_);
  pagerRow->addWidget(next_);
  return pager;
}

// Stacks the table, its pager and an empty notice; renderProducts() shows either the first two or
// the notice.
QWidget* SalesAdjustmentSummaryPage::productSection() {
  auto* productBox = new QWidget;
  auto* productColumn = new QVBoxLayout(productBox);
  productColumn->setContentsMargins(0, 0, 0, 0);
  products_ = adjustmentTable({"สินค้า", "หน่วย", "จำนวนยกเลิกทั้งบิล", "จำนวนคืนรายสินค้า", "คืนเงินรายสินค้า (บาท)"},
                              {260, 80, 140, 140, 160});
  products_->setObjectName("adjustments-products");
  productColumn->addWidget(products_);
  productPager_ = new QWidget;
  auto* productPagerRow = new QHBoxLayout(productPager_);
  productPrevious_ = makePosButton(PosButtonKind::text, "หน้าสินค้าก่อน");
  productNext_ = makePosButton(PosButtonKind::text, "หน้าสินค้าถัดไป");
  productPageText_ = posWrappedLabel("", 13, pos_colors::kInk, 600);
  connect(productPrevious_, &QPushButton::clicked, this, [this] { setProductPage(productPage_ - 1); });
  connect(productNext_, &QPushButton::clicked, this, [this] { setProductPage(productPage_ + 1); });
  productPagerRow->addWidget(productPrevious_);
  productPagerRow->addWidget(productPageText_);
  productPagerRow->addWidget(productNext_);
  productColumn->addWidget(productPager_);
  productsEmpty_ = posWrappedLabel("ไม่มีข้อมูลในช่วงวันที่เลือก", 14, pos_colors::kSlate);
  productColumn->addWidget(productsEmpty_);
  return productBox;
}

// Either right is enough. The set is read anew on each call, so render() follows a change of
// permissions while the page is open.
bool SalesAdjustmentSummaryPage::allowed() const {
  const StaffPermissionSet& rights = s_.access.permissions.value();
  return rights.contains(StaffPermission::viewHistory) || rights.contains(StaffPermission::reports);
}

// Wraps content under a header button that folds it. The name identifies the box, and with
// "-toggle" added it identifies the button, as in "adjustments-totals-toggle".
QWidget* SalesAdjustmentSummaryPage::section(const QString& title, const QString& subtitle, const char* name,
                                             QWidget* content) {
  auto* box = new QWidget;
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto mark = [](bool open) {
    return materialIcon(open ? MaterialIcon("expand_more") : MaterialIcon("chevron_right"),
                        pos_colors::color(pos_colors::kBrand), 20);
  };
  auto* header = makePosButton(PosButtonKind::text, title + " · " + subtitle);
  header->setIcon(mark(false));
  header->setObjectName(QString(name) + "-toggle");
  layout->addWidget(header);
  layout->addWidget(content);
  content->hide();  // closed at first
  // isVisible() also depends on the parents being shown, which holds whenever a user can click the
  // header. The icon is set from the state after the change, so the two stay in step.
  connect(header, &QPushButton::clicked, this, [header, content, mark] {
    content->setVisible(!content->isVisible());
    header->setIcon(mark(content->isVisible()));
  });
  return box;
}

// Over 100,000 sales the summary takes longer than a frame: it is made on a
// worker from the shared, unchanging list, and only the newest one shows.
void SalesAdjustmentSummaryPage::recompute() {
  // Each run takes the next number. The inputs below are copied on the calling thread, so the
  // worker touches neither widgets nor members of the page.
  const uint64_t generation = ++generation_;
  const ReportSalesList sales = s_.reports.reportSales().value();
  const ReportPeriod period = period_;
  const std::string query = query_->text().toStdString();
  const auto& session = s_.shared.sessionProvider.value();
  // Without a session the shop id is empty and the run still goes ahead.
  const std::string shop = session ? session->storeId : "";
  // The callback may come after the page is gone. It holds only a weak pointer, which expires when
  // alive_ is destroyed along with the page.
  const std::weak_ptr<bool> alive = alive_;
  runInBackground(s_.scheduler, [sales, period, query, shop] {
    return std::make_shared<const SalesAdjustmentSummary>(
        SalesAdjustmentSummary::fromSales(sales ? *sales : std::vector<SaleRow>{}, period, query, shop));
  }).onComplete([this, alive, generation](const Future<std::shared_ptr<const SalesAdjustmentSummary>>& made) {
    // The alive test must come first, since generation_ is read through this. Typing "ab" starts
    // two runs; if the first finishes last, its number no longer equals generation_ and the result
    // is dropped. A failed run leaves the previous summary on screen.
    if (!alive.lock() || generation != generation_ || made.hasError()) return;
    summary_ = made.get();
    render();
  });
}

std::vector<SaleRow> SalesAdjustmentSummaryPage::shownDocuments() const {
  // Before the first summary there are no documents, so callers see an empty list and need no null
  // check.
  if (!summary_) return {};
  std::vector<SaleRow> shown;
  // Keeps the summary's order. An unknown kind matches nothing.
  for (const SaleRow& sale : summary_->documents()) {
    const bool voided = sale->status == SaleStatus::voided;
    if (kind_ == "all" || (kind_ == "voids" && voided) || (kind_ == "credits" && sale->returnInfo))
      shown.push_back(sale);
  }
  return shown;
}

// Counts pages after the kind filter, and filters the list anew on each call.
int SalesAdjustmentSummaryPage::pageCount() const { return pagesOf(shownDocuments().size()); }
// Caps the page for reading without changing page_: with 60 documents there are two pages, so a
// stored 4 shows index 1.
int SalesAdjustmentSummaryPage::currentPage() const { return std::min(page_, pageCount() - 1); }

void SalesAdjustmentSummaryPage::setPeriod(const ReportPeriod& period) {
  period_ = period;
  // Writes the period back to the selector, so a call from outside the selector also updates what
  // it displays.
  selector_->setPeriod(period);
  page_ = 0;
  productPage_ = 0;
  recompute();
}

// The product page stays where it is, because product totals do not depend on the kind.
void SalesAdjustmentSummaryPage::setKind(const std::string& kind) {
  kind_ = kind;
  page_ = 0;
  render();
}

void SalesAdjustmentSummaryPage::setPage(int page) {
  // Only the lower end is limited here; currentPage() takes care of the upper end.
  page_ = std::max(0, page);
  render();
}

void SalesAdjustmentSummaryPage::setProductPage(int page) {
  productPage_ = std::max(0, page);
  render();
}

// Redraws the whole page from the members without starting any work. It may run before the first
// summary exists, since each part below copes with a null summary_.
void SalesAdjustmentSummaryPage::render() {
  const bool open = allowed();
  refused_->setVisible(!open);
  content_->setVisible(open);
  refresh_->setVisible(open);
  export_->setVisible(open);
  refresh_->setEnabled(!s_.reports.reportSalesState().value().loading);
  // A checkable chip flips itself when clicked. Setting every chip from kind_ keeps exactly the
  // current one checked, even when the active chip is clicked again.
  for (auto& [kind, chip] : chips_) chip->setChecked(kind == kind_);
  // Looks at the unfiltered documents, so the tax summary stays reachable when the chosen kind has
  // no matches.
  export_->setEnabled(summary_ && !summary_->documents().empty());
  const std::vector<SaleRow> shown = shownDocuments();
  countLine_->setText(QString("พบ %1 รายการ · %2").arg(shown.size()).arg(qs(period_.label())));
  renderDocuments(shown);
  renderFigures();
  renderProducts();
}

// Expects the list that shownDocuments() returns now, because currentPage() counts the same list
// again to find the page.
void SalesAdjustmentSummaryPage::renderDocuments(const std::vector<SaleRow>& shown) {
  const bool any = !shown.empty();
  hint_->setVisible(any);
  table_->setVisible(any);
  pager_->setVisible(any);
  empty_->setVisible(!any);
  const int current = currentPage();
  const int pages = pagesOf(shown.size());
  // With 120 documents, page index 2 covers 100 up to 120 and fills 20 rows. An empty list gives 0
  // to 0, so the subtraction below cannot wrap.
  const size_t from = static_cast<size_t>(current) * kAdjustmentRows;
  const size_t to = std::min(shown.size(), from + kAdjustmentRows);
  // The rows must exist before setItem() can place cells in them.
  table_->setRowCount(static_cast<int>(to - from));
  for (size_t i = from; i < to; ++i) {
    const Sale& sale = *shown[i];
    const int row = static_cast<int>(i - from);
    // A credit note refers to the receipt it was issued against; a document without return data
    // refers to itself.
    const QString source = sale.returnInfo ? qs(sale.returnInfo->sourceReceiptNo) : qs(sale.receiptNo);
    // The order must follow the headings given in the constructor. Positions 5 and 6 are the
    // amounts, which the loop below aligns right.
    const QStringList cells = {shopTimeText(SalesAdjustmentSummary::eventAt(sale)),
                               qs(sale.receiptNo),
                               documentItems(sale),
                               documentKind(sale),
                               source,
                               adjustmentMoney(std::fabs(sale.total)),
                               adjustmentMoney(std::fabs(sale.vatAmount)),
                               documentReason(sale),
                               "ดูรายละเอียด"};
    for (int column = 0; column < cells.size(); ++column) {
      QTableWidgetItem* item = adjustmentCell(cells[column], column == 5 || column == 6);
      // Every cell carries the sale's id under a data role that is not displayed, so a row can be
      // identified from any of its cells.
      item->setData(Qt::UserRole, qs("adjustments-row-" + sale.id));
      // The table takes ownership of the item and deletes the one it replaces.
      table_->setItem(row, column, item);
    }
    // A fixed height keeps rows even, so a long item list may not fit; clicking the row opens the
    // full text.
    table_->setRowHeight(row, 48);
  }
  fitTableHeight(table_);
  pageText_->setText(QString("หน้า %1 / %2").arg(current + 1).arg(pages));
  previous_->setEnabled(current > 0);
  next_->setEnabled(current + 1 < pages);
}

// The cards cover the whole period and search, whatever kind is chosen.
void SalesAdjustmentSummaryPage::renderFigures() {
  // takeAt() hands over the layout item but not its widget, so each needs its own deletion. The
  // widget goes through deleteLater(), which waits for the event loop.
  while (QLayoutItem* item = figures_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Stands in until the first summary arrives. It is a named local so that the reference below has
  // something that lives as long as the function.
  const SalesAdjustmentSummary empty;
  const SalesAdjustmentSummary& s = summary_ ? *summary_ : empty;
  const std::vector<std::tuple<QString, int64_t, QString>> cards = {
      {"ยกเลิกทั้งบิล", s.cancelledCents(), QString("%1 บิล").arg(s.cancelled().size())},
      {"คืน / ยกเลิกรายสินค้า", s.refundedCents(),
       QString("%1 ใบลดหนี้ · %2 รายการ").arg(s.creditNotes().size()).arg(s.returnedLineCount())},
      {"มูลค่าลดหนี้ก่อน VAT", s.creditNetCents(), "ตามเอกสารในช่วงที่เลือก"},
      {"VAT ที่ลดจากใบลดหนี้", s.creditVatCents(), "ไม่รวม VAT ของบิลยกเลิก"}};
  for (const auto& [title, cents, caption] : cards) {
    auto* card = new QWidget;
    card->setObjectName("adjustments-stat");
    setPosBoxLook(card, posCardLook(12));
    card->setMaximumWidth(250);
    auto* layout = new QVBoxLayout(card);
    layout->addWidget(posWrappedLabel(title, 13, pos_colors::kSlate, 600));
    layout->addWidget(posWrappedLabel(adjustmentAmount(cents) + " บาท", 20, pos_colors::kInk, 800));
    layout->addWidget(posWrappedLabel(caption, 12, pos_colors::kSlate));
    figures_->addWidget(card);
  }
}

// Pages through the product totals in the same way as the documents: 73 products on page index 1
// cover 50 up to 73. The kind plays no part here.
void SalesAdjustmentSummaryPage::renderProducts() {
  const std::vector<AdjustmentProductTotal> rows =
      summary_ ? summary_->products() : std::vector<AdjustmentProductTotal>{};
  const bool any = !rows.empty();
  products_->setVisible(any);
  productPager_->setVisible(any);
  productsEmpty_->setVisible(!any);
  const int pages = pagesOf(rows.size());
  const int current = std::min(productPage_, pages - 1);
  const size_t from = static_cast<size_t>(current) * kAdjustmentRows;
  const size_t to = std::min(rows.size(), from + kAdjustmentRows);
  products_->setRowCount(static_cast<int>(to - from));
  for (size_t i = from; i < to; ++i) {
    const AdjustmentProductTotal& product = rows[i];
    const int row = static_cast<int>(i - from);
    products_->setItem(row, 0, adjustmentCell(qs(product.name), false));
    products_->setItem(row, 1, adjustmentCell(qs(product.unit), false));
    products_->setItem(row, 2, adjustmentCell(adjustmentQty(product.cancelledQty), true));
    products_->setItem(row, 3, adjustmentCell(adjustmentQty(product.returnedQty), true));
    products_->setItem(row, 4, adjustmentCell(adjustmentAmount(product.returnedCents), true));
  }
  fitTableHeight(products_);
  productPageText_->setText(QString("สินค้า หน้า %1 / %2").arg(current + 1).arg(pages));
  productPrevious_->setEnabled(current > 0);
  productNext_->setEnabled(current + 1 < pages);
}

// All text is put together before the dialog is made, so the dialog holds only strings and does
// not depend on the sale, which a newer summary may have replaced by then.
void SalesAdjustmentSummaryPage::showDocument(const Sale& sale) {
  QString text = shopTimeText(SalesAdjustmentSummary::eventAt(sale));
  if (sale.returnInfo) text += "\nบิลอ้างอิง " + qs(sale.returnInfo->sourceReceiptNo);
  text += "\nเหตุผล: " + documentReason(sale) + "\n────────\n" + documentItems(sale) + "\n────────\nยอดรวม " +
          adjustmentMoney(std::fabs(sale.total)) + " บาท\nVAT " + adjustmentMoney(std::fabs(sale.vatAmount)) + " บาท";
  const QString title = documentKind(sale) + " · " + qs(sale.receiptNo);
  showFormDialog<bool>(this, [title, text] {
    auto* label = posWrappedLabel(text, 14, pos_colors::kInk);
    // Lets the user select and copy the receipt number or reason.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(320);
    auto* frame = new PosDialogFrame(title, label);
    frame->setObjectName("adjustments-document-dialog");
    frame->addButton("ปิด");
    return frame;
  });
}

// Exports every page of the current kind, not just the visible one, and puts the kind into the
// file name, as in "sales-adjustments-voids-" plus the period. With no documents or no download
// function it ends without writing anything.
Future<void> SalesAdjustmentSummaryPage::exportDocuments() {
  const std::vector<SaleRow> shown = shownDocuments();
  if (shown.empty() || !s_.files.download) co_return;
  co_await s_.files.download("sales-adjustments-" + kind_ + "-" + period_.fileLabel() + ".csv",
                             SalesAdjustmentSummary::documentsCsv(shown));
}

// Takes the whole summary regardless of the kind, which is why the file name does not mention one.
Future<void> SalesAdjustmentSummaryPage::exportTaxSummary() {
  if (!summary_ || !s_.files.download) co_return;
  co_await s_.files.download("sales-adjustments-tax-" + period_.fileLabel() + ".csv", summary_->taxSummaryCsv());
}

}  // namespace tamberlo
