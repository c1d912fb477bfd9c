/*
 * Shows a period's sales tax figures and receipt cards and exports them as CSV. Changes of the
 * holders go through schedule, edits of the search straight to recompute, which gathers the
 * inputs, hands them to a worker and gets the result back in present. present swaps shown_, the
 * one result that the tiles, row heights, cards and export read. The widgets are built over
 * several loop turns, so parts_ decides what present may draw yet. Open cards are kept twice, by
 * sale id in expanded_ and by row in openRows_, and the two must agree.
 */
#include "features/admin/reports/tax/admin_sales_tax_report_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_figure_tile.hpp"
#include "features/admin/reports/parts/report_file_stamp.hpp"
#include "features/admin/reports/parts/report_notice.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/report_burst.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"
#include "features/admin/reports/tax/sales_tax_receipt_card.hpp"
#include "features/admin/reports/tax/sales_tax_stat.hpp"
#include "features/admin/reports/tax/sales_tax_texts.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "services/reports/sales_csv.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kSalesTaxMargin = 16;
// A row's height is its card plus this gap, in recompute and receiptRowHeight alike, and
// receiptRow leaves the same gap as bottom margin; the three must agree or the cards would not fit
// their rows.
constexpr int kSalesTaxCardGap = 10;
constexpr int kSalesTaxWrappedStat = 250;

// The figures in the order the page lays them out: two side by side, eight
// of 250 px in a wrapping row, then the two line tallies side by side.
struct SalesTaxStatEntry {
  const char* label;
  QRgb colour;
};
// Two, eight and two entries make twelve tiles, matched by position alone with the twelve pairs of
// salesTaxStatFigures; moving an entry here means moving its pair there.
constexpr SalesTaxStatEntry kSalesTaxNet[] = {{"ยอดขายสุทธิหลังลดหนี้", pos_colors::kInk},
                                              {"VAT สุทธิหลังลดหนี้", kSalesTaxVatRed}};
constexpr SalesTaxStatEntry kSalesTaxBreakdown[] = {
    {"ยอดขายก่อนลดหนี้", pos_colors::kInk},   {"VAT ก่อนลดหนี้", pos_colors::kInk},
    {"มูลค่าลดหนี้ก่อน VAT", pos_colors::kInk}, {"VAT ที่ลดจากใบลดหนี้", pos_colors::kInk},
    {"ยอดลดหนี้รวม VAT", pos_colors::kInk},  {"มูลค่าสุทธิก่อน VAT", pos_colors::kInk},
    {"บิลยกเลิก (อ้างอิง)", pos_colors::kInk}, {"VAT บิลยกเลิก (อ้างอิง)", pos_colors::kInk}};
constexpr SalesTaxStatEntry kSalesTaxLines[] = {{"ยอดรายการมี VAT", kSalesTaxVatGreen},
                                                {"ไม่มี VAT / ยกเว้น", kSalesTaxNoVatAmber}};

// Tax amounts arrive as whole cents, so 12345 goes to historyMoney as 123.45; the two line tallies
// are passed to historyMoney as they are.
QString salesTaxCents(int64_t cents) { return historyMoney(static_cast<double>(cents) / 100.0); }

// Value and hint of every figure, in the order of the entries above.
std::vector<std::pair<QString, QString>> salesTaxStatFigures(const SalesTaxFigures& f) {
  const SalesAdjustmentSummary& s = *f.summary;
  const QString credits = QString("%1 ใบลดหนี้").arg(s.creditNotes().size());
  const QString beforeBillDiscount = " รายการ · ก่อนส่วนลดท้ายบิล";
  return {{salesTaxCents(s.netTaxTotalCents()), QString("%1 บิลขาย · ").arg(s.sales().size()) + credits},
          {salesTaxCents(s.netVatCents()), "จากเอกสารที่บันทึกไว้"},
          {salesTaxCents(s.grossTaxTotalCents()), "ไม่รวมบิลที่ยกเลิก"},
          {salesTaxCents(s.grossVatCents()), "ตามใบเสร็จเดิม"},
          {salesTaxCents(s.creditNetCents()), credits},
          {salesTaxCents(s.creditVatCents()), "หักในวันที่ออกใบลดหนี้"},
          {salesTaxCents(s.creditTotalCents()), "คืน / ยกเลิกรายสินค้า"},
          {salesTaxCents(s.netBeforeVatCents()), "รวมยอดยกเว้น VAT"},
          {salesTaxCents(s.cancelledTaxCents()), QString("%1 บิล · ไม่หักซ้ำ").arg(s.cancelled().size())},
          {salesTaxCents(s.cancelledVatCents()), "ตัดออกจากยอดขายแล้ว"},
          {historyMoney(f.vatable.sum), QString::number(f.vatable.count) + beforeBillDiscount},
          {historyMoney(f.exempt.sum), QString::number(f.exempt.count) + beforeBillDiscount}};
}

