/*
 * Shows the shop's service transactions for the shared period, with totals, a kind filter, a
 * search and a CSV export. A change of sales, period, kind or search text leads to recompute(),
 * which filters the rows in a job and passes them to show(). show() stores them in `rows_`, the
 * one list that the tiles, the figures, the list's height and the export all read. The widgets
 * must therefore exist before the first show(), and `rows_` must be replaced before anything is
 * rebuilt from it.
 */
#include "features/admin/reports/shop_services/admin_shop_services_report_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/parts/report_card_grid.hpp"
#include "features/admin/reports/parts/report_data_row.hpp"
#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_figure_tile.hpp"
#include "features/admin/reports/parts/report_file_stamp.hpp"
#include "features/admin/reports/parts/report_notice.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/parts/report_scroll_column.hpp"
#include "features/admin/reports/parts/report_tile_list.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kServicesGreen = 0xFF15803D;
constexpr QRgb kServicesAmber = 0xFFB45309;

QString servicesMoney(double amount) { return qs(formatDisplayMoney(amount)); }

// "d/M/yyyy HH:mm" of the stored time.
QString servicesTime(const DateTime& at) {
  // Only the hour and minute are padded to two digits: 5 March 2024 at 9:07 gives "5/3/2024
  // 09:07".
  return QString("%1/%2/%3 %4:%5")
      .arg(at.day())
      .arg(at.month())
      .arg(at.year())
      .arg(at.hour(), 2, 10, QChar('0'))
      .arg(at.minute(), 2, 10, QChar('0'));
}

QString servicesNames(const std::vector<std::string>& names) {
  QStringList parts;
  for (const std::string& name : names) parts.push_back(qs(name));
  return parts.join(" · ");
}

QLabel* servicesText(const QString& text, int size, int weight, QRgb colour, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

ReportTile serviceTile(const ShopServiceRow& row) {
  // The row's sale is read without a check, so each row must carry one.
  return {.title = qs(thaiName(row.kind)) + " · " + qs(row.sale->receiptNo),
          .subtitle = servicesTime(row.sale->createdAt) + "\n" + servicesNames(row.names),
          .value = servicesMoney(row.total()),
          .valueColour = pos_colors::color(pos_colors::kBrand),
          .valueSize = 17,
          .notes = {{"บริการ " + servicesMoney(row.amount), QColor()}, {"ค่าบริการ " + servicesMoney(row.fee), QColor()}}};
}

}  // namespace

