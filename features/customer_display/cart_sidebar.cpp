/*
 * Draws the cart column of the customer's screen: scrolling rows on top, a divider, and a totals
 * block below. Each present() builds both parts anew from the snapshot and the resolved money, so
 * no row carries state from one snapshot to the next. The snapshot's mode picks the message for an
 * empty list and, separately, the kind of totals block.
 */
#include "features/customer_display/cart_sidebar.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/format/display_money.hpp"
#include "features/customer_display/display_label.hpp"
#include "features/customer_display/money_row.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Change at or below this counts as none, so a tiny remainder of floating-point arithmetic does
// not bring up a change amount.
constexpr double kChangeEpsilon = 0.000000001;
const QColor kSidebarGrey(0xF2, 0xF3, 0xF5);
const QColor kMessageGrey(0x75, 0x75, 0x75);

// A snapshot without a change amount is treated as zero change.
double changeOf(const CustomerDisplaySnapshot& snapshot) { return snapshot.changeAmount.value_or(0); }

QWidget* lineRow(const CustomerDisplayLine& line) {
  auto* row = new QWidget;
  row->setObjectName("customer_display_line");
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* name = new ElidedLabel(QString::fromStdString(line.name), 2);
  name->setObjectName("customer_display_line_name");
  PosTheme::thai(QColor(0x21, 0x21, 0x21), 15, 600).applyTo(name);
  // The name alone stretches, so the quantity and total keep their natural width at the right
  // edge.
  layout->addWidget(name, 1);
  auto* pill = new QLabel(QString::fromStdString(CartSidebar::quantityText(line.qty)));
  pill->setObjectName("customer_display_line_qty");
  PosTheme::thai(QColor::fromRgba(pos_colors::kSignalRed), 13, 800).applyTo(pill);
  PosBoxLook pillLook = posNoticeLook(pos_colors::kWhite, pos_colors::kSignalRed, 10);
  pillLook.borderWidth = 2;
  setPosBoxLook(pill, pillLook.withPadding({8, 1, 8, 1}));
  layout->addWidget(pill, 0, Qt::AlignVCenter);
  auto* total = new QLabel(QString::fromStdString(formatDisplayMoney(line.lineTotal())));
  total->setObjectName("customer_display_line_total");
  total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(QColor(0x21, 0x21, 0x21), 15, 800).applyTo(total);
  layout->addWidget(total, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

CartSidebar::CartSidebar(QWidget* parent) : QWidget(parent) {
  setObjectName("customer_display_sidebar");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(10);
  lines_ = new QScrollArea;
  lines_->setFrameShape(QFrame::NoFrame);
  lines_->setWidgetResizable(true);
  lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the grey filled in paintEvent() show behind the rows.
  setPosScrollTransparent(lines_);
  column->addWidget(lines_, 1);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  setPosBoxLook(divider, posPanelLook(pos_colors::kLine, 0));
  column->addWidget(divider);
  // Stays empty until the first present(), which adds the totals block.
  totals_ = new QVBoxLayout;
  totals_->setSpacing(4);
  column->addLayout(totals_);
}

void CartSidebar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kSidebarGrey); }

std::string CartSidebar::quantityText(double qty) {
  // The size check comes before the cast because converting a double outside the int64_t range is
  // undefined. 2.0 prints as "×2"; 1.5, infinity and whole values from 1e15 up go to the money
  // format instead.
  if (qty == std::floor(qty) && std::fabs(qty) < 1e15) return "×" + std::to_string(static_cast<int64_t>(qty));
  return "×" + formatDisplayMoney(qty);
}