// The object name matters: the bar takes the button while the base class is being built, and the
// constructor finds it again by that name.
QToolButton* salesTaxExportButton() {
  auto* button = new QToolButton;
  button->setObjectName("sales_tax_export");
  button->setToolTip("Export CSV");
  button->setAccessibleName("Export CSV");
  button->setIcon(materialIcon("download", pos_colors::color(pos_colors::kInk), 22));
  button->setIconSize(QSize(22, 22));
  button->setAutoRaise(true);
  return button;
}

QLabel* salesTaxText(const QString& text, int size, int weight, QRgb colour, const char* key) {
  QLabel* label = posWrappedLabel(text, size, colour, weight);
  label->setObjectName(key);
  return label;
}

// The figures of one group, side by side or wrapping at 250 px.
QWidget* salesTaxStatGroup(const SalesTaxStatEntry* entries, size_t count, bool wrapped,
                           std::vector<SalesTaxStat*>& stats) {
  auto* box = new QWidget;
  QLayout* layout = nullptr;
  if (wrapped) {
    layout = new WrapLayout(box, 10, 10);
  } else {
    auto* row = new QHBoxLayout(box);
    row->setSpacing(10);
    layout = row;
  }
  layout->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    auto* stat = new SalesTaxStat(entries[i].label, entries[i].colour);
    if (wrapped) stat->setFixedWidth(kSalesTaxWrappedStat);
    layout->addWidget(stat);
    // Call order is index order: buildFigures must make the groups as net, breakdown, lines for
    // showFigures to fill the right tiles.
    stats.push_back(stat);
  }
  return box;
}

// The selection page's rows: a heading, then the three files.
QWidget* salesTaxExportChoices(QWidget* page, const QString& receiptsNote, const QString& linesNote) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(8, 8, 8, 8);
  auto* heading = PosRecordTile::titleText("Export รายงานภาษีขาย");
  heading->setFont(PosTheme::thai(std::nullopt, 16, 800).font());
  column->addWidget(new PosRecordTile(
      {.card = false, .title = heading, .subtitle = PosRecordTile::subtitleText("ตามช่วงเวลา / ค้นหาที่เลือกอยู่ตอนนี้")}));
  // The values travel as plain text: the tapped one comes back to exportCsv, picks the file's
  // content and notice, and becomes part of the file name.
  const struct {
    const char* value;
    QString title;
    QString subtitle;
  } choices[] = {{"summary", "สรุปยอดขาย / ใบลดหนี้ / VAT สุทธิ", "แยกยอดขายก่อนลดหนี้ ยอดลดหนี้ และบิลยกเลิก"},
                 {"receipts", "สรุปตามใบเสร็จ", receiptsNote},
                 {"lines", "รายละเอียดสินค้า (มี/ไม่มี VAT)", linesNote}};
  for (const auto& choice : choices) {
    auto* tile = new PosRecordTile({.title = PosRecordTile::titleText(choice.title),
                                    .subtitle = PosRecordTile::subtitleText(choice.subtitle),
                                    .onTap = [page, value = std::string(choice.value)] {
                                      // The std::any has to hold a std::string, the type exportCsv
                                      // asks the selection page for; a bare char pointer would be
                                      // another type.
                                      if (PosNavigator* navigator = PosNavigator::of(page))
                                        navigator->pop(std::any(value));
                                    }});
    tile->setObjectName(QString("sales_tax_export_") + choice.value);
    column->addWidget(tile);
  }
  column->addStretch(1);
  return list;
}

