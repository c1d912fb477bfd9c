/*
 * Shows the expiry report as a table with a row of horizon chips above it. Choosing a chip, a
 * catalogue revision and closing the product editor all end in rebuild(), which recomputes rows_,
 * marks the chip and switches between the list and the empty text. The list asks buildRow for
 * widgets by index into rows_, so the two must stay in step. A shared alive_ flag guards the
 * callback that arrives when the editor closes.
 */
#include "features/admin/stock/expiry_report_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "features/admin/stock/stock_report_date.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_choice_chip.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kExpiryRowHeight = 64;
constexpr int kExpiryActionWidth = 76;
constexpr QRgb kExpiryAmber = 0xFFB45309;

QRgb expiryColour(int daysLeft) {
  switch (expiryUrgency(daysLeft)) {
    case ExpiryUrgency::urgent:
      return pos_colors::kError;
    case ExpiryUrgency::soon:
      return kExpiryAmber;
    case ExpiryUrgency::later:
      return pos_colors::kInk;
  }
  return pos_colors::kInk;
}

// The four columns: 4 and 3 and 3 parts, then a narrow fixed one.
void expiryColumns(QHBoxLayout* row, QWidget* name, QWidget* date, QWidget* days, QWidget* action) {
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  // The parts share the width whatever their texts ask for.
  for (QWidget* cell : {name, date, days}) cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Header and rows both use this function, so their columns line up. In a row 600 wide, margins
  // and gaps take 24 each and the action 76, leaving 476: about 190 for the name and 143 each for
  // date and days.
  row->addWidget(name, 4);
  row->addWidget(date, 3);
  row->addWidget(days, 3);
  action->setFixedWidth(kExpiryActionWidth);
  row->addWidget(action);
}

QLabel* expiryCell(const QString& text, int weight = 400, QRgb colour = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(text);
  label->setAlignment(Qt::AlignCenter);
  PosTextStyle{.color = pos_colors::color(colour), .pixelSize = 14, .weight = weight}.applyTo(label);
  return label;
}

}  // namespace

// The base is initialised first, so services.back is copied for the app bar before services is
// moved into the member.
AdminExpiryReportPage::AdminExpiryReportPage(ExpiryReportPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(kTitle, {.onBack = services.back}), new QWidget, parent),
      services_(std::move(services)) {
  setObjectName("AdminExpiryReportPage");
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);

  auto* chipRow = new QWidget;
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  // The chips must be stored in enum order, because rebuild() and chip() use the filter's numeric
  // value as an index into chips_.
  for (const ExpiryFilter filter : kExpiryFilters) {
    QPushButton* chip = makePosChoiceChip(expiryFilterLabel(filter));
    chip->setObjectName(QString("expiryFilter%1").arg(static_cast<int>(filter)));
    connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
    chips_.push_back(chip);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  auto* chipScroll = new QScrollArea;
  chipScroll->setWidget(chipRow);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(chipRow->sizeHint().height() + 14);
  layout->addWidget(chipScroll);

  auto* table = new QFrame;
  table->setObjectName("expiryTable");
  setPosBoxLook(table, posCardLook(12));
  auto* tableLayout = new QVBoxLayout(table);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(0);
  auto* header = new QWidget;
  header->setObjectName("expiryHeader");
  header->setFixedHeight(44);
  setPosBarLook(header, pos_colors::kTableHeading, Qt::BottomEdge);
  header->setAttribute(Qt::WA_StyledBackground);
  auto* headerName = expiryCell("รายการสินค้า", 700);
  headerName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  expiryColumns(new QHBoxLayout(header), headerName, expiryCell("วันหมดอายุ", 700), expiryCell("จำนวนวันคงเหลือ", 700),
                expiryCell("จัดการ", 700));
  tableLayout->addWidget(header);

  // The callback runs per row index, so rows_ must already hold the row when the list asks for it.
  list_ = new LazyRowList(kExpiryRowHeight, [this](int row) { return buildRow(row); });
  list_->setObjectName("expiryList");
  empty_ = expiryCell(kEmptyText, 400, pos_colors::kSlate);
  empty_->setObjectName("expiryEmpty");
  stack_ = new QStackedWidget;
  // The order of the two pages matters: rebuild() selects the list as index 0 and the empty text
  // as index 1.
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  tableLayout->addWidget(stack_, 1);
  layout->addWidget(table, 1);

  // Subscribed after the widgets exist, since rebuild() uses the list, the stack and the chips.
  // The subscription is tied to this page, so a revision cannot call into a destroyed one.
  bindToLifetime(this, services_.catalog.catalogRevisionProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// Marks the page as closing before its members go, for an editor callback that may still be
// waiting.
AdminExpiryReportPage::~AdminExpiryReportPage() { *alive_ = false; }

void AdminExpiryReportPage::setFilter(ExpiryFilter filter) {
  filter_ = filter;
  rebuild();
}

void AdminExpiryReportPage::rebuild() {
  // The clock is read on each rebuild, so days left are counted from the current day and not from
  // when the page opened.
  rows_ = buildExpiryRows(services_.catalog.catalogIndexProvider(), services_.clock.now(), filter_);
  // Every chip is set again, so exactly the one for filter_ is marked, also when setFilter was
  // called from code and not by a click.
  for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(static_cast<size_t>(filter_) == i);
  // Comes after rows_ is replaced, because the list then builds its widgets from the new contents.
  list_->showRows(static_cast<int>(rows_.size()));
  stack_->setCurrentIndex(rows_.empty() ? 1 : 0);
}

// The index must lie within rows_; it is not checked here.
QWidget* AdminExpiryReportPage::buildRow(int row) {
  const ExpiryRow& item = rows_[static_cast<size_t>(row)];
  auto* widget = new QWidget;
  auto* name = new ElidedLabel(qs(item.product.name), 2);
  PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 14, .weight = 700}.applyTo(name);
  auto* edit = makePosButton(PosButtonKind::text, "แก้ไข");
  edit->setObjectName(qs("expiryEdit_" + item.product.id));
  // Without an openProduct service the button stays visible but disabled.
  edit->setEnabled(static_cast<bool>(services_.openProduct));
  // The id is copied because item refers into rows_, which the next rebuild replaces while the
  // button may still exist.
  const std::string id = item.product.id;
  connect(edit, &QPushButton::clicked, this, [this, id] { openEdit(id); });
  auto* days = expiryCell(qs(expiryDaysText(item.daysLeft)), 700, expiryColour(item.daysLeft));
  days->setObjectName("expiryDays");
  expiryColumns(new QHBoxLayout(widget), name, expiryCell(stockReportDate(item.expiryDate)), days, edit);
  return widget;
}

void AdminExpiryReportPage::openEdit(const std::string& productId) {
  // The method is public, so the disabled button alone would not keep a call from reaching an
  // empty function.
  if (!services_.openProduct) return;
  // A changed or removed date shows as soon as the editor closes.
  services_.openProduct(this, productId).onComplete([this, alive = std::weak_ptr<bool>(alive_)](const Future<void>&) {
    // The page may close before the editor does. The lock fails once the token is gone, and the
    // flag covers the time between the start of destruction and that point.
    if (auto open = alive.lock(); open && *open) rebuild();
  });
}

}  // namespace tamberlo