// The base is built before `s_`, so the back action copies `go` out of `services` while it is
// still whole; only afterwards is `services` moved into the member.
AdminShopServicesReportPage::AdminShopServicesReportPage(ReportPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("รายงานบริการหน้าร้าน",
                                       {.onBack = [go = services.go] { go("/admin/reports"); },
                                        .actions = {makeReportExportButton("services_export", "Export CSV")}}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminShopServicesReportPage");
  // The button is found by its object name, so this must stay the same as the name given to it in
  // the app bar above.
  connect(findChild<QToolButton*>("services_export"), &QToolButton::clicked, this, [this] { exportCsv(); });
  auto [scroll, column] = makeReportScrollColumn(QMargins(16, 12, 16, 16), 10);
  column->addWidget(servicesText("เติมเงิน · โอนเงิน · ชำระบิล — ไม่รวมในยอดขายสินค้าและภาษี · ต้นทุน 0", 12, 600,
                                 pos_colors::kSlate, "services_note"));
  column->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));
  column->addWidget(new ReportDataStatus(s_.reports, false, std::nullopt));
  column->addWidget(kindChips());
  search_ = makeReportSearchField("ค้นหาเลขใบเสร็จ · เบอร์ · พนักงาน", "services_search");
  column->addWidget(search_);
  figures_ = new QVBoxLayout;
  column->addLayout(figures_);
  heading_ = servicesText("", 15, 700, pos_colors::kInk, "services_heading");
  column->addWidget(heading_);
  empty_ =
      reportEmptyCard("เมื่อทำรายการเติมเงิน โอนเงิน หรือชำระบิลที่หน้าขาย\nสรุปจะโชว์ที่นี่แยกจากรายงานขายและภาษี", "services_empty");
  column->addWidget(empty_);
  list_ = new ReportTileList;
  list_->setObjectName("services_list");
  column->addWidget(list_, 1);
  // Takes the page's spare height while the list is fitted to a few rows.
  column->addStretch(0);
  // fitList() takes the column's last item to be the stretch just added, so any further widget has
  // to go in above it.
  column_ = column;
  auto* bodyColumn = new QVBoxLayout(body());
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->addWidget(scroll);
  connect(search_, &QLineEdit::textChanged, this, [this] { recompute(); });
  watches_.push_back(s_.reports.periodReportSales().listen([this](const ReportSalesList&) { recompute(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([this](const ReportPeriod&) { recompute(); }));
  // Fills the page with zero figures and the empty card at once, so it is complete before the
  // first job delivers its rows.
  show({});
  recompute();
}

QWidget* AdminShopServicesReportPage::kindChips() {
  auto* box = new QWidget;
  auto* row = new WrapLayout(box, 8, 8);
  // The order is a rule, not a matter of looks: setKind() pairs chip 0 with no filter and chip i
  // with the kind whose enum value is i - 1.
  const std::pair<std::optional<ShopServiceKind>, const char*> kinds[] = {
      {std::nullopt, "services_kind_all"},
      {ShopServiceKind::transfer, "services_kind_transfer"},
      {ShopServiceKind::topup, "services_kind_topup"},
      {ShopServiceKind::billPay, "services_kind_billPay"}};
  for (const auto& [kind, key] : kinds) {
    auto* chip = new PosChip(kind ? qs(thaiName(*kind)) : QString("ทุกประเภท"));
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setChecked(!kind);
    // Uses clicked rather than toggled, because setKind() calls setChecked() on the chips, and
    // that would otherwise call back into it.
    connect(chip, &QAbstractButton::clicked, this, [this, kind] { setKind(kind); });
    row->addWidget(chip);
    chips_.push_back(chip);
  }
  return box;
}

void AdminShopServicesReportPage::setKind(std::optional<ShopServiceKind> kind) {
  kind_ = kind;
  for (size_t i = 0; i < chips_.size(); ++i) {
    // A kind with enum value 1 selects chip 2. All chips are set again, because a click on a
    // checkable button flips it by itself: clicking the selected chip would otherwise leave none
    // checked.
    const bool selected = i == 0 ? !kind_ : kind_ && static_cast<size_t>(*kind_) + 1 == i;
    chips_[i]->setChecked(selected);
  }
  recompute();
}

void AdminShopServicesReportPage::recompute() {
  // All inputs are read here and captured by value, so the job needs neither the page nor its
  // widgets. An error from the job is rethrown rather than shown as an empty list.
  work_.run([sales = s_.reports.periodReportSales().value(), period = s_.reports.reportPeriod().value(), kind = kind_,
             search = search_->text().toStdString()] { return shownShopServiceRows(*sales, period, kind, search); },
            [this](std::vector<ShopServiceRow> rows) { show(std::move(rows)); },
            [](std::exception_ptr error) { std::rethrow_exception(error); });
}

void AdminShopServicesReportPage::show(std::vector<ShopServiceRow> rows) {
  // Replaced before the reset, because the tile callback looks up `rows_` by row number whenever a
  // tile is wanted.
  rows_ = std::move(rows);
  // The list counts the new rows before anything lays it out.
  list_->tiles().reset(static_cast<int>(rows_.size()), [this](int row) { return serviceTile(rows_[row]); });
  // takeAt() gives up the layout item but does not delete its widget, so both are deleted here;
  // the loop ends when it returns null.
  while (QLayoutItem* item = figures_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  figures_->addWidget(figureGrid());
  heading_->setText(rows_.empty() ? "ยังไม่มีรายการบริการในช่วงนี้" : "รายละเอียดรายการ");
  empty_->setVisible(rows_.empty());
  list_->setVisible(!rows_.empty());
  // Comes last because it asks the list for row heights, which have to be those of the new rows.
  fitList();
}

void AdminShopServicesReportPage::fitList() {
  // A few rows get a list as high as they are, not a tall blank box; a
  // long list keeps a screenful and scrolls.
  constexpr int kFittedRows = 6;
  const int count = static_cast<int>(rows_.size());
  // One to six rows are fitted. With none, the list is hidden and just gets the ordinary limits
  // back.
  const bool fitted = count > 0 && count <= kFittedRows;
  if (fitted) {
    int height = 2 * list_->frameWidth();
    // The spacing lies on both sides of a row, hence twice. With a frame of 1, a spacing of 4 and
    // three rows of 80, the height is 2 + 3 * 88 = 266.
    for (int row = 0; row < count; ++row) height += list_->sizeHintForRow(row) + 2 * list_->spacing();
    list_->setFixedHeight(height);
  } else {
    // setFixedHeight() sets both the minimum and the maximum, so both are set again here;
    // otherwise a long list would keep the height of an earlier short one.
    list_->setMinimumHeight(460);
    list_->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  // Exactly one of the two takes the spare height: the closing stretch when the list is fitted,
  // the list itself otherwise.
  column_->setStretchFactor(list_, fitted ? 0 : 1);
  column_->setStretch(column_->count() - 1, fitted ? 1 : 0);
}

QWidget* AdminShopServicesReportPage::figureGrid() {
  double amount = 0;
  double fee = 0;
  // Both arrays are indexed by the kind's enum value, which must stay within 0 to 2; a further
  // kind needs larger arrays, a tile below and a chip.
  double byKind[3] = {0, 0, 0};
  int countByKind[3] = {0, 0, 0};
  for (const ShopServiceRow& row : rows_) {
    amount += row.amount;
    fee += row.fee;
    byKind[static_cast<int>(row.kind)] += row.total();
    ++countByKind[static_cast<int>(row.kind)];
  }
  std::vector<QWidget*> tiles{
      new ReportFigureTile("จำนวนรายการ", QString::number(rows_.size()), "บิลที่มีบริการ"),
      new ReportFigureTile("ยอดบริการ", servicesMoney(amount), "ไม่รวมค่าบริการ", pos_colors::color(pos_colors::kBrand)),
      new ReportFigureTile("ค่าบริการ", servicesMoney(fee), "รายได้ร้าน", pos_colors::color(kServicesGreen)),
      new ReportFigureTile("รวมรับจากลูกค้า", servicesMoney(amount + fee), "ยอดบริการ + ค่าบริการ",
                           pos_colors::color(kServicesAmber))};
  std::vector<QWidget*> kinds;
  for (ShopServiceKind kind : {ShopServiceKind::transfer, ShopServiceKind::topup, ShopServiceKind::billPay}) {
    const int k = static_cast<int>(kind);
    // The large figure is the number of rows of that kind, with their total in money beneath it.
    kinds.push_back(
        new ReportFigureTile(qs(thaiName(kind)), QString::number(countByKind[k]), servicesMoney(byKind[k])));
  }
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new ReportCardGrid(std::move(tiles), 150, 2));
  column->addWidget(new ReportCardGrid(std::move(kinds), 90, 3));
  box->setObjectName("services_figures");
  return box;
}

Future<void> AdminShopServicesReportPage::exportCsv() {
  // A copy, because `rows_` may be replaced during the awaits below; the file and the count in the
  // notice then speak of the same rows.
  const std::vector<ShopServiceRow> rows = rows_;
  if (rows.empty()) {
    showReportNotice(this, "ยังไม่มีรายการบริการในช่วงนี้");
    co_return;
  }
  const std::string stamp = reportFileStamp(s_.clock.now());
  const std::string fileName = "shop-services-" + s_.reports.reportPeriod().value().fileLabel() + "-" + stamp + ".csv";
  // The page may be closed during either await, so after each one this is checked before a member
  // is used. It is a weak pointer so that the export does not keep the flag alive itself.
  std::weak_ptr<bool> alive = alive_;
  Future<std::string> text = runInBackground(s_.scheduler, [rows] { return shopServicesCsv(rows); });
  // Waits on a continuation that ignores the value, leaving `text` to be read with get() once the
  // page is known to be there.
  co_await text.then([](const std::string&) {});
  if (!alive.lock()) co_return;
  Future<std::optional<std::string>> saved = s_.files.download(fileName, text.get());
  co_await saved.then([](const std::optional<std::string>&) {});
  // A failed save is not caught: it goes to the program's error reporting.
  if (!alive.lock() || !saved.get()) co_return;
  // Reached only when the save returned a value; an empty result ends the export above without a
  // notice.
  showReportNotice(this, QString("Export แล้ว %1 รายการ").arg(rows.size()));
}

}  // namespace tamberlo
