/*
 * Shows a shop's issued coupons by period, status chip and search, and saves the rows in view as
 * CSV. reload() fetches the list into coupons_; a change of period, chip or search text only runs
 * rebuild(), which works out shown_, the places in coupons_ to display, and updates the chips,
 * error line, count and list. tileRow() and exportShown() read through shown_ too, so rebuild()
 * must run after coupons_ is replaced. reload() and exportShown() are coroutines that hold a weak
 * pointer to alive_, to learn after a wait whether the page still exists.
 */
#include "features/admin/reports/coupons/admin_coupon_report_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "features/admin/parts/card_row_list.hpp"
#include "features/admin/reports/coupons/coupon_tile.hpp"
#include "features/admin/reports/parts/report_notice.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// This gap lies inside each row: the list's row height adds it to the tile's height and tileRow()
// leaves it as the bottom margin, so both must use the same value.
constexpr int kCouponTileGap = 10;
constexpr QRgb kCouponAllColor = 0xFF172139;

QToolButton* couponBarButton(const char* name, const QIcon& icon, const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setIcon(icon);
  button->setIconSize(QSize(22, 22));
  button->setAutoRaise(true);
  return button;
}

QLabel* couponReportText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

struct CouponChipEntry {
  CouponFilter filter;
  const char* label;
  QRgb color;
};

// The constructor adds the chips in this order and rebuild() pairs chips_[i] with entry i, so the
// two must stay in step. The three status colours repeat those of couponStatusColor().
constexpr CouponChipEntry kCouponChips[] = {
    {CouponFilter::all, "ทั้งหมด", kCouponAllColor},
    {CouponFilter::usable, "ใช้ได้", 0xFF1B7A4A},
    {CouponFilter::redeemed, "ใช้แล้ว", 0xFF3D5A80},
    {CouponFilter::expired, "หมดอายุ", 0xFF8A4B2A},
};

void styleCouponChip(QPushButton* chip, QRgb rgb, bool selected) {
  setPosButtonTint(chip, QColor::fromRgba(rgb), selected);
}

}  // namespace

// go is copied before services is moved into s_, as the base class is initialised first. The
// widgets are made before the search and period listeners are connected, because rebuild() uses
// the chips, search box, error line, count and list without a null check.
AdminCouponReportPage::AdminCouponReportPage(ReportPageServices services, ReceiptCouponStore& coupons, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(
                       "รายงานคูปอง",
                       {.onBack = [go = services.go] { go("/admin/reports"); },
                        .actions = {couponBarButton("coupon_export",
                                                    materialIcon("download", pos_colors::color(pos_colors::kInk), 22),
                                                    "Export CSV"),
                                    couponBarButton("coupon_refresh",
                                                    materialIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22),
                                                    "รีเฟรช")}}),
                   new QWidget, parent),
      s_(std::move(services)),
      store_(coupons) {
  setObjectName("AdminCouponReportPage");
  // setLoading() uses both pointers unchecked, so these names must equal the ones given to
  // couponBarButton() above.
  export_ = findChild<QToolButton*>("coupon_export");
  refresh_ = findChild<QToolButton*>("coupon_refresh");
  connect(export_, &QToolButton::clicked, this, [this] { exportShown(); });
  connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });

  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  outer->addWidget(stack_);
  auto* waiting = new QWidget;
  auto* waitingColumn = new QVBoxLayout(waiting);
  waitingColumn->addWidget(new PosSpinner(s_.scheduler, 36, 3), 0, Qt::AlignCenter);
  // Added first, so the spinner is page 0 and the content page 1; setLoading() switches by these
  // numbers.
  stack_->addWidget(waiting);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(10);
  column->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));
  column->addWidget(couponReportText("กรองตามวันที่ออกคูปอง · สถานะเป็นสถานะปัจจุบัน", 12, 400, pos_colors::kSlate));
  errorLine_ = couponReportText("", 14, 800, 0xFFDC2626);
  errorLine_->setObjectName("coupon_error");
  column->addWidget(errorLine_);
  auto* chipBox = new QWidget;
  auto* chipRow = new WrapLayout(chipBox, 8, 8);
  for (const CouponChipEntry& entry : kCouponChips) {
    auto* chip = new QPushButton;
    chip->setObjectName(QString("coupon_chip_") + couponFilterFileWord(entry.filter));
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QPushButton::clicked, this, [this, filter = entry.filter] { setFilter(filter); });
    chipRow->addWidget(chip);
    chips_.push_back(chip);
  }
  column->addWidget(chipBox);
  search_ = new QLineEdit;
  search_->setObjectName("coupon_search");
  search_->setPlaceholderText("ค้นหารหัส / เลขที่ใบเสร็จ");
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  column->addWidget(search_);
  count_ = couponReportText("", 13, 600, pos_colors::kSlate);
  count_->setObjectName("coupon_count");
  column->addWidget(count_);
  list_ = new CardRowList(CouponTile::kHeight + kCouponTileGap, [this](int row) { return tileRow(row); });
  list_->setObjectName("coupon_list");
  column->addWidget(list_, 1);
  stack_->addWidget(content);

  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  // A new period only filters the loaded coupons again. No fetch is needed, since the store is
  // asked by shop and not by period.
  watches_.push_back(s_.reports.reportPeriod().listen([this](const auto&) { rebuild(); }));
  // The spinner shows from the start, and the first rebuild() gives the chips their texts with
  // counts of zero before a coupon is loaded.
  setLoading(true);
  rebuild();
  reload();
}

