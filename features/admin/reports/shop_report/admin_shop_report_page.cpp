/*
 * Shows one shop report as a searchable, paged table with export. A new table from the provider
 * starts two jobs: one builds the search index, the other filters the rows and prepares one page
 * of cells. Typing filters again; turning the page prepares just that page when the rows are
 * already known. Finished jobs fill shownTable_, searched_ and shown_, which belong together, and
 * present() draws the table from them, so the screen keeps the last finished result while a newer
 * one is being made.
 */
#include "features/admin/reports/shop_report/admin_shop_report_page.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/parts/report_contents_table.hpp"
#include "features/admin/reports/parts/report_data_row.hpp"
#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_figure_tile.hpp"
#include "features/admin/reports/parts/report_notice.hpp"
#include "features/admin/reports/parts/report_panel.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/parts/report_scroll_column.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "services/reports/shop_report_export.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Has to equal the table's header text exactly, since columnOf compares whole strings. Without a
// match the click, the chevron mark and the dialog's text have no column to work on.
const char* const kItemListColumn = "รายการสินค้า / บริการ";
const char* const kReceiptColumn = "เลขที่ใบเสร็จ";
constexpr int kMaxColumnWidth = 280;
constexpr int kMaxRowHeight = 48;

// Gives -1 when the table has no such column. Callers test for it before indexing a row, or
// compare it with a real column number, which it can never equal.
int columnOf(const ShopReportTable& table, const char* name) {
  const auto it = std::find(table.header.begin(), table.header.end(), name);
  return it == table.header.end() ? -1 : static_cast<int>(it - table.header.begin());
}