// Runs on a worker and reads only its arguments. A choice other than "summary" or "receipts" falls
// through to the product lines.
std::string salesTaxExportText(const SalesTaxFigures& figures, const std::string& choice) {
  if (choice == "summary") return figures.summary->taxSummaryCsv();
  if (choice == "receipts") return SalesCsv::exportReceipts(figures.taxSales);
  return SalesCsv::exportLines(figures.taxSales);
}

QString salesTaxExportNotice(const std::string& choice, size_t receipts) {
  if (choice == "summary") return "Export สรุปภาษีและใบลดหนี้แล้ว";
  if (choice == "receipts") return QString("Export สรุปใบเสร็จแล้ว %1 ใบ").arg(receipts);
  return "Export รายละเอียดสินค้าแล้ว";
}

}  // namespace

// The back action copies services.go, since the base class is built before services is moved into
// s_. The body starts with just the list; the first computation and the first building turn may
// finish in either order.
AdminSalesTaxReportPage::AdminSalesTaxReportPage(ReportPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("สรุปรายงานภาษีขาย", {.onBack = [go = services.go] { go("/admin/reports"); },
                                                           .actions = {salesTaxExportButton()}}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminSalesTaxReportPage");
  export_ = findChild<QToolButton*>("sales_tax_export");
  connect(export_, &QToolButton::clicked, this, [this] { exportCsv(); });
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 0, 0, 0);
  list_ =
      new LazyRowList([this](int row) { return receiptRowHeight(row); }, [this](int row) { return receiptRow(row); });
  list_->setObjectName("sales_tax_receipts");
  column->addWidget(list_);

  auto later = [this] { schedule(); };
  watches_.push_back(s_.reports.reportPeriod().listen([later](const ReportPeriod&) { later(); }));
  watches_.push_back(s_.reports.periodReportSales().listen([later](const ReportSalesList&) { later(); }));
  watches_.push_back(s_.reports.reportSales().listen([later](const ReportSalesList&) { later(); }));
  watches_.push_back(s_.shared.sessionProvider.listen([later](const auto&) { later(); }));
  // Shop settings are no input of the figures, so a change only rewrites the mode line.
  watches_.push_back(s_.shared.shopSettingsProvider.listen([this](const ShopSettings&) { showModeLine(); }));
  recompute();
  buildNextPartLater();
}

AdminSalesTaxReportPage::~AdminSalesTaxReportPage() { *alive_ = false; }

// The page in one turn is more than a frame, and what is made before the
// navigator takes the page is styled again once there: each part is made
// in a turn of its own, straight into its place.
void AdminSalesTaxReportPage::buildNextPartLater() {
  // The weak pointer lets a turn that comes up after the page is gone end before it touches a
  // member.
  s_.scheduler.post([this, weak = std::weak_ptr<bool>(alive_)] {
    if (!weak.lock()) return;
    // parts_ is raised before the part is built: 1 is the top, 2 the figures, 3 the cards. Should
    // the worker finish while parts_ is 1, present only stores the result and the second turn
    // draws it.
    switch (++parts_) {
      case 1:
        buildTop();
        break;
      case 2:
        buildFigures();
        showFigures();
        break;
      default:
        showRows();
        return;
    }
    buildNextPartLater();
  });
}

// Leaves headerColumn_ for buildFigures to add to and search_ for recompute to read, which is why
// this part must come first.
void AdminSalesTaxReportPage::buildTop() {
  auto* header = new QWidget;
  headerColumn_ = new QVBoxLayout(header);
  headerColumn_->setContentsMargins(kSalesTaxMargin, 12, kSalesTaxMargin, 12);
  headerColumn_->setSpacing(10);
  list_->setHeader(header);
  modeLine_ = salesTaxText("", 13, 600, pos_colors::kSlate, "sales_tax_mode");
  headerColumn_->addWidget(modeLine_);
  showModeLine();
  headerColumn_->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));
  headerColumn_->addWidget(new ReportDataStatus(s_.reports, false, std::nullopt));
  search_ = makeReportSearchField("ค้นหาเลขใบเสร็จ · สินค้า · ผู้ซื้อ", "sales_tax_search");
  headerColumn_->addWidget(search_);
  connect(search_, &QLineEdit::textChanged, this, [this] { recompute(); });
}

