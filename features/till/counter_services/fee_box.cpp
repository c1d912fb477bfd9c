/*
 * Shows how a service amount and its fee add up to what the customer pays. New money from setMoney
 * and each settings change both lead to rebuild, which discards the grid's contents and lays the
 * rows out again from the current values.
 */
#include "features/till/counter_services/fee_box.hpp"

#include <QGridLayout>
#include <QLabel>

#include "features/till/counter_services/shop_service_cart.hpp"
#include "features/till/counter_services/shop_service_fields.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

FeeBox::FeeBox(StateHolder<ShopSettings>& settings, const QString& amountLabel, ShopServiceKind kind, QWidget* parent)
    : QFrame(parent), settings_(settings), amountLabel_(amountLabel), kind_(kind), grid_(new QGridLayout(this)) {
  setObjectName("service_fee_box");
  setPosBoxLook(this, posPanelLook(pos_colors::kBrandPale, 12));
  grid_->setContentsMargins(14, 10, 14, 10);
  grid_->setVerticalSpacing(6);
  // The listener captures this, so its subscription is tied to the box's lifetime.
  bindToLifetime(this, settings_.listen([this](const ShopSettings&) { rebuild(); }));
  // Draws the first rows without waiting for a settings change.
  rebuild();
}

void FeeBox::setMoney(double amount, double fee) {
  amount_ = amount;
  fee_ = fee;
  rebuild();
}

void FeeBox::rebuild() {
  while (QLayoutItem* item = grid_->takeAt(0)) {
    // A layout item does not own its widget, so each is deleted separately; otherwise old labels
    // would stay on the box.
    delete item->widget();
    delete item;
  }
  const ShopSettings& shop = settings_.value();
  const ServiceFeeCharge charge = shop.serviceFees.charge(kind_, fee_, shop.vatRate);
  int row = 0;
  auto add = [&](const QString& label, double value, bool strong = false) {
    const int size = strong ? 17 : 14;
    const int weight = strong ? 800 : 500;
    auto* name = serviceLabel(label, size, weight);
    name->setObjectName("service_fee_row_label");
    auto* money = serviceLabel(qs(serviceMoney(value)), size, weight, strong ? pos_colors::kBrand : pos_colors::kInk);
    money->setObjectName("service_fee_row_value");
    money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(name, row, 0);
    grid_->addWidget(money, row, 1);
    ++row;
  };
  add(amountLabel_, amount_);
  add(charge.feeVat > 0 ? "ค่าบริการก่อน VAT" : "ค่าบริการ (ไม่คิด VAT)", charge.feeBeforeVat);
  // The VAT row exists only for a positive VAT, giving five grid rows with it and four without,
  // divider included.
  if (charge.feeVat > 0) add("VAT ค่าบริการ", charge.feeVat);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  setPosTextColor(divider, pos_colors::kLine);
  grid_->addWidget(divider, row++, 0, 1, 2);
  // For an amount of 500 and a feeTotal of 15 this row shows 515.
  add("รวมรับจากลูกค้า", amount_ + charge.feeTotal, true);
}

QStringList FeeBox::rowTexts() const {
  QStringList rows;
  // QGridLayout does not shrink its row count when items are taken out, so positions may be empty
  // after a rebuild with fewer rows.
  for (int r = 0; r < grid_->rowCount(); ++r) {
    auto* name = grid_->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grid_->itemAtPosition(r, 0)->widget()) : nullptr;
    auto* value = grid_->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grid_->itemAtPosition(r, 1)->widget()) : nullptr;
    // The divider is a plain QFrame, so the cast to QLabel gives null and its row is skipped.
    if (name && value) rows << name->text() + "|" + value->text();
  }
  return rows;
}

}  // namespace tamberlo
