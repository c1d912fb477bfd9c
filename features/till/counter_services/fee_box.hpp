#pragma once

#include <QFrame>

#include "domain/models/counter_services/shop_service_kind.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/state/state_holder.hpp"

class QGridLayout;

namespace tamberlo {

// The money of a service: the amount under its label, the fee before VAT
// (or without VAT), the fee VAT when there is one, and what the customer
// pays. Follows the shop's fee table and VAT rate.
class FeeBox : public QFrame {
  Q_OBJECT

 public:
  FeeBox(StateHolder<ShopSettings>& settings, const QString& amountLabel, ShopServiceKind kind,
         QWidget* parent = nullptr);

  void setMoney(double amount, double fee);
  // Each row as "label|value", top to bottom, the divider left out.
  QStringList rowTexts() const;

 private:
  void rebuild();

  StateHolder<ShopSettings>& settings_;
  QString amountLabel_;
  ShopServiceKind kind_;
  double amount_ = 0;
  double fee_ = 0;
  QGridLayout* grid_;
};

}  // namespace tamberlo