void AdminSalesTaxReportPage::buildFigures() {
  QVBoxLayout* column = headerColumn_;
  column->addWidget(salesTaxStatGroup(kSalesTaxNet, std::size(kSalesTaxNet), false, stats_));
  column->addWidget(salesTaxStatGroup(kSalesTaxBreakdown, std::size(kSalesTaxBreakdown), true, stats_));
  column->addWidget(new ReportDataStatus(s_.reports, true, std::nullopt));
  column->addWidget(salesTaxText("ยอดสุทธิ = ยอดขายก่อนลดหนี้ - ใบลดหนี้ในช่วงที่เลือก บิลยกเลิกตัดออกจากยอดขายแล้ว ไม่หักอีกครั้ง", 12,
                                 400, pos_colors::kSlate, "sales_tax_note"));
  QPushButton* summary = makePosButton(PosButtonKind::filled, "สรุปยกเลิกสินค้า / ใบลดหนี้");
  summary->setObjectName("tax-adjustment-summary");
  summary->setIcon(materialIcon("receipt_long", pos_colors::color(pos_colors::kWhite), 20));
  summary->setMinimumHeight(44);
  connect(summary, &QPushButton::clicked, this, [this] { openAdjustmentSummary(); });
  column->addWidget(summary);
  column->addWidget(salesTaxStatGroup(kSalesTaxLines, std::size(kSalesTaxLines), false, stats_));
  heading_ = salesTaxText("", 15, 800, pos_colors::kInk, "sales_tax_heading");
  column->addWidget(heading_);
  auto* empty = new PosCard(pos_colors::kWhite, pos_colors::kLine, 14);
  empty->setObjectName("sales_tax_empty");
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->setContentsMargins(18, 18, 18, 18);
  for (const char* line : {"ขายที่หน้าขายแล้วข้อมูลภาษีจะโชว์ที่นี่", "สินค้าที่ติ๊ก “มี VAT” จะนับเป็นฐานภาษีขาย"}) {
    QLabel* text = salesTaxText(line, 14, 600, pos_colors::kSlate, "sales_tax_empty_line");
    text->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(text);
  }
  empty_ = empty;
  column->addWidget(empty_);
}

// Changes of the holders come in bursts (a period change moves the period,
// then its sales): one computation for the burst.
void AdminSalesTaxReportPage::schedule() {
  postOncePerBurst(s_.scheduler, scheduled_, alive_, [this] { recompute(); });
}

// Reads the inputs here on the loop, so the worker needs none of the holders or widgets. Before
// the top part is built there is no search field and the search is empty; without a session the
// shop id is empty.
void AdminSalesTaxReportPage::recompute() {
  const auto& session = s_.shared.sessionProvider.value();
  SalesTaxInputs inputs{.periodSales = s_.reports.periodReportSales().value(),
                        .allSales = s_.reports.reportSales().value(),
                        .period = s_.reports.reportPeriod().value(),
                        .search = search_ ? search_->text().toStdString() : std::string(),
                        .shopId = session ? session->storeId : std::string()};
  // A year of figures is also freed off the loop when the next replaces it.
  work_.run(
      [inputs = std::move(inputs), open = expanded_, &scheduler = s_.scheduler] {
        SalesTaxShown shown{.figures = computeSalesTaxFigures(inputs)};
        const std::vector<SaleRow>& sales = shown.figures.taxSales;
        shown.closedHeights.reserve(sales.size());
        for (size_t row = 0; row < sales.size(); ++row) {
          // A closed card of 90 px is stored as 100 with its gap, so receiptRowHeight reads a
          // number instead of measuring.
          shown.closedHeights.push_back(SalesTaxReceiptCard::heightFor(*sales[row], false) + kSalesTaxCardGap);
          // Rows are visited upwards, which leaves openRows sorted, as the binary searches in
          // receiptRowHeight and toggle need.
          if (open.count(sales[row]->id) > 0) shown.openRows.push_back(static_cast<int>(row));
        }
        return std::shared_ptr<const SalesTaxShown>(freedOffLoop(scheduler, std::move(shown)));
      },
      [this, version = openVersion_](std::shared_ptr<const SalesTaxShown> shown) {
        // version was taken together with the copy of expanded_, so a difference on arrival means
        // cards were tapped in between.
        present(std::move(shown), version);
      },
      [](std::exception_ptr error) { std::rethrow_exception(error); });
}