QLabel* shopReportText(const QString& text, int size, int weight, QRgb colour, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

QToolButton* pagerButton(const char* key, MaterialIcon icon, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setObjectName(key);
  button->setToolTip(tooltip);
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kInk), 22));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The back action takes its own copy of services.go, because the base is built before services is
// moved into s_. provider_ is built from s_, so s_ must stay declared ahead of it in the class.
AdminShopReportPage::AdminShopReportPage(ReportPageServices services, ShopReportKind kind, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(
                       qs(std::string(thaiTitle(kind))),
                       {.onBack = [go = services.go] { go("/admin/reports"); },
                        .actions = {makeReportRefreshButton("shop_report_refresh"),
                                    makeReportExportButton("shop_report_export", "Export CSV ตามวันที่และการค้นหา")}}),
                   new QWidget, parent),
      s_(std::move(services)),
      kind_(kind),
      provider_(s_, kind) {
  setObjectName("AdminShopReportPage");
  // The bar and its buttons were made in the base initialiser, so they are fetched by object name.
  // The names here must stay equal to those passed there.
  connect(findChild<QToolButton*>("shop_report_refresh"), &QToolButton::clicked, this, [this] { refresh(); });
  export_ = findChild<QToolButton*>("shop_report_export");
  connect(export_, &QToolButton::clicked, this, [this] { exportCsv(); });
  auto [scroll, column] = makeReportScrollColumn(QMargins(16, 12, 16, 16), 10);
  // The period panel is made in a loop turn after Qt's pass has shown the
  // pushed page, so that pass is not also styling the selector's chips.
  QMetaObject::invokeMethod(
      this,
      [this, column] {
        // Qt drops the queued call if the page is destroyed first, as it is bound to this. The
        // task posted to the scheduler has no such tie, hence the weak pointer to alive_, tested
        // before the page is touched. The panel goes in at index 0 because the other widgets are
        // in the column by then.
        s_.scheduler.post([this, column, alive = std::weak_ptr<bool>(alive_)] {
          if (alive.lock()) column->insertWidget(0, periodPanel());
        });
      },
      Qt::QueuedConnection);
  note_ = shopReportText("", 12, 400, pos_colors::kSlate, "shop_report_note");
  column->addWidget(note_);
  searchField_ = makeReportSearchField("ค้นหาในรายงาน", "shop_report_search");
  column->addWidget(searchField_);
  count_ = shopReportText("", 13, 600, pos_colors::kInk, "shop_report_count");
  column->addWidget(count_);
  table_ = new ReportContentsTable;
  table_->setObjectName("shop_report_table");
  table_->setAlternatingRowColors(true);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(true);
  table_->setTextElideMode(Qt::ElideRight);
  table_->verticalHeader()->hide();
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table_->setMinimumHeight(420);

  // Only the receipts report has a clickable column. The row passed on is the row on the shown
  // page, not in the whole report.
  connect(table_, &ReportContentsTable::cellClicked, this, [this](int row, int column) {
    if (kind_ == ShopReportKind::receipts && shownTable_ && column == columnOf(*shownTable_, kItemListColumn)) {
      showItems(row);
    }
  });
  column->addWidget(table_, 1);
  pager_ = new QWidget;
  auto* pagerRow = new QHBoxLayout(pager_);
  pagerRow->setContentsMargins(0, 0, 0, 0);
  previous_ = pagerButton("shop_report_previous", "chevron_left", "หน้าก่อน");
  next_ = pagerButton("shop_report_next", "chevron_right", "หน้าถัดไป");
  pageText_ = shopReportText("", 13, 600, pos_colors::kInk, "shop_report_page");
  pageText_->setWordWrap(false);
  pagerRow->addStretch(1);
  pagerRow->addWidget(previous_);
  pagerRow->addWidget(pageText_);
  pagerRow->addWidget(next_);
  pagerRow->addStretch(1);
  // On the first page the subtraction would wrap round to a huge index; present() disables the
  // button there, and the next button on the last page.
  connect(previous_, &QToolButton::clicked, this, [this] { showPage(shown_.paging.shown - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { showPage(shown_.paging.shown + 1); });
  column->addWidget(pager_);
  empty_ = reportEmptyText("ไม่มีข้อมูลในช่วงวันที่เลือก", "shop_report_empty");
  column->addWidget(empty_);
  column->addStretch(0);
  auto* bodyColumn = new QVBoxLayout(body());
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->addWidget(scroll);
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
  // The index job is started before the search, so that research() finds it running and waits for
  // it instead of building a second index for the same table.
  tableWatch_ = provider_.table().listen([this](const SharedShopReportTable&) {
    prebuildIndex();
    research();
  });
  // Draws the state before any search has finished. searched_ is read there, so it must already
  // point to a list, even an empty one.
  present();
}

QWidget* AdminShopReportPage::periodPanel() {
  auto* periodBox = new QWidget;
  auto* periodColumn = new QVBoxLayout(periodBox);
  periodColumn->setContentsMargins(0, 0, 0, 0);
  periodColumn->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));
  status_ = new ReportDataStatus(s_.reports, kind_ == ShopReportKind::cancellations, kind_);
  periodColumn->addWidget(status_);
  return new ReportPanel("ช่วงเวลารายงาน", std::nullopt, "date_range", periodBox);
}

// Prepares the text once for all later searches and goes back to the first page, as the old page
// number means nothing among other rows.
void AdminShopReportPage::setSearch(const QString& text) {
  searchText_ = asciiLowerCase(trimWhitespace(text.toStdString()));
  pageIndex_ = 0;
  research();
}

// Filters the provider's current table by searchText_ and prepares page pageIndex_ of the result.
// With no table yet it leaves the screen as it is.
void AdminShopReportPage::research() {
  const SharedShopReportTable table = provider_.table().value();
  if (!table) return;
  // An index counts only if it was made from this very table object; one left from an earlier
  // table is passed over.
  std::optional<ShopReportSearchIndex> index = index_ && index_->table == table ? index_ : std::nullopt;
  // The index is made once per table: a search waits for the one under way.
  waitingIndex_ = !searchText_.empty() && !index && indexWork_.running() && indexedTable_ == table;
  // Nothing is lost by leaving: prebuildIndex calls research() again when the index is there, and
  // that call reads the text and page of that moment.
  if (waitingIndex_) return;
  // The job works on captured copies and shared pointers and touches no member, so the page can
  // change meanwhile.
  search_.run(
      [table, index, search = searchText_, makePage = pageMaker(pageIndex_)]() mutable {
        // An empty search lists rows without an index, so none is built for it.
        if (!search.empty() && !index) index = buildShopReportSearchIndex(table);
        auto rows =
            std::make_shared<const std::vector<size_t>>(searchShopReport(*table, index ? &*index : nullptr, search));
        ShopReportShownPage page = makePage(*table, *rows);
        return Searched{table, std::move(index), std::move(rows), std::move(page)};
      },
      [this](Searched searched) {
        // Kept for the next keystroke. When the job had no index, the stored one is left alone.
        if (searched.index) index_ = std::move(searched.index);
        // Table, rows and page are replaced together: searched_ holds row numbers of this table,
        // and the page was cut from those rows.
        shownTable_ = std::move(searched.table);
        searched_ = std::move(searched.rows);
        shown_ = std::move(searched.page);
        present();
      },
      [](std::exception_ptr error) { std::rethrow_exception(error); });
}