AdminCouponReportPage::~AdminCouponReportPage() { *alive_ = false; }

// Changes the flag, both buttons and the visible page together, so neither a second reload nor an
// export can be started from the bar while a load runs.
void AdminCouponReportPage::setLoading(bool loading) {
  loading_ = loading;
  export_->setEnabled(!loading);
  refresh_->setEnabled(!loading);
  stack_->setCurrentIndex(loading ? 0 : 1);
}

// A failed load leaves coupons_ as it was, so the earlier rows come back under the error line. The
// message is emptied at the start of each load, so a later success removes it. Without a session
// the store id passed on is an empty string.
Future<void> AdminCouponReportPage::reload() {
  setLoading(true);
  error_.clear();
  const auto& session = s_.shared.sessionProvider.value();
  const std::string shop = session ? session->storeId : std::string();
  const std::weak_ptr<bool> alive = alive_;
  Future<std::vector<IssuedCoupon>> listed = store_.listIssued(shop);
  try {
    std::vector<IssuedCoupon> loaded = co_await listed;
    // The page may be closed during the wait; its members must not be written then, so the loaded
    // list is dropped.
    if (!alive.lock()) co_return;
    coupons_ = std::move(loaded);
  } catch (...) {
    s_.logger.debug("coupon report load failed: " + errorText(std::current_exception()));
    if (!alive.lock()) co_return;
    error_ = "โหลดรายการคูปองไม่สำเร็จ";
  }
  setLoading(false);
  rebuild();
}

void AdminCouponReportPage::setFilter(CouponFilter filter) {
  filter_ = filter;
  rebuild();
}

// The chips count the loaded coupons while the count line counts shown_. With 8 loaded, 3 of them
// used, and a search that leaves 1, the chips for all and used still read 8 and 3 and the line
// says 1.
void AdminCouponReportPage::rebuild() {
  shown_ = filterCoupons(coupons_, s_.reports.reportPeriod().value(), filter_, search_->text().toStdString(), s_.clock);
  const CouponCounts counts = countCoupons(coupons_, s_.clock);
  for (size_t i = 0; i < chips_.size(); ++i) {
    const CouponChipEntry& entry = kCouponChips[i];
    chips_[i]->setText(QString("%1\n%2").arg(entry.label).arg(counts.of(entry.filter)));
    styleCouponChip(chips_[i], entry.color, entry.filter == filter_);
  }
  errorLine_->setText(error_);
  errorLine_->setVisible(!error_.isEmpty());
  count_->setText(shown_.empty() ? QString("ยังไม่มีคูปองในหมวดนี้") : QString("แสดง %1 รายการ").arg(shown_.size()));
  list_->showRows(static_cast<int>(shown_.size()));
}

// Two steps lead from a row to its coupon: if shown_ is {4, 7}, row 1 gives coupons_[7]. Both use
// at(), so a stale or wrong row throws instead of reading past the end.
QWidget* AdminCouponReportPage::tileRow(int row) {
  auto* line = new QWidget;
  auto* box = new QVBoxLayout(line);
  box->setContentsMargins(0, 0, 0, kCouponTileGap);
  box->addWidget(new CouponTile(coupons_.at(shown_.at(static_cast<size_t>(row))), s_.clock));
  return line;
}

Future<void> AdminCouponReportPage::exportShown() {
  // Copied before the wait: a chip, the search or the period can change shown_ while the save is
  // open, and the notice must count the rows that went into the file.
  const std::vector<size_t> rows = shown_;
  if (rows.empty()) {
    showReportNotice(this, "ยังไม่มีคูปองในหมวดนี้ให้ Export");
    co_return;
  }
  // With no download function set there is nowhere to save, so the export ends without a notice.
  if (!s_.files.download) co_return;
  const std::string name = couponReportFileName(filter_, s_.reports.reportPeriod().value(), s_.clock.now());
  // The text is complete before the wait, so a reload in the meantime cannot alter what is saved.
  const std::string text = couponReportCsv(coupons_, rows, s_.clock);
  const std::weak_ptr<bool> alive = alive_;
  const std::optional<std::string> saved = co_await s_.files.download(name, text);
  // A cancelled save shows nothing.
  if (saved && alive.lock()) showReportNotice(this, QString("Export คูปองแล้ว %1 รายการ").arg(rows.size()));
}

}  // namespace tamberlo