// Replaces shown_ and openRows_ before anything is drawn, since the list's callbacks read the two
// together and row numbers of the old figures mean nothing in the new.
void AdminSalesTaxReportPage::present(std::shared_ptr<const SalesTaxShown> shown, uint64_t openVersion) {
  shown_ = std::move(shown);
  const SalesTaxFigures& figures = shown_->figures;
  openRows_ = shown_->openRows;
  // Started at 4 and tapped once since, the count is 5, and the worker's open rows lack that tap.
  if (openVersion != openVersion_) {
    // A card was tapped while these were made (rare): find the open rows here.
    openRows_.clear();
    for (size_t row = 0; row < figures.taxSales.size(); ++row) {
      if (isExpanded(figures.taxSales[row]->id)) openRows_.push_back(static_cast<int>(row));
    }
  }
  // Before part 2 the heading and the empty card are still null, and the rows wait for part 3. A
  // result that comes early is drawn by those parts themselves.
  if (parts_ >= 2) showFigures();
  if (parts_ >= kParts) showRows();
}

void AdminSalesTaxReportPage::showFigures() {
  const SalesTaxFigures& figures = shown_->figures;
  showModeLine();
  const auto values = salesTaxStatFigures(figures);
  // Pairs by position: stats_[0] takes the net total, stats_[11] the goods without VAT.
  for (size_t i = 0; i < stats_.size(); ++i) stats_[i]->setFigure(values[i].first, values[i].second);
  const bool any = !figures.taxSales.empty();
  heading_->setText(any ? "รายละเอียดตามใบเสร็จ" : "ยังไม่มีใบเสร็จในช่วงนี้");
  empty_->setVisible(!any);
}

// The count must come from the same shown_ that the height and widget callbacks index.
void AdminSalesTaxReportPage::showRows() { list_->updateRows(static_cast<int>(shown_->figures.taxSales.size())); }

void AdminSalesTaxReportPage::showModeLine() {
  // A settings change can come before the top part is built, when there is no label yet.
  if (!modeLine_) return;
  modeLine_->setText(salesTaxModeLine(s_.shared.shopSettingsProvider.value(), shown_->figures.excludedAmount));
}

// A closed row's height is looked up in what the worker made; an open one is measured here on each
// call, so measuring on the loop is limited to open cards.
int AdminSalesTaxReportPage::receiptRowHeight(int row) const {
  if (openRows_.empty() || !std::binary_search(openRows_.begin(), openRows_.end(), row)) {
    return shown_->closedHeights[static_cast<size_t>(row)];
  }
  return SalesTaxReceiptCard::heightFor(*shown_->figures.taxSales[static_cast<size_t>(row)], true) + kSalesTaxCardGap;
}

QWidget* AdminSalesTaxReportPage::receiptRow(int row) {
  const SaleRow& view = shown_->figures.taxSales[static_cast<size_t>(row)];
  auto* line = new QWidget;
  auto* box = new QVBoxLayout(line);
  box->setContentsMargins(kSalesTaxMargin, 0, kSalesTaxMargin, kSalesTaxCardGap);
  // The tap handler carries the row number, not the sale id, and toggle looks the sale up in the
  // figures shown at that moment.
  box->addWidget(new SalesTaxReceiptCard(*view, isExpanded(view->id), [this, row] { toggle(row); }));
  return line;
}