std::string CartSidebar::emptyMessage(const CustomerDisplaySnapshot& snapshot) {
  switch (snapshot.mode) {
    case CustomerDisplayMode::thankYou:
      // A change of 20 is announced with its amount; zero, missing or negative change gives the
      // plain paid message.
      return changeOf(snapshot) > kChangeEpsilon ? "เงินทอน " + formatDisplayMoney(changeOf(snapshot))
                                                 : "ชำระเงินเรียบร้อย";
    case CustomerDisplayMode::service:
    case CustomerDisplayMode::serviceConsent:
    case CustomerDisplayMode::serviceTopup:
      return "รอกรอกรายการบริการ";
    case CustomerDisplayMode::calculator:
      return "เครื่องคิดเลข";
    // Idle, cart and payment modes share this message.
    default:
      return "ยังไม่มีสินค้าในรายการ";
  }
}

// Rebuilds the whole sidebar, so it must be called again after any change of the snapshot or the
// money; nothing here listens for one.
void CartSidebar::present(const CustomerDisplaySnapshot& snapshot, const CustomerDisplayMoney& money) {
  // QScrollArea owns its widget and deletes the previous one when a new one is set, so the old
  // rows need no cleanup here.
  lines_->setWidget(linesView(snapshot));
  // The layout does not delete a replaced widget, so the old block is deleted by hand, which also
  // takes it out of the layout. On the first call the pointer is null and delete does nothing.
  delete totalsBody_;
  totalsBody_ = totalsView(snapshot, money);
  totals_->addWidget(totalsBody_);
}

QWidget* CartSidebar::linesView(const CustomerDisplaySnapshot& snapshot) {
  auto* view = new QWidget;
  view->setObjectName("customer_display_lines");
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  if (snapshot.lines.empty()) {
    // The stretches above and below keep the message in the vertical middle.
    column->addStretch();
    column->addWidget(displayLabel(emptyMessage(snapshot), PosTheme::thai(kMessageGrey, 16), "customer_display_empty"));
    column->addStretch();
    return view;
  }
  // Walks backwards so that the last line of the snapshot is on top: A, B, C appear as C, B, A.
  for (auto line = snapshot.lines.rbegin(); line != snapshot.lines.rend(); ++line) column->addWidget(lineRow(*line));
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  column->addStretch();
  return view;
}

// Thank-you and idle replace the sums with their own text; the other modes, including service and
// calculator, show subtotal, VAT and net total. The figures are printed as they arrive in money,
// with no arithmetic here.
QWidget* CartSidebar::totalsView(const CustomerDisplaySnapshot& snapshot, const CustomerDisplayMoney& money) {
  auto* view = new QWidget;
  view->setObjectName("customer_display_totals");
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  if (snapshot.mode == CustomerDisplayMode::thankYou) {
    auto* done = new QLabel("ชำระเงินเรียบร้อย");
    PosTheme::thai(QColor::fromRgba(0xFFD32F2F), 16, 800).applyTo(done);
    column->addWidget(done);
    // Uses the same threshold as emptyMessage(), so the two parts agree on whether there is change
    // to show.
    if (changeOf(snapshot) > kChangeEpsilon) {
      column->addWidget(
          moneyRow("เงินทอน", QString::fromStdString(formatDisplayMoney(changeOf(snapshot))), MoneyRowKind::emphasised));
    }
  } else if (snapshot.mode == CustomerDisplayMode::idle) {
    column->addWidget(displayLabel(QString("ยินดีต้อนรับ"), PosTheme::thai(kMessageGrey, 16), "customer_display_welcome"));
  } else {
    column->addWidget(
        moneyRow("ยอดรวม", QString::fromStdString(formatDisplayMoney(money.subtotal)), MoneyRowKind::plain));
    column->addWidget(moneyRow(QString::fromStdString(money.vatLabel),
                               QString::fromStdString(formatDisplayMoney(money.vatAmount)), MoneyRowKind::muted));
    column->addWidget(
        moneyRow("ยอดสุทธิ", QString::fromStdString(formatDisplayMoney(money.netTotal)), MoneyRowKind::emphasised));
  }
  return view;
}

}  // namespace tamberlo