std::function<ShopReportShownPage(const ShopReportTable&, const std::vector<size_t>&)> AdminShopReportPage::pageMaker(
    size_t index) {
  // The style's font is applied to a widget only when it is polished. Without this font() could
  // return the font from before, and the columns would be measured with the wrong one.
  table_->ensurePolished();
  // Takes the font by value, so the job can measure texts without reaching for the widget.
  return [index, receipts = kind_ == ShopReportKind::receipts, font = table_->font()](const ShopReportTable& table,
                                                                                      const std::vector<size_t>& rows) {
    const int itemColumn = receipts ? columnOf(table, kItemListColumn) : -1;
    return shopReportShownPage(table, rows, index, itemColumn, font, kMaxColumnWidth);
  };
}

void AdminShopReportPage::prebuildIndex() {
  // Made from the moment the table arrives, beside its first showing, so
  // the first keystroke only filters.
  indexedTable_ = provider_.table().value();
  if (!indexedTable_) return;
  indexWork_.run([table = indexedTable_] { return buildShopReportSearchIndex(table); },
                 [this](ShopReportSearchIndex index) {
                   // The provider may have moved on to another table while this index was being
                   // built; such a result is dropped.
                   if (index.table != provider_.table().value()) return;
                   index_ = std::move(index);
                   if (waitingIndex_) research();
                 },
                 [](std::exception_ptr error) { std::rethrow_exception(error); });
}

// Has three ways to go: leave the page number for the search that waits for its index, restart a
// search that is running, or cut another page from the rows already found.
void AdminShopReportPage::showPage(size_t index) {
  pageIndex_ = index;
  // A search under way shows this page of its own rows.
  if (waitingIndex_) return;
  // The rows of the running search are not in searched_ yet, so the page cannot be cut from it;
  // the search is run again with the new page number.
  if (search_.running()) {
    research();
    return;
  }
  if (!shownTable_) return;
  // Another page of the same rows: no search, only its cells.
  search_.run(
      [table = shownTable_, rows = searched_, makePage = pageMaker(index)] {
        // Carries no index, as the handler below takes nothing but the page; table and rows stay
        // those on show.
        return Searched{table, std::nullopt, rows, makePage(*table, *rows)};
      },
      [this](Searched searched) {
        shown_ = std::move(searched.page);
        present();
      },
      [](std::exception_ptr error) { std::rethrow_exception(error); });
}

void AdminShopReportPage::present() {
  const ShopReportPaging& paging = shown_.paging;
  const ReportPeriod& period = s_.reports.reportPeriod().value();
  count_->setText(QString("พบ %1 รายการ · ").arg(searched_->size()) + qs(period.label()));
  note_->setText(shownTable_ ? qs(shownTable_->note) : QString());
  note_->setVisible(shownTable_ && !shownTable_->note.empty());
  const bool any = !searched_->empty();
  export_->setEnabled(any);
  table_->setVisible(any);
  pager_->setVisible(any);
  empty_->setVisible(!any);
  // paging.shown counts from 0: the first of three pages reads 1 / 3.
  pageText_->setText(QString("หน้า %1 / %2").arg(paging.shown + 1).arg(paging.pages));
  previous_->setEnabled(paging.shown > 0);
  next_->setEnabled(paging.shown + 1 < paging.pages);
  fillTable();
}

