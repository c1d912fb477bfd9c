/*
 * Declares the bill payment form, which owns its input fields and fee box as child widgets and
 * exposes them through plain pointers valid only while the page lives.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "domain/models/counter_services/shop_service_fees.hpp"
#include "features/till/counter_services/shop_services_context.hpp"

namespace tamberlo {

class FeeBox;
class ServiceField;

// The payment of a bill: reference, company, customer, phone and amount,
// then two cart lines.
class BillPage : public QWidget {
  Q_OBJECT

 public:
  BillPage(ShopServicesContext& services, ShopServiceFees fees, QWidget* parent = nullptr);
  ~BillPage() override;

  ServiceField* billRefField() const { return billRef_; }
  ServiceField* companyField() const { return company_; }
  ServiceField* customerField() const { return customer_; }
  ServiceField* phoneField() const { return phone_; }
  ServiceField* amountField() const { return amount_; }
  FeeBox* feeBox() const { return feeBox_; }
  void addToCart();

 private:
  void changed();
  void syncCustomerDisplay();
  void pickContact();
  double amount() const;

  // Held by reference, so the context must outlive the page.
  ShopServicesContext& services_;
  ShopServiceFees fees_;
  ServiceField* billRef_;
  ServiceField* company_;
  ServiceField* customer_;
  ServiceField* phone_;
  ServiceField* amount_;
  FeeBox* feeBox_;
  // Later callbacks watch this through a weak pointer: lock() fails once the page's members are
  // destroyed, which is what they test, not the stored value.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