// Keeps expanded_ and openRows_ in step: the sale id outlives a change of figures, the row number
// holds for the present ones only.
void AdminSalesTaxReportPage::toggle(int row) {
  const std::vector<SaleRow>& sales = shown_->figures.taxSales;
  // Callers outside the page can pass any number; one with no receipt behind it is ignored.
  if (row < 0 || row >= static_cast<int>(sales.size())) return;
  const std::string& id = sales[static_cast<size_t>(row)]->id;
  // Both the erase and the insert use this place. With rows 2 and 7 open, row 5 goes in before 7
  // and leaves 2, 5, 7.
  const auto at = std::lower_bound(openRows_.begin(), openRows_.end(), row);
  if (expanded_.erase(id) > 0) {
    if (at != openRows_.end() && *at == row) openRows_.erase(at);
  } else {
    expanded_.insert(id);
    openRows_.insert(at, row);
  }
  // Tells a result still in the works that its open rows are out of date.
  ++openVersion_;
  // The list may hold fewer rows than the figures, as before the cards are in place; showRows
  // takes up the changed state later.
  if (row < list_->count()) list_->updateRow(row);
}

// Period and search are copied at the tap, so the pushed page opens on the ones set then. The
// search field must exist, as it does once the button that calls this is built.
void AdminSalesTaxReportPage::openAdjustmentSummary() {
  QPointer<PosNavigator> navigator = PosNavigator::of(this);
  const ReportPeriod period = s_.reports.reportPeriod().value();
  const std::string query = search_->text().toStdString();
  pushPosPage<bool>(this, [this, navigator, period, query] {
    return new SalesAdjustmentSummaryPage({.shared = s_.shared,
                                           .access = s_.access,
                                           .reports = s_.reports,
                                           .scheduler = s_.scheduler,
                                           .clock = s_.clock,
                                           .files = s_.files,
                                           .leave =
                                               [navigator] {
                                                 // The guarded pointer turns null when the navigator
                                                 // is destroyed, and leaving then does nothing.
                                                 if (navigator) navigator->maybePop();
                                               }},
                                          period, query);
  });
}

Future<void> AdminSalesTaxReportPage::exportCsv() {
  // The figures as they stand at the tap.
  const std::shared_ptr<const SalesTaxShown> shown = shown_;
  // Points into shown, which the coroutine keeps alive, so a new result that replaces shown_
  // during a wait does not pull it away.
  const SalesTaxFigures* figures = &shown->figures;
  // Both have to be empty to refuse: a period without receipts but with documents in the summary
  // still exports.
  if (figures->taxSales.empty() && figures->summary->documents().empty()) {
    showReportNotice(this, "ยังไม่มีใบเสร็จในช่วงนี้ให้ Export");
    co_return;
  }
  const QString receiptsNote = QString("%1 ใบเสร็จ").arg(figures->taxSales.size());
  const QString linesNote = QString("%1 รายการ").arg(figures->taxLineCount());
  const std::weak_ptr<bool> alive = alive_;
  Future<std::optional<std::string>> chosen = showPosSelectionPage<std::string>(
      this, "ส่งออกรายงานภาษีขาย",
      [receiptsNote, linesNote](QWidget* page) { return salesTaxExportChoices(page, receiptsNote, linesNote); });
  co_await chosen.then([](const std::optional<std::string>&) {});
  // The page may be destroyed during each wait, so alive is tested after each one before a member
  // is used. No choice made ends the export without a notice.
  if (!alive.lock() || !chosen.get()) co_return;
  const std::string choice = *chosen.get();
  const std::string name = "sales-tax-" + choice + "-" + s_.reports.reportPeriod().value().fileLabel() + "-" +
                           reportFileStamp(s_.clock.now()) + ".csv";
  // A year of receipts is written off the loop.
  Future<std::string> text =
      runInBackground(s_.scheduler, [shown, choice] { return salesTaxExportText(shown->figures, choice); });
  co_await text.then([](const std::string&) {});
  if (!alive.lock() || !s_.files.download) co_return;
  Future<std::optional<std::string>> saved = s_.files.download(name, text.get());
  co_await saved.then([](const std::optional<std::string>&) {});
  // A failed save is not caught here; a cancelled one shows nothing.
  if (!saved.get() || !alive.lock()) co_return;
  showReportNotice(this, salesTaxExportNotice(choice, figures->taxSales.size()));
}

}  // namespace tamberlo