void AdminShopReportPage::fillTable() {
  // Removes cells and headers but leaves the row and column counts, which is why they are set to 0
  // when there is no table.
  table_->clear();
  if (!shownTable_) {
    table_->setRowCount(0);
    table_->setColumnCount(0);
    return;
  }
  const ShopReportTable& table = *shownTable_;
  const int columns = shown_.columns;
  // The rows of this page, not of the whole report.
  const size_t rows = shown_.paging.count;
  table_->setColumnCount(columns);
  table_->setRowCount(static_cast<int>(rows));
  QStringList headers;
  for (const std::string& name : table.header) headers.push_back(qs(name));
  table_->setHorizontalHeaderLabels(headers);
  QFont bold = table_->horizontalHeader()->font();
  bold.setBold(true);
  table_->horizontalHeader()->setFont(bold);
  const int itemColumn = kind_ == ShopReportKind::receipts ? columnOf(table, kItemListColumn) : -1;
  for (int c = 0; c < columns; ++c) {
    const Qt::Alignment align = (shown_.numeric[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    for (size_t r = 0; r < rows; ++r) {
      // setItem below hands the item over to the table, which deletes it on the next clear().
      auto* item = new QTableWidgetItem(shown_.cell(r, c));
      item->setTextAlignment(align);
      // Marks the cells that open the full list when clicked; the click handler picks the same
      // column by the same name.
      if (c == itemColumn) {
        item->setToolTip("ดูรายการครบทั้งบิล");
        item->setIcon(materialIcon(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kSlate),
                                   kShopReportItemMarkSize));
      }
      table_->setItem(static_cast<int>(r), c, item);
    }
  }
  // widestRow and tallColumns were prepared with the page under the same kMaxColumnWidth, so both
  // places must keep using one limit.
  table_->fitToCells(shown_.widestRow, shown_.tallColumns, kMaxColumnWidth, kMaxRowHeight);
}

void AdminShopReportPage::refresh() {
  provider_.refresh();
  // status_ is made with the period panel, some loop turns after the constructor, and a refresh
  // can come before that.
  if (status_) status_->watchSupplement();
}

void AdminShopReportPage::showItems(int shownRow) {
  if (!shownTable_ || shownRow < 0 || static_cast<size_t>(shownRow) >= shown_.paging.count) return;
  const ShopReportTable& table = *shownTable_;
  // Goes from page row to found row to table row: with paging.first at 50, row 3 of the page is
  // entry 53 of searched_, and the number stored there picks the row in the table.
  const ReportRow row = table.rows[(*searched_)[shown_.paging.first + shownRow]];
  const int itemColumn = columnOf(table, kItemListColumn);
  const int receiptColumn = columnOf(table, kReceiptColumn);
  const QString items = itemColumn >= 0 ? qs(shopReportCellText(row[itemColumn])) : QString();
  const QString receipt = receiptColumn >= 0 ? qs(shopReportCellText(row[receiptColumn])) : QString();
  // The dialog gets its own copies of the two texts, so a new table arriving while it is open does
  // not affect it.
  showFormDialog<bool>(this, [items, receipt]() -> QWidget* {
    auto* text = new QPlainTextEdit(items);
    text->setObjectName("shop_report_items_text");
    text->setReadOnly(true);
    text->setMinimumSize(300, 240);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* frame = new PosDialogFrame("รายการในใบเสร็จ " + receipt, text);
    frame->setObjectName("shop_report_items");
    frame->addButton("ปิด")->setObjectName("shop_report_items_close");
    return frame;
  });
}

// Exports every row the search found, not just the page on show. It passes the shared table and
// rows on show, so the file matches them even if a newer search is under way.
Future<void> AdminShopReportPage::exportCsv() {
  if (!shownTable_ || searched_->empty()) co_return;
  // Taken before the await, since the page can be closed while the file is being saved. Afterwards
  // it is tested before this is used again for the notice.
  std::weak_ptr<bool> alive = alive_;
  const ShopReportExportResult exported =
      co_await ShopReportExport(s_.scheduler, s_.files)
          .exportRows(kind_, s_.reports.reportPeriod().value(), shownTable_, searched_);
  // A failed save is not caught: it goes to the program's error reporting.
  if (!alive.lock() || !exported.saved) co_return;
  showReportNotice(this, QString("Export %1 รายการแล้ว").arg(exported.rows));
}

}  // namespace tamberlo
